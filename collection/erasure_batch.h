#pragma once
// A run of erasures (a branch deleted leaf by leaf): for its length the day
// records are held in memory (HoldWrites) and written once each at its end,
// the day chains are noted (day_chain_index.h), so that an erased item
// leaves a long chain without a walk, and the collection record (the .Kno
// file) is written once, at the end, where erasing one element at a time
// writes its day and the collection record each time.
//
// The element records are still written as each leaf goes, with the
// journal's note of each before it: a leaf is erased before its parent, and
// a kill must never leave an erased element above a live one (the opening
// takes erased leaves out of the tree, bottom up). A kill before the end
// leaves days and totals behind the element records, which the opening's
// recovery sets right from them (session_recovery.h).
#include "collection/day_chain_index.h"
#include "collection/workload_guard.h"

namespace kv {

class TErasureBatch {
 public:
  explicit TErasureBatch(TDatabase& db);
  // Writes the held days and the collection record; failures are reported.
  ~TErasureBatch();
  TErasureBatch(const TErasureBatch&) = delete;
  TErasureBatch& operator=(const TErasureBatch&) = delete;

  // The run of the collection, none while none runs.
  static TErasureBatch* Of(const TDatabase& db);

 private:
  TDatabase& db_;
  TErasureBatch* outer_;
  TWorkloadGuard workload_;
  TDayChainBatch chains_;
};

}  // namespace kv
