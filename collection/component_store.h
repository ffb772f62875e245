#pragma once
// info\compon.dat: one slot per element or template, addressed by the byte
// position of its marker. A slot is the word 54321, a 16-bit payload length
// and the payload: element number, component count, the parameter block with
// its size, then per component its type, record size and record bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_handle.h"

namespace kv {

class ICollectionView;
class TComponentData;
class TComponentStoreAppender;

inline constexpr uint16_t ComponentSlotMarker = 54321;
inline constexpr size_t ComponentBufferCapacity = 40400;

// The bytes of one slot's payload while a load or save runs.
class TComponentBuffer {
 public:
  TComponentBuffer(size_t capacity, int32_t element, ICollectionView* host = nullptr);
  // Its bytes are kept for the next buffer of this thread.
  ~TComponentBuffer();
  TComponentBuffer(const TComponentBuffer&) = delete;
  TComponentBuffer& operator=(const TComponentBuffer&) = delete;

  // Throws std::length_error ("Error writing to component buffer: n bytes")
  // when the bytes do not fit; Pointer then stays where it was.
  void Write(const void* data, size_t n);
  // Throws std::out_of_range when fewer than n bytes are left.
  void Read(void* data, size_t n);
  void Skip(size_t n);
  size_t GetSize() const { return pointer_; }
  size_t Capacity() const { return capacity_; }
  int32_t Element() const { return element_; }

  // Reads the slot at position; returns the payload length. A wrong marker,
  // a length that runs past the end of the file or exceeds the capacity is
  // reported, and position becomes -1.
  uint16_t LoadFromFile(const std::string& fileName, int32_t& position);
  uint16_t LoadDefault(int32_t& position);
  // Writes the buffer as a slot: in place at position when it holds a marker,
  // else (or for a negative position) at the end of the file. On success
  // position and slotSize take the slot's new values and the result is true;
  // on failure (reported) both stay as they were. A payload beyond 65535
  // bytes cannot be described by the slot's length and is refused.
  bool SaveToFile(const std::string& fileName, int32_t& position, uint16_t& slotSize);
  // Appends the buffer as a new slot to a store written in one run; the
  // same results and reports as SaveToFile.
  bool AppendTo(TComponentStoreAppender& store, int32_t& position, uint16_t& slotSize);
  // Marker, length and payload; std::length_error beyond 65535 bytes.
  std::vector<uint8_t> SlotBytes() const;

 private:
  std::string DefaultFile() const;
  // Not cleared: only bytes written or loaded are ever read (a cleared
  // buffer per load and save cost seconds over a million elements).
  std::unique_ptr<uint8_t[]> start_;
  size_t allocated_;  // the bytes at start_, capacity_ or more
  size_t capacity_;
  size_t pointer_ = 0;
  size_t loaded_ = 0;  // bytes a load put in the buffer
  int32_t element_;
  ICollectionView* host_;
};

// A store held open for reading while it lives: loads of its slots (on
// this thread) read through one handle instead of opening the file for
// every slot, as a run over every element does. Reads go through a window
// of the file kept in memory, which grows while the reads go on through
// the file (slots loaded in the order they lie in, as elements added one
// after another leave them) and starts small again after a jump: such a
// run reads the file in large pieces instead of twice per slot. The file
// must not be written or replaced while it is held.
class TComponentStoreReadHold {
 public:
  explicit TComponentStoreReadHold(const std::string& fileName);
  ~TComponentStoreReadHold();
  TComponentStoreReadHold(const TComponentStoreReadHold&) = delete;
  TComponentStoreReadHold& operator=(const TComponentStoreReadHold&) = delete;

  const std::string& FileName() const { return fileName_; }
  // Up to n bytes at offset (fewer at the end of the file); how many.
  size_t ReadSome(int64_t offset, void* data, size_t n);

 private:
  static constexpr size_t kSmallWindow = 4096;
  static constexpr size_t kLargeWindow = size_t{1} << 20;
  std::string fileName_;
  TFileHandle file_;
  TComponentStoreReadHold* outer_;
  std::vector<uint8_t> window_;
  int64_t windowStart_ = 0;
  size_t windowSize_ = kSmallWindow;
};

// A store held open for writing while it lives: saves of slots (on this
// thread) write through one handle instead of opening the file for every
// slot, as an import that adds thousands of elements does. Loads of the
// same store read through the same handle. The size is asked of the file at
// every append, so that a slot is never written over one that another
// handle appended meanwhile.
class TComponentStoreWriteHold {
 public:
  explicit TComponentStoreWriteHold(const std::string& fileName);
  ~TComponentStoreWriteHold();
  TComponentStoreWriteHold(const TComponentStoreWriteHold&) = delete;
  TComponentStoreWriteHold& operator=(const TComponentStoreWriteHold&) = delete;

  const std::string& FileName() const { return fileName_; }
  TFileHandle& File() { return file_; }

 private:
  std::string fileName_;
  TFileHandle file_;
  TComponentStoreWriteHold* outer_;
};

// A store written anew from its start through one handle, its slots
// appended and written in large blocks: for a run that adds a slot for every
// element (the repair's new store), where a file opened per slot costs
// minutes. What is appended is on disk only after Finish; the file then
// still needs its sync and rename by the caller.
class TComponentStoreAppender {
 public:
  // The file is made empty but for the unused slot every store begins with.
  explicit TComponentStoreAppender(const std::string& fileName);
  ~TComponentStoreAppender() = default;
  TComponentStoreAppender(const TComponentStoreAppender&) = delete;
  TComponentStoreAppender& operator=(const TComponentStoreAppender&) = delete;

  const std::string& FileName() const { return fileName_; }
  // Appends a whole slot (marker, length, payload) as it is; its position.
  // Throws std::length_error where the store would pass 2 GB.
  int32_t AppendSlot(const void* slot, size_t n);
  void Finish();

 private:
  void Flush();
  std::string fileName_;
  TFileHandle file_;
  std::vector<uint8_t> pending_;
  int64_t size_ = 0;  // written and pending
};

// The data's slot payload (element, components, parameters, records), as
// every writer of a store lays it out.
void FillComponentBuffer(const TComponentData& data, TComponentBuffer& buffer, int32_t element);
// Appends the data as a new slot of a store written in one run; the same
// results and reports as TComponentData::SaveToComponentFile.
bool AppendComponentData(TComponentData& data, int32_t element, TComponentStoreAppender& store, int32_t& position,
                         uint16_t& slotSize);

}  // namespace kv
