#pragma once
// A change of the knowledge tree writes several records (a move rewrites up
// to eight links and the counts of every ancestor), and a crash between two
// of them would cut a branch off or close a cycle. While a change runs, the
// former bytes of each tree record reach info\contents.jnl before the
// record's first write. A journal that holds a change cut off at the next
// opening puts its records back: the tree is whole, as it was before that
// change.
//
// Each change has a number, and its entries begin the journal with it: an
// entry of an older change further on (one that saved more records) is
// stale and ignored. A change that reaches the journal in one write (every
// change but a large batch) also notes there the bytes it gives each
// record, and its journal stays once it is complete: the opening takes a
// journal whose records all hold those bytes for a complete change and
// leaves the tree alone, so that no change is followed by emptying the
// journal. A write of the tree outside a change, and the closing, empty a
// journal kept so, since the tree no longer tells then whether its change
// was complete.
//
// A batch (a branch deleted leaf by leaf, a set of elements moved, a branch
// arranged in folders) is one change around many: the changes inside it
// nest, each record's former bytes reach the journal once for the whole
// batch, and the journal is emptied once at its end when the batch wrote it
// in more than one piece. A kill anywhere in the batch puts the tree back as
// it was before the batch; what else the batch changed (element records
// erased before their leaves left the tree) is set right by the opening's
// recovery (session_recovery.h).
#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "collection/contents_record.h"
#include "platform/file_handle.h"
#include "platform/record_file.h"

namespace kv {

class TDatabase;

inline constexpr const char* TreeJournalFile = "info\\contents.jnl";

// The journal begins with its format, written with a change's first
// entries. A journal an older build left has none: its entries
// (TTreeJournalEntryV1) begin with an element number and whether the
// record existed, 0 or 1, where this header has its version's 2 (and an
// element number matching the mark would need a tree of 46 GB).
struct TTreeJournalHeader {
  char Mark[4];
  uint32_t Version;
};
static_assert(sizeof(TTreeJournalHeader) == 8);
inline constexpr TTreeJournalHeader TreeJournalHeader{{'K', 'V', 'T', 'J'}, 2};

// One journal entry: the change's number, the element, whether its record
// existed and whether the bytes the change wrote follow its former ones.
#pragma pack(push, 1)
struct TTreeJournalEntry {
  uint32_t Change;
  int32_t Element;
  uint8_t Flags;  // TreeEntryExisted, TreeEntryWritten
  TContentsRecord Record;
  TContentsRecord Written;
};
#pragma pack(pop)
static_assert(sizeof(TTreeJournalEntry) == 83);
inline constexpr uint8_t TreeEntryExisted = 1;
inline constexpr uint8_t TreeEntryWritten = 2;

// The entry of a journal without a header, which an older build emptied
// after each change: whatever it holds at an opening is a change cut off,
// and all of it is put back.
#pragma pack(push, 1)
struct TTreeJournalEntryV1 {
  int32_t Element;
  uint8_t Existed;
  TContentsRecord Record;
};
#pragma pack(pop)
static_assert(sizeof(TTreeJournalEntryV1) == 42);

class TTreeJournal {
 public:
  // The journal of the tree file given, which outlives it.
  TTreeJournal(std::string path, TRecordFile<TContentsRecord>& tree);
  ~TTreeJournal();
  TTreeJournal(const TTreeJournal&) = delete;
  TTreeJournal& operator=(const TTreeJournal&) = delete;
  // Changes nest: only the outermost one is numbered and ends in the
  // journal. From the outermost Begin to its End the tree's writes are held
  // in memory (HoldWrites), so that a batch reads each record from the file
  // once and writes each changed one once, at its end, in runs of
  // neighbours.
  void Begin();
  // Before tree records are written inside a change: the former bytes of
  // each (or, for a record that extends the file, the note that it is new)
  // are saved once per record and change. The saved bytes stay in memory
  // too and reach the journal in one write, before the held records reach
  // the tree: at the change's end, or each time a large change has written
  // many records. Outside a change (the tree written without a journal) a
  // complete change kept in the journal is emptied from it first.
  void Save(std::span<const int32_t> elements, const TRecordFile<TContentsRecord>& tree);
  void Save(int32_t element, const TRecordFile<TContentsRecord>& tree) { Save({&element, 1}, tree); }
  // The end of a change: complete, the journal is kept when the change
  // reached it in one write, with the bytes the change wrote, and emptied
  // otherwise; cut short by a failure, the tree is first put back as it
  // was and the journal emptied. When the tree cannot write the change's
  // records the journal keeps them until the tree has been put back (at
  // once, at the next Begin, or by the next opening). A change inside a
  // batch that fails leaves its records half written, so the whole batch is
  // put back at the batch's end, however that ends.
  // True when the outermost change ended and stands.
  bool End(bool complete, TRecordFile<TContentsRecord>& tree);
  bool InChange() const { return depth_ > 0; }

 private:
  void WritePending();  // throws; what is pending stays so
  // The tree put back from the journal's records, then the journal emptied;
  // throws, keeping the journal, when the tree cannot be written.
  void RollBackHeld();
  void Empty();  // throws
  std::string path_;
  TRecordFile<TContentsRecord>& tree_;
  TFileHandle file_;
  int depth_ = 0;
  bool failed_ = false;
  // The tree's writes of a change failed and the journal could not put it
  // back yet: the journal keeps that change's records.
  bool unresolved_ = false;
  // The number of the change begun last.
  uint32_t change_ = 0;
  // The journal holds a complete change, with the bytes it wrote.
  bool kept_ = false;
  int64_t size_ = 0;  // the bytes of this change in the journal
  std::unordered_set<int32_t> saved_;
  std::unordered_set<int32_t> held_;  // named since the tree last wrote
  std::vector<TTreeJournalEntry> pending_;  // saved, not yet in the file
  std::vector<char> written_;  // the header and a change's first entries
};

// A change of the tree in the open collection for the scope. Commit ends it
// complete: its records reach the tree, or Commit throws (the tree put back,
// or the journal kept for the next opening to put it back), so that the
// change the tree belongs to stops there. A change the scope leaves without
// Commit is put back. A batch is a change held around the changes it is
// made of.
class TTreeChange {
 public:
  explicit TTreeChange(TDatabase& db);
  ~TTreeChange();
  TTreeChange(const TTreeChange&) = delete;
  TTreeChange& operator=(const TTreeChange&) = delete;
  void Commit();

 private:
  void End(bool complete);
  TDatabase& db_;
  bool ended_ = false;
};

// What the opening did with the journal a session left.
struct TTreeRollBack {
  // The records put back (0: the journal was empty or absent, or its
  // change was complete).
  int Undone = 0;
  // A journal whose format this build does not know (a newer one's): the
  // tree is left as it is and the journal moved here, kept for a look.
  std::string SetAside;
};

// Writes back the records of a change cut off by a crash, then empties the
// journal; a journal of the older format is read as such. Throws when the
// tree cannot be written.
TTreeRollBack RollBackTreeChange(const std::string& journal, const std::string& tree);

}  // namespace kv
