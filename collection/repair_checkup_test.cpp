// The collection repair on collections damaged in one known way each, and
// on collections damaged at random: each fault is reported in the repair's
// report and mended, and afterwards the learning structures agree with each
// other without losing what was sound.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>

#include "collection/consistency_check.h"
#include "collection/file_guard.h"
#include "collection/opening_checks.h"
#include "collection/repair_database.h"
#include "collection/workload_guard.h"
#include "foundation/progress_box.h"
#include "foundation/shell_services.h"
#include "testing/memorized_elements.h"
#include "testing/repair_shell.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TScratchCollection;

using testing::TRepairShell;

// Binary mode keeps the report's line ends as written, so a text with "\r\n" in it can be searched
// for. A file that is missing gives an empty string, not a failure.
std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Members are public because the damage and check functions of the cases live outside the class
// and work through a reference to it.
class RepairCheckup : public ::testing::Test {
 public:
  // Builds a small sound collection with elements in each state: three memorized items and one
  // memorized topic, three pending items, one dismissed item and one deleted item. The consistency
  // check at the end proves that a fault found later comes from the damage and not from this
  // setup.
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    Db().Settings.ChildrenLimit = 100;
    Topic = S.AddPendingElement(etTopic, 1);
    // The first and last entries are the same on purpose: elements 0 and 3 then fall due on one
    // day and form a chain of two, which the circular chain case needs.
    Memorized = testing::MemorizeInThePast(S, {{etItem, 5, 2, Topic}, {etItem, 8, 3, Topic}, {etTopic, 4, 1, 1},
                                               {etItem, 5, 2, Topic}});
    for (int i = 0; i < 3; ++i) Pending.push_back(S.AddPendingElement(etItem, Topic));
    Dismissed = S.AddPendingElement(etItem, 1);
    Db().DismissElement(Dismissed);
    Deleted = S.AddPendingElement(etItem, Topic);
    Db().DeleteElement(Deleted);
    ExpectConsistent("before the damage");
    // The options are shared by the whole program, so they are reset here and again in TearDown. A
    // choice made by one test would otherwise steer the next.
    RepairOptions = {};
    RepairOptions.MakeBackup = true;  // no question about an earlier report
  }
  void TearDown() override { RepairOptions = {}; }

  TDatabase& Db() { return S.Db; }
  fs::path ReportFile() const { return S.Folder.Path() / "scratch" / "reports" / "Recover.txt"; }
  std::string Report() const { return ReadWhole(ReportFile()); }

  // Runs the whole repair and checks that the program is back in its normal state: the collection
  // open, the global pointer on the fixture's own object, the running mark off. A failed ASSERT
  // leaves only this helper; the calling test goes on.
  void Repair() {
    RepairCollection();
    ASSERT_TRUE(Db().CollectionOpen);
    ASSERT_EQ(Database, &Db());
    ASSERT_FALSE(RepairRunning);
  }
  // Joins the faults into one text so that a failure lists them together. The retention part of
  // the check is switched off.
  void ExpectConsistent(const char* when) {
    TConsistencyOptions options;
    options.Retention = false;
    const auto faults = CheckCollectionConsistency(Db(), options);
    std::string lines;
    for (const auto& f : faults) lines += f + "\n";
    EXPECT_TRUE(faults.empty()) << when << ":\n" << lines;
  }
  // A dismissed topic: in the tree, in no queue.
  int32_t AddTopic(int32_t parent) {
    const int32_t n = S.AddElement(etTopic, parent);
    // The status is written straight into the record, which leaves the queue as it was. The
    // removal from the queue must follow by hand, or the topic would itself be a fault for the
    // repair to find.
    SetInfo(n, [](TItemInfo& r) { r.Status = esDismissed; });
    Db().PendingQueue->Remove(n);
    return n;
  }
  TContentsRecord Tree(int32_t e) { return Db().GetContentsRecord(e); }
  // Reads the record, lets the caller change the copy and writes it back. Neighbouring records are
  // not adjusted, and that is how a one-sided link is made.
  void SetTree(int32_t e, const std::function<void(TContentsRecord&)>& change) {
    TContentsRecord r = Tree(e);
    change(r);
    Db().SetContentsRecord(e, r);
  }
  void SetInfo(int32_t e, const std::function<void(TItemInfo&)>& change) {
    TItemInfo r = Db().ReadItemInfo(e);
    change(r);
    Db().WriteItemInfo(e, r);
  }
  // A last repetition on day 100 with an interval of 5 gives day 105. This is the day whose chain
  // should hold the element.
  int32_t DueDay(int32_t e) {
    const TItemInfo r = Db().ReadItemInfo(e);
    return r.LastRepetition + r.Interval;
  }
  TWorkloadRecord Day(int32_t d) {
    TWorkloadGuard guard(Db());
    // Days count from 1 and file records from 0, so day 1 is record 0. SetDay uses the same shift.
    return Db().WorkloadFile.Read(d - 1);
  }
  void SetDay(int32_t d, const TWorkloadRecord& w) {
    TWorkloadGuard guard(Db());
    Db().WorkloadFile.Write(d - 1, w);
  }

  // The order of declaration matters: the shell is built from the scratch collection, so S must be
  // constructed before it and destroyed after it.
  TScratchCollection S;
  TRepairShell Shell{S};
  testing::TScriptedProgress Progress;
  int32_t Topic = 0, Dismissed = 0, Deleted = 0;
  std::vector<int32_t> Memorized, Pending;
};

// One fault class a case: the damage, the text the report must hold, and
// what must hold of the mended collection beyond its consistency.
struct TDamageCase {
  const char* Name;
  std::function<void(RepairCheckup&)> Damage;
  // A part of the expected message is enough; it is searched for anywhere in the report.
  const char* Reported;
  // May be null when the report text and the consistency check already say enough.
  std::function<void(RepairCheckup&)> Check;
};

class RepairCheckupCases : public RepairCheckup {
 protected:
  // The order is fixed: damage, repair, report, the case's own check, then consistency. An ASSERT
  // that fails inside a damage function leaves only that function, so the repair still runs after
  // it.
  void Run(const TDamageCase& c) {
    SCOPED_TRACE(c.Name);
    c.Damage(*this);
    Repair();
    EXPECT_NE(Report().find(c.Reported), std::string::npos) << Report();
    if (c.Check) c.Check(*this);
    ExpectConsistent(c.Name);
  }
};

// Each fault class on a fresh collection (the fixture is built anew).
TEST_F(RepairCheckupCases, MemorizedWithoutIntervalBecomesPendingAndQueued) {
  // Only the interval is cleared. The day's chain still holds the element, so the repair must take
  // it out of the schedule as well as queue it; the closing consistency check covers the chain.
  Run({"memorized without interval",
       [](RepairCheckup& t) { t.SetInfo(t.Memorized[1], [](TItemInfo& r) { r.Interval = 0; }); },
       "with wrong repetition data",
       [](RepairCheckup& t) {
         const int32_t e = t.Memorized[1];
         EXPECT_EQ(t.Db().ReadItemInfo(e).Status, esPending);
         EXPECT_TRUE(t.Db().PendingQueue->Contains(e));
       }});
}

TEST_F(RepairCheckupCases, ItemAFactorBelowTheLowestIsRaised) {
  // The factor is stored in thousandths: 1150 is reported as 1.150, and the lowest value allowed
  // for an item, 1300, stands for 1.300.
  Run({"item A-Factor",
       [](RepairCheckup& t) { t.SetInfo(t.Pending[0], [](TItemInfo& r) { r.AFactor = 1150; }); },
       "Wrong A-Factor: 1.150 at Item #",
       [](RepairCheckup& t) { EXPECT_EQ(+t.Db().ReadItemInfo(t.Pending[0]).AFactor, 1300); }});
}

TEST_F(RepairCheckupCases, DeletedElementStillInTheTreeIsMarkedAndCleared) {
  Run({"deleted in the tree",
       [](RepairCheckup& t) {
         // The tree now calls the element live while its element record still says deleted. The
         // leftover title and interval show whether the repair also clears the element record.
         t.SetTree(t.Deleted, [](TContentsRecord& r) { r.Deleted = 0; });
         t.SetInfo(t.Deleted, [](TItemInfo& r) { r.Title = 7; r.Interval = 3; });
       },
       "Removing deleted element that makes part of the hierarchy #",
       [](RepairCheckup& t) {
         const TItemInfo r = t.Db().ReadItemInfo(t.Deleted);
         // The unary plus makes a plain copy of the field. The records are packed, and the EXPECT
         // macros take their arguments by reference, which a packed field does not allow.
         EXPECT_EQ(+r.Title, -1);
         EXPECT_EQ(+r.Interval, 0);
         EXPECT_EQ(t.Tree(t.Deleted).Deleted, 1);
       }});
}

TEST_F(RepairCheckupCases, CountsOfTheCollectionRecord) {
  Run({"item count",
       [](RepairCheckup& t) {
         t.Db().DataRecord.TotalItems += 3;
         t.Db().DataRecord.MemorizedItems = 0;
       },
       "Wrong item count",
       [](RepairCheckup& t) {
         EXPECT_EQ(+t.Db().DataRecord.TotalItems, 7);  // 3 memorized, 3 pending, 1 dismissed
         // Four elements are memorized, but one of them is a topic, so the item count is three.
         // The deleted item is in neither count.
         EXPECT_EQ(+t.Db().DataRecord.MemorizedItems, 3);
       }});
}

TEST_F(RepairCheckupCases, RootWithSiblings) {
  Run({"root sibling", [](RepairCheckup& t) { t.SetTree(1, [&](TContentsRecord& r) { r.PrevSibling = t.Topic; }); },
       "Non-zero previous sibling of the system", nullptr});
}

// A parent field that its own record's links do not back is the field's
// damage: the list's owner keeps the child.
TEST_F(RepairCheckupCases, ChildNamingAnotherParent) {
  // The list of Topic reaches the child, whose parent field says 1. Its sibling links do not end
  // where the root's list ends, and the siblings they lead to name Topic. One vote for the list's
  // owner is enough for KeepUnderOwnParent to refuse, and the parent field is rewritten.
  Run({"wrong parent", [](RepairCheckup& t) { t.SetTree(t.Pending[1], [](TContentsRecord& r) { r.Parent = 1; }); },
       "Wrong parent: ", [](RepairCheckup& t) { EXPECT_EQ(+t.Tree(t.Pending[1]).Parent, t.Topic); }});
  // Both outcomes start with "Wrong parent: ", so only the closing sentence tells which way the
  // repair decided.
  EXPECT_EQ(Report().find("The child stays under its own parent"), std::string::npos);
  EXPECT_NE(Report().find("The child stays in the list that holds it"), std::string::npos);
}

TEST_F(RepairCheckupCases, ChildNamingADeletedParent) {
  // Here no siblings are asked: a named parent that is deleted makes KeepUnderOwnParent return
  // false at once, and the list that holds the child wins.
  Run({"wrong parent, deleted",
       [](RepairCheckup& t) { t.SetTree(t.Pending[1], [&](TContentsRecord& r) { r.Parent = t.Deleted; }); },
       "Wrong parent: ", [](RepairCheckup& t) { EXPECT_EQ(+t.Tree(t.Pending[1]).Parent, t.Topic); }});
}

TEST_F(RepairCheckupCases, ChildCountAndDescendantCount) {
  Run({"counts",
       [](RepairCheckup& t) {
         // Two faults in one record. The child count is written first, then SetDescendantCount
         // reads the record again and changes only its own field, so the second write must not
         // bring back the 40.
         t.SetTree(t.Topic, [](TContentsRecord& r) {
           r.ChildCount = 40;
           r.DescendantCount = 2;
         });
       },
       "Wrong children count at ", nullptr});
  EXPECT_NE(Report().find("Wrong descendant count at "), std::string::npos);
}

TEST_F(RepairCheckupCases, OrphanGoesBackUnderItsParent) {
  // The topic's list skips the first pending element: it is in no list.
  Run({"orphan",
       [](RepairCheckup& t) {
         // The middle one of the three pending elements is taken because it has a neighbour on
         // both sides. With a link of 0 one of the two SetTree calls below would address a record
         // that does not exist.
         const int32_t e = t.Pending[1];
         const TContentsRecord r = t.Tree(e);
         // Both neighbours now skip the element, while its own record still names the topic. The
         // walk cannot reach it, and PlaceOrphans uses that parent field to put it back as the
         // first child.
         t.SetTree(r.PrevSibling, [&](TContentsRecord& p) { p.NextSibling = r.NextSibling; });
         t.SetTree(r.NextSibling, [&](TContentsRecord& n) { n.PrevSibling = r.PrevSibling; });
       },
       "is missing from Contents",
       [](RepairCheckup& t) { EXPECT_EQ(+t.Tree(t.Pending[1]).Parent, t.Topic); }});
}

TEST_F(RepairCheckupCases, CircularChildListIsCutAndTheRestPlaced) {
  Run({"circular list",
       [](RepairCheckup& t) {
         // The last child leads back to the first: a list without end.
         const TContentsRecord topic = t.Tree(t.Topic);
         // The walk lists each child once and then meets the first one again, already marked as
         // listed. It cuts the link after the last child, so no child is lost.
         t.SetTree(topic.LastChild, [&](TContentsRecord& r) { r.NextSibling = topic.FirstChild; });
       },
       "Element already located at another Contents branch", nullptr});
}

TEST_F(RepairCheckupCases, OrphanWhoseParentsFormACircleGoesToRecovered) {
  Run({"parent circle",
       [](RepairCheckup& t) {
         // Two deleted records that name each other as parents, and an
         // orphan below them.
         const int32_t a = t.Deleted, b = t.S.AddPendingElement(etTopic, t.Topic);
         t.Db().DeleteElement(b);
         t.SetTree(a, [&](TContentsRecord& r) { r.Parent = b; });
         t.SetTree(b, [&](TContentsRecord& r) { r.Parent = a; });
         // Takes the last child off the topic's list. This relies on the element being the end of
         // the list: its predecessor gets no next sibling and becomes the last child.
         const int32_t e = t.Pending[2];
         const TContentsRecord r = t.Tree(e);
         t.SetTree(r.PrevSibling, [&](TContentsRecord& p) { p.NextSibling = 0; });
         t.SetTree(t.Topic, [&](TContentsRecord& p) { p.LastChild = r.PrevSibling; });
         // The search for a parent now goes a, b, a, b without end. PlaceOrphan gives up after
         // twice the element count plus four steps, which is 44 for 20 elements, and then falls
         // back on the recovery branch.
         t.SetTree(e, [&](TContentsRecord& o) { o.Parent = a; });
       },
       "Adding the item as the first child of Recovery branch",
       [](RepairCheckup& t) {
         // The recovery branch is made during the repair, so its number is not known beforehand;
         // it is found through the orphan's new parent.
         const int32_t recovered = t.Tree(t.Pending[2]).Parent;
         EXPECT_EQ(t.Db().GetTitleText(recovered), "Recovered");
         EXPECT_EQ(+t.Tree(recovered).Parent, 1);
       }});
}

TEST_F(RepairCheckupCases, DayCountsThatDisagreeWithTheChain) {
  Run({"day count",
       [](RepairCheckup& t) {
         // Only the day's stored count is raised; the chain is sound. The chain is taken as the
         // truth and the count must follow it.
         const int32_t d = t.DueDay(t.Memorized[0]);
         TWorkloadRecord w = t.Day(d);
         w.ScheduledItems += 2;
         t.SetDay(d, w);
       },
       "Wrong number of items scheduled on ", nullptr});
}

TEST_F(RepairCheckupCases, CircularDayChainIsRebuiltWithEachElementOnce) {
  // Elements 0 and 3 share their due day: a chain A -> B -> A.
  Run({"circular chain",
       [](RepairCheckup& t) {
         const int32_t a = t.Memorized[0], b = t.Memorized[3];
         // The case is only meaningful when both elements belong to one day; on different days the
         // links would be a cross-link and not a circle.
         ASSERT_EQ(t.DueDay(a), t.DueDay(b));
         TWorkloadRecord w = t.Day(t.DueDay(a));
         w.FirstScheduled = a;
         t.SetDay(t.DueDay(a), w);
         t.SetInfo(a, [&](TItemInfo& r) { r.NextScheduled = b; });
         t.SetInfo(b, [&](TItemInfo& r) { r.NextScheduled = a; });
       },
       "Circular schedule detected on ",
       [](RepairCheckup& t) {
         const int32_t a = t.Memorized[0], b = t.Memorized[3];
         // The second visit to an element is reported separately from the circle. Afterwards the
         // chain must be a, b, end, with a count of 2: neither element dropped and neither counted
         // twice.
         EXPECT_NE(t.Report().find("is scheduled again on "), std::string::npos);
         const TWorkloadRecord w = t.Day(t.DueDay(a));
         EXPECT_EQ(+w.ScheduledItems, 2);
         EXPECT_EQ(+t.Db().ReadItemInfo(a).NextScheduled, b);
         EXPECT_EQ(+t.Db().ReadItemInfo(b).NextScheduled, 0);
       }});
}

// Chains cross-linked between days and holding an element that is not
// memorized: every day is relinked with its own elements, each in the order
// it had before the damage, whichever day the walk reaches first.
TEST_F(RepairCheckupCases, CrossLinkedDaysAreRelinkedInTheirFormerOrder) {
  // State before the damage: the record of each due day and the next link of each memorized
  // element. The map keeps the days sorted, so its last entry is the latest day.
  std::map<int32_t, TWorkloadRecord> days;
  std::map<int32_t, int32_t> links;
  for (int32_t e : Memorized) {
    days[DueDay(e)] = Day(DueDay(e));
    links[e] = Db().ReadItemInfo(e).NextScheduled;
  }
  // With a single day the ring built below would only tie a chain to its own head, which is a
  // circle and not a cross-link.
  ASSERT_GE(days.size(), 2u);
  Run({"cross-linked days",
       [&](RepairCheckup& t) {
         // Each day's tail runs on into the next day's chain, the last
         // day's into the first: the walk meets elements of days it has
         // relinked already and of days still to come.
         std::vector<int32_t> heads;
         for (const auto& [day, w] : days) heads.push_back(w.FirstScheduled);
         for (size_t i = 0; i < heads.size(); ++i) {
           // With three days the tails lead 1 to 2, 2 to 3 and 3 to 1. Each search for a tail
           // ends, because it walks a chain whose own tail has not been changed yet; the new link
           // is written only after the search.
           int32_t tail = heads[i];
           while (t.Db().ReadItemInfo(tail).NextScheduled != 0) tail = t.Db().ReadItemInfo(tail).NextScheduled;
           t.SetInfo(tail, [&](TItemInfo& r) { r.NextScheduled = heads[(i + 1) % heads.size()]; });
         }
         // A pending element heads the last day.
         const int32_t last = days.rbegin()->first;
         TWorkloadRecord w = t.Day(last);
         // The pending element is put in front: it points to the former head, and the day record
         // then points to it. The old head must be stored in it first, before FirstScheduled is
         // overwritten.
         t.SetInfo(t.Pending[0], [&](TItemInfo& r) { r.NextScheduled = w.FirstScheduled; });
         w.FirstScheduled = t.Pending[0];
         t.SetDay(last, w);
       },
       "Wrong repetition date",
       [&](RepairCheckup& t) {
         EXPECT_NE(t.Report().find("Unmemorized item #" + std::to_string(t.Pending[0])), std::string::npos);
         // Heads, counts and links are compared with the copies taken earlier. An equal head also
         // shows that the pending element is gone from the last day.
         for (const auto& [day, w] : days) {
           const TWorkloadRecord now = t.Day(day);
           EXPECT_EQ(+now.FirstScheduled, +w.FirstScheduled) << day;
           EXPECT_EQ(+now.ScheduledItems, +w.ScheduledItems) << day;
           EXPECT_EQ(+now.ScheduledTopics, +w.ScheduledTopics) << day;
         }
         // The tails are covered too: their saved link is 0, so a link into another day left in
         // place would show up here.
         for (const auto& [e, next] : links) EXPECT_EQ(+t.Db().ReadItemInfo(e).NextScheduled, next) << e;
       }});
}

TEST_F(RepairCheckupCases, MemorizedElementInThePendingQueueStaysScheduled) {
  Run({"memorized in the queue", [](RepairCheckup& t) { t.Db().PendingQueue->Add(t.Memorized[1], false); },
       "in the pending queue",
       [](RepairCheckup& t) {
         // For a memorized element the record wins over the queue. A dismissed element found in
         // the queue, in the next case, goes the other way: the queue wins and the status changes.
         EXPECT_FALSE(t.Db().PendingQueue->Contains(t.Memorized[1]));
         EXPECT_EQ(t.Db().ReadItemInfo(t.Memorized[1]).Status, esMemorized);
       }});
}

TEST_F(RepairCheckupCases, DismissedElementInThePendingQueueBecomesPending) {
  Run({"dismissed in the queue", [](RepairCheckup& t) { t.Db().PendingQueue->Add(t.Dismissed, false); },
       "Wrong pending element count",
       [](RepairCheckup& t) {
         EXPECT_TRUE(t.Db().PendingQueue->Contains(t.Dismissed));
         EXPECT_EQ(t.Db().ReadItemInfo(t.Dismissed).Status, esPending);
       }});
}

TEST_F(RepairCheckupCases, PendingElementMissingFromTheQueueIsAdded) {
  Run({"pending not queued", [](RepairCheckup& t) { t.Db().PendingQueue->Remove(t.Pending[0]); },
       "to pending queue", [](RepairCheckup& t) { EXPECT_TRUE(t.Db().PendingQueue->Contains(t.Pending[0])); }});
}

TEST_F(RepairCheckupCases, DistributionsAreCountedAgain) {
  Run({"distribution",
       [](RepairCheckup& t) {
         // The report counts categories from 1 and the arrays from 0, so index 3 appears as
         // category 4 and index 0 as category 1.
         t.Db().DataRecord.ItemAFactorDistribution[3] += 5;
         t.Db().DataRecord.LapsesDistribution[0] += 1;
       },
       "A-Factor distribution discrepancy in category 4", nullptr});
  EXPECT_NE(Report().find("Lapses distribution discrepancy in category 1"), std::string::npos);
}

// ---- the tree's wide nodes ------------------------------------------------------------

TEST_F(RepairCheckup, AWideBranchIsSoundAndKeepsEveryChild) {
  // More children than ChildrenLimit is not a fault. With 620 against a limit of 100 the repair
  // adds a plain message with the number and leaves the branch whole.
  const int32_t wide = AddTopic(1);
  for (int i = 0; i < 620; ++i) AddTopic(wide);
  Db().Settings.ChildrenLimit = 100;
  Repair();
  const std::string report = Report();
  EXPECT_EQ(report.find("ERROR #"), std::string::npos) << report.substr(0, 2000);
  EXPECT_NE(report.find("620 children at "), std::string::npos);
  EXPECT_EQ(+Tree(wide).ChildCount, 620);
  ExpectConsistent("wide branch");
}

// Every record of a tree of a few levels damaged in its redundant parts
// (each record's place and counts can be told from the child lists): two
// faults a record, one that its parent's list mends and one that its own
// visit mends, so that a later write of a record must carry the earlier
// mend. The mended tree is the tree as it was, record for record.
TEST_F(RepairCheckup, ATreeDamagedInItsLinksAndCountsIsMendedToWhatItWas) {
  // Four branches with five twigs each, where twigs 0, 2 and 4 carry one leaf: 4 + 20 + 12 = 36
  // topics. This gives nodes with several children, with one and with none.
  for (int i = 0; i < 4; ++i) {
    const int32_t branch = AddTopic(Topic);
    for (int j = 0; j < 5; ++j) {
      const int32_t twig = AddTopic(branch);
      if (j % 2 == 0) AddTopic(twig);
    }
  }
  const int32_t count = Db().GetContentsRecordCount();
  // Indexed by element number, with slot 0 unused. Deleted records are kept too, because they are
  // compared at the end as well.
  std::vector<TContentsRecord> sound(static_cast<size_t>(count) + 1);
  for (int32_t e = 1; e <= count; ++e) sound[e] = Tree(e);

  struct TFault {
    const char* Reported;
    std::function<void(TContentsRecord&, int32_t)> Damage;
  };
  const std::vector<TFault> byList = {
      {"Wrong parent: ", [](TContentsRecord& r, int32_t) { r.Parent = r.Parent == 1 ? 2 : 1; }},
      {"Previous sibling mismatched.", [](TContentsRecord& r, int32_t e) { r.PrevSibling = e; }},
  };
  const std::vector<TFault> byVisit = {
      {"Wrong children count at ", [](TContentsRecord& r, int32_t) { r.ChildCount += 3; }},
      {"Wrong descendant count at ", [](TContentsRecord& r, int32_t) { r.DescendantCount += 5; }},
      {"Last child wrongly set at #",
       [](TContentsRecord& r, int32_t) {
         // With a single child the first and last child are the same, so the change would do no
         // damage.
         if (r.ChildCount > 1) r.LastChild = r.FirstChild;
       }},
      {"Element is marked as deleted in the hierarchy #", [](TContentsRecord& r, int32_t) { r.Deleted = 1; }},
  };
  // The root is left alone, and deleted records are skipped because their links have no list to be
  // mended from.
  for (int32_t e = 2; e <= count; ++e) {
    if (sound[e].Deleted != 0) continue;
    SetTree(e, [&](TContentsRecord& r) {
      // The number picks both faults: element 6 gets a wrong parent (6 % 2 = 0) and a wrong last
      // child (6 % 4 = 2). Four pairs are possible, and the record must come out right in both
      // parts.
      byList[e % byList.size()].Damage(r, e);
      byVisit[e % byVisit.size()].Damage(r, e);
    });
  }
  Repair();
  const std::string report = Report();
  for (const auto* faults : {&byList, &byVisit})
    for (const TFault& f : *faults) EXPECT_NE(report.find(f.Reported), std::string::npos) << f.Reported;
  // An element placed as an orphan becomes the first child of its parent, which changes the order
  // of the siblings. The repair must mend in place for the comparison below to hold.
  EXPECT_EQ(report.find("is missing from Contents"), std::string::npos) << report;
  // An unchanged count shows that no recovery branch was appended.
  ASSERT_EQ(Db().GetContentsRecordCount(), count);
  for (int32_t e = 1; e <= count; ++e) {
    const TContentsRecord now = Tree(e), was = sound[e];
    // Compares whole records byte by byte, so fields that the failure message does not print count
    // as well.
    EXPECT_EQ(std::memcmp(&now, &was, sizeof now), 0)
        << "#" << e << " parent " << now.Parent << "/" << was.Parent << " prev " << now.PrevSibling << "/"
        << was.PrevSibling << " last " << now.LastChild << "/" << was.LastChild << " children " << now.ChildCount
        << "/" << was.ChildCount << " descendants " << now.DescendantCount << "/" << was.DescendantCount
        << " deleted " << +now.Deleted << "/" << +was.Deleted;
  }
  ExpectConsistent("the mended tree");
}

// Two tree records swapped: the topic's record holds the child list of
// another topic with `children` children, and that one's record the topic's
// list. The children's own records name their parents: every child stays
// under the parent its record names, and each move is reported, whether
// its siblings tell (several children) or the lists exchanged do (one).
class RepairOfSwappedTreeRecords : public RepairCheckup {
 protected:
  void SwapAndRepair(int children) {
    const int32_t other = AddTopic(1);
    for (int i = 0; i < children; ++i) AddTopic(other);
    const int32_t count = Db().GetContentsRecordCount();
    std::map<int32_t, int32_t> parents;
    int ownChildren = 0;
    // The true parents are noted before the swap, without the root and deleted elements; they are
    // what the repair has to bring back.
    for (int32_t e = 2; e <= count; ++e) {
      if (Tree(e).Deleted != 0) continue;
      parents[e] = Tree(e).Parent;
      ownChildren += parents[e] == Topic;
    }
    // Makes sure that the count of elements put back, expected below, is not a trivial one.
    ASSERT_GE(ownChildren, 5);
    // Both records are copied before either is written. The swap exchanges not only the child
    // lists but also the sibling links of the two topics, so the root's own list is damaged too.
    const TContentsRecord a = Tree(Topic), b = Tree(other);
    Db().SetContentsRecord(Topic, b);
    Db().SetContentsRecord(other, a);
    Repair();
    const std::string report = Report();
    const auto occurrences = [&](const std::string& text) {
      int n = 0;
      for (size_t at = report.find(text); at != std::string::npos; at = report.find(text, at + 1)) ++n;
      return n;
    };
    // The other topic's children, in the list the topic's record holds,
    // leave it for their own parent; the topic's own, cut off with the
    // other topic's record, are put back under it.
    EXPECT_EQ(occurrences("The child stays under its own parent " + Db().ElementCaption(other)), children) << report;
    EXPECT_EQ(occurrences("Adding the item as the first child of parent branch " + std::to_string(Topic)),
              ownChildren)
        << report;
    for (const auto& [e, parent] : parents) EXPECT_EQ(+Tree(e).Parent, parent) << "element #" << e;
    ExpectConsistent("the swapped records");
  }
};

// The stored ends of the other topic's list are now those of the exchanged list, so following the
// siblings to an end proves nothing. The vote decides: the siblings name the child's own parent,
// and none names the list's owner.
TEST_F(RepairOfSwappedTreeRecords, ChildrenWhoseSiblingsNameTheirParentStayUnderIt) { SwapAndRepair(5); }

// An only child has no siblings to vote. What decides is the list now stored at its named parent:
// the first child there names the owner of the list that reached it, so the two lists were
// exchanged.
TEST_F(RepairOfSwappedTreeRecords, AnOnlyChildStaysUnderItsParentWhenTheTwoListsWereExchanged) {
  SwapAndRepair(1);
}

// ---- the sequence ------------------------------------------------------------------------

TEST_F(RepairCheckup, ASoundCollectionGivesAReportWithoutErrors) {
  const TDataRecord before = Db().DataRecord;
  Repair();
  const std::string report = Report();
  EXPECT_EQ(report.find("ERROR #"), std::string::npos) << report;
  for (const char* step : {"Checking ", "Verifying integrity of element data", "Verifying integrity of contents data",
                           "Verifying repetition schedule", "Verifying pending queue",
                           "Looking for unscheduled elements", "Verifying A-Factor, Lapses and Repetitions"})
    EXPECT_NE(report.find(step), std::string::npos) << step;
  // The steps in their order.
  EXPECT_LT(report.find("element data"), report.find("contents data"));
  // Position in the report stands for order in time, since messages are appended as the steps run.
  EXPECT_LT(report.find("contents data"), report.find("repetition schedule"));
  EXPECT_LT(report.find("unscheduled"), report.find("A-Factor, Lapses"));
  // The distributions are counted again during the repair, so equal arrays mean that the new count
  // agrees with the one kept in daily use.
  EXPECT_EQ(std::memcmp(before.ItemAFactorDistribution, Db().DataRecord.ItemAFactorDistribution,
                        sizeof before.ItemAFactorDistribution),
            0);
  EXPECT_EQ(+Db().DataRecord.MemorizedElements, +before.MemorizedElements);
  EXPECT_EQ(Shell.Reopened, 1);
  ExpectConsistent("after a repair of a sound collection");
}

TEST_F(RepairCheckup, CancelDuringTheElementCheckKeepsTheDistributions) {
  // Enough elements for the element loop to poll.
  for (int i = 0; i < 950; ++i) AddTopic(Topic);
  // Both values are wrong on purpose. A repair that stored its half-finished counts after the
  // cancel would replace them, and the comparison would show it.
  Db().DataRecord.ItemAFactorDistribution[2] = 77;
  Db().DataRecord.LapsesDistribution[1] = 5;
  const TDataRecord before = Db().DataRecord;
  // Zero polls allowed: the first time the repair asks, the answer is to cancel.
  Progress.CancelAfterPolls(0);
  Repair();
  EXPECT_EQ(std::memcmp(before.ItemAFactorDistribution, Db().DataRecord.ItemAFactorDistribution,
                        sizeof before.ItemAFactorDistribution),
            0);
  EXPECT_EQ(+Db().DataRecord.LapsesDistribution[1], 5);
  EXPECT_EQ(Report().find("Verifying integrity of contents data"), std::string::npos) << "no step after a cancel";
}

TEST_F(RepairCheckup, WithOnlyABackupChosenNothingIsCheckedButTheCollectionIsClosedAndReopened) {
  RepairOptions.BasicCheckup = false;
  // Kept to show that the repair left the slot count alone when no check was chosen.
  const int32_t lastSlot = Db().DataRecord.LastSlot;
  Repair();
  const std::string report = Report();
  EXPECT_EQ(report.find("ERROR #"), std::string::npos) << report;
  EXPECT_EQ(report.find("Verifying"), std::string::npos) << report;
  EXPECT_EQ(report.find("Changing filespace"), std::string::npos);
  EXPECT_EQ(+Db().DataRecord.LastSlot, lastSlot);
  EXPECT_EQ(Shell.Reopened, 1);
}

TEST_F(RepairCheckup, AnEarlierReportIsAppendedOrReplacedAsTheUserSays) {
  Repair();
  const size_t first = Report().size();
  ASSERT_GT(first, 0u);
  // Without a backup the repair asks what to do with the report that is already there, so an
  // answer has to be prepared before each of the next two runs.
  RepairOptions.MakeBackup = false;
  S.Box.Answer(mrYes, "Append report messages to earlier report?");
  Repair();
  EXPECT_GT(Report().size(), first + 10);
  // Cancel: no check runs, the collection is reopened all the same.
  S.Box.Answer(mrCancel, "Append report messages");
  // Damage that a check would report. The report's unchanged size below therefore shows that the
  // cancelled run checked nothing.
  Db().DataRecord.TotalItems += 1;
  const size_t appended = Report().size();
  Repair();
  EXPECT_EQ(Report().size(), appended);
  // No answer is left over, so the question was asked both times. The three reopenings include the
  // cancelled run.
  EXPECT_EQ(S.Box.PendingAnswers(), 0u);
  EXPECT_EQ(Shell.Reopened, 3);
}

TEST_F(RepairCheckup, ARecordSizedDifferentlyInEachFileIsReportedOnce) {
  // Record: 10 elements; element file 12, tree file 11.
  const int32_t count = Db().GetElementCount();
  // The loop after this can only add elements; a fixture that had grown past 12 would make the
  // numbers in the expected texts wrong.
  ASSERT_LE(count, 12);
  while (Db().GetElementCount() < 12) AddTopic(Topic);
  {
    // The guard stands in a block of its own, so that it is released before the repair closes and
    // opens the files.
    TContentsGuard guard(Db());
    Db().ContentsFile.Truncate(11);
  }
  // Three different sizes now exist: 10, 11 and 12. The repair works with 12, and PadContentsFile
  // adds the one missing tree record.
  Db().DataRecord.TotalElements = 10;
  Repair();
  const std::string report = Report();
  EXPECT_NE(report.find("Different number of elements in contents.dat and elinfo.dat\r\n   Hierarchy: 11 elements\r\n"
                        "   ItemInfo:  12 elements"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("less than reported as Total"), std::string::npos);
  EXPECT_NE(report.find("Checking 12 records"), std::string::npos);
  ExpectConsistent("after the tree file was padded");
}

TEST_F(RepairCheckup, AReadOnlyCollectionIsNotRepaired) {
  Db().DataRecord.TotalItems += 4;  // damage the repair would mend
  const TAccessMode access = CollectionAccess;
  // The access mode is global, so it is put back right after the call and before the checks; a
  // failing ASSERT could otherwise leave later tests read-only.
  CollectionAccess = amReadOnly;
  RepairCollection();
  CollectionAccess = access;
  EXPECT_FALSE(fs::exists(ReportFile()));
  ASSERT_FALSE(S.Box.Errors().empty());
  EXPECT_NE(S.Box.Errors().back().find("Recovery, integrity checks and upgrades are not possible!"),
            std::string::npos);
  EXPECT_TRUE(Db().CollectionOpen);
  EXPECT_EQ(Shell.Reopened, 0);
  EXPECT_FALSE(RepairRunning);
}

TEST_F(RepairCheckup, ACollectionThatCannotBeOpenedForTheRepairLeavesTheProgramUsable) {
  // The repair's opening finds no collection: the failure is reported, the
  // program's own object is back and the collection is asked for again.
  class TVanishingShell final : public TNoShell {
   public:
    // Installs itself over the fixture's shell and remembers it. The destructor puts that one
    // back, which works because this object is destroyed before the fixture's members.
    explicit TVanishingShell(TScratchCollection& s) : s_(s), previous_(ShellSeam.Install(this)) {}
    ~TVanishingShell() override { ShellSeam.Install(previous_); }
    void CloseCollection() override { s_.Db.CloseCollection(); }
    void GetLastCollectionName(std::string& path) override { path = (s_.Folder.Path() / "gone.Kno").string(); }
    // Only notes the request and opens nothing, so the collection stays closed and the number of
    // requests can be checked.
    void OpenCollection(std::string& path, int) override { Reopens.push_back(path); }
    std::vector<std::string> Reopens;

   private:
    TScratchCollection& s_;
    IShellServices* previous_;
  } vanishing(S);
  S.Box.Answer(mrNo, "does not exist");
  TDatabase* own = Database;
  // Called directly, because the Repair helper insists on an open collection afterwards and here
  // there is none.
  RepairCollection();
  EXPECT_EQ(Database, own);
  EXPECT_FALSE(RepairRunning);
  EXPECT_EQ(vanishing.Reopens.size(), 1u);
  EXPECT_EQ(ProgressBox, nullptr);
  EXPECT_FALSE(ReportToFile);
}

// ---- the error logger ---------------------------------------------------------------------

TEST(RepairErrorLogger, ListsUpToTheCapThenOnlyCounts) {
  testing::TScriptedProgress progress;
  TProgressBox box(true);
  TRDatabase db;
  db.Progress = &box;
  // The list takes 2999 problems as they are. The 3000th becomes the closing notice, and later
  // ones only raise the counter, which is why the box stays at 3000 entries while the logger
  // reaches 3100.
  for (int i = 1; i <= 2999; ++i) db.ReportError("problem " + std::to_string(i));
  EXPECT_EQ(box.LastMessage(), "problem 2999");
  db.ReportError("problem 3000");
  EXPECT_EQ(box.LastMessage(), "Too many errors!!!");
  for (int i = 3001; i <= 3099; ++i) db.ReportError("problem " + std::to_string(i));
  EXPECT_EQ(box.LastMessage(), "Too many errors!!!");
  EXPECT_EQ(box.ErrorCount(), 3000);
  // At 3099 errors the display must not show 3100 yet; it does so with the next one.
  EXPECT_NE(box.Display().CountValue, "3100");
  db.ReportError("problem 3100");
  EXPECT_EQ(db.ErrorCount, 3100u);
  // Searching backwards from position 0 can match only at the start, so this tests that the
  // caption begins with "Errors".
  EXPECT_EQ(box.Display().CountCaption.rfind("Errors", 0), 0u) << box.Display().CountCaption;
  EXPECT_EQ(box.Display().CountValue, "3100");
  box.Finish();
}

TEST(RepairFlags, OutsideTheElementsTheyAreReportedAndFalse) {
  testing::TScratchCollection s;
  TRDatabase db;
  // Three slots serve elements 1 to 3; element e has slot e - 1. Number 4 is therefore the first
  // one outside.
  db.ElementFlags.assign(3, 0);
  db.SetFlag(2, efQueued | efPending);
  EXPECT_TRUE(db.TestFlag(2, efPending));
  EXPECT_FALSE(db.TestFlag(2, efScheduled));
  // Element 0 gives false without a message: the two errors expected below name only 4 and 9. The
  // tree code relies on 0 meaning that there is no such link.
  EXPECT_FALSE(db.TestFlag(0, efQueued));
  EXPECT_FALSE(db.TestFlag(4, efQueued));
  db.SetFlag(9, efQueued);
  const auto errors = s.Box.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Cannot verify flag for item #4");
  EXPECT_EQ(errors[1], "Cannot set flag for item #9");
}

// ---- damage at random -------------------------------------------------------------------

struct TSoundRecord {
  uint8_t Type, Status;
  uint16_t Interval;
  int16_t LastRepetition;
  uint8_t Repetitions;
};

TEST_F(RepairCheckup, CollectionsDamagedAtRandomAreMendedWithoutLosingSoundData) {
  // Ten topics and twenty items; those with an odd index go under Topic and the others under the
  // root, so both lists are long enough to be hit.
  for (int i = 0; i < 30; ++i) S.AddPendingElement(i % 3 == 0 ? etTopic : etItem, i % 2 ? Topic : 1);
  const std::vector<int32_t> more = testing::MemorizeInThePast(
      S, {{etItem, 6, 1, Topic}, {etItem, 9, 4, 1}, {etTopic, 3, 2, Topic}, {etItem, 12, 5, Topic}});
  ExpectConsistent("the random fixture");
  // A flipped history pointer is the history check's to mend.
  RepairOptions.VerifyRepHistory = true;
  // The files are copied while the collection is closed, so that the copy is complete. It lies
  // beside the scratch folder, outside what is removed at the start of each round.
  S.Close();
  const fs::path info = S.Folder.Path() / "scratch" / "info";
  const fs::path kept = S.Folder.Path() / "kept";
  fs::create_directories(kept);
  fs::copy(S.Folder.Path() / "scratch", kept / "scratch", fs::copy_options::recursive);
  fs::copy_file(S.KnoPath, kept / "scratch.Kno");

  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The undamaged collection again.
    fs::remove_all(S.Folder.Path() / "scratch");
    fs::copy(kept / "scratch", S.Folder.Path() / "scratch", fs::copy_options::recursive);
    fs::copy_file(kept / "scratch.Kno", S.KnoPath, fs::copy_options::overwrite_existing);
    // A fixed seed makes a failure repeatable with the same standard library; the distribution may
    // draw other numbers with another one.
    std::mt19937 random(seed);
    const std::string elinfo = ReadWhole(info / "elinfo.dat");
    const int records = static_cast<int>(elinfo.size() / sizeof(TItemInfo));
    std::vector<bool> touched(records + 1, false);
    // Bytes flipped in the element, tree, schedule and pending files.
    for (const char* name : {"elinfo.dat", "contents.dat", "workload.dat", "intact.dat"}) {
      const fs::path file = info / name;
      // An empty file must be skipped, because size - 1 would wrap around to a huge offset.
      if (!fs::exists(file) || fs::file_size(file) == 0) continue;
      std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
      const auto size = fs::file_size(file);
      for (int k = 0; k < 4; ++k) {
        const auto at = std::uniform_int_distribution<uint64_t>(0, size - 1)(random);
        f.seekg(static_cast<std::streamoff>(at));
        char byte = 0;
        f.read(&byte, 1);
        // Flips one of the eight bits, so the byte changes with each hit. The seek before the
        // write is needed to return to the byte just read and to switch the stream from reading to
        // writing.
        byte = static_cast<char>(byte ^ (1 << (random() % 8)));
        f.seekp(static_cast<std::streamoff>(at));
        f.write(&byte, 1);
        // Offsets inside the first record give element 1. Elements marked here are left out of the
        // comparison after the repair, since their own data is no longer sound.
        if (std::string(name) == "elinfo.dat") touched[at / sizeof(TItemInfo) + 1] = true;
      }
    }
    // Records cut off the tree file, or the schedule file gone.
    if (seed % 2 == 0) {
      // Seeds 2, 4 and 6 lose the last three tree records; 1, 3 and 5 lose the schedule, which has
      // to be rebuilt from the element records.
      fs::resize_file(info / "contents.dat", fs::file_size(info / "contents.dat") - 3 * sizeof(TContentsRecord));
    } else {
      fs::remove(info / "workload.dat");
    }
    // The opening reports the lost or cut file and offers the repair, which
    // this test runs itself.
    S.Box.Answer(mrNo, RepairNowQuestion);
    ASSERT_TRUE(S.Open());
    EXPECT_EQ(S.Box.PendingAnswers(), 0u);
    std::vector<TSoundRecord> sound(records + 1);
    // What was sound before the repair, read as the files hold it.
    {
      // Read after the opening and before the repair, so that only changes made by the repair
      // itself can show up in the comparison.
      const std::string now = ReadWhole(info / "elinfo.dat");
      for (int e = 1; e <= records; ++e) {
        TItemInfo r;
        std::memcpy(&r, now.data() + (e - 1) * sizeof(TItemInfo), sizeof r);
        sound[e] = {r.ElementType, r.Status, r.Interval, r.LastRepetition, r.Repetitions};
      }
    }
    Repair();
    EXPECT_NE(Report().find("ERROR #"), std::string::npos) << "the damage was found";
    ExpectConsistent("after the repair");
    // The root is left out. For the rest, status and type must survive damage in the other files,
    // and the repetition data is compared only where it has a meaning, in memorized elements.
    for (int e = 2; e <= records; ++e) {
      if (touched[e]) continue;
      const TItemInfo r = Db().ReadItemInfo(e);
      const TSoundRecord& s = sound[e];
      EXPECT_EQ(r.Status, s.Status) << "element " << e;
      EXPECT_EQ(r.ElementType, s.Type) << "element " << e;
      if (s.Status == esMemorized) {
        EXPECT_EQ(+r.Interval, +s.Interval) << "element " << e;
        EXPECT_EQ(+r.LastRepetition, +s.LastRepetition) << "element " << e;
        EXPECT_EQ(r.Repetitions, s.Repetitions) << "element " << e;
      }
    }
    // The next round replaces the files, so the collection must be closed first.
    S.Close();
  }
  (void)more;
}

}  // namespace
}  // namespace kv
