#include "collection/tree_journal.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "collection/database.h"
#include "collection/file_guard.h"
#include "foundation/errors.h"

namespace kv {

namespace {
// One journal entry: the element, whether its record existed, its bytes.
#pragma pack(push, 1)
struct TJournalEntry {
  int32_t Element;
  uint8_t Existed;
  TContentsRecord Record;
};
#pragma pack(pop)
static_assert(sizeof(TJournalEntry) == 42);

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

void TTreeJournal::Begin() {
  if (depth_ > 0) {
    ++depth_;
    return;
  }
  // A journal that cannot be opened leaves no change begun.
  if (!file_) file_ = TFileHandle::Open(path_, TOpenMode::OpenOrCreate);
  saved_.clear();
  failed_ = false;
  depth_ = 1;
}

void TTreeJournal::Save(std::span<const int32_t> elements, const TRecordFile<TContentsRecord>& tree) {
  if (depth_ == 0) return;
  std::vector<TJournalEntry> entries;
  for (int32_t element : elements) {
    const auto listed = [element](const TJournalEntry& e) { return e.Element == element; };
    if (saved_.count(element) || std::any_of(entries.begin(), entries.end(), listed)) continue;
    TJournalEntry entry{};
    entry.Element = element;
    entry.Existed = element >= 1 && element <= tree.RecordCount();
    if (entry.Existed) entry.Record = tree.Read(element - 1);
    entries.push_back(entry);
  }
  if (entries.empty()) return;
  const size_t bytes = entries.size() * sizeof(TJournalEntry);
  file_.WriteAt(size_, entries.data(), bytes);
  size_ += static_cast<int64_t>(bytes);
  // Only a record in the journal counts as saved.
  for (const TJournalEntry& entry : entries) saved_.insert(int32_t{entry.Element});
}

void TTreeJournal::End(bool complete, TRecordFile<TContentsRecord>& tree) {
  if (depth_ == 0) return;
  if (!complete) failed_ = true;
  if (--depth_ > 0) return;
  if (size_ == 0) return;
  if (failed_) WriteBack(ReadEntries(file_), tree);
  file_.Truncate(0);
  size_ = 0;
}

TTreeChange::TTreeChange(TDatabase& db) : db_(db) {
  // A refused change makes no journal either, nor does a tree file that
  // cannot be written.
  db_.CheckWriteAccess(TWriteKind::Content);
  if (db_.ContentsOpen && !db_.ContentsFile.Writable())
    throw TFileError("write read-only file", db_.ContentsFile.Path(), 0);
  if (!db_.TreeJournal) db_.TreeJournal = std::make_unique<TTreeJournal>(db_.CollectionFile(TreeJournalFile));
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
