/*
 * Holds fixed-size records in memory by index until they are written out in order. slots_ maps an
 * index to a slot in bytes_, where the records lie end to end in the order they first came.
 * SetRecordSize has to give a size above 0 before the first Put, and the size must stay while
 * records are held.
 */
#include "platform/held_records.h"

#include <algorithm>
#include <cstring>

#include "platform/emptied_hash.h"

namespace kv {

void THeldRecords::Put(int64_t index, const void* record) {
  // A new index gets the slot after the last: with 16-byte records and 48 bytes held, slot 3. A
  // known index keeps its slot and is overwritten in place.
  const auto [it, added] = slots_.try_emplace(index, bytes_.size() / recordSize_);
  if (added) bytes_.resize(bytes_.size() + recordSize_);
  std::memcpy(&bytes_[it->second * recordSize_], record, recordSize_);
}

bool THeldRecords::Find(int64_t index, void* record) const {
  const auto it = slots_.find(index);
  if (it == slots_.end()) return false;
  std::memcpy(record, &bytes_[it->second * recordSize_], recordSize_);
  return true;
}

void THeldRecords::Overlay(int64_t index, int64_t count, void* records) const {
  if (slots_.empty()) return;
  auto* out = static_cast<std::byte*>(records);
  // The shorter way round is taken: look up each index asked for, or walk the held records. Where
  // Find holds nothing it leaves the output alone, so the caller's bytes stay.
  if (static_cast<size_t>(count) <= slots_.size()) {
    for (int64_t i = 0; i < count; ++i) Find(index + i, out + i * recordSize_);
    return;
  }
  // Fewer held than asked for: each held record is placed.
  for (const auto& [at, slot] : slots_)
    if (at >= index && at < index + count)
      std::memcpy(out + (at - index) * recordSize_, &bytes_[slot * recordSize_], recordSize_);
}

void THeldRecords::Release(const std::function<void(int64_t index, int64_t count, const void* bytes)>& write) {
  std::vector<std::pair<int64_t, size_t>> order(slots_.begin(), slots_.end());
  std::sort(order.begin(), order.end());
  std::vector<std::byte> run;
  for (size_t i = 0; i < order.size();) {
    // Indexes 4, 5 and 9 give two runs: write(4, 2) and then write(9, 1).
    size_t j = i + 1;
    while (j < order.size() && order[j].first == order[j - 1].first + 1) ++j;
    run.resize((j - i) * recordSize_);
    for (size_t k = i; k < j; ++k)
      std::memcpy(&run[(k - i) * recordSize_], &bytes_[order[k].second * recordSize_], recordSize_);
    write(order[i].first, static_cast<int64_t>(j - i), run.data());
    // Only after write has returned. The bytes of the run stay in bytes_ until Clear, so the slots
    // of later runs remain right if their write throws.
    for (size_t k = i; k < j; ++k) slots_.erase(order[k].first);
    i = j;
  }
  Clear();
}

void THeldRecords::Clear() {
  EmptyHash(slots_);
  bytes_.clear();
}

}  // namespace kv
