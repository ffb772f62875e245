#pragma once
// info\compon.dat: one slot per element or template, addressed by the byte
// position of its marker. A slot is the word 54321, a 16-bit payload length
// and the payload: element number, component count, the parameter block with
// its size, then per component its type, record size and record bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class ICollectionView;

inline constexpr uint16_t ComponentSlotMarker = 54321;
inline constexpr size_t ComponentBufferCapacity = 40400;
// The help page the wrong-marker error links to.
inline constexpr const char* ComponentMarkerHelpPage = "help/errors.htm#component-marker";

// The bytes of one slot's payload while a load or save runs.
class TComponentBuffer {
 public:
  TComponentBuffer(size_t capacity, int32_t element, ICollectionView* host = nullptr);

  // Throws std::length_error ("Error writing to component buffer: n bytes")
  // when the bytes do not fit; Pointer then stays where it was.
  void Write(const void* data, size_t n);
  // Throws std::out_of_range when fewer than n bytes are left.
  void Read(void* data, size_t n);
  void Skip(size_t n);
  size_t GetSize() const { return pointer_; }
  size_t Capacity() const { return start_.size(); }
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

 private:
  std::string DefaultFile() const;
  std::vector<uint8_t> start_;
  size_t pointer_ = 0;
  size_t loaded_ = 0;  // bytes a load put in the buffer
  int32_t element_;
  ICollectionView* host_;
};

}  // namespace kv
