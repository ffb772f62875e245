#include "collection/tree_journal.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "collection/database.h"
#include "collection/file_guard.h"
#include "foundation/errors.h"
#include "platform/atomic_replace.h"
#include "platform/emptied_hash.h"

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
    if (!(it->Flags & TreeEntryExisted)) {
      r = TContentsRecord{};
      r.Deleted = 1;
    }
    if (it->Element >= 1 && it->Element <= tree.RecordCount() + 1) tree.Write(it->Element - 1, r);
  }
}

constexpr int64_t HeaderBytes = sizeof(TTreeJournalHeader);

enum class TJournalFormat { Current, Older, Unknown };

// A journal too short for the header holds no whole entry of either format.
TJournalFormat FormatOf(const TFileHandle& file) {
  if (file.Size() < HeaderBytes) return TJournalFormat::Older;
  TTreeJournalHeader header{};
  file.ReadAt(0, &header, sizeof header);
  if (std::memcmp(header.Mark, TreeJournalHeader.Mark, sizeof header.Mark) != 0) return TJournalFormat::Older;
  return header.Version == TreeJournalHeader.Version ? TJournalFormat::Current : TJournalFormat::Unknown;
}

// The entries of a journal of the older format, all of one change cut off
// (a torn last entry belongs to a write that never happened).
std::vector<TJournalEntry> ReadOlderEntries(const TFileHandle& file) {
  std::vector<TTreeJournalEntryV1> older(static_cast<size_t>(file.Size() / static_cast<int64_t>(sizeof(TTreeJournalEntryV1))));
  if (!older.empty()) file.ReadAt(0, older.data(), older.size() * sizeof(TTreeJournalEntryV1));
  std::vector<TJournalEntry> entries(older.size());
  for (size_t i = 0; i < older.size(); ++i) {
    entries[i].Element = older[i].Element;
    entries[i].Flags = older[i].Existed ? TreeEntryExisted : 0;
    entries[i].Record = older[i].Record;
  }
  return entries;
}

// The entries of the change the journal holds: those of the number the
// journal begins with. A torn last entry belongs to a write that never
// happened; `bytes` (all the file holds when negative) is what the change
// wrote after the header.
std::vector<TJournalEntry> ReadEntries(const TFileHandle& file, int64_t bytes = -1) {
  if (bytes < 0) bytes = std::max<int64_t>(file.Size() - HeaderBytes, 0);
  const int64_t n = bytes / static_cast<int64_t>(sizeof(TJournalEntry));
  std::vector<TJournalEntry> entries(static_cast<size_t>(n));
  if (n > 0) file.ReadAt(HeaderBytes, entries.data(), entries.size() * sizeof(TJournalEntry));
  size_t latest = 0;
  while (latest < entries.size() && entries[latest].Change == entries[0].Change) ++latest;
  entries.resize(latest);
  return entries;
}

// The change ended: every record holds what the change wrote.
bool Completed(const std::vector<TJournalEntry>& entries, const TRecordFile<TContentsRecord>& tree) {
  std::vector<int64_t> written;
  written.reserve(entries.size());
  for (const TJournalEntry& entry : entries) {
    if (!(entry.Flags & TreeEntryWritten) || entry.Element < 1 || entry.Element > tree.RecordCount()) return false;
    written.push_back(entry.Element - 1);
  }
  // The records of a change lie in runs of neighbours: read a run at a time.
  const std::vector<TContentsRecord> records = tree.ReadScattered(written);
  for (size_t i = 0; i < entries.size(); ++i)
    if (std::memcmp(&records[i], &entries[i].Written, sizeof records[i]) != 0) return false;
  return true;
}
}  // namespace

TTreeJournal::TTreeJournal(std::string path, TRecordFile<TContentsRecord>& tree)
    : path_(std::move(path)), tree_(tree) {}

TTreeJournal::~TTreeJournal() {
  // A complete change kept goes at the closing: the tree file is closed
  // next, and a journal left beside it would make the next opening check
  // the session's elements as after a crash.
  if (depth_ == 0) {
    try {
      if (kept_) Empty();
    } catch (const std::exception&) {
      // The next opening finds the change complete and leaves the tree.
    }
    return;
  }
  // A change cut off (the collection closed inside it) keeps its journal for
  // the next opening, which puts the tree back; what it saved goes there
  // before the tree file writes what it holds at its closing.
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
  // A journal that cannot be opened leaves no change begun. A journal
  // already holding a change numbers the next one after it.
  // A journal of another format was put back or set aside by the opening;
  // one found here all the same is not written over.
  if (!file_) {
    TFileHandle file = TFileHandle::Open(path_, TOpenMode::OpenOrCreate);
    if (file.Size() > 0 && FormatOf(file) != TJournalFormat::Current)
      throw TFileError("use the journal of another format", path_, 0);
    if (file.Size() >= HeaderBytes + static_cast<int64_t>(sizeof change_)) file.ReadAt(HeaderBytes, &change_, sizeof change_);
    file_ = std::move(file);
  }
  // The journal of a change whose records could not all be written puts
  // the tree back before anything else changes it; while that fails no
  // change begins, and the journal waits for the next opening.
  if (unresolved_) RollBackHeld();
  EmptyHash(saved_);
  EmptyHash(held_);
  pending_.clear();
  failed_ = false;
  ++change_;
  size_ = 0;
  depth_ = 1;
  tree_.HoldWrites();
}

void TTreeJournal::Save(std::span<const int32_t> elements, const TRecordFile<TContentsRecord>& tree) {
  if (depth_ == 0) {
    if (kept_) Empty();
    return;
  }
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
    entry.Change = change_;
    entry.Element = element;
    const bool existed = element >= 1 && element <= tree.RecordCount();
    entry.Flags = existed ? TreeEntryExisted : 0;
    if (existed) entry.Record = tree.Read(element - 1);
    pending_.push_back(entry);
  }
}

void TTreeJournal::WritePending() {
  if (pending_.empty()) return;
  const size_t bytes = pending_.size() * sizeof(TJournalEntry);
  if (size_ == 0) {
    // The first entries of a change lie at the start, with the header.
    written_.resize(HeaderBytes + bytes);
    std::memcpy(written_.data(), &TreeJournalHeader, HeaderBytes);
    std::memcpy(written_.data() + HeaderBytes, pending_.data(), bytes);
    file_.WriteAt(0, written_.data(), written_.size());
  } else {
    file_.WriteAt(HeaderBytes + size_, pending_.data(), bytes);
  }
  size_ += static_cast<int64_t>(bytes);
  // The change's entries lie over the change kept before.
  kept_ = false;
  pending_.clear();
}

bool TTreeJournal::End(bool complete, TRecordFile<TContentsRecord>& tree) {
  if (depth_ == 0) return false;
  if (!complete) failed_ = true;
  if (--depth_ > 0) return false;
  // A change whose saved records reach the journal in this one write says
  // what it writes: the opening then knows it complete by the tree.
  const bool oneWrite = size_ == 0 && !failed_;
  if (oneWrite)
    for (TJournalEntry& entry : pending_)
      if (entry.Element >= 1 && entry.Element <= tree_.RecordCount()) {
        entry.Written = tree_.Read(entry.Element - 1);
        entry.Flags |= TreeEntryWritten;
      }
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
    if (failed_) WriteBack(ReadEntries(file_, size_), tree);
    if (oneWrite && !failed_) {
      kept_ = true;
      size_ = 0;
    } else {
      Empty();
    }
  }
  if (unsaved) std::rethrow_exception(unsaved);
  return !failed_;
}

void TTreeJournal::RollBackHeld() {
  WriteBack(ReadEntries(file_, size_), tree_);
  Empty();
  unresolved_ = false;
}

void TTreeJournal::Empty() {
  file_.Truncate(0);
  size_ = 0;
  kept_ = false;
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

void TTreeChange::Commit() { End(true); }

TTreeChange::~TTreeChange() {
  if (ended_) return;
  try {
    End(false);
  } catch (const std::exception& e) {
    // The journal stays: the next opening puts the tree back. A change
    // left for a failure, which its caller reports, says nothing more.
    if (std::uncaught_exceptions() == 0) ShowExceptionError("Cannot complete the change of the knowledge tree", e);
  }
}

void TTreeChange::End(bool complete) {
  ended_ = true;
  bool stood = false;
  try {
    TContentsGuard guard(db_);
    stood = db_.TreeJournal->End(complete, db_.ContentsFile);
  } catch (...) {
    if (!db_.TreeJournal->InChange()) TreeChangeEnded(db_, false);
    throw;
  }
  // The counts held back by the change wait or go with it.
  if (!db_.TreeJournal->InChange()) TreeChangeEnded(db_, stood);
}

TTreeRollBack RollBackTreeChange(const std::string& journal, const std::string& tree) {
  TTreeRollBack done;
  if (FileSizeOf(std::filesystem::path(journal)) <= 0) return done;
  TFileHandle file = TFileHandle::Open(journal, TOpenMode::ReadWrite);
  std::vector<TJournalEntry> entries;
  switch (FormatOf(file)) {
    case TJournalFormat::Current:
      entries = ReadEntries(file);
      break;
    case TJournalFormat::Older:
      entries = ReadOlderEntries(file);
      break;
    case TJournalFormat::Unknown:
      // Bytes this build cannot read never reach the tree.
      file.Close();
      done.SetAside = journal + ".unknown";
      RenameDurably(journal, done.SetAside);
      return done;
  }
  if (!entries.empty()) {
    TRecordFile<TContentsRecord> contents;
    contents.Open(tree);
    if (!Completed(entries, contents)) {
      WriteBack(entries, contents);
      done.Undone = static_cast<int>(entries.size());
    }
    contents.Close();
  }
  file.Truncate(0);
  return done;
}

}  // namespace kv
