#pragma once
// Records written to a record file but held in memory, for a batch that
// rewrites the same records many times (thousands of elements moved in the
// day schedule rewrite each element record four times, and each day's record
// once per element): the file gets each record once, in index order, a run
// of neighbouring records in one write. The owner reads the held records in
// place of the file's.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace kv {

class THeldRecords {
 public:
  void SetRecordSize(uint32_t recordSize) { recordSize_ = recordSize; }
  bool Empty() const { return slots_.empty(); }
  size_t Count() const { return slots_.size(); }
  // Holds the record at `index` in place of what was held there.
  void Put(int64_t index, const void* record);
  // Copies the held record at `index` into record; false when none is held.
  bool Find(int64_t index, void* record) const;
  // Copies the held records among `count` from `index` over records.
  void Overlay(int64_t index, int64_t count, void* records) const;
  // Hands the held records to write(index, count, bytes) in runs of
  // neighbours, lowest first, and forgets each run once written; a run whose
  // write throws stays held, with those after it.
  void Release(const std::function<void(int64_t index, int64_t count, const void* bytes)>& write);
  void Clear();

 private:
  uint32_t recordSize_ = 0;
  std::unordered_map<int64_t, size_t> slots_;  // index -> record in bytes_
  std::vector<std::byte> bytes_;
};

}  // namespace kv
