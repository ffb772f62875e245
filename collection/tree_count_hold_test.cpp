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

// A move in the middle of the run takes the size of the branch it moves
// from that branch's record: the counts that waited below it are settled
// first, and every count ends exact.
TEST_F(TreeCountHold, AMoveInTheMiddleOfARunMovesTheWholeSizeOfItsBranch) {
  TDatabase& db = s.Db;
  {
    TTreeCountHold hold(db);
    const int32_t a = s.AddPendingElement(etTopic, 1);
    const int32_t b = s.AddPendingElement(etTopic, a);
    const int32_t c = s.AddPendingElement(etTopic, b);
    s.AddPendingElement(etItem, c);
    s.AddPendingElement(etItem, c);
    ASSERT_TRUE(db.MoveElement(b, 1, mmLastChild));
    s.AddPendingElement(etItem, c);
    s.AddPendingElement(etItem, a);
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

}  // namespace
}  // namespace kv
