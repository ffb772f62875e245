#pragma once
// The last few records of a record file read or written, kept in memory so
// that a run which reads one record several times (a repetition reads its
// element's record up to eight times) reaches the file once. The owner writes
// through: a kept record is always what the file holds, as long as every
// write of the file goes through the owner while it keeps records.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class TRecentRecords {
 public:
  // Room for `slotCount` records of recordSize bytes (0: none kept); forgets
  // what was kept.
  void Resize(size_t slotCount, uint32_t recordSize);
  size_t Slots() const { return indexes_.size(); }
  // Copies the kept record at `index` into record; false when none is kept.
  bool Find(int64_t index, void* record) const;
  // Keeps the record at `index` in place of the one kept there, else in
  // place of the oldest.
  void Keep(int64_t index, const void* record);
  void Forget(int64_t index);
  void Clear();

 private:
  int Slot(int64_t index) const;
  uint32_t recordSize_ = 0;
  std::vector<int64_t> indexes_;  // -1: empty
  std::vector<std::byte> bytes_;
  size_t next_ = 0;  // the slot taken next
};

}  // namespace kv
