/*
 * Looks a record up in the whole vector once that is loaded, else among the records given to Set,
 * then in the mapping, then in the file itself. All() switches to the vector for good: it folds in
 * the Set records and drops the mapping.
 */
#include "collection/recovery_records.h"

#include <algorithm>
#include <cstring>

namespace kv {

TRecoveryRecords::TRecoveryRecords(const TRecordFile<TItemInfo>& file, int32_t count, bool whole)
    : file_(file), count_(std::max(count, 0)) {
  if (!whole) {
    // Elements beyond the file's records are read from it, which says so.
    mappedCount_ = static_cast<int32_t>(std::min<int64_t>(count_, file.RecordCount()));
    try {
      // With nothing to map the store stays lazy and lookups go to the file; only a failed mapping
      // falls through to All().
      if (mappedCount_ == 0 ||
          mapped_.MapForReading(TFileHandle::Open(file.Path(), TOpenMode::Read),
                                static_cast<size_t>(mappedCount_) * sizeof(TItemInfo)))
        return;
    } catch (const TFileError&) {
    }
    mappedCount_ = 0;
  }
  All();
}

TItemInfo TRecoveryRecords::operator[](int32_t e) {
  if (whole_) return all_[static_cast<size_t>(e)];
  // Checked before the mapping so that a record given to Set wins over the file's bytes.
  if (const auto it = set_.find(e); it != set_.end()) return it->second;
  if (e < 1 || e > mappedCount_) return file_.Read(e - 1);
  TItemInfo r;
  std::memcpy(&r, mapped_.Bytes() + static_cast<size_t>(e - 1) * sizeof r, sizeof r);
  return r;
}

void TRecoveryRecords::Set(int32_t e, const TItemInfo& r) {
  if (whole_)
    all_[static_cast<size_t>(e)] = r;
  else
    set_[e] = r;
}

const std::vector<TItemInfo>& TRecoveryRecords::All() {
  if (whole_) return all_;
  // One slot more than the count, because file record 0 is element 1 and goes to index 1.
  all_.resize(static_cast<size_t>(count_) + 1);
  if (count_ > 0) file_.ReadRange(0, count_, &all_[1]);
  // What was set is in the file already, unless someone wrote it since.
  for (const auto& [e, r] : set_) all_[static_cast<size_t>(e)] = r;
  set_.clear();
  mapped_.Unmap();
  whole_ = true;
  return all_;
}

}  // namespace kv
