#include "collection/recovery_records.h"

#include <algorithm>

namespace kv {

namespace {
// Past this share of the collection read one by one, the rest is read at
// once: at a million elements a record read alone costs a few
// microseconds, the whole file (47 MB) and the passes over it most of a
// second, and the records kept one by one take about 80 bytes each.
constexpr int32_t kOneByOneShare = 4;
}  // namespace

TRecoveryRecords::TRecoveryRecords(const TRecordFile<TItemInfo>& file, int32_t count, bool whole)
    : file_(file), count_(std::max(count, 0)) {
  if (whole) All();
}

TItemInfo TRecoveryRecords::operator[](int32_t e) {
  if (whole_) return all_[static_cast<size_t>(e)];
  if (const auto it = some_.find(e); it != some_.end()) return it->second;
  if (single_ >= std::max(count_ / kOneByOneShare, 1024)) return All()[static_cast<size_t>(e)];
  ++single_;
  return some_.emplace(e, file_.Read(e - 1)).first->second;
}

void TRecoveryRecords::Set(int32_t e, const TItemInfo& r) {
  if (whole_)
    all_[static_cast<size_t>(e)] = r;
  else
    some_[e] = r;
}

const std::vector<TItemInfo>& TRecoveryRecords::All() {
  if (whole_) return all_;
  all_.assign(static_cast<size_t>(count_) + 1, TItemInfo{});
  if (count_ > 0) file_.ReadRange(0, count_, &all_[1]);
  // What was set is in the file already; what was read may have been
  // written by others since, and the records as first read are kept.
  for (const auto& [e, r] : some_) all_[static_cast<size_t>(e)] = r;
  some_.clear();
  whole_ = true;
  return all_;
}

}  // namespace kv
