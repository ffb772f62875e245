/*
 * Keeps records in a ring of slots searched linearly: indexes_[i] names the record whose bytes
 * start at i * recordSize_ in bytes_. Until Resize makes slots, Keep does nothing and Find fails.
 */
#include "platform/recent_records.h"

#include <algorithm>
#include <cstring>

namespace kv {

void TRecentRecords::Resize(size_t slotCount, uint32_t recordSize) {
  recordSize_ = recordSize;
  indexes_.assign(slotCount, -1);
  bytes_.assign(slotCount * recordSize, std::byte{0});
  next_ = 0;
}

int TRecentRecords::Slot(int64_t index) const {
  // Empty slots hold -1, so a search for -1 would match one.
  if (index < 0) return -1;
  for (size_t i = 0; i < indexes_.size(); ++i)
    if (indexes_[i] == index) return static_cast<int>(i);
  return -1;
}

bool TRecentRecords::Find(int64_t index, void* record) const {
  const int slot = Slot(index);
  if (slot < 0) return false;
  std::memcpy(record, &bytes_[static_cast<size_t>(slot) * recordSize_], recordSize_);
  return true;
}

void TRecentRecords::Keep(int64_t index, const void* record) {
  if (indexes_.empty() || index < 0) return;
  int slot = Slot(index);
  // With two slots, keeping 5, 6, 7 puts 7 over 5; keeping 6 again rewrites its slot without
  // moving next_.
  if (slot < 0) {
    slot = static_cast<int>(next_);
    next_ = (next_ + 1) % indexes_.size();
    indexes_[static_cast<size_t>(slot)] = index;
  }
  std::memcpy(&bytes_[static_cast<size_t>(slot) * recordSize_], record, recordSize_);
}

void TRecentRecords::Forget(int64_t index) {
  // next_ stays put, so the emptied slot waits its turn.
  if (const int slot = Slot(index); slot >= 0) indexes_[static_cast<size_t>(slot)] = -1;
}

void TRecentRecords::Clear() { std::fill(indexes_.begin(), indexes_.end(), -1); }

}  // namespace kv
