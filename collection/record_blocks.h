#pragma once
// Records of a typed file read a block at a time, for runs that only read
// them and visit neighbouring numbers: a scan of the element file, a queue in
// tree order, a chain of siblings. The caller holds the file open.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "collection/item_info.h"
#include "platform/record_file.h"

namespace kv {

class TDatabase;

template <class R>
class TRecordBlocks {
 public:
  explicit TRecordBlocks(const TRecordFile<R>& file, int64_t blockSize = 256) : file_(file), blockSize_(blockSize) {}
  virtual ~TRecordBlocks() = default;
  TRecordBlocks(const TRecordBlocks&) = delete;
  TRecordBlocks& operator=(const TRecordBlocks&) = delete;
  // Record `index` (0-based); throws beyond the file.
  const R& Get(int64_t index) {
    if (index < first_ || index >= first_ + static_cast<int64_t>(block_.size())) Load(index);
    return block_[static_cast<size_t>(index - first_)];
  }
 protected:
  virtual void Loaded(std::vector<R>&) {}

 private:
  void Load(int64_t index) {
    const int64_t count = file_.RecordCount();
    if (index < 0 || index >= count) throw std::out_of_range("No record " + std::to_string(index + 1));
    first_ = index / blockSize_ * blockSize_;
    block_.resize(static_cast<size_t>(std::min(blockSize_, count - first_)));
    file_.ReadRange(first_, static_cast<int64_t>(block_.size()), block_.data());
    Loaded(block_);
  }

  const TRecordFile<R>& file_;
  int64_t blockSize_;
  int64_t first_ = 0;
  std::vector<R> block_;
};

// Element records by element number, as GetItemInfo reads them. The caller
// holds the element file open (TElementInfoGuard).
class TItemInfoBlocks final : public TRecordBlocks<TItemInfo> {
 public:
  explicit TItemInfoBlocks(TDatabase& db, int64_t blockSize = 256);
  const TItemInfo& Get(int32_t element) { return TRecordBlocks::Get(int64_t{element} - 1); }

 protected:
  void Loaded(std::vector<TItemInfo>& block) override;

 private:
  TDatabase& db_;
};

}  // namespace kv
