#include "collection/addition_batch.h"

#include <algorithm>
#include <exception>

#include "collection/session_journal.h"
#include "foundation/errors.h"

namespace kv {

TAdditionBatch::TAdditionBatch(TDatabase& db, int32_t chunk)
    : db_(db),
      records_(db),
      tree_(db),
      counts_(db),
      texts_(db.Registries.TextRegistry.get()),
      words_(db.Registries.TextRegistry ? db.Registries.TextRegistry->Lexicon() : nullptr),
      comments_(db.Registries.CommentRegistry.get()),
      pending_(db.PendingQueue.get()),
      pendingValues_(db.PendingQueue.get()),
      change_(std::in_place, db),
      held_(db),
      chunk_(std::max(chunk, 1)) {
  // The registries' additions wait for the chunk, and so do the session
  // journal's notes of their uses: the registries write those first.
  TSessionJournal* journal = SessionJournalOf(db);
  const auto notesFirst = [journal] {
    if (journal) journal->WriteHeldNotes();
  };
  IRegistry* texts = db.Registries.TextRegistry.get();
  for (IRegistry* r : {texts, texts ? texts->Lexicon() : nullptr, db.Registries.CommentRegistry.get()})
    if (r) {
      r->HoldAdditions(notesFirst);
      registries_.push_back(r);
      if (journal) journal->HoldUsesOf(r->Kind());
    }
}

TAdditionBatch::~TAdditionBatch() {
  try {
    CompleteChunk();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write the added elements", e);
  }
  // Whatever the chunk did, the registries write through again, and the
  // notes of their uses go out at once.
  for (IRegistry* r : registries_) try {
      r->EndHeldAdditions();
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot write the members added to the " + r->Name() + " registry", e);
    }
  if (TSessionJournal* journal = SessionJournalOf(db_)) journal->EndHeldUses();
}

bool TAdditionBatch::AdditionDone() {
  if (++additions_ % chunk_ != 0) return false;
  CompleteChunk();
  // A change that cannot begin (thrown) leaves the rest of the batch to
  // change the tree one addition at a time.
  change_.emplace(db_);
  return true;
}

void TAdditionBatch::CompleteChunk() {
  // Records that cannot be written leave the tree's change incomplete: it
  // is put back, and the elements of the chunk with it.
  // The registries before the records: an element older than the chunk
  // that it renamed names its new member only once the member is on the
  // disk (a record naming a member beyond the member file is taken for an
  // addition cut off, and would lose its name).
  try {
    for (IRegistry* r : registries_) r->WriteHeldAdditions();
    held_.Write();
    if (db_.PendingQueue) db_.PendingQueue->WriteHeldValues();
  } catch (...) {
    change_.reset();
    throw;
  }
  // The change reports its own failure (its journal stays for the opening).
  if (change_) change_->Commit();
  change_.reset();
  // The members the chunk left unused: no record on the disk names them now.
  for (IRegistry* r : registries_) r->DeleteUnusedHeld();
}

}  // namespace kv
