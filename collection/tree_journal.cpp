#include "collection/tree_journal.h"

#include <cstring>
#include <exception>
#include <vector>

#include "collection/database.h"
#include "collection/file_guard.h"
#include "foundation/errors.h"

namespace kv {

namespace {
using TJournalEntry = TTreeJournalEntry;

// Every tree record written inside a change is named to Save first. Once
// this many have been named since the tree last wrote what it holds, the
// journal and then the held records are written: the tree file would write
// them of itself at RecordFileMaxHeld, perhaps before their former bytes
// reached the journal.
constexpr size_t HeldAtMost = RecordFileMaxHeld / 2;
static_assert(HeldAtMost < RecordFileMaxHeld);

// The records as they were before the change began; a record the change
// appended becomes a removed record, as the element had none.
void WriteBack(const std::vector<TJournalEntry>& entries, TRecordFile<TContentsRecord>& tree) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    TContentsRecord r = it->Record;
    if (!it->Existed) {
      r = TContentsRecord{};
      r.Deleted = 1;
    }
    if (it->Element >= 1 && it->Element <= tree.RecordCount() + 1) tree.Write(it->Element - 1, r);
  }
}

std::vector<TJournalEntry> ReadEntries(const TFileHandle& file) {
  // A torn last entry belongs to a write that never happened.
  const int64_t n = file.Size() / static_cast<int64_t>(sizeof(TJournalEntry));
  std::vector<TJournalEntry> entries(static_cast<size_t>(n));
  if (n > 0) file.ReadAt(0, entries.data(), entries.size() * sizeof(TJournalEntry));
  return entries;
}
}  // namespace

TTreeJournal::TTreeJournal(std::string path, TRecordFile<TContentsRecord>& tree)
    : path_(std::move(path)), tree_(tree) {}

TTreeJournal::~TTreeJournal() {
  // A change cut off (the collection closed inside it) keeps its journal for
  // the next opening, which puts the tree back; what it saved goes there
  // before the tree file writes what it holds at its closing.
  if (depth_ == 0) return;
  try {
    try {
      WritePending();
    } catch (...) {
      // Not in the journal: those records go back to their former bytes.
      WriteBack(pending_, tree_);
      throw;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write the journal of the knowledge tree", e);
  }
}

void TTreeJournal::Begin() {
  if (depth_ > 0) {
    ++depth_;
    return;
  }
  // A journal that cannot be opened leaves no change begun.
  if (!file_) file_ = TFileHandle::Open(path_, TOpenMode::OpenOrCreate);
  // The journal of a change whose records could not all be written puts
  // the tree back before anything else changes it; while that fails no
  // change begins, and the journal waits for the next opening.
  if (unresolved_) RollBackHeld();
  saved_.clear();
  held_.clear();
  pending_.clear();
  failed_ = false;
  depth_ = 1;
  tree_.HoldWrites();
}

void TTreeJournal::Save(std::span<const int32_t> elements, const TRecordFile<TContentsRecord>& tree) {
  if (depth_ == 0) return;
  if (held_.size() + elements.size() > HeldAtMost) {
    WritePending();
    tree_.ReleaseWrites();
    tree_.HoldWrites();
    held_.clear();
  }
  held_.insert(elements.begin(), elements.end());
  for (int32_t element : elements) {
    if (!saved_.insert(element).second) continue;
    TJournalEntry entry{};
    entry.Element = element;
    entry.Existed = element >= 1 && element <= tree.RecordCount();
    if (entry.Existed) entry.Record = tree.Read(element - 1);
    pending_.push_back(entry);
  }
}

void TTreeJournal::WritePending() {
  if (pending_.empty()) return;
  const size_t bytes = pending_.size() * sizeof(TJournalEntry);
  file_.WriteAt(size_, pending_.data(), bytes);
  size_ += static_cast<int64_t>(bytes);
  pending_.clear();
}

void TTreeJournal::End(bool complete, TRecordFile<TContentsRecord>& tree) {
  if (depth_ == 0) return;
  if (!complete) failed_ = true;
  if (--depth_ > 0) return;
  // The journal first, then each changed record once, in runs of
  // neighbours. Records whose former bytes cannot reach the journal get
  // them back before anything is written, and the change is undone.
  std::exception_ptr unsaved;
  try {
    WritePending();
  } catch (...) {
    unsaved = std::current_exception();
    WriteBack(pending_, tree_);
    pending_.clear();
    failed_ = true;
  }
  // A failure here leaves the tree half written: it is put back from the
  // journal at once, and when that fails too the journal stays until a
  // later change or the next opening has put it back.
  try {
    tree_.ReleaseWrites();
  } catch (...) {
    unresolved_ = size_ > 0;
    try {
      if (unresolved_) RollBackHeld();
    } catch (...) {
    }
    throw;
  }
  if (size_ > 0) {
    if (failed_) WriteBack(ReadEntries(file_), tree);
    file_.Truncate(0);
    size_ = 0;
  }
  if (unsaved) std::rethrow_exception(unsaved);
}

void TTreeJournal::RollBackHeld() {
  WriteBack(ReadEntries(file_), tree_);
  file_.Truncate(0);
  size_ = 0;
  unresolved_ = false;
}

TTreeChange::TTreeChange(TDatabase& db) : db_(db) {
  // A refused change makes no journal either, nor does a tree file that
  // cannot be written.
  db_.CheckWriteAccess(TWriteKind::Content);
  if (db_.ContentsOpen && !db_.ContentsFile.Writable())
    throw TFileError("write read-only file", db_.ContentsFile.Path(), 0);
  if (!db_.TreeJournal) db_.TreeJournal = std::make_unique<TTreeJournal>(db_.CollectionFile(TreeJournalFile), db_.ContentsFile);
  db_.TreeJournal->Begin();
}

TTreeChange::~TTreeChange() {
  try {
    TContentsGuard guard(db_);
    db_.TreeJournal->End(complete_, db_.ContentsFile);
  } catch (const std::exception& e) {
    // The journal stays: the next opening puts the tree back.
    ShowExceptionError("Cannot complete the change of the knowledge tree", e);
  }
}

int RollBackTreeChange(const std::string& journal, const std::string& tree) {
  if (FileSizeOf(journal) <= 0) return 0;
  TFileHandle file = TFileHandle::Open(journal, TOpenMode::ReadWrite);
  const std::vector<TJournalEntry> entries = ReadEntries(file);
  if (!entries.empty()) {
    TRecordFile<TContentsRecord> contents;
    contents.Open(tree);
    WriteBack(entries, contents);
    contents.Close();
  }
  file.Truncate(0);
  return static_cast<int>(entries.size());
}

}  // namespace kv
