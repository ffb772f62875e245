#include "collection/record_blocks.h"

#include "collection/database.h"

namespace kv {

TItemInfoBlocks::TItemInfoBlocks(TDatabase& db, int64_t blockSize)
    : TRecordBlocks(db.ElementInfoFile, blockSize), db_(db) {}

void TItemInfoBlocks::Loaded(std::vector<TItemInfo>& block) {
  // Learning days are renumbered until the first memorization.
  if (db_.DataRecord.MemorizedElements == 0)
    for (TItemInfo& r : block)
      if (r.Status != esMemorized) r.LastRepetition = 0;
}

}  // namespace kv
