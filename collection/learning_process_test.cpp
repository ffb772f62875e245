// The learning process of the collection object over a scratch collection,
// with a predictable algorithm and the repetition history in memory: the day
// schedule, the commit of repetitions, the learning sources and the state
// changes of elements, each checked against the collection's own
// consistency check.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>

#include "collection/component_data.h"
#include "collection/consistency_check.h"
#include "collection/contents_services.h"
#include "collection/element_state.h"
#include "collection/file_guard.h"
#include "collection/learning_queue.h"
#include "collection/repetition_commit.h"
#include "collection/repetition_data.h"
#include "collection/session_recovery.h"
#include "collection/workload_guard.h"
#include "foundation/element_window_services.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "foundation/shell_services.h"
#include "testing/immutable_file.h"
#include "testing/queue_values.h"
#include "testing/refused_writes.h"
#include "testing/unreached_repetitions.h"
#include "testing/scratch_collection.h"
#include "testing/simple_algorithm.h"

namespace kv {
namespace {

using testing::TScratchCollection;
using testing::TSimpleAlgorithm;

// Stands in for the element window. A test sets Mode to choose the learning mode the database sees
// and reads NothingToLearn to learn how often it was told that there is nothing to learn. The
// learning stage is set and read through the base class.
class TLearningWindow final : public TNoElementWindow {
 public:
  uint8_t Mode = 1;
  int NothingToLearn = 0;
  uint8_t LearningMode() override { return Mode; }
  void ReportNothingToLearn() override { ++NothingToLearn; }
};

// Keeps the element numbers in the order they were posted, so a test can compare the whole list:
// one commit gives one entry, and a silent commit leaves the list empty.
class TRecordingShell final : public TNoShell {
 public:
  std::vector<int32_t> Changed;
  void PostElementChanged(int32_t element) override { Changed.push_back(element); }
};

// Looks for part anywhere inside a text, so a test names only the stable piece of a message and
// does not depend on titles or dates around it. An empty list gives false.
bool Contains(const std::vector<std::string>& texts, const std::string& part) {
  for (const auto& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

using testing::QueueValues;

// Gives each test a fresh scratch collection and installs the window and the shell it talks to.
// Members are destroyed in reverse order of declaration, so each seam guard goes before the object
// it points to. Keep S ahead of Db and Window and Shell ahead of their guards when adding members.
class LearningProcess : public ::testing::Test {
 public:
  // The collection must open before anything else, and a failure there ends the setup. The
  // switches below it are globals outside the fixture, so they are set here rather than inherited
  // from the test that ran before.
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    SkipDrill = false;
    RandomizeDrill = false;  // the drill keeps its order, so that serving orders can be compared
    BatchRunning = false;
    UserLevel = ulBeginner;
    Window.SetLearningStage(lsOutstanding);
  }
  // Subset learning and the switches outlive the test object because they are global.
  // RandomizeDrill goes back to true here, while SetUp turns it off for each test of this fixture.
  void TearDown() override {
    Db.EndSubsetLearning();
    SkipDrill = false;
    RandomizeDrill = true;
    UserLevel = ulBeginner;
  }

  // A new element as the last child of parent, at the end of the pending queue.
  int32_t NewElement(TElementType type = etItem, int32_t parent = 1) { return S.AddPendingElement(type, parent); }
  // Adds a pending element and commits it at once, so it is scheduled for today plus interval.
  // While SkipDrill is false an item also joins the final drill, which matters to tests that look
  // at that queue. The number is returned even when the commit failed, since EXPECT only records
  // the failure.
  int32_t Memorized(int32_t interval, TElementType type = etItem) {
    const int32_t e = NewElement(type);
    EXPECT_TRUE(Db.CommitElement(e, interval, false));
    return e;
  }
  // The day number is cached, so moving the clock alone could leave GetToday at the old day.
  // Zeroing the cache makes it count again. The outstanding counts are not touched: a test that
  // needs them sets or recounts them afterwards.
  void NextDays(int days = 1) {
    S.Clock.AdvanceDays(days);
    Db.TodayCache = 0;
  }
  // A repetition takes two steps: the results are computed into d, then d is committed to the
  // element's record. Tests that force a bad interval or a refused write rely on the second step
  // to report it.
  void Grade(int32_t e, uint8_t grade) {
    TRepetitionData d;
    Db.ComputeRepetitionResults(e, grade, d, false);
    Db.CommitItemOptimizationData(e, d, false);
  }
  // As the program does when the day changes.
  void RecountOutstanding() {
    // CountOutstanding hands its counts back through its arguments, and they take effect only once
    // they are stored in Db. Tests call this after NextDays and before they grade.
    int32_t items = 0, topics = 0;
    Db.CountOutstanding(items, topics);
    Db.OutstandingItems = items;
    Db.OutstandingTopics = topics;
  }
  // The due day is derived from the last repetition and the interval. An item memorized on day 1
  // with interval 4 is due on day 5.
  int32_t DueDay(int32_t e) {
    TItemInfo r = Db.ReadItemInfo(e);
    return r.LastRepetition + r.Interval;
  }
  // Days count from 1 and records from 0, so day 5 is record 4. The guard covers the read and ends
  // with the method, so the caller gets a copy of the record.
  TWorkloadRecord Day(int32_t day) {
    TWorkloadGuard guard(Db);
    return Db.WorkloadFile.Read(day - 1);
  }
  // The head of the chain is in the day's record and each further link is in the element's own
  // record, with 0 as the end. The walk stops at 100 elements, so a chain damaged into a circle
  // fails a comparison instead of hanging the test.
  std::vector<int32_t> Chain(int32_t day) {
    std::vector<int32_t> chain;
    for (int32_t e = Day(day).FirstScheduled; e != 0 && chain.size() < 100; e = Db.ReadItemInfo(e).NextScheduled)
      chain.push_back(e);
    return chain;
  }
  // Follows the stored chain from the head kept in the element's record. A head of 0 is how a test
  // makes an item look as if it had no history.
  TElementHistory HistoryOf(int32_t e) {
    TElementHistory history;
    Db.RepetitionHistory().ReadStoredChain(e, Db.ReadItemInfo(e).HistoryHead, history);
    return history;
  }
  // Derives the number of records from the file's length at 20 bytes each. It covers the histories
  // of all elements together, so a stray record written for any of them shows up.
  int64_t HistoryRecords() { return RecordCountOfFile(Db.CollectionFile("info\\RepHist.dat"), 20); }
  // Prints each fault after the text in when, which tells the calls within one test apart. It uses
  // EXPECT, so the test goes on and later checks still run.
  void ExpectConsistent(const char* when) {
    TConsistencyOptions options;
    options.Retention = false;  // the test algorithm keeps no retention records
    const auto faults = CheckCollectionConsistency(Db, options);
    EXPECT_TRUE(faults.empty()) << when << ":\n" << testing::JoinedLines(faults);
  }

  // Db refers into S, so S has to be constructed first.
  TScratchCollection S;
  TDatabase& Db = S.Db;
  TSimpleAlgorithm Algorithm;
  TLearningWindow Window;
  TSeamGuard<IElementWindowServices> windowGuard_{ElementWindowSeam, &Window};
  TRecordingShell Shell;
  TSeamGuard<IShellServices> shellGuard_{ShellSeam, &Shell};
};

// ---- day schedule -----------------------------------------------------------------------

TEST_F(LearningProcess, SchedulingPutsNewestFirstExtendsTheFileAndReschedulingKeepsChainsWhole) {
  // Four items share one due day. Today is day 1 in the new collection, so day is 6 and the
  // schedule file has to grow to six records, one for each day up to it.
  const int32_t a = Memorized(5), b = Memorized(5), c = Memorized(5), d = Memorized(5);
  const int32_t day = Db.GetToday() + 5;
  // When WorkloadFile reports no records, the count comes from the length of the file on disk
  // instead, at 8 bytes a record. Either way the last record must be the one of day.
  EXPECT_EQ(Db.WorkloadFile.RecordCount() == 0 ? RecordCountOfFile(Db.CollectionFile("info\\workload.dat"), 8)
                                               : Db.WorkloadFile.RecordCount(),
            day);
  EXPECT_EQ(Day(day - 1).FirstScheduled, 0);  // the days before are zeroed records
  EXPECT_EQ(Chain(day), (std::vector<int32_t>{d, c, b, a}));
  int32_t items, topics;
  // The return value is the total of both kinds. Days outside the file, here day 0 and the day
  // after the last record, answer -1 rather than 0, which sets them apart from a day with no work.
  EXPECT_EQ(Db.GetWorkload(day, items, topics), 4);
  EXPECT_EQ(Db.GetWorkload(0, items, topics), -1);
  EXPECT_EQ(Db.GetWorkload(day + 1, items, topics), -1);
  ExpectConsistent("after memorizing");

  // The head, a middle element and the last element leave the chain.
  for (int32_t e : {d, b, a}) {
    // The chain starts as d, c, b, a. Taking d moves the head, b is then between c and a, and a is
    // the tail of what remains. These are the three places where the unlinking differs.
    Db.Reschedule(e, day + 2);
    ExpectConsistent("after rescheduling");
  }
  EXPECT_EQ(Chain(day), (std::vector<int32_t>{c}));
  // Each moved element goes to the front of its new day, so the order is the reverse of the moves
  // d, b, a.
  EXPECT_EQ(Chain(day + 2), (std::vector<int32_t>{a, b, d}));
  EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
}

// The due day follows from the interval, so a day that disagrees with it cannot simply be stored.
// The schedule accepts the requested day and adjusts the interval: 3 days planned and 4 more
// requested give 7.
TEST_F(LearningProcess, SchedulingOnAnotherDayThanTheIntervalSaysChangesTheInterval) {
  const int32_t e = Memorized(3);
  const int32_t due = DueDay(e);
  // The element must leave its old chain first. It has a single NextScheduled link and so can
  // stand in one chain only.
  Db.RemoveFromSchedule(e);
  Db.ScheduleElement(e, due + 4);
  EXPECT_TRUE(
      Contains(S.Box.Errors(), "Repetition date vs. interval discrepancy!\r\nChanging interval from: 3\r\nTo: 7 days"));
  EXPECT_EQ(+Db.ReadItemInfo(e).Interval, 7);
  ExpectConsistent("after the discrepancy");
}

// The serving order depends on two rules at once: an earlier day comes before a later one, and
// within a day the head of the chain, the element scheduled last, comes first. That gives early2,
// early1, late.
TEST_F(LearningProcess, OverdueDaysAreServedOldestFirstAndTheLastScheduledFirstWithinADay) {
  // Day 1: two items due on day 5, one due on day 9.
  const int32_t early1 = Memorized(4), early2 = Memorized(4), late = Memorized(8);
  NextDays(8);  // today is day 9
  ASSERT_EQ(Db.GetToday(), 9);
  int32_t items, topics;
  EXPECT_EQ(Db.CountOutstanding(items, topics), 3);
  // The counts are stored in Db as well as checked, because the serving below works on Db's own
  // counts.
  Db.OutstandingItems = items;
  Db.OutstandingTopics = topics;

  std::vector<int32_t> served;
  // Each grade takes the served element off its day, so the next call finds the following one. The
  // limit of 10 ends the loop if an element kept coming back.
  for (int32_t e = Db.GetNextOutstanding(); e != 0 && served.size() < 10; e = Db.GetNextOutstanding()) {
    served.push_back(e);
    // The first workload day moves along with the serving: it is 5 for the two early items and 9
    // for the late one.
    EXPECT_EQ(+Db.DataRecord.FirstWorkloadDay, DueDay(e));
    Grade(e, 4);
    // Found again on its new day.
    EXPECT_EQ(DueDay(e), 9 + Db.ReadItemInfo(e).Interval);
    // The element graded last is the newest on its day, so it stands at the head of the new chain.
    EXPECT_EQ(Chain(DueDay(e)).front(), e);
  }
  EXPECT_EQ(served, (std::vector<int32_t>{early2, early1, late}));
  EXPECT_EQ(+Db.DataRecord.FirstWorkloadDay, 9);
  EXPECT_EQ(Db.GetOutstandingCount(false), 0);
  ExpectConsistent("after the day's repetitions");
}

// The chain is deleted, dismissed, first. One call has to report and unlink two bad heads and
// still return the good element behind them.
TEST_F(LearningProcess, ABadHeadOfADayChainIsReportedAndSkipped) {
  const int32_t first = Memorized(1), dismissed = Memorized(1), deleted = Memorized(1);
  NextDays();
  // Matches the three items in the chain, so the fall to 1 below shows that each bad head was
  // counted off once.
  Db.OutstandingItems = 3;
  // Damage: the two newest heads of the chain lost their memorized status.
  for (auto [e, status] : {std::pair{deleted, esDeleted}, std::pair{dismissed, esDismissed}}) {
    // Only the status is changed. The links and the day's counts stay as they were, which is what
    // makes the chain disagree with its elements.
    TItemInfo r = Db.ReadItemInfo(e);
    r.Status = status;
    Db.WriteItemInfo(e, r);
  }
  EXPECT_EQ(Db.GetNextOutstanding(), first);
  EXPECT_TRUE(Contains(S.Box.Errors(), "Deleted item in the repetition queue!"));
  EXPECT_TRUE(Contains(S.Box.Errors(), "Dismissed item in the repetition queue!"));
  EXPECT_EQ(Chain(Db.GetToday()), (std::vector<int32_t>{first}));
  // The day's record started at 3 and loses one for each of the two heads removed, so the chain
  // and the count agree again.
  EXPECT_EQ(+Day(Db.GetToday()).ScheduledItems, 1);
  EXPECT_EQ(Db.OutstandingItems, 1);
  EXPECT_EQ(+Db.ReadItemInfo(deleted).NextScheduled, 0);
}

// The three rows claim only items, only topics and one of each, so mending just one of the counts
// would fail one of them. The last row also checks that the message gives the sum, 1 + 1 = 2.
TEST_F(LearningProcess, ADayWhoseCountsClaimWorkWithoutAChainIsMendedInBothCounts) {
  struct Case {
    uint16_t Items, Topics;
  };
  for (Case c : {Case{3, 0}, Case{0, 2}, Case{1, 1}}) {
    SCOPED_TRACE(std::to_string(c.Items) + "/" + std::to_string(c.Topics));
    const int32_t day = Db.GetToday();
    {
      // The guard has its own block, so it is released before the database itself looks at the
      // day.
      TWorkloadGuard guard(Db);
      // Records are addressed by day, so a file shorter than today is first filled with zeroed
      // records. Without them the record of today would not land at index day - 1.
      const TWorkloadRecord zero{};
      while (Db.WorkloadFile.RecordCount() < day) Db.WorkloadFile.Write(Db.WorkloadFile.RecordCount(), zero);
      // The third field is the chain's head. Leaving it 0 while the counts are above 0 creates the
      // contradiction under test.
      TWorkloadRecord w{c.Items, c.Topics, 0};
      Db.WorkloadFile.Write(day - 1, w);
    }
    Db.OutstandingItems = c.Items;
    Db.OutstandingTopics = c.Topics;
    S.Box.Clear();
    // 0 means that the day has no element. Asking for the head is also what sets off the repair,
    // so the checks below must come after this call.
    EXPECT_EQ(Db.GetFirstScheduledElement(day), 0);
    EXPECT_TRUE(Contains(S.Box.Errors(), std::to_string(c.Items + c.Topics) + " elements expected on "));
    EXPECT_EQ(+Day(day).ScheduledItems, 0);
    EXPECT_EQ(+Day(day).ScheduledTopics, 0);
    EXPECT_EQ(Db.GetOutstandingCount(false), 0);
    ExpectConsistent("after mending");
  }
}

// Two days now name the same element. The repair must drop it from the wrong day without touching
// its real chain, its day count or the memorized total, or it would be counted off for a place it
// never held.
TEST_F(LearningProcess, AHeadOfAnotherDayOnADayThatCountsNothingLeavesThatDay) {
  const int32_t e = Memorized(1);
  const int32_t today = Db.GetToday(), due = DueDay(e);
  ASSERT_EQ(due, today + 1);
  {
    // Damage: today's record names e as its head but counts nothing.
    TWorkloadGuard guard(Db);
    const TWorkloadRecord zero{};
    while (Db.WorkloadFile.RecordCount() < today) Db.WorkloadFile.Write(Db.WorkloadFile.RecordCount(), zero);
    TWorkloadRecord w{0, 0, e};
    Db.WorkloadFile.Write(today - 1, w);
  }
  // -1 reports that a head was found and removed, unlike the 0 of a day that is simply empty.
  EXPECT_EQ(Db.GetFirstScheduledElement(today), -1);
  EXPECT_TRUE(Contains(S.Box.Errors(), "Wrong scheduling date for ")) << testing::JoinedLines(S.Box.Errors());
  EXPECT_TRUE(Chain(today).empty()) << "the head is no longer found on that day";
  EXPECT_EQ(Db.GetNextOutstanding(), 0);
  // The element's own day still has it, counted once.
  EXPECT_EQ(Chain(due), std::vector<int32_t>{e});
  EXPECT_EQ(+Day(due).ScheduledItems, 1);
  EXPECT_EQ(Db.DataRecord.MemorizedItems, 1);
  ExpectConsistent("after the repair");
}

// A circular chain has no end to reach, so each walk needs a limit of its own. Two walks are
// tried: the search for an element to remove and the collection of a whole day.
TEST_F(LearningProcess, CircularChainsStopTheWalks) {
  const int32_t a = Memorized(2), b = Memorized(2), c = Memorized(2), other = Memorized(3);
  const int32_t day = DueDay(a);
  // a is the chain's tail; link it back to the head (c).
  TItemInfo r = Db.ReadItemInfo(a);
  // The chain is now c, b, a and then c again.
  r.NextScheduled = c;
  Db.WriteItemInfo(a, r);
  // other is due a day later and so is not in this chain. The search can never find it and has to
  // be stopped by its limit.
  Db.RemoveFromDaySchedule(day, other);
  EXPECT_TRUE(Contains(S.Box.Errors(), "Circular queue of outstanding items\r\nDay=" + std::to_string(day)));
  EXPECT_TRUE(Contains(S.Box.Errors(), "Elements searched: 8"));

  TQueue q("", false);
  EXPECT_TRUE(Db.CollectOutstandingForDay(q, day, false, 0));
  // The circle holds three elements, so five entries mean the walk goes round past a to c and b
  // before it gives up.
  EXPECT_EQ(q.Count(), 5);
  EXPECT_TRUE(Contains(S.Box.Errors(), "Circular outstanding queue on day #" + std::to_string(day)));
  (void)b;
}

// A chain cut before the element (a write lost before a recovery): the
// change still takes the element's count off its day and its values off
// the totals, which a grade then adds again where it schedules it. Only the
// damage of the element the cut left behind stays, for the repair.
TEST_F(LearningProcess, AChangeOfAnElementItsDayChainLostLetsGoOfItsCountAndTotals) {
  // Each change has to take the element off a chain that no longer leads to it. The rows run on
  // one collection, so the days and the expected faults build up from row to row.
  const std::vector<std::pair<const char*, std::function<void(int32_t)>>> changes = {
      {"grade", [&](int32_t e) { Grade(e, 4); }},
      {"forget", [&](int32_t e) { Db.ResetElement(e, 0); }},
      {"dismiss", [&](int32_t e) { Db.DismissElement(e); }},
  };
  // The damage each row leaves behind stays with the rows after it.
  std::set<std::string> left;
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    NextDays(10);  // past the day the row before scheduled its element on
    const int32_t a = Memorized(1), b = Memorized(1), c = Memorized(1);
    NextDays();
    RecountOutstanding();
    const int32_t day = DueDay(a);
    ASSERT_EQ(Chain(day), (std::vector<int32_t>{c, b, a}));
    TItemInfo r = Db.ReadItemInfo(c);
    // The chain c, b, a now ends at c. Both b and a are cut off, and the change is made to a,
    // which the walk from the head cannot reach.
    r.NextScheduled = 0;
    Db.WriteItemInfo(c, r);
    S.Box.Clear();
    change(a);
    EXPECT_TRUE(Contains(S.Box.Errors(), "Missing element in the repetition schedule")) << testing::JoinedLines(S.Box.Texts());
    // The day counted three items. The change takes a off, which leaves 2, while the chain still
    // holds only c. The remaining difference is b, named in the next line.
    left.insert("Day " + std::to_string(day) + ": counts 2/0, chain 1/0");
    left.insert("Memorized element #" + std::to_string(b) + " is in no day chain");
    TConsistencyOptions options;
    options.Retention = false;
    const std::vector<std::string> faults = CheckCollectionConsistency(Db, options);
    // Compared as sets because the order of the faults does not matter. Equality also means that
    // no further fault may appear, such as a total that still includes a.
    EXPECT_EQ(std::set<std::string>(faults.begin(), faults.end()), left);
  }
}

// Kind 0 takes both, 1 items, 2 topics, and 9 matches nothing. The topic was memorized second, so
// it comes first when both are taken.
TEST_F(LearningProcess, CollectingADayFiltersByKind) {
  const int32_t item = Memorized(2), topic = Memorized(2, etTopic);
  const int32_t day = DueDay(item);
  ASSERT_EQ(DueDay(topic), day);
  struct Case {
    int Kind;
    std::vector<int32_t> Expected;
  };
  for (const Case& c : {Case{0, {topic, item}}, Case{1, {item}}, Case{2, {topic}}, Case{9, {}}}) {
    TQueue q("", false);
    Db.CollectOutstandingForDay(q, day, false, c.Kind);
    EXPECT_EQ(QueueValues(q), c.Expected) << "kind " << c.Kind;
  }
}

// Going forward wraps from the last number to 1, but going back from 1 stays at 1. The deleted b
// is passed over in both directions.
TEST_F(LearningProcess, NavigationByNumberSkipsDeletedElementsAndWraps) {
  const int32_t a = NewElement(), b = NewElement(), c = NewElement();
  Db.DeleteElement(b);
  EXPECT_EQ(Db.GetNextElementNumber(a), c);
  EXPECT_EQ(Db.GetNextElementNumber(c), 1);
  EXPECT_EQ(Db.GetPrevElementNumber(c), a);
  EXPECT_EQ(Db.GetPrevElementNumber(1), 1);
}

// ---- repetition commit -------------------------------------------------------------------------

TEST_F(LearningProcess, MemorizingAnItemRecordsItsFirstRepetitionAndMovesItFromPendingToScheduleAndDrill) {
  const int32_t e = NewElement();
  // With interval 0 the algorithm decides, and the test algorithm gives one day.
  ASSERT_TRUE(Db.CommitElement(e, 0, false));
  const TItemInfo r = Db.ReadItemInfo(e);
  EXPECT_EQ(+r.Status, esMemorized);
  EXPECT_EQ(+r.Interval, 1);
  // Factors are stored in thousandths, so a first interval of one day is 1000.
  EXPECT_EQ(+r.UFactor, 1000);
  EXPECT_EQ(+r.LastRepetition, Db.GetToday());
  EXPECT_FALSE(Db.PendingQueue->Contains(e));
  EXPECT_EQ(QueueValues(*Db.FinalDrillQueue), (std::vector<int32_t>{e}));
  ASSERT_EQ(HistoryOf(e).size(), 1u);
  EXPECT_EQ(Algorithm.Counted.back().Grade, 4);
  EXPECT_EQ(Shell.Changed, (std::vector<int32_t>{e}));
  ExpectConsistent("after memorizing");

  // A second commit of a memorized element is refused and returns false, so one call cannot count
  // a repetition twice.
  EXPECT_FALSE(Db.CommitElement(e, 0, false));
  EXPECT_TRUE(Contains(S.Box.Errors(), "Memorizing Memorized Item #" + std::to_string(e)));

  // The switch is read at the commit: e stays in the drill, while an item committed from here on
  // does not join it.
  SkipDrill = true;
  const int32_t skipped = NewElement();
  ASSERT_TRUE(Db.CommitElement(skipped, 0, false));
  EXPECT_FALSE(Db.FinalDrillQueue->Contains(skipped));
}

// A silent commit still schedules the element and writes its repetition, but marks it NoGrade. The
// history therefore stays complete while nothing is counted as a recall.
TEST_F(LearningProcess, ASilentCommitRecordsNoGradeCountsNoRetentionAndPostsNothing) {
  const int32_t e = NewElement();
  ASSERT_TRUE(Db.CommitElement(e, 3, true));
  const TElementHistory history = HistoryOf(e);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].Grade, NoGrade);
  EXPECT_TRUE(Algorithm.Counted.empty());
  EXPECT_TRUE(Shell.Changed.empty());
  EXPECT_EQ(DueDay(e), Db.GetToday() + 3);
}

TEST_F(LearningProcess, APlugInIntervalDecidesTheNewDay) {
  const int32_t e = Memorized(1);
  NextDays();
  // With the path set, the plug-in's 7 days must win over the interval the algorithm computed for
  // the grade. The path is cleared right after the grade, before the collection is checked.
  Db.Settings.PluginPath = "plugin.so";
  Algorithm.PlugInInterval = 7;
  Grade(e, 5);
  Db.Settings.PluginPath.clear();
  EXPECT_EQ(DueDay(e), Db.GetToday() + 7);
  ExpectConsistent("after the plug-in's interval");
}

TEST_F(LearningProcess, ATopicLeftFromEarlierDaysIsMemorizedWhileNothingIsMemorized) {
  // While nothing is memorized the first day moves with today, so a day kept
  // in a pending record from before means nothing: it must not block.
  const int32_t topic = NewElement(etTopic);
  // Day 40 lies after today, so the time since that repetition would be negative. The two
  // assertions below hold the test to its premise: nothing memorized, and today before day 40.
  TItemInfo r = Db.ReadItemInfo(topic);
  r.LastRepetition = 40;  // a reset topic, or one left from earlier days
  Db.WriteItemInfo(topic, r);
  ASSERT_EQ(Db.DataRecord.MemorizedElements, 0);
  ASSERT_LT(Db.GetToday(), 40);
  ASSERT_TRUE(Db.CommitElement(topic, -1, false));
  EXPECT_EQ(+Db.ReadItemInfo(topic).Status, esMemorized);
  EXPECT_FALSE(Contains(S.Box.Errors(), "Interval out of range")) << testing::JoinedLines(S.Box.Errors());
  ExpectConsistent("after memorizing the topic");
}

TEST_F(LearningProcess, APendingItemWhoseRecordStillHoldsRepetitionsIsMemorizedAsNew) {
  Memorized(3);  // something is memorized: the days stay as they are
  const int32_t e = NewElement();
  // Builds a record that contradicts itself: pending, yet with three repetitions and a lapse.
  // Committing it as it stands would carry these on and make this the fourth repetition.
  TItemInfo r = Db.ReadItemInfo(e);
  r.Repetitions = 3;  // a half-reset record
  r.Lapses = 1;
  r.Interval = 0;
  r.UFactor = 2000;
  r.LastRepetition = static_cast<int16_t>(Db.GetToday());
  Db.WriteItemInfo(e, r);
  ASSERT_TRUE(Db.CommitElement(e, 0, false));
  r = Db.ReadItemInfo(e);
  EXPECT_EQ(+r.Status, esMemorized);
  EXPECT_EQ(+r.Repetitions, 1);
  EXPECT_EQ(+r.Lapses, 0);
  EXPECT_FALSE(Db.PendingQueue->Contains(e));
  // Only the last record is checked, because the history may hold more than the new repetition.
  const TElementHistory history = HistoryOf(e);
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(+history.back().Repetition, 1);
  // The reset of the leftover values is told as information, not as an error, so the error list
  // must stay empty.
  EXPECT_EQ(S.Box.Informations().size(), 1u) << "the reset is reported";
  EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
}

// A commit has to check its values before it writes anything. If it found the overflow halfway,
// the history or the algorithm's counts would already include a repetition the element never
// received.
TEST_F(LearningProcess, ACommitThatCannotBeStoredLeavesNoTrace) {
  struct Case {
    const char* What;
    int32_t Interval;
    double AFactor;
  };
  const int32_t e = Memorized(1);
  NextDays();
  Db.OutstandingItems = 1;
  // An interval of 70000 does not fit 16 bits by itself. 65535 does, but added to today it passes
  // the last day. An A-Factor of 70.0 would be stored as 70000 thousandths, also above 65535.
  for (const Case& c : {Case{"day beyond 16 bits", 70000, 0}, Case{"day beyond the last day", 65535, 0},
                        Case{"A-Factor beyond its width", 0, 70.0}}) {
    SCOPED_TRACE(c.What);
    // Three snapshots are compared after the grade: the element's record, the length of the
    // history file and the algorithm's commits.
    const TItemInfo before = Db.ReadItemInfo(e);
    const int64_t records = HistoryRecords();
    const int commits = Algorithm.Commits;
    Algorithm.ForceInterval = c.Interval;
    Algorithm.ForceAFactor = c.AFactor;
    S.Box.Clear();
    Grade(e, 4);
    EXPECT_TRUE(Contains(S.Box.Errors(), "Error commiting element optimization data"));
    EXPECT_EQ(HistoryRecords(), records);
    EXPECT_EQ(Algorithm.Commits, commits);
    const TItemInfo after = Db.ReadItemInfo(e);
    // The records are compared byte by byte, so a change in any field shows, including one this
    // test does not name.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    ExpectConsistent("after the refused commit");
  }
}

// The files a repetition changes in their mappings, made write-protected
// while the collection holds them: the grade is refused with a message that
// keeps the cause, the program goes on (no bus error), and the element's
// record is the one its file holds.
TEST_F(LearningProcess, AGradeWhoseMappedFilesRefuseWritesIsReportedWithTheCause) {
  // A memory file system keeps the flag and still takes writes through
  // descriptors opened before it was set, which a collection holds.
  if (!testing::TImmutableFile::RefusesOpenWriters(Db.GetInfoFolder()))
    GTEST_SKIP() << "files made immutable here still take writes of files held open (a memory file system?)";
  const int32_t e = Memorized(1);
  NextDays();
  Db.OutstandingItems = 1;
  const TItemInfo before = Db.ReadItemInfo(e);
  // The locks live until the test body ends, which is before TearDown runs, so the files can be
  // written again when the fixture cleans up.
  std::vector<std::unique_ptr<testing::TImmutableFile>> locks;
  for (const std::string& file :
       {Db.CollectionFile("info\\elinfo.dat"), Db.CollectionFile("info\\kv8opt.dat"), Db.KnoPath()}) {
    locks.push_back(std::make_unique<testing::TImmutableFile>(file));
    // Setting the flag needs root and a file system that supports it. Otherwise the test is
    // skipped, since the writes would simply succeed.
    if (geteuid() != 0 || !locks.back()->Set()) GTEST_SKIP() << "the file system cannot write-protect a file";
  }
  S.Box.Clear();
  Grade(e, 4);
  ASSERT_FALSE(S.Box.Errors().empty());
  EXPECT_TRUE(Contains(S.Box.Errors(), "Operation not permitted")) << testing::JoinedLines(S.Box.Errors());
  // The record is read back through the database, so a value changed in memory but not in the file
  // would be caught here.
  const TItemInfo after = Db.ReadItemInfo(e);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// A grade (a forget, a deletion) one of whose files refuses its writes (the
// medium turned read-only, the file made immutable) stops at that write and
// says why; nothing more is written in the session, and the next opening
// sets right what the change left, as after a kill there: the collection is
// consistent and the element is graded again as any.
TEST_F(LearningProcess, AChangeStoppedByARefusedWriteIsSetRightAtTheNextOpening) {
  // One row is a change and the file that refuses its write. Make gets both a memorized and a
  // pending element and uses the one that fits. The rows run one after another on the same
  // collection, so each starts from what the opening before it put right.
  struct TCase {
    const char* Change;
    const char* Refused;
    // Of a memorized element due today, or of a pending one.
    std::function<void(int32_t memorized, int32_t pending)> Make;
    // Another item due that day heads its chain: the memorized element
    // is one the chain passes by, whose day count is a write of its own.
    bool Behind = false;
  };
  const auto grade = [&](int32_t e, int32_t) { Grade(e, 4); };
  const auto remember = [&](int32_t, int32_t p) { Db.CommitElement(p, 0, false); };
  const auto forget = [&](int32_t e, int32_t) { Db.ResetElement(e, 0); };
  const auto erase = [&](int32_t e, int32_t) { Db.DeleteElement(e); };
  // An item added and memorized at once, as the element window's addition
  // does: its first repetition.
  const auto addition = [&](int32_t, int32_t) { Db.CommitElement(NewElement(), -1, false); };
  // The files a grade writes (the test algorithm changes no optimization
  // cell), and those of the other changes of an element's learning.
  const std::vector<TCase> cases = {
      {"grade", "elinfo.dat", grade},
      {"grade", "workload.dat", grade},
      {"grade", "RepHist.dat", grade},
      {"grade", "collection.kno", grade},
      {"remember", "elinfo.dat", remember},
      {"remember", "intact.dat", remember},
      {"addition", "RepHist.dat", addition},
      {"addition", "workload.dat", addition},
      {"forget", "workload.dat", forget},
      {"forget", "intact.dat", forget},
      {"dismiss", "intact.dat", [&](int32_t, int32_t p) { Db.DismissElement(p); }},
      {"grade behind the head", "workload.dat", grade, true},
      {"forget behind the head", "workload.dat", forget, true},
      {"dismiss behind the head", "workload.dat", [&](int32_t e, int32_t) { Db.DismissElement(e); }, true},
      {"delete", "workload.dat", erase},
      {"delete", "RepHist.dat", erase},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Change) + ", " + c.Refused + " refused");
    ASSERT_TRUE(Db.CollectionOpen);
    const int32_t e = Memorized(1);
    // A newer item on the same day becomes the head and leaves e behind it. Removing e then
    // changes the link of the element before it, and the day's count is written separately.
    if (c.Behind) {
      Memorized(1);
      ASSERT_NE(Chain(DueDay(e)).front(), e);
    }
    NextDays();
    RecountOutstanding();
    // Created before the refusal starts, so that the refused write belongs to the change and not
    // to the preparation.
    const int32_t pending = NewElement();
    S.Box.Clear();
    {
      // The refusal lasts only for this block. The collection's main file is named by its full
      // path, the others by file name.
      testing::TRefusedWrites refusal(c.Refused == std::string("collection.kno") ? Db.KnoPath() : c.Refused);
      c.Make(e, pending);
    }
    // Told once, with the cause.
    EXPECT_EQ(S.Box.Texts().size(), 1u) << testing::JoinedLines(S.Box.Texts());
    EXPECT_TRUE(Contains(S.Box.Errors(), "Operation not permitted")) << testing::JoinedLines(S.Box.Errors());
    EXPECT_TRUE(Contains(S.Box.Errors(), HalfChangeStopped)) << testing::JoinedLines(S.Box.Errors());
    // The file takes writes again, but the session writes nothing more.
    EXPECT_TRUE(Db.IsReadOnly());
    // The bytes are kept so that the second grade can be shown to write nothing, although the file
    // would accept it by now.
    const std::string elements = TTempFolder::Read(Db.CollectionFile("info\\elinfo.dat"));
    ASSERT_FALSE(elements.empty());
    // A grade after it is refused quietly: the first box said so.
    S.Box.Clear();
    Grade(e, 4);
    EXPECT_TRUE(S.Box.Texts().empty()) << testing::JoinedLines(S.Box.Texts());
    EXPECT_EQ(TTempFolder::Read(Db.CollectionFile("info\\elinfo.dat")), elements);

    S.Close();
    // The marker must survive this close. An ordinary close would leave nothing for the next
    // opening to see, and the half-made change would stay as it is.
    EXPECT_TRUE(std::filesystem::exists(Db.CollectionFile(SessionMarkerFile)));
    S.Box.Clear();
    ASSERT_TRUE(S.Open());
    EXPECT_FALSE(Db.IsReadOnly());
    ExpectConsistent("at the opening after the stopped change");
    // A repetition that never reached its element is no lost piece of its
    // history, which a repair would put back.
    EXPECT_EQ(testing::UnreachedRepetitions(Db), std::vector<int64_t>{});
    // Nor does the repair's rebuild of the history put the refused one
    // back: no history holds a repetition newer than its element's record.
    bool cancelled = true;
    // cancelled starts as true, so the assertion also fails if the call returns without setting
    // it.
    Db.RecoverRepetitionHistory(cancelled);
    ASSERT_FALSE(cancelled);
    for (int32_t x = 1; x <= Db.GetElementCount(); ++x) {
      const TItemInfo r = Db.ReadItemInfo(x);
      if (r.Status == esDeleted) continue;
      // Repetitions are ordered by date, and on the same date by lapses and then by repetition
      // number. None may lie after the state in the element's record, or the refused repetition
      // would have come back through the history.
      for (const TRepetitionRecord& h : HistoryOf(x))
        EXPECT_TRUE(h.Date < r.LastRepetition ||
                    (h.Date == r.LastRepetition && std::pair{h.Lapses, h.Repetition} <= std::pair{r.Lapses, r.Repetitions}))
            << "element " << x << ": repetition " << +h.Repetition << " on day " << h.Date;
    }
    const TItemInfo reopened = Db.ReadItemInfo(e);
    // A change that took effect, such as a deletion or a dismissal, leaves e without a repetition
    // to make, so the rest applies only to an element that is still memorized.
    if (reopened.Status != esMemorized) continue;
    // Due again, and graded whole.
    const uint8_t repetitions = reopened.Repetitions;
    // If e is already due, the difference is 0 or less. At least one day still passes, so the new
    // grade falls on a day after the stopped change.
    NextDays(std::max(1, DueDay(e) - Db.GetToday()));
    RecountOutstanding();
    S.Box.Clear();
    Grade(e, 4);
    EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
    EXPECT_EQ(+Db.ReadItemInfo(e).Repetitions, repetitions + 1);
    ExpectConsistent("after the next grade");
  }
}

// A due day of today cannot be stored with an interval of 0, so the repetition is dated yesterday
// with an interval of 1. The topic becomes due at once and is counted as outstanding.
TEST_F(LearningProcess, MemorizingATopicWithoutIntervalMakesItDueToday) {
  const int32_t t = NewElement(etTopic);
  ASSERT_TRUE(Db.CommitElement(t, 0, false));
  const TItemInfo r = Db.ReadItemInfo(t);
  EXPECT_EQ(+r.LastRepetition, Db.GetToday() - 1);
  EXPECT_EQ(+r.Interval, 1);
  EXPECT_TRUE(Db.IsOutstanding(t));
  EXPECT_EQ(Db.OutstandingTopics, 1);
  ExpectConsistent("after memorizing a topic");
}

TEST_F(LearningProcess, ReschedulingMovesTheRepetitionAndScalesTheUFactor) {
  const int32_t e = Memorized(4);
  const int32_t last = Db.ReadItemInfo(e).LastRepetition;
  // The item had interval 4 and U-Factor 4000. Moving it to 8 days doubles both and counts one
  // postponement.
  Db.Reschedule(e, last + 8);  // later than planned
  TItemInfo r = Db.ReadItemInfo(e);
  EXPECT_EQ(+r.Interval, 8);
  EXPECT_EQ(+r.Postpones, 1);
  EXPECT_EQ(+r.UFactor, 8000);  // 8 / 4 x 4.0
  // A move onto the day of the last repetition would need an interval of 0. The record instead
  // shifts the last repetition back a day and uses interval 1, so the due day is (last - 1) + 1 =
  // last. The repetition count stays the same.
  Db.Reschedule(e, last);       // on the last repetition
  r = Db.ReadItemInfo(e);
  EXPECT_EQ(+r.Interval, 1);
  EXPECT_EQ(+r.Repetitions, 1);
  EXPECT_EQ(+r.LastRepetition, last - 1);
  ExpectConsistent("after rescheduling");
}

TEST_F(LearningProcess, TheOptimizationRecordReportsFailuresAndKeepsAReadOnlyFileReadOnly) {
  namespace fs = std::filesystem;
  const std::string file = Db.CollectionFile("info\\kv8opt.dat");
  // The writes of a file that the collection does not hold open.
  Db.ReleaseLearningFiles();
  // A write that cannot reach the file is a failure, whether the file is
  // overwritten or created.
  fs::remove(file);
  // A directory in the file's place makes the write fail even for root, whom file permissions
  // would not stop.
  fs::create_directory(file);
  EXPECT_FALSE(Db.WriteOptimizationRecord());
  EXPECT_TRUE(Contains(S.Box.Errors(), "Cannot write the optimization record"));
  fs::remove(file);
  S.Box.Clear();
  {
    testing::TImmutableFile info(Db.GetInfoFolder());  // no new file can be made there
    // The flag cannot be set everywhere. Where it cannot, this part is passed over and the rest of
    // the test still runs.
    if (info.Set()) {
      EXPECT_FALSE(Db.WriteOptimizationRecord(true));
      EXPECT_TRUE(Contains(S.Box.Errors(), "Cannot write the optimization record"));
    }
  }
  fs::permissions(Db.GetInfoFolder(), fs::perms::owner_all, fs::perm_options::add);
  ASSERT_TRUE(Db.WriteOptimizationRecord(true));
  EXPECT_EQ(fs::file_size(file), 18876u);

  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Reading must work on a write-protected file and must leave its permissions alone, which the
  // next line checks.
  EXPECT_TRUE(Db.ReadOptimizationRecord());
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::none);
  // The test needs to write again itself, because it shortens the file next.
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);

  fs::resize_file(file, 100);
  S.Box.Clear();
  // A record of the wrong size is reported, yet the read returns true. The same holds for the
  // missing file below, so a caller cannot tell a damaged record from the return value alone.
  EXPECT_TRUE(Db.ReadOptimizationRecord());
  EXPECT_TRUE(Contains(S.Box.Errors(), "Wrong size of the optimization record\r\nExpected=18876\r\nFound=100"));
  fs::remove(file);
  S.Box.Clear();
  EXPECT_TRUE(Db.ReadOptimizationRecord());
  EXPECT_TRUE(Contains(S.Box.Errors(), "Cannot find optimization file"));
}

// ---- learning sources ----------------------------------------------------------------------------

TEST_F(LearningProcess, OutstandingLearningServesRepetitionsThenPendingThenTheDrill) {
  // With the switch on, the three items stay out of the drill, so only o1, added by hand, is there
  // at the start. It is turned off again before the learning, so that p1 and p2 join when they are
  // memorized.
  SkipDrill = true;
  const int32_t o1 = Memorized(1), o2 = Memorized(1), o3 = Memorized(1);
  const int32_t p1 = NewElement(), p2 = NewElement();
  Db.FinalDrillQueue->Add(o1, true);
  SkipDrill = false;
  NextDays();
  Db.CountOutstanding(Db.OutstandingItems, Db.OutstandingTopics);
  Window.SetLearningStage(lsOutstanding);

  std::vector<int32_t> served;
  // GetNextToLearn moves the stage on by itself when a source runs dry. The loop reads the stage
  // after each call to do what the window would do with the element: drill, memorize or grade it.
  for (int32_t e = Db.GetNextToLearn(); e != 0 && served.size() < 20; e = Db.GetNextToLearn()) {
    served.push_back(e);
    if (Window.LearningStage() == lsFinalDrill)
      Db.FinalDrillQueue->Remove(e);  // the element window takes a drilled item out
    else if (Db.IsPending(e))
      Db.CommitElement(e, 0, false);
    else
      Grade(e, 4);
  }
  // The new items joined the drill when they were memorized.
  EXPECT_EQ(served, (std::vector<int32_t>{o3, o2, o1, p1, p2, o1, p1, p2}));
  EXPECT_EQ(S.Box.PendingAnswers(), 0u);
  ExpectConsistent("after learning");
}

// Yes to new material serves the pending item. Cancel ends the learning without the second
// question. No leads on to the final drill, whose own answer decides between the drill item and
// nothing.
TEST_F(LearningProcess, TheQuestionsOfNewMaterialAndFinalDrillDecideTheNextSource) {
  const int32_t drill = Memorized(5);
  const int32_t pending = NewElement();
  // Small collections are not asked, so the total is raised by hand. Only one element is really
  // memorized, and the last line of the test puts that number back.
  Db.DataRecord.MemorizedElements = 150;  // a collection where the questions are asked
  UserLevel = ulMiddle;
  struct Case {
    TModalResult NewMaterial;
    TModalResult FinalDrill;  // mrNone: not asked
    int32_t Expected;
  };
  for (const Case& c : {Case{mrYes, mrNone, pending}, Case{mrCancel, mrNone, 0}, Case{mrNo, mrYes, drill}, Case{mrNo, mrNo, 0}}) {
    // The stage is set back for each row, since the row before may have moved it on to another
    // source.
    Window.SetLearningStage(lsOutstanding);
    S.Box.Answer(c.NewMaterial, "Do you want to learn new material?");
    // mrNone is 0, so no answer is prepared for the rows that must not reach this question.
    if (c.FinalDrill) S.Box.Answer(c.FinalDrill, "Final drill?");
    EXPECT_EQ(Db.GetNextToLearn(), c.Expected);
    EXPECT_EQ(S.Box.PendingAnswers(), 0u);
  }
  Db.DataRecord.MemorizedElements = 1;
}

TEST_F(LearningProcess, ElementsThatCannotBeLearnedAreTakenFromTheHeadsOfThePendingQueueAndTheDrill) {
  const int32_t deleted = NewElement(), pending = NewElement();
  TItemInfo r = Db.ReadItemInfo(deleted);
  r.Status = esDeleted;  // damage
  Db.WriteItemInfo(deleted, r);
  // Starting at the pending stage skips the repetitions, so the damaged head of the pending queue
  // is the first thing met.
  Window.SetLearningStage(lsPending);
  EXPECT_EQ(Db.GetNextToLearn(), pending);
  EXPECT_TRUE(Contains(S.Box.Errors(), "Deleted item in the pending queue"));
  EXPECT_EQ(QueueValues(*Db.PendingQueue), (std::vector<int32_t>{pending}));

  // With the pending queue empty the search goes on to the drill, whose only entry is the deleted
  // element. It is taken out, and 0 says that nothing is left to learn.
  Db.PendingQueue->Remove(pending);
  Db.FinalDrillQueue->Add(deleted, true);
  Window.SetLearningStage(lsOutstanding);
  EXPECT_EQ(Db.GetNextToLearn(), 0);
  EXPECT_TRUE(Contains(S.Box.Errors(), "Deleted item in the final drill"));
  EXPECT_EQ(Db.FinalDrillQueue->Count(), 0);
}

TEST_F(LearningProcess, AnEmptyFinalDrillLeavesTheStageAtNone) {
  EXPECT_FALSE(Db.BeginFinalDrill());
  EXPECT_EQ(Window.LearningStage(), lsNone);
}

// The ends of the queue answer 0. An element that is not in the queue has no neighbours, so the
// next is the first entry and the previous is the last one.
TEST_F(LearningProcess, SteppingThroughThePendingQueue) {
  const int32_t a = NewElement(), b = NewElement();
  const int32_t memorized = Memorized(2);
  EXPECT_EQ(Db.GetNextPendingElement(a), b);
  EXPECT_EQ(Db.GetNextPendingElement(b), 0);
  EXPECT_EQ(Db.GetNextPendingElement(memorized), a);
  EXPECT_EQ(Db.GetPrevPendingElement(b), a);
  EXPECT_EQ(Db.GetPrevPendingElement(a), 0);
  EXPECT_EQ(Db.GetPrevPendingElement(memorized), b);
}

TEST_F(LearningProcess, SortingThePendingQueueFollowsTheTreeAndKeepsElementsOutsideIt) {
  const int32_t folder = NewElement(etTopic);
  const int32_t outside = NewElement();
  Db.DeleteHierarchyElement(outside);  // a pending element the tree does not reach
  const int32_t child = NewElement(etItem, folder);
  const int32_t last = NewElement();
  // Positions count from 1, so this puts the newest element at the front and gives the sort
  // something to undo.
  Db.PendingQueue->MoveTo(last, 1);
  ASSERT_EQ(QueueValues(*Db.PendingQueue), (std::vector<int32_t>{last, folder, outside, child}));
  S.Box.Answer(mrYes, "Are you sure you want to overwrite the pending queue?");
  Db.SortPendingQueue(true);
  // In tree order a folder comes before its child and both before the next sibling. The element
  // outside the tree has no place in that order, so it is kept at the end rather than lost.
  const std::vector<int32_t> expected{folder, child, last, outside};
  EXPECT_EQ(QueueValues(*Db.PendingQueue), expected);
  EXPECT_TRUE(Contains(S.Box.Informations(), "Sorting completed"));
  // A second queue object reads the file, which shows that the new order was saved and not only
  // changed in memory.
  TQueue onDisk(Db.CollectionFile("info\\intact.dat"), false);
  EXPECT_EQ(QueueValues(onDisk), expected);
}

// The pending queue's file is held for the session. The scheduling's sort
// and a browser's set saved as the queue put a new queue object in place of
// the held one: the one gone must not be released at closing, and the
// additions after it still reach the file.
TEST_F(LearningProcess, AdditionsReachThePendingQueueFileAfterANewQueueTookItsPlace) {
  const int32_t a = NewElement();
  const int32_t b = NewElement();
  const std::string file = Db.CollectionFile("info\\intact.dat");
  {
    TQueue sorted("", false);
    for (const int32_t e : {b, a}) sorted.Add(e, false);
    ASSERT_TRUE(sorted.SaveToFile(file));
    // Assigning the new object destroys the old queue. Whatever the session kept about that object
    // must not be used afterwards, neither for the next addition nor at closing.
    Db.PendingQueue = std::make_unique<TQueue>(file, true);
  }
  const int32_t c = NewElement();
  const std::vector<int32_t> expected{b, a, c};
  EXPECT_EQ(QueueValues(*Db.PendingQueue), expected);
  S.Close();
  TQueue onDisk(file, false);
  EXPECT_EQ(QueueValues(onDisk), expected);
  ASSERT_TRUE(S.Open());
  EXPECT_EQ(QueueValues(*Db.PendingQueue), expected);
  // One more addition after reopening checks that the queue loaded from the file is again one
  // whose additions are saved.
  const int32_t d = NewElement();
  S.Close();
  ASSERT_TRUE(S.Open());
  EXPECT_EQ(QueueValues(*Db.PendingQueue), (std::vector<int32_t>{b, a, c, d}));
}

TEST_F(LearningProcess, SubsetLearningServesDueThenNewElementsAndLosesDismissedOnes) {
  const int32_t folder = NewElement(etTopic);
  // Ten days keep the folder from being due tomorrow, so it must appear in neither queue of the
  // subset.
  Db.CommitElement(folder, 10, false);
  const int32_t due = NewElement(etItem, folder);
  Db.CommitElement(due, 1, false);
  const int32_t fresh1 = NewElement(etItem, folder), fresh2 = NewElement(etItem, folder);
  NextDays();
  Db.CountOutstanding(Db.OutstandingItems, Db.OutstandingTopics);
  Window.Mode = 3;
  ASSERT_TRUE(Db.BeginBranchLearning(folder));
  EXPECT_EQ(QueueValues(*SubsetLearning.RepetitionQueue), (std::vector<int32_t>{due}));
  EXPECT_EQ(QueueValues(*SubsetLearning.NewQueue), (std::vector<int32_t>{fresh1, fresh2}));
  ExpectConsistent("after the split");
  // Due elements come before new ones. Once graded, the element leaves the subset, so it is not
  // offered a second time.
  EXPECT_EQ(Db.GetNextSubsetRepetition(), due);
  Grade(due, 4);
  EXPECT_FALSE(Db.IsInSubsetLearning(due));
  Db.DismissElement(fresh1);
  EXPECT_EQ(QueueValues(*SubsetLearning.NewQueue), (std::vector<int32_t>{fresh2}));
  Window.SetLearningStage(lsOutstanding);
  EXPECT_EQ(Db.GetNextSubsetRepetition(), fresh2);  // fewer than 100 memorized: no question
  ExpectConsistent("during subset learning");
}

// Dismissed elements are neither due nor new, so the branch yields two empty queues. The call then
// returns false, tells the window once and leaves no subset learning behind.
TEST_F(LearningProcess, ABranchOfDismissedElementsHasNothingToLearn) {
  const int32_t folder = NewElement(etTopic);
  const int32_t child = NewElement(etItem, folder);
  Db.DismissElement(folder);
  Db.DismissElement(child);
  EXPECT_FALSE(Db.BeginBranchLearning(folder));
  EXPECT_EQ(Window.NothingToLearn, 1);
  EXPECT_FALSE(Db.IsSubsetLearning());
}

// Both elements have an interval of 3 and only one day passes, so neither is due. The topic is
// still collected, since this mode does not wait for the due day, while the item is left out.
TEST_F(LearningProcess, TopicReviewNeverServesItems) {
  const int32_t folder = NewElement(etTopic);
  Db.CommitElement(folder, 3, false);
  const int32_t item = NewElement(etItem, folder);
  Db.CommitElement(item, 3, false);
  NextDays();
  SubsetLearning.LearningMode = 5;
  TQueue set("", false), fresh("", false), keys("", false), due("", false);
  set.Add(folder, true);
  set.Add(item, true);
  Db.SplitSubsetForLearning(set, fresh, keys, due);
  EXPECT_EQ(QueueValues(due), (std::vector<int32_t>{folder}));
  // The record is a global, so it is put back to its defaults for whatever runs next.
  SubsetLearning = TSubsetLearnRec{};
}

// ---- element state changes ---------------------------------------------------------------------

TEST_F(LearningProcess, EveryStateChangeKeepsQueuesScheduleSubsetAndTotalsTogether) {
  // Each row changes either the memorized or the pending element it is given. The lambdas capture
  // nothing and take the fixture as a parameter.
  struct Case {
    const char* What;
    std::function<void(LearningProcess&, int32_t memorized, int32_t pending)> Change;
  };
  const std::vector<Case> cases = {
      {"dismiss memorized", [](LearningProcess& t, int32_t m, int32_t) { EXPECT_TRUE(t.Db.DismissElement(m)); }},
      {"dismiss pending", [](LearningProcess& t, int32_t, int32_t p) { EXPECT_TRUE(t.Db.DismissElement(p)); }},
      {"dismiss and undismiss",
       [](LearningProcess& t, int32_t m, int32_t) {
         t.Db.DismissElement(m);
         t.Db.UndismissElement(m);
       }},
      {"forget memorized", [](LearningProcess& t, int32_t m, int32_t) { t.Db.ForgetElement(m, esMemorized); }},
      {"forget pending", [](LearningProcess& t, int32_t, int32_t p) { t.Db.ForgetElement(p, esPending); }},
      {"reset to a position", [](LearningProcess& t, int32_t m, int32_t) { EXPECT_TRUE(t.Db.ResetElement(m, 1)); }},
      {"delete memorized", [](LearningProcess& t, int32_t m, int32_t) { t.Db.DeleteElement(m); }},
      {"delete pending", [](LearningProcess& t, int32_t, int32_t p) { t.Db.DeleteElement(p); }},
      // Erasing is half of a deletion: the element also leaves the tree, or
      // its number, once reused, would stand in the tree twice.
      {"erase memorized",
       [](LearningProcess& t, int32_t m, int32_t) {
         t.Db.EraseElement(m);
         t.Db.DeleteHierarchyElement(m);
       }},
      {"delete history",
       [](LearningProcess& t, int32_t m, int32_t) {
         t.Db.DismissElement(m);
         t.Db.DeleteRepetitionHistory(m);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // keep shares its due day with m, so each change of m has to leave another element's place in
    // the same chain intact. It also keeps m from being the last memorized element.
    const int32_t keep = Memorized(2);
    const int32_t m = Memorized(2);
    const int32_t p = NewElement();
    NewElement();
    ExpectConsistent("before");
    c.Change(*this, m, p);
    ExpectConsistent(c.What);
    EXPECT_EQ(+Db.ReadItemInfo(keep).Status, esMemorized);
  }
}

// Dismissing clears the repetition values and leaves the pending queue, the drill and the
// schedule, but the history stays. The last repetition becomes the day of the dismissal.
TEST_F(LearningProcess, DismissingAMemorizedItemClearsItsLearningAndWarnsAtTheLastOne) {
  const int32_t e = Memorized(4);
  ASSERT_TRUE(Db.FinalDrillQueue->Contains(e));
  EXPECT_TRUE(Db.DismissElement(e));
  const TItemInfo r = Db.ReadItemInfo(e);
  EXPECT_EQ(+r.Status, esDismissed);
  EXPECT_EQ(+r.Repetitions, 0);
  EXPECT_EQ(+r.Interval, 0);
  EXPECT_EQ(+r.UFactor, 0);
  EXPECT_EQ(+r.LastRepetition, Db.GetToday());
  EXPECT_FALSE(Db.PendingQueue->Contains(e));
  EXPECT_FALSE(Db.FinalDrillQueue->Contains(e));
  EXPECT_TRUE(Contains(S.Box.Informations(), "Warning! Dismissing the last memorized element!"));
  // The history kept the repetition.
  EXPECT_EQ(HistoryOf(e).size(), 1u);
}

// Resetting wipes the record's repetition values. An item without a history would lose its only
// trace of having been learned, so the last repetition is written to the history first.
TEST_F(LearningProcess, ResettingAMemorizedItemWithoutHistoryKeepsItsLastRepetition) {
  const int32_t e = Memorized(4);
  TItemInfo r = Db.ReadItemInfo(e);
  r.HistoryHead = 0;  // an item learned before the history was kept
  // A value other than the default, so that 3000 afterwards shows the reset and not the value it
  // had before.
  r.AFactor = 2200;
  Db.WriteItemInfo(e, r);
  const int32_t other = NewElement();
  ASSERT_TRUE(Db.ResetElement(e, 1));
  r = Db.ReadItemInfo(e);
  const auto history = HistoryOf(e);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].Repetition, 1);
  EXPECT_EQ(+r.AFactor, 3000);
  EXPECT_EQ(+r.FirstGrade, NoGrade);
  // Position 1 is the front, so e comes before the element that was already waiting.
  EXPECT_EQ(QueueValues(*Db.PendingQueue), (std::vector<int32_t>{e, other}));

  EXPECT_FALSE(Db.ResetElement(other, 0));
  EXPECT_TRUE(Contains(S.Box.Errors(), "Resetting Pending Element #" + std::to_string(other)));
}

// An element with children cannot simply vanish, or its branch would lose its parent. It becomes a
// dismissed topic without components and keeps its place in the tree. One folder is memorized and
// one pending, since they leave different queues.
TEST_F(LearningProcess, DeletingAnElementWithChildrenDismissesItThroughTheFullPath) {
  const int32_t folder = Memorized(3);
  const int32_t child = NewElement(etItem, folder);
  const int32_t pendingFolder = NewElement(etItem);
  const int32_t pendingChild = NewElement(etItem, pendingFolder);
  for (int32_t e : {folder, pendingFolder}) {
    ASSERT_TRUE(Db.DeleteElement(e));
    const TItemInfo r = Db.ReadItemInfo(e);
    EXPECT_EQ(+r.Status, esDismissed);
    EXPECT_EQ(+r.ElementType, etTopic);
    EXPECT_EQ(+r.ComponentPosition, -1);
    EXPECT_FALSE(Db.PendingQueue->Contains(e));
    EXPECT_EQ(+r.NextScheduled, 0);
  }
  EXPECT_EQ(Db.GetParent(child), folder);
  EXPECT_EQ(+Db.ReadItemInfo(pendingChild).Status, esPending);
  EXPECT_EQ(+Db.DataRecord.MemorizedElements, 0);
  ExpectConsistent("after deleting folders");
}

// A deletion that fails says so once and does not report success: the
// element window goes on to refresh the tree only on a done deletion.
TEST_F(LearningProcess, AFailedDeletionIsReportedAndReturnsFalse) {
  const int32_t e = NewElement(etItem);
  // Learn-only access is what makes the deletion fail. It is put back before the assertions,
  // because a failed ASSERT leaves the test at once and the setting is global.
  CollectionAccess = amLearnOnly;
  EXPECT_FALSE(Db.DeleteElement(e));
  CollectionAccess = amFullAccess;
  ASSERT_EQ(S.Box.Errors().size(), 1u);
  // rfind with position 0 matches only at the start, so this checks what the message begins with.
  EXPECT_EQ(S.Box.Errors()[0].rfind("Error deleting ", 0), 0u) << S.Box.Errors()[0];
  EXPECT_EQ(+Db.ReadItemInfo(e).Status, esPending);
  EXPECT_TRUE(Db.PendingQueue->Contains(e));
}

TEST_F(LearningProcess, ErasingAndClearingReleaseTheRegistryUsesOfTheComponents) {
  // Makes an element with one text component that uses a new registry member. The member is
  // counted as used only after RegisterMembers, and the check of 1 gives the later 0 its meaning.
  auto withText = [&](const std::string& text) {
    const int32_t e = NewElement();
    const int32_t member = Db.Registries.TextRegistry->AddMember(text);
    TComponentData& data = *Db.ComponentData;
    data.ParentElement = e;
    EXPECT_TRUE(data.AddComponent(1, ctText));
    TTextComponentRecord t;
    // The component record is kept as raw bytes, so it is copied into a typed struct, changed and
    // copied back.
    std::memcpy(&t, data.GetComponentRecord(1), sizeof t);
    t.Text = member;
    std::memcpy(data.Slots[1].Record.data(), &t, sizeof t);
    data.RegisterMembers();
    data.Save(e);
    data.DisposeComponents();
    EXPECT_EQ(Db.Registries.TextRegistry->GetUseCount(member), 1);
    return std::pair{e, member};
  };
  const auto [erased, erasedText] = withText("erased answer");
  const auto [cleared, clearedText] = withText("cleared answer");
  Db.EraseElement(erased);
  Db.DeleteHierarchyElement(erased);
  EXPECT_EQ(Db.Registries.TextRegistry->GetUseCount(erasedText), 0);
  // Clearing lets go of the components while the element itself remains, so its record must no
  // longer point to any.
  Db.ClearComponentData(cleared);
  EXPECT_EQ(Db.Registries.TextRegistry->GetUseCount(clearedText), 0);
  EXPECT_EQ(+Db.ReadItemInfo(cleared).ComponentPosition, -1);
  EXPECT_EQ(Db.ComponentData->ComponentNo, 0);
  EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
  ExpectConsistent("after erasing");
}

TEST_F(LearningProcess, TransplantingMovesTheFirstChildrenToTheEndOfTheTarget) {
  const int32_t source = NewElement(etTopic), target = NewElement(etTopic);
  const int32_t kept = NewElement(etItem, target);
  const int32_t a = NewElement(etItem, source), b = NewElement(etItem, source), c = NewElement(etItem, source);
  // Only two of the three children move. They are appended behind the child the target already has
  // and keep their order.
  Db.TransplantChildren(source, target, true, 2);
  TQueue moved("", false), left("", false);
  Db.CollectChildren(target, moved);
  Db.CollectChildren(source, left);
  EXPECT_EQ(QueueValues(moved), (std::vector<int32_t>{kept, a, b}));
  EXPECT_EQ(QueueValues(left), (std::vector<int32_t>{c}));
}

TEST_F(LearningProcess, DoneDeletesALeafOnYesAndLeavesAFolderWithoutComponentsUnasked) {
  const int32_t folder = NewElement(etTopic);
  const int32_t leaf = NewElement(etItem, folder);
  const int32_t kept = NewElement(etItem, folder);
  S.Box.Answer(mrNo, "Execute done?");
  Db.ExecuteDone(kept);
  EXPECT_FALSE(Db.IsDeleted(kept));
  S.Box.Answer(mrYes, "Execute done?");
  Db.ExecuteDone(leaf);
  EXPECT_TRUE(Db.IsDeleted(leaf));
  Db.ExecuteDone(folder);  // children and no components: no question
  EXPECT_FALSE(Db.IsDeleted(folder));
  {
    // While a progress box is open, Cancel does more than keep the element: it also cancels the
    // box, so that a run over many elements can stop.
    TProgressBox box(true);
    S.Box.Answer(mrCancel, "Execute done?");
    Db.ExecuteDone(kept);
    EXPECT_TRUE(box.Cancelled());
  }
  EXPECT_FALSE(Db.IsDeleted(kept));
  EXPECT_EQ(S.Box.PendingAnswers(), 0u);
  ExpectConsistent("after done");
}

// The queue already holds the dismissed element, so appending it without a check would list it
// twice.
TEST_F(LearningProcess, UndismissingAppendsOnceToThePendingQueue) {
  const int32_t e = NewElement();
  Db.DismissElement(e);
  Db.PendingQueue->Add(e, true);  // left behind by damage
  Db.UndismissElement(e);
  EXPECT_EQ(QueueValues(*Db.PendingQueue), (std::vector<int32_t>{e}));
  ExpectConsistent("after undismissing");
}

TEST_F(LearningProcess, NewElementsReuseDeletedRecords) {
  const int32_t a = NewElement();
  NewElement();
  // Without deleted records the new position is the one after the last.
  EXPECT_EQ(Db.AllocateElementPosition(), Db.GetElementCount() + 1);  // nothing deleted yet
  Db.DeleteElement(a);
  Db.DeleteElement(a + 1);
  // The choice among deleted records is random. The seed makes the run repeatable, and the check
  // accepts either of the two numbers.
  TSeededRandom random(7);
  TSeamGuard<IRandom> randomGuard(RandomSeam, &random);
  const int32_t reused = Db.AllocateElementPosition();
  EXPECT_TRUE(reused == a || reused == a + 1) << reused;
  // Allocating only picks a position. The record stays deleted until an element is really stored
  // there.
  EXPECT_TRUE(Db.IsDeleted(a));
  EXPECT_EQ(+Db.ReadItemInfo(a).Title, -1);
}

// For items, an index of 3 does not go lower, 20 does not go higher, and 11 raised in priority
// reaches the default of 10, which is stored as 0. For topics at the default index the A-Factor
// moves, from 1015 down to its limit of 1010 or from 1010 up to 1011. The topic with index 5 goes
// to 6 and keeps its A-Factor.
TEST_F(LearningProcess, PriorityChangesKeepTheirLimits) {
  Db.DataRecord.DefaultForgettingIndex = 10;
  struct Case {
    TElementType Type;
    uint8_t ForgettingIndex;
    uint16_t AFactor;
    int Direction;
    uint8_t ExpectedFI;
    uint16_t ExpectedAFactor;
  };
  for (const Case& c : {Case{etItem, 3, 3000, +1, 3, 3000}, Case{etItem, 20, 3000, -1, 20, 3000},
                        Case{etItem, 11, 3000, +1, 0, 3000}, Case{etTopic, 10, 1015, +1, 0, 1010},
                        Case{etTopic, 10, 1010, -1, 0, 1011}, Case{etTopic, 5, 1010, -1, 6, 1010}}) {
    const int32_t e = NewElement(c.Type);
    TItemInfo r = Db.ReadItemInfo(e);
    r.ForgettingIndex = c.ForgettingIndex;
    r.AFactor = c.AFactor;
    Db.WriteItemInfo(e, r);
    Db.ChangePriority(e, c.Direction);
    r = Db.ReadItemInfo(e);
    EXPECT_EQ(+r.ForgettingIndex, c.ExpectedFI) << "element " << e;
    EXPECT_EQ(+r.AFactor, c.ExpectedAFactor) << "element " << e;
  }
}

// Writing a memorized element's record again must not count it a second time on its day. The
// A-Factor is passed as 2.5 and stored in thousandths as 2500.
TEST_F(LearningProcess, ParameterChangesOfMemorizedElementsKeepTheirDayCounts) {
  const int32_t e = Memorized(3);
  Db.SetForgettingIndex(e, 7);
  Db.SetAFactor(e, 2.5);
  EXPECT_EQ(+Db.ReadItemInfo(e).ForgettingIndex, 7);
  EXPECT_EQ(+Db.ReadItemInfo(e).AFactor, 2500);
  ExpectConsistent("after parameter changes");
}

}  // namespace
}  // namespace kv
