#include "collection/element_record_batch.h"

#include <exception>

#include "collection/session_journal.h"

#include "foundation/errors.h"

namespace kv {

namespace {
constexpr int32_t ElementsPerWrite = 4096;
}  // namespace

TElementRecordBatch::TElementRecordBatch(TDatabase& db) : db_(db), info_(db), journal_(SessionJournalOf(db)) {
  db_.ElementInfoFile.HoldWrites();
  if (journal_) journal_->HoldNotes();
}

TElementRecordBatch::~TElementRecordBatch() {
  // A journal that cannot be written is reported; the records are written
  // all the same (they are sound records: the journal only lists what the
  // next opening after a crash looks at).
  if (journal_) {
    try {
      journal_->ReleaseNotes();
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot write the journal of the session", e);
    }
  }
  try {
    db_.ElementInfoFile.ReleaseWrites();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write the changed element records", e);
  }
}

bool TElementRecordBatch::ElementDone() {
  if (++elements_ % ElementsPerWrite != 0) return false;
  Write();
  return true;
}

void TElementRecordBatch::Write() {
  if (journal_) journal_->WriteHeldNotes();
  db_.ElementInfoFile.ReleaseWrites();
  db_.ElementInfoFile.HoldWrites();
}

}  // namespace kv
