#include "collection/tree_count_hold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/session_recovery.h"
#include "collection/tree_journal.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

using testing::TScratchCollection;

std::vector<std::string> TreeFaults(TDatabase& db) {
  std::vector<TConsistencyFault> faults;
  CheckKnowledgeTree(db, faults);
  return FaultTexts(faults);
}

class TreeCountHold : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(s.Open()); }
  // Three topics one below the other under the root, the last with two
  // items: the topics.
  struct TChain {
    int32_t A, B, C;
  };
  TChain AddChain() {
    TChain chain{};
    chain.A = s.AddPendingElement(etTopic, 1);
    chain.B = s.AddPendingElement(etTopic, chain.A);
    chain.C = s.AddPendingElement(etTopic, chain.B);
    s.AddPendingElement(etItem, chain.C);
    s.AddPendingElement(etItem, chain.C);
    return chain;
  }
  TScratchCollection s;
};

// A chain deep enough that its waiting elements are settled several times
// in the middle of the run, with side branches hanging at many levels,
// siblings added before others and a leaf taken out again: the counts that
// waited and were summed up the chain are those of a recount.
TEST_F(TreeCountHold, DeepAndBushyAdditionsEndWithTheCountsOfARecount) {
  TDatabase& db = s.Db;
  db.TreeCounts.WaitingAtMost = 64;
  const int32_t depth = 1000;
  std::vector<int32_t> chain{1};
  {
    TTreeCountHold hold(db);
    for (int32_t level = 1; level <= depth; ++level) {
      chain.push_back(s.AddPendingElement(etTopic, chain.back()));
      if (level % 100 == 0) {
        // A side branch two deep, one element put before a sibling, one
        // leaf removed.
        const int32_t side = s.AddPendingElement(etTopic, chain[static_cast<size_t>(level / 2)]);
        s.AddPendingElement(etItem, side);
        const int32_t before = db.AppendElementRecord(etItem);
        ASSERT_TRUE(db.AddHierarchyElement(before, side, lmPrevSibling));
        const int32_t leaf = s.AddPendingElement(etItem, chain[static_cast<size_t>(level - 3)]);
        ASSERT_TRUE(db.DeleteElement(leaf));
      }
    }
    // While counts wait, the marker says so on disk.
    EXPECT_TRUE(TreeCountsMarked(db));
  }
  EXPECT_FALSE(TreeCountsMarked(db));
  EXPECT_EQ(TreeFaults(db), std::vector<std::string>{});
  EXPECT_EQ(db.GetDescendantCount(chain[1]), depth - 1 + 3 * (depth / 100));
}

// A reader of a count in the middle of the run gets the settled count, and a
// move (which reads the size of the branch it moves) leaves exact counts.
TEST_F(TreeCountHold, ReadersAndMovesSeeSettledCounts) {
  TDatabase& db = s.Db;
  TTreeCountHold hold(db);
  const TChain chain = AddChain();
  EXPECT_EQ(db.GetDescendantCount(chain.A), 4);
  EXPECT_EQ(db.GetDescendantCount(1), 5);
  s.AddPendingElement(etItem, chain.C);
  ASSERT_TRUE(db.MoveElement(chain.B, 1, mmLastChild));
  EXPECT_EQ(db.GetDescendantCount(1), 6);
  EXPECT_EQ(db.GetDescendantCount(chain.A), 0);
  EXPECT_EQ(TreeFaults(db), std::vector<std::string>{});
}

// A move in the middle of the run takes the size of the branch it moves
// from that branch's record: the counts that waited below it are settled
// first, and every count ends exact.
TEST_F(TreeCountHold, AMoveInTheMiddleOfARunMovesTheWholeSizeOfItsBranch) {
  TDatabase& db = s.Db;
  {
    TTreeCountHold hold(db);
    const TChain chain = AddChain();
    ASSERT_TRUE(db.MoveElement(chain.B, 1, mmLastChild));
    s.AddPendingElement(etItem, chain.C);
    s.AddPendingElement(etItem, chain.A);
  }
  EXPECT_EQ(db.GetDescendantCount(1), 7);
  EXPECT_EQ(TreeFaults(db), std::vector<std::string>{});
}

// Additions inside a batch that is put back take their waiting counts with
// them; those of the changes that stood before are written.
TEST_F(TreeCountHold, ABatchPutBackTakesItsCountsAlong) {
  TDatabase& db = s.Db;
  const int32_t a = s.AddPendingElement(etTopic, 1);
  const int32_t b = s.AddPendingElement(etTopic, a);
  {
    TTreeCountHold hold(db);
    s.AddPendingElement(etItem, b);
    {
      TTreeChange batch(db);
      for (int i = 0; i < 5; ++i) s.AddPendingElement(etItem, b);
      // Not committed: the tree goes back to before the batch.
    }
    s.AddPendingElement(etItem, b);
  }
  EXPECT_EQ(db.GetChildrenCount(b), 2);
  EXPECT_EQ(db.GetDescendantCount(1), 4);
  EXPECT_FALSE(TreeCountsMarked(db));
}

// What a kill leaves (counts that waited and the marker) the opening counts
// afresh; links too damaged to count are left to the repair, with the marker.
TEST_F(TreeCountHold, TheOpeningRecountsWhatTheMarkerSaysWaited) {
  TDatabase& db = s.Db;
  const int32_t a = s.AddPendingElement(etTopic, 1);
  const int32_t b = s.AddPendingElement(etTopic, a);
  const int32_t c = s.AddPendingElement(etItem, b);
  {
    TContentsGuard tree(db);
    for (const int32_t e : {1, a, b}) {
      TContentsRecord r = db.GetContentsRecord(e);
      r.DescendantCount = 0;
      r.ChildCount = 7;
      db.ContentsFile.Write(e - 1, r);
    }
  }
  TFileHandle::Open(db.CollectionFile(TreeCountsMarkerFile), TOpenMode::OpenOrCreate).Close();
  EXPECT_TRUE(SessionWasInterrupted(db));
  EXPECT_EQ(RecountTreeCounts(db), 3);
  EXPECT_FALSE(TreeCountsMarked(db));
  EXPECT_EQ(TreeFaults(db), std::vector<std::string>{});
  EXPECT_EQ(RecountTreeCounts(db), 0);  // no marker, no recount

  // A cycle: c names b as its first child.
  TFileHandle::Open(db.CollectionFile(TreeCountsMarkerFile), TOpenMode::OpenOrCreate).Close();
  {
    TContentsGuard tree(db);
    TContentsRecord r = db.GetContentsRecord(c);
    r.FirstChild = b;
    db.ContentsFile.Write(c - 1, r);
  }
  const std::string before = TTempFolder::Read(db.CollectionFile("info\\contents.dat"));
  EXPECT_EQ(RecountTreeCounts(db), -1);
  EXPECT_TRUE(TreeCountsMarked(db));
  EXPECT_EQ(TTempFolder::Read(db.CollectionFile("info\\contents.dat")), before);
}

// What a kill in the middle of a run leaves, for the opening to count:
// the counts still waiting never written (settled: written, the marker
// left as a kill before its removal leaves it), and a fresh process.
enum class TKilled { Waiting, Settled };

void KillRun(TDatabase& db, TKilled killed) {
  if (killed == TKilled::Waiting) db.TreeCounts.Waiting.clear();
  // A settling that counts as failed keeps the marker.
  db.TreeCounts.Lost = true;
}

// A count set wrong beside the branches that grew: a recount bounded to
// them leaves it, a whole recount sets it right.
void MiscountFive(TDatabase& db, int32_t element) {
  TContentsGuard tree(db);
  TContentsRecord r = db.GetContentsRecord(element);
  r.DescendantCount = 5;
  db.ContentsFile.Write(element - 1, r);
}

// Each run grows branches under a hold and is killed; the opening counts
// the branches the marker names and their ancestors, and every count of
// the tree is that of a whole recount. A count out of place beside the
// branches shows that the recount stayed in them (the whole tree's would
// set it right).
TEST_F(TreeCountHold, TheOpeningAfterAKillCountsTheBranchesThatGrewAsAWholeRecountWould) {
  // Built before the hold: a hook two deep under the root, a sibling
  // branch beside it, a leaf below the hook and one below the sibling, and
  // more topics under the root than the marker names branches.
  struct TBuilt {
    int32_t Hook, Sibling, Leaf;
    std::vector<int32_t> Topics;
  };
  struct TRun {
    const char* Name;
    TKilled Killed;
    void (*Grow)(TScratchCollection& s, const TBuilt& t);  // under the hold
    bool Bounded;  // the recount keeps to the branches
  };
  const TRun runs[] = {
      {"items under the hook, settled every few", TKilled::Waiting,
       [](TScratchCollection& s, const TBuilt& t) {
         s.Db.TreeCounts.WaitingAtMost = 3;
         for (int i = 0; i < 5; ++i) s.AddPendingElement(etItem, s.AddPendingElement(etTopic, t.Hook));
       },
       true},
      {"the same with the settling written before the kill", TKilled::Settled,
       [](TScratchCollection& s, const TBuilt& t) {
         for (int i = 0; i < 4; ++i) s.AddPendingElement(etItem, s.AddPendingElement(etTopic, t.Hook));
       },
       true},
      {"two branches side by side, and one removal", TKilled::Waiting,
       [](TScratchCollection& s, const TBuilt& t) {
         for (int i = 0; i < 3; ++i) s.AddPendingElement(etItem, t.Sibling);
         s.AddPendingElement(etItem, s.AddPendingElement(etTopic, t.Hook));
         ASSERT_TRUE(s.Db.DeleteElement(t.Leaf));
       },
       true},
      {"a branch, then the branch of its grandparent", TKilled::Settled,
       [](TScratchCollection& s, const TBuilt& t) {
         s.AddPendingElement(etItem, t.Leaf);
         s.AddPendingElement(etItem, s.Db.GetParent(t.Hook));
         s.AddPendingElement(etItem, t.Leaf);
       },
       true},
      {"in one change, a branch of the hook moved beside it", TKilled::Waiting,
       [](TScratchCollection& s, const TBuilt& t) {
         TTreeChange batch(s.Db);
         const int32_t topic = s.AddPendingElement(etTopic, t.Hook);
         s.AddPendingElement(etItem, s.AddPendingElement(etTopic, topic));
         ASSERT_TRUE(s.Db.MoveElement(topic, t.Sibling, mmLastChild));
         s.AddPendingElement(etItem, topic);
         batch.Commit();
       },
       true},
      {"an anchor taken out of the tree", TKilled::Waiting,
       [](TScratchCollection& s, const TBuilt& t) {
         ASSERT_TRUE(s.Db.DeleteElement(s.AddPendingElement(etItem, t.Leaf)));
         ASSERT_TRUE(s.Db.DeleteElement(t.Leaf));
         s.AddPendingElement(etItem, t.Hook);
       },
       false},
      {"more branches than the marker names", TKilled::Waiting,
       [](TScratchCollection& s, const TBuilt& t) {
         for (const int32_t topic : t.Topics) s.AddPendingElement(etItem, topic);
       },
       false},
  };
  for (const TRun& run : runs) {
    SCOPED_TRACE(run.Name);
    TScratchCollection s;
    ASSERT_TRUE(s.Open());
    TDatabase& db = s.Db;
    TBuilt t;
    t.Hook = s.AddPendingElement(etTopic, s.AddPendingElement(etTopic, 1));
    t.Sibling = s.AddPendingElement(etTopic, db.GetParent(t.Hook));
    t.Leaf = s.AddPendingElement(etItem, t.Hook);
    s.AddPendingElement(etItem, t.Sibling);
    for (int i = 0; i <= TreeCountsAnchorsAtMost; ++i) t.Topics.push_back(s.AddPendingElement(etTopic, 1));
    const int32_t aside = s.AddPendingElement(etItem, s.AddPendingElement(etTopic, 1));
    {
      TTreeCountHold hold(db);
      run.Grow(s, t);
      KillRun(db, run.Killed);
    }
    ASSERT_TRUE(TreeCountsMarked(db));
    db.TreeCounts = THeldTreeCounts{};
    MiscountFive(db, aside);
    EXPECT_GE(RecountTreeCounts(db), 0);
    EXPECT_FALSE(TreeCountsMarked(db));
    const std::vector<std::string> wrongAside{"Tree: element #" + std::to_string(aside) + " counts 5 descendants, has 0"};
    EXPECT_EQ(TreeFaults(db), run.Bounded ? wrongAside : std::vector<std::string>{});
  }
}

// A marker that names branches and one found on disk at the first
// placement (left by an opening that could not count) are told apart: the
// latter is emptied, and the whole tree is counted.
TEST_F(TreeCountHold, AMarkerFoundOnDiskHasTheWholeTreeCounted) {
  TDatabase& db = s.Db;
  const int32_t hook = s.AddPendingElement(etTopic, 1);
  const int32_t aside = s.AddPendingElement(etTopic, 1);
  TFileHandle::Open(db.CollectionFile(TreeCountsMarkerFile), TOpenMode::OpenOrCreate).WriteAt(0, "left over", 9);
  {
    TTreeCountHold hold(db);
    s.AddPendingElement(etItem, s.AddPendingElement(etTopic, hook));
    KillRun(db, TKilled::Waiting);
  }
  EXPECT_EQ(FileSizeOf(db.CollectionFile(TreeCountsMarkerFile)), 0);
  db.TreeCounts = THeldTreeCounts{};
  MiscountFive(db, aside);
  EXPECT_GT(RecountTreeCounts(db), 0);
  EXPECT_EQ(TreeFaults(db), std::vector<std::string>{});
}

}  // namespace
}  // namespace kv
