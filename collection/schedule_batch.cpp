/*
 * Holds back the writes of the element and day files from construction to destruction.
 */
#include "collection/schedule_batch.h"

#include <exception>

#include "foundation/errors.h"

namespace kv {

TScheduleBatch::TScheduleBatch(TDatabase& db) : db_(db), info_(db), workload_(db), chains_(db.DayChains) {
  // The guards are members, so they exist before the holding starts and go only after the
  // destructor body has released the writes.
  db_.ElementInfoFile.HoldWrites();
  db_.WorkloadFile.HoldWrites();
}

TScheduleBatch::~TScheduleBatch() {
  // Each file is written even when the other fails.
  for (TRecordFileBase* file : {static_cast<TRecordFileBase*>(&db_.ElementInfoFile),
                                static_cast<TRecordFileBase*>(&db_.WorkloadFile)}) {
    // An exception leaving the destructor would end the program.
    try {
      file->ReleaseWrites();
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot write the rescheduled repetitions\r\nRun File > Repair collection (Ctrl+F12)", e);
    }
  }
}

}  // namespace kv
