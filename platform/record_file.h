#pragma once
// A file of fixed-size records addressed by index (record n, counted
// from 1, is index n - 1), read and written with positioned I/O. The record size is the
// size of the record type: a file is read into and written from its own
// packed record struct only, so a read into the wrong type does not compile.
// Reading beyond the end is a failure, never a short record; writing may
// append at RecordCount(). Failures throw TFileError.
//
// The file may stay open as long as its owner likes; Sync pushes the records
// written so far to the medium.
#include <cstdint>
#include <filesystem>
#include <type_traits>

#include "platform/file_handle.h"

namespace kv {

// The untyped part, shared by every record type.
class TRecordFileBase {
 public:
  TRecordFileBase(const TRecordFileBase&) = delete;
  TRecordFileBase& operator=(const TRecordFileBase&) = delete;

  // Opens an existing file for reading and writing, or for reading only when
  // the file or its medium is not writable (writes then throw).
  void Open(const std::filesystem::path& path);
  // Creates (or empties) the file and opens it for reading and writing.
  void Create(const std::filesystem::path& path);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  bool Writable() const { return file_.Writable(); }
  const std::filesystem::path& Path() const { return path_; }
  uint32_t RecordSize() const { return recordSize_; }
  // Whole records in the file (a partial record at the end does not count).
  int64_t RecordCount() const { return count_; }
  void Sync() { file_.Sync(); }

 protected:
  explicit TRecordFileBase(uint32_t recordSize) : recordSize_(recordSize) {}
  ~TRecordFileBase() = default;
  void ReadRecord(int64_t index, void* record) const;
  void ReadRecords(int64_t index, int64_t count, void* records) const;
  void WriteRecord(int64_t index, const void* record);

 private:
  [[noreturn]] void Beyond(int64_t index) const;
  TFileHandle file_;
  std::filesystem::path path_;
  uint32_t recordSize_;
  int64_t count_ = 0;
};

template <class R>
class TRecordFile final : public TRecordFileBase {
  static_assert(std::is_trivially_copyable_v<R>, "records are copied as bytes");

 public:
  using TRecord = R;
  TRecordFile() : TRecordFileBase(sizeof(R)) {}
  ~TRecordFile() = default;

  R Read(int64_t index) const {
    R r;
    ReadRecord(index, &r);
    return r;
  }
  // count records from index in one read.
  void ReadRange(int64_t index, int64_t count, R* records) const { ReadRecords(index, count, records); }
  void Write(int64_t index, const R& record) { WriteRecord(index, &record); }
};

// Whole records of recordSize bytes in a file that is not open; 0 when it
// does not exist.
int64_t RecordCountOfFile(const std::filesystem::path& path, uint32_t recordSize);
template <class R>
int64_t RecordCountOfFile(const std::filesystem::path& path) {
  return RecordCountOfFile(path, sizeof(R));
}

}  // namespace kv
