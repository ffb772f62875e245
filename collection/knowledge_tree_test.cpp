/*
 * Tests the tree that links a collection's elements: linking, walking, moving, unlinking, damaged
 * links, file handles, progress and the deletion of whole branches. A test starts from a scratch
 * collection opened by the fixture, whose root is element 1, grows a small tree under it and then
 * works on it through s.Db. Results are read back as child lists, counts and deletion flags, and
 * where the tree has been changed a sweep over the records often confirms that links and counts
 * still agree. Refusals and faults are read from the messages gathered in s.Box, which a test
 * clears just before the steps whose messages it counts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "collection/consistency_check.h"
#include "collection/element_state.h"
#include "collection/file_guard.h"
#include "platform/kill_points.h"
#include "testing/queue_values.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

using testing::TScratchCollection;

using testing::QueueValues;

class KnowledgeTree : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs on a collection that did
  // not open.
  void SetUp() override { ASSERT_TRUE(s.Open()); }
  // Gives the children in sibling order, which is what lets tests compare positions and not just
  // membership.
  std::vector<int32_t> Children(int32_t n) {
    TQueue c("", false);
    s.Db.CollectChildren(n, c);
    return QueueValues(c);
  }
  // Links, counts and parents agree everywhere below the root.
  void ExpectConsistent() {
    // Goes by element number and not along the links, so a live record that has dropped out of the
    // tree is checked too.
    auto& db = s.Db;
    int32_t count = db.GetElementCount();
    for (int32_t n = 1; n <= count; ++n) {
      TContentsRecord r = db.GetContentsRecord(n);
      if (r.Deleted) continue;
      std::vector<int32_t> c = Children(n);
      // The unary plus makes a plain value, as EXPECT_EQ takes its arguments by reference and
      // would otherwise bind to the record's field itself.
      EXPECT_EQ(+r.ChildCount, static_cast<int32_t>(c.size())) << n;
      int32_t descendants = 0, prev = 0;
      for (int32_t e : c) {
        TContentsRecord rc = db.GetContentsRecord(e);
        EXPECT_EQ(+rc.Parent, n);
        EXPECT_EQ(+rc.PrevSibling, prev);
        prev = e;
        // Relies on the child's stored count, which is checked in its own turn of the loop.
        // Children with 0 and 2 descendants give (0 + 1) + (2 + 1) = 4 for the parent.
        descendants += rc.DescendantCount + 1;
      }
      // With no children prev is still 0, so a childless element must hold 0 as its last child.
      EXPECT_EQ(+r.LastChild, prev) << n;
      EXPECT_EQ(+r.DescendantCount, descendants) << n;
    }
  }
  TScratchCollection s;
};

TEST_F(KnowledgeTree, LinkModesAndCounts) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etTopic, 1);
  EXPECT_EQ(db.GetFirstChild(1), a);
  EXPECT_EQ(db.GetLastChild(1), a);
  int32_t a1 = s.AddElement(etItem, a);
  // Appending makes the record without a place in the tree; AddHierarchyElement then links it
  // relative to a reference element.
  int32_t b = db.AppendElementRecord(etTopic);
  db.AddHierarchyElement(b, a1, lmAfterLastSibling);  // after a's last child
  int32_t c = db.AppendElementRecord(etTopic);
  db.AddHierarchyElement(c, a1, lmPrevSibling);  // before the first child
  EXPECT_EQ(Children(a), (std::vector<int32_t>{c, a1, b}));
  EXPECT_EQ(db.GetFirstChild(a), c);
  // The four are a and its three children c, a1 and b: the count covers all levels, while
  // GetChildrenCount covers one.
  EXPECT_EQ(db.GetDescendantCount(1), 4);
  EXPECT_EQ(db.GetChildrenCount(a), 3);
  ExpectConsistent();
}

TEST_F(KnowledgeTree, WalkAndQueries) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etTopic, 1), b = s.AddElement(etTopic, 1);
  int32_t a1 = s.AddElement(etItem, a), a2 = s.AddElement(etItem, a), b1 = s.AddElement(etItem, b);
  int32_t a11 = s.AddElement(etItem, a1);
  TQueue order("", false);
  ASSERT_TRUE(db.CollectDescendants(1, order));
  // A parent comes before its children, and a child's whole branch before the next sibling, so a11
  // stands between a1 and a2. The starting element is part of the result.
  EXPECT_EQ(QueueValues(order), (std::vector<int32_t>{1, a, a1, a11, a2, b, b1}));
  // Backwards, the predecessor retraces the same order.
  std::vector<int32_t> back;
  // The loop ends because the root has no predecessor and yields 0.
  for (int32_t n = b1; n != 0; n = db.GetPrevInTree(n)) back.push_back(n);
  EXPECT_EQ(back, (std::vector<int32_t>{b1, b, a2, a11, a1, a, 1}));
  EXPECT_EQ(db.GetNextInTree(b1), 0);
  // This is the last element of the branch in walking order, so it is a2 and not the deeper a11.
  EXPECT_EQ(db.GetLastDescendant(a), a2);
  // The walk passes over the items a1, a11 and a2 and leaves a's branch to find the next topic.
  EXPECT_EQ(db.GetNextTypedElement(a, etTopic), b);
  EXPECT_EQ(db.GetPrevTypedElement(b1, etItem), a2);

  // The relation is strict: an element is not its own descendant, and swapping the two arguments
  // turns true into false.
  struct {
    int32_t A, B;
    bool Expected;
  } descendant[] = {{a11, a, true}, {a11, 1, true}, {a, a, false}, {b1, a, false}, {1, a, false}, {a, a11, false}};
  for (auto& c : descendant) EXPECT_EQ(db.IsDescendant(c.A, c.B), c.Expected) << c.A << " in " << c.B;
  EXPECT_EQ(db.GetCommonParent(a11, a2), a);
  EXPECT_EQ(db.GetCommonParent(a11, b1), 1);
  // When one element lies above the other, the upper one is itself the answer, not its parent.
  EXPECT_EQ(db.GetCommonParent(a11, a1), a1);
}

TEST_F(KnowledgeTree, MoveKeepsCountsAndRefusesBadTargets) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etTopic, 1), b = s.AddElement(etTopic, 1);
  int32_t a1 = s.AddElement(etTopic, a);
  for (int i = 0; i < 10; ++i) s.AddElement(etItem, a1);
  int32_t b1 = s.AddElement(etItem, b);
  ASSERT_TRUE(db.MoveElement(a1, b, mmLastChild));
  EXPECT_EQ(db.GetDescendantCount(a), 0);
  // The moved branch counts as a1 plus its ten items, 11 in all, added to the b1 already there.
  // All of it has to leave a's count as well.
  EXPECT_EQ(db.GetDescendantCount(b), 12);
  EXPECT_EQ(Children(b), (std::vector<int32_t>{b1, a1}));
  // A move under the same parent changes the order alone; the counts must stay as they are.
  ASSERT_TRUE(db.MoveElement(a1, b1, mmBefore));
  EXPECT_EQ(Children(b), (std::vector<int32_t>{a1, b1}));
  // Placing an element before a sibling also gives it that sibling's parent, so b1 goes from b up
  // to the root.
  ASSERT_TRUE(db.MoveElement(b1, a, mmBefore));
  EXPECT_EQ(Children(1), (std::vector<int32_t>{b1, a, b}));
  ExpectConsistent();

  s.Box.Clear();
  EXPECT_FALSE(db.MoveElement(a1, a1, mmLastChild));
  // After the moves above a1 lies under b, so this would close a loop in the tree. The root in the
  // next line fails for the same reason, since a is below it.
  EXPECT_FALSE(db.MoveElement(b, a1, mmLastChild));
  EXPECT_FALSE(db.MoveElement(1, a, mmLastChild));
  EXPECT_FALSE(db.MoveElement(a1, b, static_cast<TMoveMode>(mmLastChild + 5)));
  EXPECT_FALSE(db.MoveElement(a, b, mmBefore));  // already there
  auto texts = s.Box.Texts();
  // Five refusals leave four messages: moving a to where it already stands returns false without a
  // word.
  ASSERT_EQ(texts.size(), 4u);
  // rfind with position 0 can match at the start alone, so comparing with 0 tests for a prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(texts[0].rfind("Cannot move element onto itself", 0), 0u);
  EXPECT_EQ(texts[1].rfind("Cannot move an element to its own descendant:", 0), 0u);
  EXPECT_EQ(texts[2].rfind("Cannot move an element to its own descendant:", 0), 0u);
  EXPECT_EQ(texts[3].rfind("Cannot move hierarchy element", 0), 0u);
  ExpectConsistent();
}

TEST_F(KnowledgeTree, NothingIsAttachedToOrMovedIntoADeletedElement) {
  auto& db = s.Db;
  const int32_t a = s.AddElement(etTopic, 1), b = s.AddElement(etTopic, 1), b1 = s.AddElement(etItem, b);
  // The two deleted elements differ on purpose: b1 is unlinked as well as marked, while b is
  // marked but keeps its link under the root.
  db.DeleteHierarchyElement(b1);
  db.SetItemStatus(b1, esDeleted);
  db.SetItemStatus(b, esDeleted);  // still in the tree, its record deleted
  s.Box.Clear();
  const int32_t c = db.AppendElementRecord(etItem);
  // A deleted reference is refused whether the new element would go below it or beside it, even
  // for b, whose own parent is the live root. As c stays unlinked after each refusal, the same
  // record serves for all four tries.
  for (const auto& [reference, mode] : {std::pair{b, lmLastChild}, std::pair{b1, lmLastChild},
                                        std::pair{b1, lmPrevSibling}, std::pair{b, lmAfterLastSibling}})
    db.AddHierarchyElement(c, reference, mode);
  ASSERT_EQ(s.Box.Errors().size(), 4u);
  for (const std::string& text : s.Box.Errors()) EXPECT_NE(text.find("deleted"), std::string::npos) << text;
  EXPECT_TRUE(Children(b).empty());
  EXPECT_EQ(Children(1), (std::vector<int32_t>{a, b}));
  db.AddHierarchyElement(c, a, lmLastChild);  // a live parent takes it
  EXPECT_EQ(Children(a), std::vector<int32_t>{c});
  s.Box.Clear();
  EXPECT_FALSE(db.MoveElement(a, b, mmLastChild));
  EXPECT_FALSE(db.MoveElement(a, b, mmBefore));
  EXPECT_FALSE(db.MoveElement(a, b1, mmLastChild));
  ASSERT_EQ(s.Box.Texts().size(), 3u);
  EXPECT_EQ(s.Box.Texts()[0].rfind("Cannot move an element to a deleted element", 0), 0u);
  EXPECT_EQ(Children(1), (std::vector<int32_t>{a, b}));
  ExpectConsistent();
}

TEST_F(KnowledgeTree, UnlinkingAndDoubleDelete) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etTopic, 1);
  int32_t a1 = s.AddElement(etItem, a), a2 = s.AddElement(etItem, a), a3 = s.AddElement(etItem, a);
  // The middle child goes first, then the first and the last, so that joining two neighbours and
  // emptying the list are both covered.
  db.DeleteHierarchyElement(a2);
  EXPECT_EQ(Children(a), (std::vector<int32_t>{a1, a3}));
  db.DeleteHierarchyElement(a1);
  db.DeleteHierarchyElement(a3);
  EXPECT_EQ(db.GetFirstChild(a), 0);
  EXPECT_EQ(db.GetLastChild(a), 0);
  EXPECT_EQ(db.GetDescendantCount(1), 1);
  s.Box.Clear();
  // A second unlinking must be reported and change nothing; if it lowered the counts again, the
  // root would no longer show its one remaining descendant.
  db.DeleteHierarchyElement(a3);
  EXPECT_EQ(s.Box.Errors(), std::vector<std::string>{"Deleting hierarchy element that has already been deleted #" +
                                                     std::to_string(a3)});
  EXPECT_EQ(db.GetDescendantCount(1), 1);
  ExpectConsistent();
}

TEST_F(KnowledgeTree, DamagedLinksAreReportedNotFollowedForever) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etTopic, 1), b = s.AddElement(etTopic, 1), c = s.AddElement(etTopic, 1);
  // A cycle in the sibling links: c points back to a.
  TContentsRecord rc = db.GetContentsRecord(c);
  // Following the sibling links now gives a, b, c, a and so on without end.
  rc.NextSibling = a;
  db.SetContentsRecord(c, rc);
  TContentsRecord root = db.GetContentsRecord(1);
  root.LastChild = 99;  // the walk never meets the branch's end
  db.SetContentsRecord(1, root);
  s.Box.Clear();
  TQueue all("", false);
  EXPECT_FALSE(db.CollectDescendants(1, all));
  TQueue kids("", false);
  db.CollectChildren(1, kids);
  // One message from each collection: both the walk over descendants and the one over children
  // must notice the loop and stop.
  ASSERT_EQ(s.Box.Errors().size(), 2u);
  for (const auto& e : s.Box.Errors()) EXPECT_EQ(e.rfind("Cannot collect descendants of ", 0), 0u) << e;

  // A parent outside the file.
  TContentsRecord rb = db.GetContentsRecord(b);
  rb.Parent = 5000;
  db.SetContentsRecord(b, rb);
  s.Box.Clear();
  // The climb from b does not meet a and then reaches a parent number beyond the file, which must
  // end it with false and a single report.
  EXPECT_FALSE(db.IsDescendant(b, a));
  ASSERT_EQ(s.Box.Errors().size(), 1u);
  EXPECT_EQ(s.Box.Errors()[0].rfind("Child access beyond contents file", 0), 0u);
  // For an element outside the file the root is returned as the parent, along with an error.
  EXPECT_EQ(db.GetParent(5000), 1);
  EXPECT_EQ(s.Box.Errors().back().rfind("Cannot locate parent of #5000", 0), 0u);
}

TEST_F(KnowledgeTree, NestedOpensShareOneHandle) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etTopic, 1);
  db.ReleaseLearningFiles();  // the rule for a file the collection does not hold
  EXPECT_FALSE(db.ContentsOpen);
  {
    TContentsGuard outer(db);
    EXPECT_TRUE(db.ContentsOpen);
    // Starts as true so that the false below proves the call has set it.
    bool opened = true;
    db.OpenContentsFile(opened);
    EXPECT_FALSE(opened);
    // The flag tells whether this caller opened the file. With false the close does nothing, and
    // the handle stays with the outer guard, as the next two checks show.
    db.CloseContentsFile(opened);
    EXPECT_EQ(db.GetParent(a), 1);
    EXPECT_TRUE(db.ContentsOpen);
  }
  EXPECT_FALSE(db.ContentsOpen);
}

TEST_F(KnowledgeTree, BranchesAreDeletedBottomUpAndCancelLeavesAConsistentTree) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etTopic, 1, "a"), keep = s.AddElement(etTopic, 1);
  int32_t a1 = s.AddElement(etTopic, a, "a1"), a2 = s.AddElement(etItem, a, "a2");
  int32_t a11 = s.AddElement(etItem, a1, "a11"), a12 = s.AddElement(etItem, a1, "a12");
  db.ReleaseLearningFiles();  // so that the files left open can be seen
  // The report text names each element as it goes: the deepest last leaf first.
  testing::TScriptedProgress progress;
  db.DeleteBranch(a);
  std::vector<std::string> reports;
  // An update may repeat the text of the one before, so equal neighbours are folded into one
  // entry.
  for (const auto& d : progress.Views().at(0)->Updates)
    if (d.ReportText.rfind(" Deleting: ", 0) == 0 && (reports.empty() || reports.back() != d.ReportText))
      reports.push_back(d.ReportText);
  std::vector<std::string> expected;
  // This is the walking order a, a1, a11, a12, a2 read backwards, so an element goes after
  // everything below it.
  for (const char* title : {"a2", "a12", "a11", "a1", "a"}) expected.push_back(" Deleting: \"" + std::string(title) + "\"");
  EXPECT_EQ(reports, expected);
  EXPECT_EQ(SubsetOperation.ChangedCount, 5);
  for (int32_t e : {a, a1, a2, a11, a12}) EXPECT_TRUE(db.IsDeleted(e)) << e;
  EXPECT_EQ(Children(1), std::vector<int32_t>{keep});
  EXPECT_EQ(db.GetDescendantCount(1), 1);
  EXPECT_TRUE(db.IsDeleted(a));
  EXPECT_FALSE(db.ElementInfoOpen || db.ContentsOpen) << "the outermost caller closed the files";
  ExpectConsistent();

  // Cancelled after the first polls: part of the branch is gone, the rest hangs together.
  int32_t b = s.AddElement(etTopic, 1);
  for (int i = 0; i < 6; ++i) s.AddElement(etItem, b);
  // The limit is counted from the polls already made by the first deletion. Two more let two of
  // b's six items go, which leaves four.
  progress.CancelAfterPolls(progress.Polls() + 2);
  db.DeleteBranch(b);
  EXPECT_EQ(SubsetOperation.ChangedCount, 2);
  EXPECT_EQ(db.GetChildrenCount(b), 4);
  // The 1 is keep from the first part; the 5 are b and its four remaining items.
  EXPECT_EQ(db.GetDescendantCount(1), 1 + 5);
  ExpectConsistent();
  // The box is not cleared in this test, so neither the full deletion nor the cancelled one may
  // have reported an error.
  EXPECT_EQ(s.Box.Errors(), std::vector<std::string>{});
}

// The watcher is a free function with no state of its own, so the count and the path it compares
// with are kept at namespace scope.
int ElementFileWrites = 0;
std::filesystem::path ElementFilePath;
void CountElementFileWrites(const std::filesystem::path& file, int64_t, size_t) {
  if (file == ElementFilePath) ++ElementFileWrites;
}

// A deleted branch writes its element, day and tree records in runs, not
// one by one; the titles its items named are let go once their records are
// written, and the memorized ones leave their day chains.
TEST_F(KnowledgeTree, ABranchDeletionWritesInRunsAndLetsItsTitlesGo) {
  auto& db = s.Db;
  const int32_t a = s.AddPendingElement(etTopic), keep = s.AddPendingElement();
  std::vector<int32_t> items, titles;
  for (int i = 0; i < 30; ++i) {
    items.push_back(s.AddPendingElement(etItem, a));
    db.SetTitleText(items.back(), "item " + std::to_string(i));
    // The value runs through 2, 3, 4, 5 and starts again, so the thirty items do not all share
    // one.
    ASSERT_TRUE(db.CommitElement(items.back(), 2 + i % 4, true));
    db.FinalDrillQueue->Remove(items.back());  // memorized on another day
    // Read while the item is live, because the title's use count is checked after the item has
    // been deleted.
    titles.push_back(int32_t{db.ReadItemInfo(items.back()).Title});
  }
  const int32_t memorized = db.DataRecord.MemorizedElements;
  const int64_t passes = KillPointsPassed();
  // The baselines and the counter are set after the tree is built, so that only the deletion is
  // measured.
  ElementFileWrites = 0;
  ElementFilePath = db.ElementInfoFile.Path();
  WatchWrites(CountElementFileWrites);
  db.DeleteBranch(a);
  // Taken off before the checks and the reopening, so that their writes do not reach the counter.
  WatchWrites(nullptr);
  // One at a time wrote about a dozen records per element; what is left is
  // each element's note (it names a title), its title's use and its
  // history: the tree, the days, the collection record and the element
  // records are written in runs (the items', then the folder's).
  EXPECT_LE(ElementFileWrites, 2);
  // The branch has 31 elements, the folder and its 30 items, so the limit is 124 passes, or four
  // per element on average.
  EXPECT_LE(KillPointsPassed() - passes, 4 * 31);
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_TRUE(db.IsDeleted(items[i])) << items[i];
    EXPECT_EQ(db.Registries.TextRegistry->GetUseCount(titles[i]), 0) << "title of " << items[i];
  }
  EXPECT_EQ(+db.DataRecord.MemorizedElements, memorized - 30);
  EXPECT_EQ(Children(1), std::vector<int32_t>{keep});
  ExpectConsistent();
  s.Close();  // what was written, as the next opening finds it
  ASSERT_TRUE(s.Open());
  EXPECT_TRUE(db.IsDeleted(a));
  EXPECT_EQ(+db.DataRecord.MemorizedElements, memorized - 30);
  TConsistencyOptions options;
  options.Retention = false;  // no repetition made: no retention records
  const std::vector<std::string> faults = CheckCollectionConsistency(db, options);
  EXPECT_TRUE(faults.empty()) << testing::JoinedLines(faults);
  EXPECT_EQ(s.Box.Errors(), std::vector<std::string>{});
}

// A large branch reads the day chains at once: its memorized items leave
// chains they share with items that stay, and each chain keeps those.
TEST_F(KnowledgeTree, ALargeBranchLeavesTheDayChainsItSharesWhole) {
  auto& db = s.Db;
  const int32_t a = s.AddPendingElement(etTopic);
  int32_t kept = 0;
  for (int i = 0; i < 3 * 128; ++i) {
    // Of the 384 items, 128 have i divisible by 3 and stay under the root; the other 256 go into
    // the branch.
    const bool inBranch = i % 3 != 0;
    const int32_t e = s.AddPendingElement(etItem, inBranch ? a : 1);
    // Cycles of 3 and 5 do not line up, so each value is used by both groups: 2 falls to i = 0,
    // which stays, and to i = 5, which is deleted.
    ASSERT_TRUE(db.CommitElement(e, 2 + i % 5, true));
    db.FinalDrillQueue->Remove(e);
    if (!inBranch) ++kept;
  }
  ASSERT_GE(db.GetDescendantCount(a), 256);
  db.DeleteBranch(a);
  EXPECT_TRUE(db.IsDeleted(a));
  EXPECT_EQ(+db.DataRecord.MemorizedElements, kept);
  EXPECT_EQ(s.Box.Errors(), std::vector<std::string>{});
  s.Close();
  ASSERT_TRUE(s.Open());
  TConsistencyOptions options;
  options.Retention = false;  // no repetition made: no retention records
  const std::vector<std::string> faults = CheckCollectionConsistency(db, options);
  EXPECT_TRUE(faults.empty()) << testing::JoinedLines(faults);
}

TEST_F(KnowledgeTree, BranchDeletionStopsAtAnElementBeingArranged) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etTopic, 1);  // no descendants: no progress box takes the message
  db.ArrangingFolders = true;
  db.DeleteBranch(a);
  // The refusal must leave the element both undeleted and linked, with one error to show for it.
  EXPECT_FALSE(db.IsDeleted(a));
  ASSERT_EQ(s.Box.Errors().size(), 1u);
  EXPECT_EQ(s.Box.Errors()[0].rfind("Trying to delete an in-process element!\r\n", 0), 0u);
  EXPECT_EQ(Children(1), std::vector<int32_t>{a});
  // A dismissed element (a folder made by the arrangement) may go.
  db.SetStatusDismissed(a);
  db.DeleteBranch(a);
  db.ArrangingFolders = false;
  EXPECT_TRUE(db.IsDeleted(a));
  EXPECT_EQ(db.GetChildrenCount(1), 0);
  ExpectConsistent();
}

TEST_F(KnowledgeTree, PathListsAndCommonParents) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etTopic, 1), b = s.AddElement(etTopic, 1);
  int32_t a1 = s.AddElement(etTopic, a), a11 = s.AddElement(etItem, a1), a2 = s.AddElement(etItem, a);
  TQueue path("", false);
  path.Add(99, true);  // cleared first
  db.GetPathList(a11, path);
  EXPECT_EQ(QueueValues(path), (std::vector<int32_t>{a11, a1, a, 1}));
  // Element 0 has no path, and the four entries of the previous call must be gone too.
  db.GetPathList(0, path);
  EXPECT_EQ(path.Count(), 0);
  struct {
    int32_t A, B, Common;
  } cases[] = {{a11, a2, a}, {a11, b, 1}, {a11, a1, a1}, {a1, a11, a1}, {a, a, a}, {1, a11, 1}};
  for (auto& c : cases) EXPECT_EQ(db.GetCommonParent(c.A, c.B), c.Common) << c.A << "," << c.B;
}

TEST_F(KnowledgeTree, LongCollectionsShowProgressAndStopOnCancel) {
  auto& db = s.Db;
  int32_t a = s.AddElement(etTopic, 1);
  {
    TElementInfoGuard info(db);
    TContentsGuard tree(db);
    for (int i = 0; i < 250; ++i) s.AddElement(etItem, a);
  }
  testing::TScriptedProgress progress;
  TQueue all("", false);
  ASSERT_TRUE(db.CollectDescendants(a, all));
  // The 250 items and a itself.
  EXPECT_EQ(all.Count(), 251);
  ASSERT_EQ(progress.Views().size(), 1u);
  EXPECT_EQ(progress.Polls(), 2) << "every 100 elements";
  // The limit is already used up, so the next poll cancels. It comes at the hundredth element, and
  // the count of 100 also shows that the 251 old entries were dropped first.
  progress.CancelAfterPolls(progress.Polls());
  EXPECT_FALSE(db.CollectDescendants(a, all));
  EXPECT_EQ(all.Count(), 100);
  TQueue kids("", false);
  // The cancel is still in force here, and this collection ends after 30 of the 250 children.
  db.CollectChildren(a, kids);
  EXPECT_EQ(kids.Count(), 30) << "the cancel stops the collection";
}

}  // namespace
}  // namespace kv
