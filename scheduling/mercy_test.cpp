/*
 * Checks mercy rescheduling from its arithmetic up to whole runs on a scratch collection. The
 * criteria and plan tests feed hand-made records and day tables straight to the computing
 * functions. The MercyRun tests open a collection with overdue items, create the rescheduling
 * object, pass it edits and then run it, in that order. They judge the result by walking the chain
 * of scheduled elements of each day concerned. Message boxes and progress are scripted, so errors
 * and cancelling need no user.
 */
#include "scheduling/mercy.h"

#include <gtest/gtest.h>

#include <map>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "collection/repetition_data.h"
#include "collection/workload_guard.h"
#include "platform/ini_file.h"
#include "scheduling/mercy_plan.h"
#include "scheduling/mercy_run.h"
#include "testing/memorized_elements.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

// One record is changed step by step, so each check depends on the fields set before it. With only
// the investment weighted, the ordinal is that criterion times 1,000,000. The default weights give
// 12.74 / 30, which rounds to 424667.
TEST(MercyCriteria, EachCriterionAndTheWeightedOrdinal) {
  testing::TScriptedMessageBox box;
  // Without an interval used the typical interval plays no part (T = 0).
  TRepetitionData rd;
  rd.Today = 300;
  rd.LastRepetition = 100;  // P = 200
  rd.Lapses = 1;
  rd.Repetitions = 3;
  rd.UsedInterval = 0;
  rd.Ordinal = 500000;
  TMercyCriteria c;
  TMercyWeights investmentOnly{0, 0, 1, 0, 0, mmUseCriteria};
  EXPECT_EQ(ComputeMercyOrdinals(c, investmentOnly, MercyScale, 10, rd), 250000);
  EXPECT_DOUBLE_EQ(c.Investment, 0.25);  // 0.5 x 3/6
  EXPECT_DOUBLE_EQ(c.Recency, 0.5);      // 0.65 x 1/2 + 0.35 x 1/2
  EXPECT_DOUBLE_EQ(c.Lateness, 0.2);     // Q = 0; 0.4 x 1/2
  EXPECT_DOUBLE_EQ(c.Easiness, 0.59);    // 0.7 x 1/2 + 0.3 x 0.8
  EXPECT_DOUBLE_EQ(c.Importance, 0.5);
  // The default weights: (5 x 0.5 + 1 x 0.2 + 10 x 0.25 + 6 x 0.59 + 8 x 0.5) / 30.
  EXPECT_EQ(ComputeMercyOrdinals(c, TMercyWeights{}, MercyScale, 10, rd), 424667);
  rd.Ordinal = -600000;
  ComputeMercyOrdinals(c, investmentOnly, MercyScale, 10, rd);
  EXPECT_DOUBLE_EQ(c.Importance, 0.01);
  // Checked before the damaged record is tried, so the error expected below can only come from
  // that record, where 300 - 305 = -5 days have passed.
  EXPECT_TRUE(box.Texts().empty());
  rd.LastRepetition = 305;  // in the future: a damaged record
  ComputeMercyOrdinals(c, investmentOnly, MercyScale, 10, rd);
  EXPECT_EQ(box.Errors(), std::vector<std::string>{"Interval passed found to be negative! Run File > Repair collection (Ctrl+F12)!"});
}

// Three levels are kept apart here: the editor's own weights, the settings in memory and the ini
// file. Default reaches the settings at once, but the file changes only with Ok.
TEST(MercyCriteriaDialog, SharesDefaultsAndSaving) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  s.Db.Settings.MercyImportance = 0;
  s.Db.Settings.MercyMode = mmReverse;
  TMercyCriteriaEditor editor(s.Db);
  // 0, 1, 10, 6, 8 of 25.
  EXPECT_EQ(*editor.Percentages(), (std::array<std::string, 5>{"0%", "4%", "40%", "24%", "32%"}));
  editor.MoveBar(0, 5);
  EXPECT_EQ(editor.Weights.Mode, mmUseCriteria) << "moving a bar sorts by the criteria";
  editor.MoveBar(2, 0);
  EXPECT_EQ(editor.Bar(2), 1) << "investment is at least 1";

  editor.Default();
  EXPECT_EQ(s.Db.Settings.MercyImportance, 5) << "kept at once";
  EXPECT_EQ(editor.Weights.Mode, mmReverse) << "with the saved option";
  const std::string ini = s.Db.CollectionIni->FileName();
  EXPECT_EQ(TTempFolder::Read(ini).find("Importance"), std::string::npos) << "but only OK writes the file";

  // Bar 4 is the recency. Moving it also replaces the mode that Default had restored, hence
  // mmUseCriteria in the file below.
  editor.MoveBar(4, 2);
  editor.Ok();
  TIniFile file(ini);
  EXPECT_EQ(file.ReadInteger("Mercy", "Recency", -1), 2);
  EXPECT_EQ(file.ReadInteger("Mercy", "Mode", -1), mmUseCriteria);
  EXPECT_EQ(MercyWeights(s.Db.Settings).Recency, 2);
}

// A collection's days as a table: today is day 100.
struct TDays {
  std::map<int32_t, int32_t> load;
  TMercyLoad Load(bool set = false, int32_t size = 0) {
    TMercyLoad l;
    l.Today = 100;
    l.FirstDay = load.empty() ? 100 : load.begin()->first;
    l.GivenSet = set;
    l.SetSize = size;
    // The callback points to this table, so the table must outlive the load. Testing count first
    // keeps a query for an empty day from inserting that day, which could change FirstDay in a
    // later call.
    l.Workload = [this](int32_t d) { return load.count(d) ? load[d] : 0; };
    l.DateText = [](int32_t d, bool longForm) { return (longForm ? "long " : "day ") + std::to_string(d); };
    return l;
  }
};

// Quotients are rounded up: 100 elements at 30 a day take 4 days, and 110 over 4 days are 28 a
// day. Load inside the resulting period is added even when the future is not considered: the 50
// elements of day 101 make 150, and 4 days become 5. Without the future the gathering period
// follows the rescheduling period, so 9 becomes 4; with it, only a shorter one is raised.
TEST(MercyPlan, ThreeDriversAndTheCap) {
  struct Case {
    const char* what;
    std::map<int32_t, int32_t> load;
    TMercyPlan plan;
    bool set;
    int32_t size;
    int32_t n, r, g, a;
    uint8_t driver;
  } cases[] = {
      {"100 due, 30 a day: four days", {{95, 100}}, {mdElementsPerDay, 30, 1, 1, 0, false}, false, 0, 30, 4, 4, 100,
       mdElementsPerDay},
      {"new load on the way counts", {{95, 100}, {101, 50}}, {mdElementsPerDay, 30, 1, 1, 0, false}, false, 0, 30, 5,
       5, 150, mdElementsPerDay},
      {"from a period of 4", {{95, 100}}, {mdReschedulingPeriod, 0, 4, 9, 0, false}, false, 0, 25, 4, 4, 100,
       mdReschedulingPeriod},
      {"gathering the future", {{95, 100}, {105, 10}}, {mdGatheringPeriod, 0, 4, 10, 0, true}, false, 0, 28, 4, 10,
       110, mdGatheringPeriod},
      {"gathering shorter than the period", {{95, 100}, {101, 10}}, {mdGatheringPeriod, 0, 4, 1, 0, true}, false, 0,
       28, 4, 4, 110, mdGatheringPeriod},
      {"30 a day with the future gathered", {{95, 100}, {102, 20}}, {mdElementsPerDay, 30, 1, 10, 0, true}, false, 0,
       30, 4, 10, 120, mdElementsPerDay},
      {"the future beyond the gathering", {{95, 100}, {102, 20}}, {mdElementsPerDay, 30, 1, 1, 0, true}, false, 0, 30,
       4, 4, 120, mdElementsPerDay},
      {"a set of 100 at 30 a day", {}, {mdElementsPerDay, 30, 1, 1, 0, false}, true, 100, 30, 4, 4, 100,
       mdElementsPerDay},
      {"a set over a period", {}, {mdReschedulingPeriod, 0, 3, 1, 0, false}, true, 100, 34, 3, 3, 100,
       mdReschedulingPeriod},
      {"nothing due", {}, {mdReschedulingPeriod, 0, 5, 1, 0, false}, false, 0, 0, 5, 5, 0, mdReschedulingPeriod},
  };
  for (const auto& c : cases) {
    TDays days{c.load};
    TMercyPlan plan = c.plan;
    EXPECT_TRUE(ComputeMercyPlan(plan, days.Load(c.set, c.size))) << c.what;
    EXPECT_EQ(plan.ElementsPerDay, c.n) << c.what;
    EXPECT_EQ(plan.ReschedulingPeriod, c.r) << c.what;
    EXPECT_EQ(plan.GatheringPeriod, c.g) << c.what;
    EXPECT_EQ(plan.ElementsToReschedule, c.a) << c.what;
    EXPECT_EQ(plan.Driver, c.driver) << c.what;
  }
}

// At no elements a day the 100 elements would never be used up, so the plan falls back to the
// longest period and is driven by it. Counted from day 100, 1825 days end on 100 + 1825 - 1 =
// 1924, and 100 elements over them round up to 1 a day.
TEST(MercyPlan, TooLongAndImpossiblePlans) {
  testing::TScriptedMessageBox box;
  TDays days{{{95, 100}}};
  TMercyPlan plan{mdElementsPerDay, 0, 1, 1, 0, false};
  ASSERT_TRUE(ComputeMercyPlan(plan, days.Load()));
  EXPECT_EQ(box.Informations(), std::vector<std::string>{"Too long schedule\r\nPeriod over 1825 days\r\nBeyond day 1924"});
  EXPECT_EQ(plan.Driver, mdReschedulingPeriod);
  EXPECT_EQ(plan.ReschedulingPeriod, 1825);
  EXPECT_EQ(plan.ElementsPerDay, 1);

  box.Clear();
  plan = {mdElementsPerDay, 0, 1, 1, 0, true};
  ComputeMercyPlan(plan, days.Load());
  EXPECT_EQ(box.Informations(), std::vector<std::string>{"Too long schedule\r\nPeriod over 1825 days\r\nBeyond long 1924"});

  // A set cannot go at no elements a day: reported, nothing changes.
  box.Clear();
  // This load could not produce the 7 and 70, so finding them afterwards proves that the refused
  // plan was left alone.
  plan = {mdElementsPerDay, 0, 7, 7, 70, false};
  EXPECT_FALSE(ComputeMercyPlan(plan, days.Load(true, 0)));
  EXPECT_EQ(box.Errors().size(), 1u);
  EXPECT_EQ(plan.ReschedulingPeriod, 7);
  EXPECT_EQ(plan.ElementsToReschedule, 70);
}

// The texts are elements a day, rescheduling period and gathering period, and the flags tell in
// the same order which was edited. A text changes its number even without a flag; the flags decide
// the driver, and of two set flags the later one counts.
TEST(MercyPlan, EditsAreReadWithinTheirCaps) {
  struct Case {
    const char* what;
    TMercyEdits edits;
    int32_t n, r, g;
    uint8_t driver;
  } cases[] = {
      {"untouched", {"10", "20", "30"}, 10, 20, 30, mdReschedulingPeriod},
      {"not a number keeps the value", {"ten", "2x", ""}, 7, 8, 9, mdReschedulingPeriod},
      {"9000 a day is 5000", {"9000", "20", "30", true}, 5000, 20, 30, mdElementsPerDay},
      {"a negative number counts as the cap", {"-4", "-1", "5", false, true}, 5000, 3650, 5, mdReschedulingPeriod},
      {"a period of 0 is 1, a gathering of 0 stays", {"1", "0", "0", false, false, true}, 1, 1, 0, mdGatheringPeriod},
      {"the later edit wins", {"1", "2", "3", true, true, false}, 1, 2, 3, mdReschedulingPeriod},
  };
  for (const auto& c : cases) {
    TMercyPlan plan{mdReschedulingPeriod, 7, 8, 9, 0, false};
    ReadMercyEdits(plan, c.edits);
    EXPECT_EQ(plan.ElementsPerDay, c.n) << c.what;
    EXPECT_EQ(plan.ReschedulingPeriod, c.r) << c.what;
    EXPECT_EQ(plan.GatheringPeriod, c.g) << c.what;
    EXPECT_EQ(plan.Driver, c.driver) << c.what;
  }
}

// Each test gets a new collection, but the plan is global and outlives a test. Creating a
// TMercyRescheduling starts it afresh.
class MercyRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_.Open());
    // 100 items due five days ago.
    due_ = testing::MemorizeInThePast(s_, std::vector<testing::TMemorizedSpec>(100, {etItem, 5, 10}));
    today_ = s_.Db.GetToday();
  }
  void SetMode(uint8_t mode) {
    TMercyWeights w = MercyWeights(s_.Db.Settings);
    w.Mode = mode;
    SaveMercyWeights(s_.Db, w);
  }
  // Follows NextScheduled until an element number of 0 or less. The limit of 200 is twice the
  // items set up, so a chain running in a circle fails a size check instead of hanging the test.
  std::vector<int32_t> Chain(int32_t day) {
    std::vector<int32_t> chain;
    TWorkloadGuard guard(s_.Db);
    for (int32_t e = s_.Db.GetFirstScheduledElement(day); e > 0 && chain.size() < 200;
         e = s_.Db.ReadItemInfo(e).NextScheduled)
      chain.push_back(e);
    return chain;
  }

  testing::TScratchCollection s_{EncodeDate(2021, 1, 1) + 0.5};
  testing::TScriptedProgress progress_;
  std::vector<int32_t> due_;
  int32_t today_ = 0;
};

// The 30 a day only sets the period of 4 days. The run then spreads the elements evenly over it,
// giving 25 on each day and not 30, 30, 30 and 10.
TEST_F(MercyRun, ThirtyADaySpreadsAHundredOverFourDaysInTheirOrder) {
  SetMode(mmRetain);
  TMercyRescheduling mercy(s_.Db);
  EXPECT_EQ(mercy.View().ElementsToReschedule, "100") << "a new window proposes all for one day";
  mercy.Update({"30", "1", "1", true});
  EXPECT_EQ(mercy.Plan().ReschedulingPeriod, 4);
  const TMercyView v = mercy.View();
  EXPECT_EQ(v.Collected, "100 elements collected from a gathering period of");
  EXPECT_EQ(v.Gathered, "4 day(s) will be rescheduled up to");
  ASSERT_TRUE(mercy.Run(false));
  EXPECT_TRUE(Chain(today_ - 5).empty()) << "nothing is left on the old day";
  std::vector<int32_t> order;
  for (int32_t s = 0; s < 4; ++s) {
    const std::vector<int32_t> day = Chain(today_ + s);
    EXPECT_EQ(day.size(), 25u) << "day " << s;
    order.insert(order.end(), day.begin(), day.end());
  }
  // Retaining the sequence: the days list the elements in the order they
  // were collected from the old day's chain.
  std::vector<int32_t> expected(due_.rbegin(), due_.rend());
  EXPECT_EQ(order, expected);
  EXPECT_EQ(s_.Db.OutstandingItems, 25);
  EXPECT_EQ(CheckCollectionConsistency(s_.Db), std::vector<std::string>{});
}

// The cancel takes effect after 58 elements: 25 + 25 + 8 are moved and 100 - 58 = 42 stay. Run
// still returns true. Only counts are compared, because the order is random.
TEST_F(MercyRun, CancellingOnTheThirdDayLeavesTheRestWhereItWas) {
  SetMode(mmRandomize);
  TMercyRescheduling mercy(s_.Db);
  mercy.Update({"30", "1", "1", true});
  progress_.CancelAfterPolls(1);  // polled after 29 and 58 elements
  ASSERT_TRUE(mercy.Run(false));
  EXPECT_EQ(Chain(today_).size(), 25u);
  EXPECT_EQ(Chain(today_ + 1).size(), 25u);
  EXPECT_EQ(Chain(today_ + 2).size(), 8u);
  EXPECT_EQ(Chain(today_ - 5).size(), 42u);
  EXPECT_EQ(CheckCollectionConsistency(s_.Db), std::vector<std::string>{}) << "the day chains and counts agree";
}

// A pointer to an empty vector means a given set without elements, while a null pointer would mean
// the outstanding ones. The 100 overdue items therefore stay where they are.
TEST_F(MercyRun, AnEmptySetChangesNothing) {
  const std::vector<int32_t> none;
  TMercyRescheduling mercy(s_.Db, &none);
  mercy.Update({"0", "1", "1", true});
  EXPECT_EQ(s_.Box.Errors().size(), 1u) << "no elements a day: refused";
  EXPECT_FALSE(mercy.Run(false));
  EXPECT_EQ(Chain(today_ - 5).size(), 100u);
}

// 10 elements at 5 a day need 2 days. The 90 left on the old day show that a given set draws in no
// other outstanding elements.
TEST_F(MercyRun, ASetIsRescheduledAndReported) {
  SetMode(mmUseCriteria);
  const std::vector<int32_t> set(due_.begin(), due_.begin() + 10);
  TMercyRescheduling mercy(s_.Db, &set);
  EXPECT_FALSE(mercy.View().FutureEnabled);
  mercy.Update({"5", "1", "1", true});
  EXPECT_EQ(mercy.Plan().ReschedulingPeriod, 2);
  ASSERT_TRUE(mercy.Run(true));
  EXPECT_EQ(Chain(today_).size(), 5u);
  EXPECT_EQ(Chain(today_ + 1).size(), 5u);
  EXPECT_EQ(Chain(today_ - 5).size(), 90u);
  const std::string report = TTempFolder::Read(s_.Db.CollectionFile("reports\\Mercy.txt"));
  EXPECT_NE(report.find("Collecting Item #"), std::string::npos);
  EXPECT_NE(report.find("   Mercy factors:\r\n    Recency="), std::string::npos);
  EXPECT_NE(report.find("Scheduling repetitions on "), std::string::npos);
  EXPECT_NE(report.find("  Ord="), std::string::npos);
}

}  // namespace
}  // namespace kv
