#include "collection/erasure_batch.h"

#include <exception>

#include "collection/database.h"
#include "foundation/errors.h"

namespace kv {

namespace {
// The running batch and its collection; an inner one stands in for the
// outer until it ends.
TErasureBatch* Running = nullptr;
const TDatabase* RunningFor = nullptr;
}  // namespace

TErasureBatch::TErasureBatch(TDatabase& db) : db_(db), outer_(Running), workload_(db), chains_(db.DayChains) {
  db_.WorkloadFile.HoldWrites();
  Running = this;
  RunningFor = &db;
}

TErasureBatch::~TErasureBatch() {
  Running = outer_;
  RunningFor = outer_ ? &outer_->db_ : nullptr;
  try {
    db_.WorkloadFile.ReleaseWrites();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write the schedule of the erased elements\r\nRun File : Recover (Ctrl+F12)", e);
  }
  if (!Running) db_.WriteKnoFile(false);
}

TErasureBatch* TErasureBatch::Of(const TDatabase& db) { return RunningFor == &db ? Running : nullptr; }

}  // namespace kv
