#include "collection/tree_journal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <functional>
#include <string>
#include <vector>

#include "collection/database.h"
#include "platform/kill_points.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

using testing::TScratchCollection;

// The tree and its journal as a kill at one pass of the file layer leaves
// them (the watcher sees each pass before its write).
struct TSnapshot {
  std::string Tree, Journal;
};
std::vector<TSnapshot>* Snapshots = nullptr;
std::string TreePath, JournalPath;
void TakeSnapshot(int64_t) { Snapshots->push_back({TTempFolder::Read(TreePath), TTempFolder::Read(JournalPath)}); }

std::string RemovedRecord() {
  TContentsRecord r{};
  r.Deleted = 1;
  std::string bytes(sizeof r, '\0');
  std::memcpy(bytes.data(), &r, sizeof r);
  return bytes;
}

// The tree as before the change, extended at most by removed records (an
// element whose record the change would have appended).
bool IsBefore(const std::string& tree, const std::string& before) {
  if (tree.size() < before.size() || tree.compare(0, before.size(), before) != 0) return false;
  for (size_t at = before.size(); at < tree.size(); at += sizeof(TContentsRecord))
    if (tree.compare(at, sizeof(TContentsRecord), RemovedRecord()) != 0) return false;
  return true;
}

// Folders a under the root and b under a; c and d the children of b, so that
// a change below b reaches its ancestors, its last child and its siblings.
struct TTree {
  int32_t a, b, c, d;
};

// That tree with elements between them in the file, so that the records a
// change writes are not all neighbours: the tree gets them in more than one
// write, and a kill can fall between two. The paths of the tree and its
// journal are taken for the snapshots.
TTree SpacedTree(TScratchCollection& s) {
  TTree t{};
  t.a = s.AddPendingElement(etTopic);
  s.AddPendingElement(etItem);
  t.b = s.AddPendingElement(etTopic, t.a);
  s.AddPendingElement(etItem);
  t.c = s.AddPendingElement(etItem, t.b);
  s.AddPendingElement(etItem);
  t.d = s.AddPendingElement(etItem, t.b);
  TreePath = s.Db.CollectionFile("info\\contents.dat");
  JournalPath = s.Db.CollectionFile(TreeJournalFile);
  return t;
}

// Every change of the tree cut off at any write, of the tree or of its
// journal, is undone whole by the journal at the next opening: the tree is
// as it was, or the change is complete.
TEST(TreeJournal, AChangeCutOffAtAnyWriteIsUndoneWhole) {
  struct Case {
    const char* Name;
    std::function<void(TDatabase&, const TTree&)> Change;
  };
  const Case cases[] = {
      {"addition as the last child", [](TDatabase& db, const TTree& t) { db.AddNewElement(0, t.b, etItem, lmLastChild); }},
      {"addition after the last sibling",
       [](TDatabase& db, const TTree& t) { db.AddNewElement(0, t.c, etItem, lmAfterLastSibling); }},
      {"addition before a sibling", [](TDatabase& db, const TTree& t) { db.AddNewElement(0, t.d, etItem, lmPrevSibling); }},
      {"move to the end of a folder", [](TDatabase& db, const TTree& t) { db.MoveElement(t.c, t.a, mmLastChild); }},
      {"move before an element", [](TDatabase& db, const TTree& t) { db.MoveElement(t.d, t.b, mmBefore); }},
      {"unlinking", [](TDatabase& db, const TTree& t) { db.DeleteHierarchyElement(t.c); }},
      {"a batch of moves",
       [](TDatabase& db, const TTree& t) {
         TTreeChange batch(db);
         db.MoveElement(t.c, t.a, mmLastChild);
         db.MoveElement(t.d, t.a, mmBefore);
         db.MoveElement(t.b, t.d, mmLastChild);
         batch.Commit();
       }},
      {"a branch deleted leaf by leaf", [](TDatabase& db, const TTree& t) { db.DeleteBranch(t.b); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TScratchCollection s;
    ASSERT_TRUE(s.Open());
    const TTree t = SpacedTree(s);
    const std::string before = TTempFolder::Read(TreePath);

    std::vector<TSnapshot> snapshots;
    Snapshots = &snapshots;
    WatchKillPoints(TakeSnapshot);
    c.Change(s.Db, t);
    WatchKillPoints(nullptr);
    const std::string after = TTempFolder::Read(TreePath);
    ASSERT_NE(after, before);
    EXPECT_TRUE(s.Box.Texts().empty());

    int cutHalfway = 0;
    for (size_t pass = 0; pass < snapshots.size(); ++pass) {
      const std::string tree = s.Folder / "cut.dat", journal = s.Folder / "cut.jnl";
      TTempFolder::Write(tree, snapshots[pass].Tree);
      TTempFolder::Write(journal, snapshots[pass].Journal);
      if (snapshots[pass].Tree != after && !IsBefore(snapshots[pass].Tree, before)) ++cutHalfway;
      RollBackTreeChange(journal, tree);
      const std::string undone = TTempFolder::Read(tree);
      EXPECT_TRUE(undone == after || IsBefore(undone, before)) << "cut at pass " << pass + 1;
    }
    EXPECT_GT(cutHalfway, 0) << "no pass fell within the change";
  }
}

// A change inside a batch that fails has left records half written: the
// batch ends by putting the whole tree back, the changes before it as well.
TEST(TreeJournal, AFailedChangeInsideABatchPutsTheBatchBack) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  const int32_t a = s.AddPendingElement(etTopic), b = s.AddPendingElement(etTopic);
  const int32_t c = s.AddPendingElement(etItem, a);
  const std::string path = s.Db.CollectionFile("info\\contents.dat");
  const std::string before = TTempFolder::Read(path);
  {
    TTreeChange batch(s.Db);
    ASSERT_TRUE(s.Db.MoveElement(c, b, mmLastChild));
    {
      TTreeChange failing(s.Db);
      TContentsRecord r = s.Db.GetContentsRecord(a);
      r.Parent = b;  // half a move, never completed
      s.Db.SetContentsRecord(a, r);
    }
    batch.Commit();
  }
  EXPECT_EQ(TTempFolder::Read(path), before);
  EXPECT_EQ(TTempFolder::Read(s.Db.CollectionFile(TreeJournalFile)), "");
}

// The tree and its journal as they stand, copied, then opened as after a
// kill: the records the journal put back, and the tree then.
int UndoneByCopy(const std::string& folder, const std::string& tree, const std::string& journal,
                 std::string& after) {
  const std::string t = folder + "/cut.dat", j = folder + "/cut.jnl";
  TTempFolder::Write(t, tree);
  TTempFolder::Write(j, journal);
  const int undone = RollBackTreeChange(j, t).Undone;
  after = TTempFolder::Read(t);
  return undone;
}

// The entries of the newest change in a journal's bytes.
size_t LatestEntries(const std::string& journal) {
  size_t n = 0;
  TTreeJournalEntry entry, first;
  for (size_t at = sizeof(TTreeJournalHeader); at + sizeof entry <= journal.size(); at += sizeof entry, ++n) {
    std::memcpy(&entry, journal.data() + at, sizeof entry);
    if (n == 0) first = entry;
    if (entry.Change != first.Change) break;
  }
  return n;
}

// A change saves each record once, however often it writes it. While the
// tree's writes are held, the saved records reach the journal in one write,
// with the bytes the change gives them, just before the held records reach
// the tree; the journal stays, and a kill after the change undoes nothing.
TEST(TreeJournal, RecordsAreSavedOnceAndReachTheJournalBeforeTheTree) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  const int32_t a = s.AddPendingElement(etTopic);
  const int32_t b = s.AddPendingElement(etTopic, a);
  auto& tree = s.Db.ContentsFile;
  TreePath = s.Db.CollectionFile("info\\contents.dat");
  JournalPath = s.Db.CollectionFile(TreeJournalFile);
  const std::string before = TTempFolder::Read(TreePath);
  TTreeJournal journal(JournalPath, tree);
  journal.Begin();
  const int64_t passes = KillPointsPassed();
  const int32_t batch[] = {b, a, b, 1, b + 1};
  journal.Save(batch, tree);
  journal.Save(a, tree);
  journal.Save(batch, tree);
  for (int32_t e : {a, b}) {
    TContentsRecord r = tree.Read(e - 1);
    r.DescendantCount += 7;
    tree.Write(e - 1, r);
  }
  TContentsRecord added{};
  added.Parent = b;
  tree.Write(b, added);
  EXPECT_EQ(KillPointsPassed() - passes, 0) << "written before the change ended";

  std::vector<TSnapshot> snapshots;
  Snapshots = &snapshots;
  WatchKillPoints(TakeSnapshot);
  journal.End(true, tree);
  WatchKillPoints(nullptr);
  // The journal, then the three neighbours in one write; nothing after.
  ASSERT_EQ(snapshots.size(), 2u);
  EXPECT_EQ(snapshots[1].Tree, before);
  const std::string after = TTempFolder::Read(TreePath);
  EXPECT_NE(after, before);
  // b, a, the root and the new record b + 1, each once and in that order,
  // with the change's number (the one after the change the collection's own
  // journal kept) and the bytes it wrote.
  const std::string bytes = TTempFolder::Read(JournalPath);
  EXPECT_EQ(bytes, snapshots[1].Journal);
  constexpr size_t kEntry = sizeof(TTreeJournalEntry), kHeader = sizeof(TTreeJournalHeader);
  ASSERT_EQ(bytes.size(), kHeader + 4 * kEntry);
  EXPECT_EQ(bytes.compare(0, kHeader, reinterpret_cast<const char*>(&TreeJournalHeader), kHeader), 0);
  const int32_t expected[] = {b, a, 1, b + 1};
  TTreeJournalEntry first;
  std::memcpy(&first, bytes.data() + kHeader, kEntry);
  EXPECT_GT(first.Change, 1u);
  for (size_t i = 0; i < 4; ++i) {
    TTreeJournalEntry entry;
    std::memcpy(&entry, bytes.data() + kHeader + kEntry * i, kEntry);
    EXPECT_EQ(entry.Change, first.Change) << i;
    EXPECT_EQ(entry.Element, expected[i]) << i;
    EXPECT_EQ(entry.Flags, i < 3 ? TreeEntryExisted | TreeEntryWritten : TreeEntryWritten) << "flags " << i;
    EXPECT_EQ(after.compare((entry.Element - 1) * sizeof(TContentsRecord), sizeof(TContentsRecord),
                              reinterpret_cast<const char*>(&entry.Written), sizeof(TContentsRecord)),
                0)
          << "written " << i;
  }
  EXPECT_EQ(+tree.Read(a - 1).DescendantCount, 8);
  std::string undone;
  EXPECT_EQ(UndoneByCopy(s.Folder.Path(), after, bytes, undone), 0);
  EXPECT_EQ(undone, after);
}

// A complete change stays in the journal until the tree is written without
// one, or the collection closes: from then on the tree no longer tells
// whether that change was complete, and a journal left would undo it (and
// the write after it).
TEST(TreeJournal, AKeptChangeLeavesTheJournalAtAWriteOutsideAChangeAndAtTheClosing) {
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "the closing" : "a write outside a change");
    TScratchCollection s;
    ASSERT_TRUE(s.Open());
    const TTree t = SpacedTree(s);
    ASSERT_TRUE(s.Db.MoveElement(t.c, t.a, mmLastChild));
    ASSERT_NE(TTempFolder::Read(JournalPath), "");
    if (closing) {
      s.Close();
    } else {
      TContentsRecord r = s.Db.GetContentsRecord(t.c);
      r.DescendantCount = 5;
      s.Db.SetContentsRecord(t.c, r);
    }
    EXPECT_EQ(TTempFolder::Read(JournalPath), "");
    const std::string tree = TTempFolder::Read(TreePath);
    std::string undone;
    EXPECT_EQ(UndoneByCopy(s.Folder.Path(), tree, TTempFolder::Read(JournalPath), undone), 0);
    EXPECT_EQ(undone, tree);
  }
}

// Each change's entries lie over those of the change before, which may
// have saved more records: a kill at any write of the shorter change puts
// back its own records alone, never the older ones further on.
TEST(TreeJournal, AChangeCutOffOverALongerCompleteOneUndoesItsOwnRecordsAlone) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  const TTree t = SpacedTree(s);
  {
    TTreeChange batch(s.Db);
    ASSERT_TRUE(s.Db.MoveElement(t.c, t.a, mmLastChild));
    ASSERT_TRUE(s.Db.MoveElement(t.d, t.a, mmLastChild));
    batch.Commit();
  }
  const size_t longer = LatestEntries(TTempFolder::Read(JournalPath));
  const std::string before = TTempFolder::Read(TreePath);

  std::vector<TSnapshot> snapshots;
  Snapshots = &snapshots;
  WatchKillPoints(TakeSnapshot);
  ASSERT_GT(s.Db.AddNewElement(0, t.b, etItem, lmLastChild), 0);
  WatchKillPoints(nullptr);
  const std::string after = TTempFolder::Read(TreePath);
  const size_t shorter = LatestEntries(TTempFolder::Read(JournalPath));
  ASSERT_LT(shorter, longer) << "the addition saves fewer records than the moves";
  ASSERT_EQ(TTempFolder::Read(JournalPath).size(), sizeof(TTreeJournalHeader) + longer * sizeof(TTreeJournalEntry))
      << "the moves' entries stay";
  int cutHalfway = 0;
  for (size_t pass = 0; pass < snapshots.size(); ++pass) {
    std::string undone;
    const int put = UndoneByCopy(s.Folder.Path(), snapshots[pass].Tree, snapshots[pass].Journal, undone);
    if (put > 0) ++cutHalfway;
    EXPECT_TRUE(undone == after || IsBefore(undone, before)) << "cut at pass " << pass + 1;
    EXPECT_LE(static_cast<size_t>(put), shorter) << "cut at pass " << pass + 1;
  }
  EXPECT_GT(cutHalfway, 0) << "no pass fell between the addition's journal and its tree records";
}

// A journal an older build left at a crash: 42-byte entries without a
// header, the former bytes of each record its change wrote (the change may
// have been cut off before any, some or all of its writes reached the
// tree). The opening puts back every whole entry, newest last as that
// build did, and leaves a torn one; a journal of a newer format than this
// build's is neither read nor written over, and the tree stays as it is.
TEST(TreeJournal, AJournalOfAnotherFormatIsReadAsItsOwnOrSetAside) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  const TTree t = SpacedTree(s);
  const std::string before = TTempFolder::Read(TreePath);
  const int32_t records = static_cast<int32_t>(before.size() / sizeof(TContentsRecord));
  ASSERT_TRUE(s.Db.MoveElement(t.c, t.a, mmLastChild));
  const std::string moved = TTempFolder::Read(TreePath);
  ASSERT_NE(moved, before);
  s.Close();

  // The older entries of that move, from the tree before it: those of the
  // records it wrote, which differ.
  std::string older;
  int changed = 0;
  for (int32_t e = 1; e <= records; ++e) {
    const size_t at = (e - 1) * sizeof(TContentsRecord);
    if (moved.compare(at, sizeof(TContentsRecord), before, at, sizeof(TContentsRecord)) == 0) continue;
    TTreeJournalEntryV1 entry{};
    entry.Element = e;
    entry.Existed = 1;
    std::memcpy(&entry.Record, before.data() + at, sizeof entry.Record);
    older.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    ++changed;
  }
  ASSERT_GE(changed, 3);
  // Cut off with half the move's records in the tree: the first of them
  // written, the others as before.
  std::string half = before;
  for (size_t at = 0; at < before.size(); at += sizeof(TContentsRecord))
    if (moved.compare(at, sizeof(TContentsRecord), before, at, sizeof(TContentsRecord)) != 0) {
      half.replace(at, sizeof(TContentsRecord), moved, at, sizeof(TContentsRecord));
      break;
    }
  TTreeJournalHeader newer = TreeJournalHeader;
  ++newer.Version;
  std::string newerJournal(reinterpret_cast<const char*>(&newer), sizeof newer);
  newerJournal += older;

  struct Case {
    const char* Name;
    std::string Tree, Journal, Expected;
    int Undone;
  };
  const Case cases[] = {
      {"older, every write in the tree", moved, older, before, changed},
      {"older, cut off halfway", half, older, before, changed},
      {"older, its last entry torn", half, older + std::string(older.data(), 20), before, changed},
      // Read after a header of 8 bytes, or as this build's entries, the
      // older entries would write bytes out of place into the tree.
      {"older, torn in its first entry", moved, older.substr(0, 30), moved, 0},
      {"newer", moved, newerJournal, moved, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder::Write(TreePath, c.Tree);
    TTempFolder::Write(JournalPath, c.Journal);
    s.Box.Clear();
    ASSERT_TRUE(s.Open());
    EXPECT_EQ(TTempFolder::Read(TreePath), c.Expected);
    const bool newerFormat = c.Journal == newerJournal;
    EXPECT_EQ(TTempFolder::Read(JournalPath), "");
    EXPECT_EQ(TTempFolder::Read(JournalPath + ".unknown"), newerFormat ? c.Journal : "");
    std::string said;
    for (const std::string& text : s.Box.Texts()) said += text;
    if (c.Undone > 0) EXPECT_NE(said.find("undone (" + std::to_string(c.Undone) + " records)"), std::string::npos) << said;
    if (newerFormat) EXPECT_NE(said.find("a format this version does not know"), std::string::npos) << said;
    // The tree takes changes again, in this build's journal.
    ASSERT_TRUE(s.Db.MoveElement(t.d, t.a, mmLastChild));
    EXPECT_EQ(+s.Db.GetContentsRecord(t.d).Parent, t.a);
    EXPECT_EQ(TTempFolder::Read(JournalPath).compare(0, sizeof(TTreeJournalHeader),
                                                     reinterpret_cast<const char*>(&TreeJournalHeader),
                                                     sizeof(TTreeJournalHeader)),
              0);
    s.Close();
    std::filesystem::remove(JournalPath + ".unknown");
  }
}

// The tree file failing after its first write of a change: the change is
// cut off half written, and the journal that can put it back must outlive
// whatever the program does next with the tree.
int TreeWritesLeft = -1;  // -1: the tree writes
bool TreeFailsOnce = false;
void FailTreeWrites(const std::filesystem::path& file, int64_t, size_t) {
  if (TreeWritesLeft < 0 || file.filename() != "contents.dat") return;
  if (TreeWritesLeft > 0) {
    --TreeWritesLeft;
    return;
  }
  if (TreeFailsOnce) TreeWritesLeft = -1;
  throw std::runtime_error("the disk refuses the write");
}

// A change whose held records could not all reach the tree is put back;
// where even that fails, the journal keeps it: the next change first puts
// the tree back, and a kill at any write of that change leaves a journal
// that does so too. The failed move never shows in the tree.
TEST(TreeJournal, AFailedWriteOfHeldRecordsKeepsItsJournalUntilTheTreeIsPutBack) {
  for (const int mode : {0, 1, 2}) {
    const bool diskRecovers = mode == 0, closeFirst = mode == 2;
    SCOPED_TRACE(diskRecovers ? "the tree writes again at once"
                 : closeFirst ? "the tree fails until the collection is closed"
                              : "the tree fails until the next change");
    TScratchCollection s;
    ASSERT_TRUE(s.Open());
    const TTree t = SpacedTree(s);
    const std::string before = TTempFolder::Read(TreePath);

    TreeWritesLeft = 1;
    TreeFailsOnce = diskRecovers;
    WatchWrites(FailTreeWrites);
    s.Db.MoveElement(t.c, t.a, mmLastChild);
    // Either the tree is back already, or the journal can put it back.
    const std::string failedTree = TTempFolder::Read(TreePath), failedJournal = TTempFolder::Read(JournalPath);
    if (diskRecovers) {
      EXPECT_EQ(failedTree, before);
      EXPECT_EQ(failedJournal, "");
    } else {
      ASSERT_NE(failedTree, before) << "the failure fell between two writes of the tree";
      ASSERT_NE(failedJournal, "");
      TreeWritesLeft = -1;
    }
    WatchWrites(nullptr);
    s.Box.Clear();
    if (closeFirst) {
      // Closed before any other change: the next opening puts it back.
      s.Close();
      ASSERT_TRUE(s.Open());
      EXPECT_EQ(TTempFolder::Read(TreePath), before) << "the opening put the tree back";
      EXPECT_EQ(TTempFolder::Read(JournalPath), "");
      s.Box.Clear();
    }

    std::vector<TSnapshot> snapshots;
    Snapshots = &snapshots;
    WatchKillPoints(TakeSnapshot);
    ASSERT_TRUE(s.Db.MoveElement(t.d, t.a, mmLastChild));
    WatchKillPoints(nullptr);
    EXPECT_TRUE(s.Box.Texts().empty());
    EXPECT_EQ(+s.Db.GetContentsRecord(t.c).Parent, t.b) << "the failed move is undone";
    EXPECT_EQ(+s.Db.GetContentsRecord(t.d).Parent, t.a);
    EXPECT_EQ(+s.Db.GetContentsRecord(t.b).FirstChild, t.c);
    EXPECT_EQ(+s.Db.GetContentsRecord(t.b).LastChild, t.c);
    const std::string after = TTempFolder::Read(TreePath);
    for (size_t pass = 0; pass < snapshots.size(); ++pass) {
      const std::string tree = s.Folder / "cut.dat", journal = s.Folder / "cut.jnl";
      TTempFolder::Write(tree, snapshots[pass].Tree);
      TTempFolder::Write(journal, snapshots[pass].Journal);
      RollBackTreeChange(journal, tree);
      const std::string undone = TTempFolder::Read(tree);
      EXPECT_TRUE(undone == after || undone == before) << "cut at pass " << pass + 1;
    }
  }
}

}  // namespace
}  // namespace kv
