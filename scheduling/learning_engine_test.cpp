// The learning process end to end, without any window: a scratch collection
// on a fixed clock learns 200 items over 60 days with the real algorithm and
// scripted grades; the day chains, workload counts, totals, pending queue,
// repetition history and retention records must agree throughout.
#include <gtest/gtest.h>

#include <map>

#include "collection/consistency_check.h"
#include "collection/element_state.h"
#include "collection/learning_queue.h"
#include "collection/repetition_commit.h"
#include "collection/repetition_data.h"
#include "collection/workload_guard.h"
#include "foundation/clock.h"
#include "foundation/element_window_services.h"
#include "foundation/message_box.h"
#include "foundation/shell_services.h"
#include "scheduling/retention.h"
#include "scheduling/scheduling_install.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

// Stands in for the element window: it reports a fixed learning mode, while the learning stage is
// set and read through the base class.
class TLearningWindow final : public TNoElementWindow {
 public:
  uint8_t LearningMode() override { return 1; }  // outstanding learning
};

// Puts each message on its own line, so a failed check can print a whole report.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// A grade that depends only on the element and the day: mostly passes, some
// failures, so that lapses, short and long intervals all occur.
uint8_t ScriptedGrade(int32_t element, int32_t day) {
  // Remainders 0 and 1 of 11 fail with grade 1, about two in eleven; the rest pass with 3, 4 or 5.
  // Element 4 on day 2 gives 34 % 11 = 1, a failure; element 2 on day 1 gives 17 % 11 = 6 and then
  // 3 + 3 % 3 = 3.
  return static_cast<uint8_t>((element * 7 + day * 3) % 11 < 2 ? 1 : 3 + (element + day) % 3);
}

TEST(LearningEngine, TwoHundredItemsOverSixtyDaysKeepEveryStructureInAgreement) {
  TSchedulingServicesGuard services;
  TSeededRandom random(2024);
  // The random source is declared ahead of its guard, so it is destroyed after the guard that
  // points to it. The window and its guard follow the same order.
  TSeamGuard<IRandom> randomGuard(RandomSeam, &random);
  TLearningWindow window;
  TSeamGuard<IElementWindowServices> windowGuard(ElementWindowSeam, &window);
  testing::TScratchCollection s;
  TDatabase& db = s.Db;
  ASSERT_TRUE(s.Open());
  UserLevel = ulMiddle;
  RandomizeDrill = true;
  SkipDrill = false;

  constexpr int Items = 200, Days = 60, NewPerDay = 10;
  for (int i = 0; i < Items; ++i) s.AddPendingElement();

  TConsistencyOptions exact;
  exact.ExactRetention = true;
  int64_t graded = 0, memorizedByDrill = 0;
  for (int day = 1; day <= Days; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    // True on days 1, 11, 21 and so on to 51, so the state must also survive being stored and
    // loaded in the middle of the run.
    if (day % 10 == 1) {
      // Now and then the program is started afresh on the day.
      db.CloseCollection();
      ASSERT_TRUE(s.Open());
    }
    ASSERT_EQ(db.GetToday(), day);
    window.SetLearningStage(lsOutstanding);
    int learnedNew = 0;
    // The question about new material is expected once 100 elements are memorized and some are
    // still pending. At 10 a day that holds from day 11 to day 20, and an answer is scripted for
    // those days only.
    const bool askedNew = db.DataRecord.MemorizedElements >= 100 && db.PendingQueue->Count() > 0;
    if (askedNew) s.Box.Answer(mrYes, "Do you want to learn new material?");
    bool askedDrill = false;
    // The guard stops a day after 2000 elements, so a queue that keeps handing out work fails the
    // later checks instead of hanging the test.
    for (int32_t e = db.GetNextToLearn(), guard = 0; e != 0 && guard < 2000; e = db.GetNextToLearn(), ++guard) {
      const TLearningStage stage = window.LearningStage();
      if (stage == lsOutstanding) {
        // An outstanding element must really be due: its last repetition plus its interval may not
        // lie after today.
        ASSERT_LE(db.ReadItemInfo(e).LastRepetition + db.ReadItemInfo(e).Interval, day);
        TRepetitionData data;
        // The results pass from the computation to the commit in data, so the two calls belong
        // together and in this order.
        db.ComputeRepetitionResults(e, ScriptedGrade(e, day), data, false);
        db.CommitItemOptimizationData(e, data, false);
        ++graded;
      } else if (stage == lsPending) {
        ASSERT_TRUE(db.CommitElement(e, 0, false));
        // Learning a new item counts as a grading too, because the history and retention totals at
        // the end include it.
        ++graded;
        // The count of memorized elements already includes today's ten. After day 10 it is exactly
        // 100, so no drill answer is scripted; on day 11 it is 110 and one may be.
        if (++learnedNew == NewPerDay) {
          // The learner stops taking new material; the drill comes next.
          if (db.DataRecord.MemorizedElements > 100 && db.FinalDrillQueue->Count() > 0) {
            s.Box.Answer(mrYes, "Final drill?");
            askedDrill = true;
          }
          window.SetLearningStage(lsNone);
        }
        continue;
      } else {
        ASSERT_EQ(stage, lsFinalDrill);
        db.FinalDrillQueue->Remove(e);  // drilled
        ++memorizedByDrill;
        continue;
      }
      // Found on its new day, at the head of that day's chain.
      const TItemInfo r = db.ReadItemInfo(e);
      const int32_t due = r.LastRepetition + r.Interval;
      // The unary plus hands the macro a plain value instead of a reference to the record's field.
      EXPECT_EQ(+r.LastRepetition, day);
      EXPECT_GT(due, day);
      int32_t items, topics;
      EXPECT_GT(db.GetWorkload(due, items, topics), 0);
      EXPECT_EQ(db.GetFirstScheduledElement(due), e);
    }
    // An answer left over means that a question the script expected was never asked.
    EXPECT_EQ(s.Box.PendingAnswers(), 0u);
    (void)askedDrill;
    EXPECT_EQ(db.GetOutstandingCount(false), 0);
    EXPECT_TRUE(s.Box.Errors().empty()) << Joined(s.Box.Errors());
    // Runs on the last day before each restart, so damage is found before the collection is closed
    // and loaded again.
    if (day % 10 == 0) {
      const auto faults = CheckCollectionConsistency(db, exact);
      ASSERT_TRUE(faults.empty()) << Joined(faults);
    }
    // The order matters: the clock moves first, then the cached day is cleared, and then the
    // outstanding totals are counted for the new day. On days without a restart nothing else in
    // this loop renews them.
    s.Clock.AdvanceDays(1);
    db.TodayCache = 0;
    db.CountOutstanding(db.OutstandingItems, db.OutstandingTopics);
  }

  // Every item was memorized: 10 a day for 20 days.
  EXPECT_EQ(db.DataRecord.MemorizedItems, Items);
  EXPECT_EQ(db.DataRecord.MemorizedElements, Items);
  EXPECT_EQ(db.PendingQueue->Count(), 0);
  EXPECT_GT(memorizedByDrill, 0);
  // The first grading of each item accounts for 200, so more than 200 later repetitions must have
  // followed.
  EXPECT_GT(graded, 2 * Items);
  // The history holds every repetition and the retention records count them.
  int64_t historyRecords = 0, lapses = 0;
  for (int32_t e = 2; e <= db.GetElementCount(); ++e) {
    const TItemInfo r = db.ReadItemInfo(e);
    TElementHistory history;
    db.RepetitionHistory().ReadStoredChain(e, r.HistoryHead, history);
    historyRecords += static_cast<int64_t>(history.size());
    lapses += r.Lapses;
  }
  EXPECT_EQ(historyRecords, graded);
  EXPECT_GT(lapses, 0);
  int64_t counted = 0;
  // Sums the figure that covers all gradings of a day, those of new items included, so the total
  // must equal the test's own count.
  for (int day = 1; day <= Days; ++day) {
    double retention;
    int32_t gradedOfDay, all;
    GetRetentionOfDay(false, day, retention, gradedOfDay, all);
    counted += all;
  }
  EXPECT_EQ(counted, graded);
  const auto faults = CheckCollectionConsistency(db, exact);
  EXPECT_TRUE(faults.empty()) << Joined(faults);

  // The optimization record learned and was stored with the collection.
  db.CloseCollection();
  ASSERT_TRUE(s.Open());
  EXPECT_TRUE(CheckCollectionConsistency(db, exact).empty());
  UserLevel = ulBeginner;
}

// Damages one structure at a time in a small collection and expects the check to name it. Three
// items share one due day, and the fourth stays pending for the cases that need an unscheduled
// element.
TEST(LearningEngine, TheConsistencyCheckFindsDamage) {
  TSchedulingServicesGuard services;
  TLearningWindow window;
  TSeamGuard<IElementWindowServices> windowGuard(ElementWindowSeam, &window);
  testing::TScratchCollection s;
  TDatabase& db = s.Db;
  ASSERT_TRUE(s.Open());
  std::vector<int32_t> items;
  for (int i = 0; i < 4; ++i) items.push_back(s.AddPendingElement());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(db.CommitElement(items[i], 2, false));
  // The collection must start without faults, or a case could pass on a message that was there
  // before its damage.
  ASSERT_TRUE(CheckCollectionConsistency(db).empty()) << Joined(CheckCollectionConsistency(db));

  struct Case {
    const char* What;
    std::function<void()> Damage, Undo;
    const char* Expected;
  };
  // Shared by the cases: each Damage stores the old record here and its Undo writes it back, so a
  // pair must finish before the next begins.
  TItemInfo saved{};
  TWorkloadRecord savedDay{};
  // The three items were committed with an interval of 2, so they form the chain of this day.
  const int32_t due = db.GetToday() + 2;
  auto setDay = [&](const TWorkloadRecord& w) {
    TWorkloadGuard guard(db);
    // Workload records are counted from 0 and days from 1, hence due - 1.
    db.WorkloadFile.Write(due - 1, w);
  };
  auto getDay = [&] {
    TWorkloadGuard guard(db);
    return db.WorkloadFile.Read(due - 1);
  };
  const std::vector<Case> cases = {
      {"count",
       [&] {
         savedDay = getDay();
         TWorkloadRecord w = savedDay;
         ++w.ScheduledItems;
         setDay(w);
       },
       [&] { setDay(savedDay); }, "counts 4/0, chain 3/0"},
      {"loop",
       [&] {
         saved = db.ReadItemInfo(items[0]);
         TItemInfo r = saved;
         // New elements go to the head of the chain, so items[0] is its tail; linking it to
         // items[2], the head, makes a ring.
         r.NextScheduled = items[2];
         db.WriteItemInfo(items[0], r);
       },
       [&] { db.WriteItemInfo(items[0], saved); }, "closes a circular chain"},
      {"status",
       [&] {
         saved = db.ReadItemInfo(items[1]);
         TItemInfo r = saved;
         // The item is marked dismissed while it still stands in the chain of its due day.
         r.Status = esDismissed;
         db.WriteItemInfo(items[1], r);
       },
       [&] { db.WriteItemInfo(items[1], saved); }, "Dismissed element #"},
      {"pending twice", [&] { db.PendingQueue->Add(items[3], true); }, [&] { db.PendingQueue->Remove(items[3]); },
       "stands twice in the pending queue"},
      {"totals", [&] { ++db.DataRecord.MemorizedItems; }, [&] { --db.DataRecord.MemorizedItems; }, "Totals say"},
      {"outstanding", [&] { ++db.OutstandingItems; }, [&] { --db.OutstandingItems; }, "Outstanding 1/0"},
      {"schedule link",
       [&] {
         // items[3] is still pending, so it may not point into any day's chain.
         saved = db.ReadItemInfo(items[3]);
         TItemInfo r = saved;
         r.NextScheduled = items[0];
         db.WriteItemInfo(items[3], r);
       },
       [&] { db.WriteItemInfo(items[3], saved); }, "keeps a schedule link"},
      {"history",
       [&] {
         saved = db.ReadItemInfo(items[0]);
         TItemInfo r = saved;
         r.HistoryHead = 0;
         db.WriteItemInfo(items[0], r);
       },
       [&] { db.WriteItemInfo(items[0], saved); }, "has no repetition history"},
      {"retention", [&] { ClearRetentionOfDay(false, db.GetToday()); }, [] {}, "Ret.dat of day"},
  };
  // Each case is undone before the next one runs. The retention case cannot be undone and
  // therefore has to stay last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    c.Damage();
    const std::string found = Joined(CheckCollectionConsistency(db));
    // Looks for the expected words anywhere in the report, since one damage may cause further
    // messages.
    EXPECT_NE(found.find(c.Expected), std::string::npos) << found;
    c.Undo();
  }
}

}  // namespace
}  // namespace kv
