#pragma once
// A batch of schedule changes over many elements (mercy rescheduling,
// postponing): for its length the element and day files stay open, the day
// chains are noted (day_chain_index.h), so that an element leaves a long
// chain without a walk, and the records written are held in memory
// (HoldWrites of the record files): each element and day record reaches its
// file once, when the batch ends or whenever many are held, where moving an
// element one at a time writes its record four times and its days' records
// twice.
//
// A crash before the held records reach the files leaves the records of
// before the batch, or of partly after it, with day chains and counts that
// may not match them; the opening after the crash sets the chains and the
// counts right from the element records (session_recovery.h). Records that
// cannot be written are reported when the batch ends.
#include "collection/file_guard.h"
#include "collection/workload_guard.h"

namespace kv {

class TScheduleBatch {
 public:
  explicit TScheduleBatch(TDatabase& db);
  ~TScheduleBatch();
  TScheduleBatch(const TScheduleBatch&) = delete;
  TScheduleBatch& operator=(const TScheduleBatch&) = delete;

 private:
  TDatabase& db_;
  TElementInfoGuard info_;
  TWorkloadGuard workload_;
  TDayChainBatch chains_;
};

}  // namespace kv
