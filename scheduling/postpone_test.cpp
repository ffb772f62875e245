/*
 * Checks postponing from the single element up to a whole run, on a scratch collection whose clock
 * is fixed. MemorizeInThePast prepares elements with a known interval and age; the tests then call
 * DelayElement, PostponeQueue or RunPostpone and compare the records, the list in postponed.sub,
 * the global PostponeStatistics and the messages shown. The statistics add up over calls of
 * DelayElement, so trials in a loop reset them first. Later tests add settings saved for branches,
 * which LoadBranchPostponeSettings must gather before an element is delayed.
 */
#include "scheduling/postpone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "platform/ini_file.h"
#include "scheduling/postpone_settings.h"
#include "testing/fixed_draws.h"
#include "testing/memorized_elements.h"
#include "testing/queue_values.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

using testing::MemorizeInThePast;
using testing::TMemorizedSpec;
using V = std::vector<int32_t>;

class Postpone : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_.Open());
    ResetPostponeStatistics();
  }
  TItemInfo Record(int32_t e) { return s_.Db.ReadItemInfo(e); }
  V PostponedList() {
    TQueue q(s_.Db.CollectionFile("subsets\\postponed.sub"), false);
    return testing::QueueValues(q);
  }
  // Rewrites one record in place, to give an element a value that memorizing alone would not
  // produce.
  void Change(int32_t e, void (*change)(TItemInfo&)) {
    TItemInfo r = Record(e);
    change(r);
    s_.Db.WriteItemInfo(e, r);
  }
  static TPostponeData Simulation() {
    TPostponeData d;
    d.Simulate = true;
    return d;
  }

  // The added half day sets the clock to noon.
  testing::TScratchCollection s_{EncodeDate(2020, 1, 1) + 0.5};
  testing::TScriptedProgress progress_;
};

// Dispersion draws of 0 leave a delay as it is.
struct TNoDispersion {
  TNoDispersion() { draws.RepeatAfterwards(0); }
  testing::TFixedDraws draws;
  // Declared after draws and so destroyed before it: the guard holds the address of draws, which
  // must still exist while the guard does.
  TSeamGuard<IRandom> guard{RandomSeam, &draws};
};

TEST_F(Postpone, SimulatingTheDefaultsOnATenDayItem) {
  // A spec gives the type, the interval and how many days ago the element was memorized; the
  // interval 10 has just run out, which makes the item outstanding.
  const V e = MemorizeInThePast(s_, {{etItem, 10, 10}});
  const TItemInfo before = Record(e[0]);
  RunPostpone(s_.Db, Simulation());
  // U = 10, factor 1.01: N = 10, so D = 0, raised to 1; G = 1.1.
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"Elements to postpone: 1\r\n"
                                                            "Average delay interval: 1 days\r\n"
                                                            "Average delay: 10%\r\n"
                                                            "Max interval qualified: 10\r\n"
                                                            "Max interval found: 10\r\n"});
  const TItemInfo after = Record(e[0]);
  // Comparing the raw bytes covers the whole record, including fields no test names.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "a simulation changes no record";
  EXPECT_EQ(PostponedList(), e) << "but it lists what it would postpone";
  EXPECT_EQ(PostponeStatistics.Postponed, 0) << "the statistics start again after a simulation";
  EXPECT_EQ(progress_.Views().front()->Updates.front().Caption, "Simulating postpone");
}

TEST_F(Postpone, WhatIsSkipped) {
  // The same element, changed before each trial: an item memorized with the
  // interval 399 that many days ago.
  const V e = MemorizeInThePast(s_, {{etItem, 399, 399}, {etItem, 400, 400}, {etTopic, 20, 20}});
  // Each trial applies its change to the record and its settings to the defaults, and expects one
  // of the three counters, or none, to move. The limits differ in whether they include their own
  // value: U = 400 and a topic A-Factor of 1300 (1.3) are skipped, while a forgetting index of 5
  // is still postponed.
  struct Case {
    const char* what;
    int32_t element;
    void (*change)(TItemInfo&);
    void (*settings)(TPostponeData&);
    int postponed, itemsSkipped, topicsSkipped;
  } cases[] = {
      {"U = 399 is postponed", e[0], [](TItemInfo&) {}, [](TPostponeData&) {}, 1, 0, 0},
      {"U = 400 reaches the skip interval", e[1], [](TItemInfo&) {}, [](TPostponeData&) {}, 0, 1, 0},
      {"forgetting index below the limit", e[0], [](TItemInfo& r) { r.ForgettingIndex = 4; }, [](TPostponeData&) {},
       0, 1, 0},
      {"forgetting index at the limit", e[0], [](TItemInfo& r) { r.ForgettingIndex = 5; }, [](TPostponeData&) {}, 1,
       0, 0},
      {"postponed 15 times", e[0], [](TItemInfo& r) { r.Postpones = 15; }, [](TPostponeData&) {}, 0, 1, 0},
      {"skipping items counts nothing", e[0], [](TItemInfo&) {}, [](TPostponeData& d) { d.SkipItems = true; }, 0, 0,
       0},
      {"topic A-Factor at the limit", e[2], [](TItemInfo& r) { r.AFactor = 1300; }, [](TPostponeData&) {}, 0, 0, 1},
      {"topic A-Factor above it", e[2], [](TItemInfo& r) { r.AFactor = 1301; }, [](TPostponeData&) {}, 1, 0, 0},
      {"topic skip interval", e[2], [](TItemInfo& r) { r.AFactor = 2000; },
       [](TPostponeData& d) { d.TopicSkipInterval = 20; }, 0, 0, 1},
  };
  for (const auto& c : cases) {
    const TItemInfo original = Record(c.element);
    Change(c.element, c.change);
    TPostponeData data = Simulation();
    c.settings(data);
    ResetPostponeStatistics();
    DelayElement(s_.Db, c.element, data);
    EXPECT_EQ(PostponeStatistics.Postponed, c.postponed) << c.what;
    EXPECT_EQ(PostponeStatistics.ItemsSkipped, c.itemsSkipped) << c.what;
    EXPECT_EQ(PostponeStatistics.TopicsSkipped, c.topicsSkipped) << c.what;
    // Several trials share an element, so the record goes back to what it was before the next
    // change.
    s_.Db.WriteItemInfo(c.element, original);
  }
}

TEST_F(Postpone, DelaysAreClamped) {
  const V e = MemorizeInThePast(s_, {{etItem, 300, 300}, {etTopic, 100, 100}, {etItem, 50, 50}});
  // A topic at or below the skip A-Factor of 1.3 would be passed over and show no delay; 2000
  // stands for 2.0.
  Change(e[1], [](TItemInfo& r) { r.AFactor = 2000; });
  // The delay is a percentage of U, then held between the minimum and maximum interval. For the
  // 300-day item 20% is 60, cut to 30; for the 50-day item 1% is 0.5, raised to the minimum of 7.
  struct Case {
    const char* what;
    int32_t element;
    void (*settings)(TPostponeData&);
    int32_t increase;
  } cases[] = {
      {"item: 1% of 300", e[0], [](TPostponeData&) {}, 3},
      {"item: 20% of 300 cut to the maximum 30", e[0], [](TPostponeData& d) { d.ItemDelay = 20; }, 30},
      {"item: raised to the minimum", e[2], [](TPostponeData& d) { d.ItemMinInterval = 7; }, 7},
      {"topic: 2% of 100", e[1], [](TPostponeData&) {}, 2},
      {"topic: 60% cut to 50", e[1], [](TPostponeData& d) { d.TopicDelay = 60; }, 50},
  };
  for (const auto& c : cases) {
    TPostponeData data = Simulation();
    c.settings(data);
    ResetPostponeStatistics();
    DelayElement(s_.Db, c.element, data);
    EXPECT_EQ(PostponeStatistics.TotalIncrease, c.increase) << c.what;
  }
}

TEST_F(Postpone, ARealRunMovesTheRepetitionsAndReportsTheBurden) {
  // The first item is due today and the topic ten days overdue, but the second item has used only
  // 100 of its 200 days and is not outstanding.
  const V e = MemorizeInThePast(s_, {{etItem, 100, 100}, {etItem, 200, 100}, {etTopic, 50, 60}});
  Change(e[2], [](TItemInfo& r) { r.AFactor = 2000; });  // above the topics' skip A-Factor
  TNoDispersion none;
  TPostponeData data;
  data.ItemDelay = 10;
  RunPostpone(s_.Db, data);
  const TItemInfo item = Record(e[0]), notDue = Record(e[1]), topic = Record(e[2]);
  // The unary plus makes a plain int of the field, so the check binds no reference to it and
  // prints a number on failure.
  EXPECT_EQ(+item.Interval, 110);
  EXPECT_EQ(+item.Postpones, 1);
  EXPECT_FALSE(s_.Db.IsOutstanding(e[0]));
  EXPECT_EQ(+notDue.Interval, 200) << "not outstanding: left alone";
  // The delay counts from the 60 days used, not from the old interval of 50: 2% of 60 is 1.2,
  // which gives 61.
  EXPECT_EQ(+topic.Interval, 61);
  EXPECT_EQ(PostponedList(), (V{e[0], e[2]}));
  ASSERT_EQ(s_.Box.Informations().size(), 1u);
  const std::string report = s_.Box.Informations()[0];
  // The increases are 10 and 1 days, on average 5.5. The relative delays are 110/100 and 61/60, so
  // 10% and 1.67% average to 5.8%.
  EXPECT_EQ(report.substr(0, report.find("Item burden")), "Elements postponed: 2\r\n"
                                                          "Average delay interval: 5.5 days\r\n"
                                                          "Average delay: 5.8%\r\n");
  // 1/110 - 1/100 and 1/61 - 1/50.
  EXPECT_NE(report.find("Item burden change: -0.0009 it./day\r\nTopic burden change: -0.0036 el./day\r\n"),
            std::string::npos)
      << report;
}

TEST_F(Postpone, ARealRunDispersesTheDelay) {
  const V e = MemorizeInThePast(s_, {{etItem, 300, 300}});
  // The first draw, 0.9, is the one worked through in the formula below.
  testing::TFixedDraws draws{0.9, 0};
  TSeamGuard<IRandom> guard(RandomSeam, &draws);
  TPostponeData data;
  data.ItemDelay = 20;  // 60 days, cut to 30
  RunPostpone(s_.Db, data);
  // 30 + 15 x g/50 with g = -10.8578 ln(1 - 1.9798 x 0.9/2) = 24.06: 37.2.
  EXPECT_EQ(+Record(e[0]).Interval, 337);
  // The maximum of 30 applies before the dispersion, so the final delay may exceed it; the
  // fraction of 37.2 is dropped.
  EXPECT_EQ(PostponeStatistics.TotalIncrease, 37);
}

TEST_F(Postpone, DilutingSkipsWhatIsNotMemorized) {
  // Only 10 of the 100 days have passed, so the item is memorized but not outstanding.
  const V e = MemorizeInThePast(s_, {{etItem, 100, 10}});
  const int32_t pending = s_.AddPendingElement(etItem);
  const int32_t dismissed = s_.AddPendingElement(etTopic);
  s_.Db.DismissElement(dismissed);
  TQueue set("", false);
  for (int32_t x : {e[0], pending, dismissed}) set.Add(x, true);
  TPostponeData data = Simulation();
  PostponeQueue(s_.Db, set, data);
  EXPECT_EQ(PostponedList(), V{}) << "nothing is outstanding";
  // With Dilute the item need not be outstanding, but it must still be memorized: the pending item
  // and the dismissed topic go to the skipped counters of their types.
  data.Dilute = true;
  PostponeQueue(s_.Db, set, data);
  EXPECT_EQ(PostponedList(), e) << "only the memorized element";
  EXPECT_EQ(PostponeStatistics.Postponed, 1);
  EXPECT_EQ(PostponeStatistics.ItemsSkipped, 1);
  EXPECT_EQ(PostponeStatistics.TopicsSkipped, 1);
  EXPECT_EQ(s_.Db.ReadItemInfo(pending).Status, esPending);
}

TEST_F(Postpone, AnElementListedTwiceIsPostponedAndCountedOnce) {
  const V e = MemorizeInThePast(s_, {{etItem, 100, 100}, {etItem, 50, 50}});
  TNoDispersion none;
  TQueue set("", false);
  // The first element stands at both ends of the queue, so its second turn comes after another
  // element has been handled.
  for (int32_t x : {e[0], e[1], e[0]}) set.Add(x, true);
  TPostponeData data;
  data.ItemDelay = 10;
  // The simulation has to come first: it leaves the records alone, so the real run starts from the
  // same intervals and must give the same figures.
  for (bool simulate : {true, false}) {
    SCOPED_TRACE(simulate ? "simulated" : "real");
    data.Simulate = simulate;
    ResetPostponeStatistics();
    PostponeQueue(s_.Db, set, data);
    EXPECT_EQ(PostponeStatistics.Postponed, 2);
    // 10% of 100 plus 10% of 50; counting the repeated element again would give more than 15.
    EXPECT_EQ(PostponeStatistics.TotalIncrease, 15);
    EXPECT_EQ(PostponedList(), e);
  }
  EXPECT_EQ(+Record(e[0]).Interval, 110);
  EXPECT_EQ(+Record(e[0]).Postpones, 1);
  EXPECT_EQ(CheckCollectionConsistency(s_.Db), std::vector<std::string>{});
}

TEST_F(Postpone, CancellingKeepsWhatWasDoneAndStillReports) {
  // The run polls for a cancel at every 80th element, so 200 elements are enough to reach the
  // second poll with some left over.
  std::vector<TMemorizedSpec> specs(200, {etItem, 20, 20});
  const V e = MemorizeInThePast(s_, specs);
  TNoDispersion none;
  TQueue set("", false);
  for (int32_t x : e) set.Add(x, true);
  TPostponeData data;
  data.Scope = psSubset;
  data.SubsetName = s_.Folder / "set.sub";
  set.SaveToFile(data.SubsetName);
  progress_.CancelAfterPolls(1);  // the first poll (element 80) goes on, the second (160) stops
  RunPostpone(s_.Db, data);
  const V done = PostponedList();
  // The poll at element 160 comes before that element is delayed, so 159 are done.
  EXPECT_EQ(done.size(), 159u);
  EXPECT_EQ(CheckCollectionConsistency(s_.Db), std::vector<std::string>{}) << "the day chains and counts agree";
  // The last element done: 1% of 20 days comes to nothing and is raised to the minimum of one day.
  // The next element, the 160th, keeps its 20.
  EXPECT_EQ(+Record(e[158]).Interval, 21);
  EXPECT_EQ(+Record(e[159]).Interval, 20);
  ASSERT_EQ(s_.Box.Informations().size(), 1u);
  EXPECT_EQ(s_.Box.Informations()[0].rfind("Elements postponed: 159\r\n", 0), 0u);
}

// Settings saved for branches in postpone.ini join the run by the
// sub-branch rule.
class BranchSettings : public Postpone {
 protected:
  // Builds a branch with a sub-branch inside it and one 100-day item in each. Just the inner
  // branch has saved settings, with a delay of 20%, so the item's place and the sub-branch rule
  // decide which delay it gets.
  void SetUp() override {
    Postpone::SetUp();
    branch_ = s_.AddElement(etTopic, 1, "Chemistry");
    inner_ = s_.AddElement(etTopic, branch_, "Acids");
    const V e = MemorizeInThePast(s_, {{etItem, 100, 100, inner_}, {etItem, 100, 100, branch_}});
    deep_ = e[0];
    shallow_ = e[1];
    TPostponeSettingsFile file(s_.Db);
    TPostponeData inner;
    inner.Branch = inner_;
    inner.ItemDelay = 20;
    inner.ItemMaxInterval = 100;
    ASSERT_TRUE(file.Save(inner, "Default"));
  }
  // Simulates one element under a run's own delay of 5%. As the items are 100 days old, the
  // increase in days equals the percentage that was applied: 5 for the run's settings, 20 for
  // those of the inner branch.
  int32_t IncreaseOf(int32_t element, uint8_t use, int32_t runBranch, void (*settings)(TPostponeData&) = nullptr) {
    TPostponeData data = Simulation();
    data.Branch = runBranch;
    data.SubBranchUse = use;
    data.ItemDelay = 5;
    if (settings) settings(data);
    ResetPostponeStatistics();
    // DelayElement is called here without a run around it, so the branches' settings are loaded by
    // hand first.
    LoadBranchPostponeSettings(s_.Db, runBranch);
    DelayElement(s_.Db, element, data);
    return PostponeStatistics.TotalIncrease;
  }
  int32_t branch_ = 0, inner_ = 0, deep_ = 0, shallow_ = 0;
};

TEST_F(BranchSettings, RespectIgnoreAndMerge) {
  struct Case {
    const char* what;
    int32_t element;
    uint8_t use;
    int32_t increase;
  } cases[] = {
      {"respected inside the sub-branch", deep_, sbRespect, 20},
      {"not outside it", shallow_, sbRespect, 5},
      {"ignored", deep_, sbIgnore, 5},
      {"conservative: the smaller delay", deep_, sbConservative, 5},
      {"liberal: the larger delay", deep_, sbLiberal, 20},
  };
  for (const auto& c : cases) EXPECT_EQ(IncreaseOf(c.element, c.use, branch_), c.increase) << c.what;
  // The run's own branch's settings are not a sub-branch's.
  EXPECT_EQ(IncreaseOf(deep_, sbRespect, inner_), 5);
}

TEST_F(BranchSettings, ABranchWithOnlyLastUsedContributesTheDefaults) {
  TPostponeSettingsFile file(s_.Db);
  TPostponeData last;
  last.Branch = branch_;
  last.ItemDelay = 90;
  // This save puts the branch on the "Branches" list without giving it a "Default" setting.
  // Loading the missing "Default" then yields the reset values, so the 90 must not show up below.
  ASSERT_TRUE(file.Save(last, "Last used"));
  LoadBranchPostponeSettings(s_.Db, 1);
  ASSERT_EQ(BranchPostponeData.size(), 2u);
  // The list is sorted by branch number, and the outer branch was added before the inner one.
  EXPECT_EQ(BranchPostponeData[0].Branch, branch_);
  EXPECT_EQ(BranchPostponeData[0].ItemDelay, 1);
  EXPECT_DOUBLE_EQ(BranchPostponeData[0].TopicSkipAF, 1.01);
  EXPECT_EQ(BranchPostponeData[1].ItemDelay, 20);
}

TEST_F(BranchSettings, ABadListLineIsReportedAndSkipped) {
  {
    TIniFile ini(s_.Db.CollectionFile("postpone.ini"));
    ini.WriteString("Branches", "Def 1", "abc (nothing)");
    // Three leading zeros instead of full padding: the number is parsed, not matched by its width.
    ini.WriteString("Branches", "Def 2", "000" + std::to_string(inner_) + " (Acids)");
  }
  LoadBranchPostponeSettings(s_.Db, branch_);
  EXPECT_EQ(s_.Box.Errors(), std::vector<std::string>{"Error in postpone.ini\r\nDefinition: abc"});
  ASSERT_EQ(BranchPostponeData.size(), 1u);
  EXPECT_EQ(BranchPostponeData[0].Branch, inner_);
}

TEST_F(BranchSettings, SettingsOutOfRangeAreReportedOnceAndLeftOut) {
  // A hand-edited postpone.ini: a delay of 5000% for the inner branch.
  TIniFile(s_.Db.CollectionFile("postpone.ini")).WriteInteger("#" + std::to_string(inner_) + ": Default", "Item delay", 5000);
  // The value 5000 fits its field, so loading accepts it and the range check comes only when the
  // settings are used. The message depends on whether they would replace the run's settings or be
  // merged with them.
  struct Case {
    uint8_t use;
    const char* message;
  } cases[] = {
      {sbRespect, "Error adjusting postpone data"},
      {sbConservative, "Error comparing postpone data"},
      {sbLiberal, "Error comparing postpone data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    s_.Box.Clear();
    EXPECT_EQ(IncreaseOf(deep_, c.use, branch_), 5) << "the run's own settings";
    // Delays the element again without reloading the branches' settings. The list of errors below
    // must still hold a single entry, so settings found bad once are not tried again.
    DelayElement(s_.Db, deep_, [] {
      TPostponeData d = Simulation();
      d.SubBranchUse = sbRespect;
      return d;
    }());
    EXPECT_EQ(s_.Box.Errors(),
              std::vector<std::string>{std::string(c.message) + "\r\nItem delay 5000 is not between 1 and 100"});
  }
}

TEST(PostponeData, MergeKeepsTheConservativeOrTheLiberalChoice) {
  TPostponeData mine, x;
  mine.Branch = 1;
  x.Branch = 5;
  x.ItemDelay = 10;
  x.TopicMaxInterval = 20;
  x.ItemSkipFI = 9;
  x.TopicSkipAF = 1.1;
  x.SkipTopics = true;
  TPostponeData c = mine, l = mine;
  // Conservative merging takes the side that postpones less: the smaller delay and maximum
  // interval, but the higher skip limits, since a forgetting index below its limit or an A-Factor
  // up to its limit exempts an element. One side asking to skip topics is enough. Liberal merging
  // chooses the opposite each time.
  MergePostponeData(c, x, TMergeMode::Conservative);
  MergePostponeData(l, x, TMergeMode::Liberal);
  EXPECT_EQ(c.ItemDelay, 1);
  EXPECT_EQ(l.ItemDelay, 10);
  EXPECT_EQ(c.TopicMaxInterval, 20);
  EXPECT_EQ(l.TopicMaxInterval, 50);
  EXPECT_EQ(c.ItemSkipFI, 9);
  EXPECT_EQ(l.ItemSkipFI, 5);
  EXPECT_DOUBLE_EQ(c.TopicSkipAF, 1.3);
  EXPECT_DOUBLE_EQ(l.TopicSkipAF, 1.1);
  EXPECT_TRUE(c.SkipTopics);
  EXPECT_FALSE(l.SkipTopics);
  TPostponeData same = mine;
  // Now both carry branch 1, and the merge must leave the target as it is despite x's delay of 10.
  x.Branch = 1;
  MergePostponeData(same, x, TMergeMode::Liberal);
  EXPECT_EQ(same.ItemDelay, 1) << "a branch's own settings are not merged";
}

}  // namespace
}  // namespace kv
