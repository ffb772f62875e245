// The collection's running statistics: totals, averages and distributions of
// memorized elements, the use statistics of the stats folder, the figures of
// the statistics window and the workload calendar, and the subset report.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "collection/collection_statistics.h"
#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/element_state.h"
#include "collection/repetition_commit.h"
#include "collection/subset_statistics.h"
#include "foundation/clock.h"
#include "foundation/codecs.h"
#include "testing/queue_values.h"
#include "testing/scratch_collection.h"
#include "testing/simple_algorithm.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

using testing::QueueValues;

// Builds a memorized element record without touching any file. A-Factors are given in thousandths,
// so 2500 means 2.5, and a forgettingIndex left at 0 is averaged as the collection's default.
TItemInfo Memorized(uint8_t type, uint16_t interval, uint8_t repetitions, uint8_t lapses, uint16_t aFactor,
                    int16_t lastRepetition = 1, uint8_t forgettingIndex = 0) {
  TItemInfo r{};
  r.ElementType = type;
  r.Status = esMemorized;
  r.Interval = interval;
  r.Repetitions = repetitions;
  r.Lapses = lapses;
  r.AFactor = aFactor;
  r.LastRepetition = lastRepetition;
  r.ForgettingIndex = forgettingIndex;
  return r;
}

// Each test gets its own opened scratch collection. `db` refers into `s`, so `s` has to stay
// declared before it.
class CollectionStatistics : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.Open());
    // SkipDrill is no member of the fixture and outlives the test, which is why TearDown sets it
    // back to false.
    SkipDrill = true;
  }
  void TearDown() override { SkipDrill = false; }
  double Get(const TReal48& r) { return Real48ToDouble(r); }
  // Takes the real path of adding a pending element and committing its first repetition, so
  // totals, schedule and distributions change together. EXPECT_TRUE is used because the ASSERT
  // macros cannot return from a function that yields a value.
  int32_t MemorizedElement(int32_t interval, TElementType type = etItem, int32_t parent = 1) {
    const int32_t e = s.AddPendingElement(type, parent);
    EXPECT_TRUE(db.CommitElement(e, interval, false));
    return e;
  }
  // Empty days in the schedule, so that the counts of a day can change.
  void ScheduleDays(int32_t days) {
    // Days already in the schedule are kept and a longer schedule is left alone. Each write goes
    // to the index just past the end, so the record count rises until it reaches `days`.
    bool opened = false;
    db.OpenWorkloadFile(opened);
    const TWorkloadRecord zero{};
    while (db.WorkloadFile.RecordCount() < days) db.WorkloadFile.Write(db.WorkloadFile.RecordCount(), zero);
    db.CloseWorkloadFile(opened);
  }
  // Each bin and figure of the record, so that two states can be compared.
  static std::vector<double> Figures(const TDataRecord& d) {
    // The ten totals and averages come first, at 0 to 9, and the bins follow from 10 on. The check
    // for an emptied collection relies on this order when it looks at the first ten only.
    std::vector<double> v = {double(d.MemorizedElements), double(d.MemorizedItems),  Real48ToDouble(d.ItemBurden),
                             Real48ToDouble(d.TopicBurden), Real48ToDouble(d.AverageLastRepetition),
                             Real48ToDouble(d.AverageForgettingIndex), Real48ToDouble(d.AverageRepetitions),
                             Real48ToDouble(d.AverageLapses), Real48ToDouble(d.AverageInterval),
                             Real48ToDouble(d.AverageAFactor)};
    // The arrays decay to pointers here, so the lengths 20, 13 and 15 must be kept equal to the
    // declared sizes by hand. Together they give 80 + 26 + 15 = 121 bins.
    for (const uint16_t* bins : {d.ItemAFactorDistribution, d.ItemRepetitionsDistribution,
                                 d.TopicAFactorDistribution, d.TopicRepetitionsDistribution})
      v.insert(v.end(), bins, bins + 20);
    for (const uint16_t* bins : {d.ItemIntervalDistribution, d.TopicIntervalDistribution}) v.insert(v.end(), bins, bins + 13);
    v.insert(v.end(), d.LapsesDistribution, d.LapsesDistribution + 15);
    return v;
  }

  testing::TScratchCollection s;
  TDatabase& db = s.Db;
  testing::TSimpleAlgorithm algorithm;
};

// An addition followed by the removal of the same record must cancel out in every figure. The
// three extra records cover an item beyond the last repetition and lapse bins, and two types that
// are neither item nor topic.
TEST_F(CollectionStatistics, AddingAndRemovingAnElementLeavesTheTotalsAsTheyWere) {
  db.DataRecord.DefaultForgettingIndex = 10;
  ScheduleDays(200);
  const TItemInfo base[] = {Memorized(etItem, 4, 3, 1, 2500, 5, 8), Memorized(etTopic, 30, 2, 0, 1200, 9),
                            Memorized(etItem, 100, 7, 3, 1800, 2)};
  for (const TItemInfo& r : base) db.UpdateLearningParameters(r, +1);
  const std::vector<double> before = Figures(db.DataRecord);
  for (const TItemInfo& r : {Memorized(etItem, 12, 25, 17, 4000, 3, 5), Memorized(etTask, 2, 1, 0, 1050, 7),
                             Memorized(etNeutral, 1, 4, 0, 1500, 4)}) {
    db.UpdateLearningParameters(r, +1);
    // Without this check the test would also pass if both updates did nothing.
    EXPECT_NE(Figures(db.DataRecord), before);
    db.UpdateLearningParameters(r, -1);
    const std::vector<double> after = Figures(db.DataRecord);
    ASSERT_EQ(after.size(), before.size());
    // The averages are recomputed from rounded Real48 values at each step, so they return only to
    // within a tolerance.
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-6) << "figure " << i;
  }
  EXPECT_TRUE(s.Box.Errors().empty());

  // The averages over the three elements: topics count an A-Factor of 3
  // and a forgetting index of 10.
  const TDataRecord& d = db.DataRecord;
  EXPECT_EQ(d.MemorizedElements, 3);
  EXPECT_EQ(d.MemorizedItems, 2);
  // The third base element has no forgetting index of its own and counts the default 10. The
  // topic's stored A-Factor of 1.2 does not enter the average, which takes 3.0 for it.
  EXPECT_NEAR(Get(d.AverageInterval), (4 + 30 + 100) / 3.0, 1e-6);
  EXPECT_NEAR(Get(d.AverageAFactor), (2.5 + 3.0 + 1.8) / 3, 1e-6);
  EXPECT_NEAR(Get(d.AverageForgettingIndex), (8 + 10 + 10) / 3.0, 1e-6);
  EXPECT_NEAR(Get(d.AverageLapses), (1 + 0 + 3) / 3.0, 1e-6);
  EXPECT_NEAR(Get(d.AverageLastRepetition), (5 + 9 + 2) / 3.0, 1e-6);
  // Burden is the sum of 1 / interval, kept apart for items and topics: 0.25 + 0.01 = 0.26 for the
  // two items.
  EXPECT_NEAR(Get(d.ItemBurden), 1 / 4.0 + 1 / 100.0, 1e-9);
  EXPECT_NEAR(Get(d.TopicBurden), 1 / 30.0, 1e-9);

  for (const TItemInfo& r : base) db.UpdateLearningParameters(r, -1);
  for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(Figures(d)[i], 0, 1e-9) << "the last one gone: all 0, figure " << i;
  // With no element left there is nothing to divide by, so the averages must be exactly 0 and not
  // a rounding remainder, which the burdens may keep.
  for (const TReal48* average : {&d.AverageLastRepetition, &d.AverageForgettingIndex, &d.AverageRepetitions,
                                 &d.AverageLapses, &d.AverageInterval, &d.AverageAFactor})
    EXPECT_EQ(Get(*average), 0);
}

TEST_F(CollectionStatistics, DistributionBins) {
  TDataRecord& d = db.DataRecord;
  ScheduleDays(400);
  // One item that reaches the upper end of several distributions. Bins count from 1 in the
  // messages and from 0 in the arrays, except for lapses, where the number of lapses is the index
  // itself up to 14.
  db.UpdateLearningParameters(Memorized(etItem, 12, 25, 17, 4000), +1);
  EXPECT_EQ(d.ItemRepetitionsDistribution[19], 1) << "25 repetitions count in bin 20";
  EXPECT_EQ(d.LapsesDistribution[14], 1) << "17 lapses in bin 14";
  EXPECT_EQ(d.ItemIntervalDistribution[4], 1) << "12 days: 2^4 is the first power at or above 11.9";
  EXPECT_EQ(d.ItemAFactorDistribution[9], 1) << "A-Factor 4.0: trunc(2.8 / 0.3) + 1 = 10";
  // The low end: an interval of 1 day is covered by 2^0 and A-Factor 1.01 falls in the first bin.
  db.UpdateLearningParameters(Memorized(etTopic, 1, 1, 9, 1010), +1);
  EXPECT_EQ(d.TopicAFactorDistribution[0], 1);
  EXPECT_EQ(d.TopicIntervalDistribution[0], 1);
  EXPECT_EQ(d.LapsesDistribution[9], 0) << "lapses count for items only";

  // A bin that would fall below 0 is reported and stays 0.
  db.UpdateDistributions(Memorized(etItem, 300, 2, 0, 2000), -1);
  // 300 days belong to bin 9, as 2^8 = 256 is too small and 2^9 = 512 is enough. The bin is
  // unsigned, so a plain decrement would have turned 0 into 65535.
  EXPECT_EQ(d.ItemIntervalDistribution[9], 0);
  const auto errors = s.Box.Errors();
  ASSERT_EQ(errors.size(), 4u);
  // A-Factor 2.0 gives trunc(0.8 / 0.3) + 1 = 3. The messages come in the order in which the four
  // distributions are updated, and one failing bin does not stop the next.
  EXPECT_EQ(errors[0], "Wrong A-Factor distribution in category #3");
  EXPECT_EQ(errors[1], "Wrong interval distribution");
  EXPECT_EQ(errors[2], "Wrong repetition distribution for category #2");
  EXPECT_EQ(errors[3], "Wrong lapses distribution");

  s.Box.Clear();
  UpdateAFactorDistribution(d, 0.5, +1, etItem);
  EXPECT_EQ(s.Box.Errors(), std::vector<std::string>{"Wrong AFactor in UpdateAFActorDistribution: 0.500"});
  s.Box.Clear();
  db.UpdateDistributions(Memorized(etItem, 3, 0, 0, 2000), +1);
  // Repetitions outside the bins give a single message for the whole update, unlike the four
  // separate ones for the empty bins above.
  ASSERT_EQ(s.Box.Errors().size(), 1u);
  EXPECT_EQ(s.Box.Errors()[0].rfind("Error updating distributions", 0), 0u) << "0 repetitions lie outside the bins";

  // 65535 is the largest value of a bin's 16 bits; one more would wrap it to 0.
  d.LapsesDistribution[3] = 65535;
  UpdateLapsesDistribution(d, 3, +1);
  EXPECT_EQ(d.LapsesDistribution[3], 65535);
}

TEST_F(CollectionStatistics, CommittedRepetitionsKeepTheAveragesAndDistributions) {
  const int32_t a = MemorizedElement(0), b = MemorizedElement(0, etTopic);
  const TDataRecord& d = db.DataRecord;
  EXPECT_EQ(d.MemorizedElements, 2);
  EXPECT_NEAR(Get(d.AverageRepetitions), 1, 1e-9);
  EXPECT_EQ(d.ItemRepetitionsDistribution[0], 1);
  EXPECT_EQ(d.TopicRepetitionsDistribution[0], 1);
  // The dismissal has to find each element in the bins its commit put it in, or the counts would
  // stay behind and a bin error would be reported.
  db.DismissElement(a);
  db.DismissElement(b);
  EXPECT_EQ(d.ItemRepetitionsDistribution[0], 0);
  EXPECT_EQ(d.TopicRepetitionsDistribution[0], 0);
  EXPECT_EQ(Get(d.AverageInterval), 0);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(s.Box.Errors().empty()) << s.Box.Errors().front();
}

TEST_F(CollectionStatistics, FiguresOfTheStatisticsWindow) {
  TDataRecord& d = db.DataRecord;
  d.MeasuredForgettingIndex = DoubleToReal48(10);
  d.MeasuredForgettingIndexCount = 9;
  // Nine cases averaging 10% sum to 90. A tenth that is forgotten adds 100, giving 190 / 10 = 19,
  // a change of +9; one that is recalled adds 0, giving 9, a change of -1.
  EXPECT_NEAR(ComputeForgettingIndexChange(db, false), 9, 1e-9);
  EXPECT_NEAR(ComputeForgettingIndexChange(db, true), -1, 1e-9);

  EXPECT_EQ(ComputeCompletionPeriod(db), 0) << "nothing memorized, nothing pending";
  s.AddPendingElement();
  EXPECT_EQ(ComputeCompletionPeriod(db), -1);
  // The correction counts as one memorized item, so the pace is one item in GetToday() days and
  // the single pending element needs that many days again.
  db.GradingPreview.MemorizedItemsCorrection = 1;
  EXPECT_NEAR(ComputeCompletionPeriod(db), 1.0 / (1.0 / db.GetToday()), 1e-9);
  db.GradingPreview.MemorizedItemsCorrection = 0;

  EXPECT_EQ(GetMemorizedAverageChange(db, 3, 5), 0);
  // The same arguments now give (5 - 3) / 4 = 0.5; before, with no memorized elements, the
  // division was avoided and the result was 0.
  d.MemorizedElements = 4;
  EXPECT_EQ(GetMemorizedAverageChange(db, 3, 5), 0.5);
}

TEST_F(CollectionStatistics, DelayRatioAgainstTheOptimalFactor) {
  // Row 5 (A-Factor 2.5), column 2 of the optimal-factor matrix: 2.0.
  const uint16_t optimal = 2000;
  // The matrix is stored as bytes, by rows of 20 two-byte values in thousandths, with rows and
  // columns counted from 1. Row 5, column 2 therefore starts at byte (4 * 20 + 1) * 2 = 162.
  std::memcpy(db.OptimizationData.data() + ((5 - 1) * 20 + (2 - 1)) * 2, &optimal, 2);
  TItemInfo r = Memorized(etItem, 10, 2, 0, 2500);
  r.UFactor = 3000;
  double retention = 0;
  // The ratio is the actual U-Factor over the optimal one, 3.0 / 2.0 = 1.5, and the expected
  // retention is 0.9 raised to that ratio.
  EXPECT_NEAR(db.GetItemDelayRatio(r, retention), 1.5, 1e-9);
  EXPECT_NEAR(retention, std::pow(0.9, 1.5), 1e-9);
  r.Repetitions = 0;
  EXPECT_EQ(db.GetItemDelayRatio(r, retention), 1.0) << "no repetition column: reported, neutral";
  ASSERT_EQ(s.Box.Errors().size(), 1u);
  EXPECT_EQ(s.Box.Errors()[0].rfind("Error computing item delay\r\nRepetitions: 0\r\nAFactor: 2.5", 0), 0u);
}

TEST_F(CollectionStatistics, BranchBurdenAndMonthlyWorkload) {
  const int32_t folder = s.AddElement(etTopic, 1);
  MemorizedElement(2, etItem, folder);
  MemorizedElement(4, etTopic, folder);
  MemorizedElement(8, etItem, 1);
  // The branch holds intervals of 2 and 4 days: 1/2 + 1/4 = 0.75. The element of 8 days lies
  // outside it and adds its 0.125 only at the root.
  EXPECT_NEAR(db.GetBranchBurden(folder), 0.75, 1e-9);
  // GetBranchBurden leaves the item share in SubsetOperation, so it is read before another branch
  // is asked for.
  EXPECT_NEAR(SubsetOperation.ItemBurdenSum, 0.5, 1e-9);
  EXPECT_NEAR(db.GetBranchBurden(1), 0.875, 1e-9) << "the root: the collection's totals";

  int y, m, dd;
  db.DecodeDay(db.GetToday(), y, m, dd);
  int32_t items = 0, topics = 0, days = 0;
  // The scratch clock starts on March 1, so intervals of 2, 4 and 8 days all fall due within the
  // same month.
  EXPECT_EQ(db.GetMonthlyWorkload(y, m, items, topics, days), 3);
  EXPECT_EQ(items, 2);
  EXPECT_EQ(topics, 1);
  EXPECT_EQ(days, 31) << "March";
  EXPECT_EQ(db.GetMonthlyWorkload(1975, 1, items, topics, days), 0) << "before the first day";
}

// Retention records as the scheduling module keeps them, for a few days.
class TRetentionDays final : public ISchedulingServices {
 public:
  void UpdateStatistics() override {}
  void GetRetentionOfDay(bool back, int32_t day, double& retention, int32_t& graded, int32_t& total) override {
    // The first day has 4 graded repetitions in the forward file and none in the back file, the
    // second day 2 in both, and later days none. A day without grades returns a retention of -1,
    // which must not reach the sums.
    graded = day == First ? (back ? 0 : 4) : day == First + 1 ? 2 : 0;
    total = graded + 1;
    retention = graded == 0 ? -1 : back ? 0.5 : 0.75;
  }
  int GetNewItemsOfDay(int32_t day) override { return day == First ? 3 : 0; }
  int32_t First = 0;
};

TEST_F(CollectionStatistics, MonthlyRetentionUpToToday) {
  TRetentionDays retention;
  // The guard is declared after the stub, so it is destroyed first and the seam does not keep a
  // pointer to a dead object.
  TSeamGuard<ISchedulingServices> guard(SchedulingServicesSeam, &retention);
  s.Clock.AdvanceDays(4);
  // Today's number is cached; 0 makes the next GetToday read the advanced clock.
  db.TodayCache = 0;
  int y, m, d;
  db.DecodeDay(db.GetToday(), y, m, d);
  retention.First = db.DateToDay(y, m, 1);
  ASSERT_GE(retention.First, 1);
  TMonthlyRetention r;
  EXPECT_EQ(db.GetMonthlyRetention(y, m, r), db.GetToday() - retention.First + 1) << "cut at today";
  EXPECT_EQ(r.Graded, 6);
  EXPECT_EQ(r.NewItems, 3);
  // Totals are 5 and 3 on the first two days and 1 on each later day up to today. The 3 new items
  // are not added again, since the total of a day already holds them.
  EXPECT_EQ(r.All, 5 + 3 + db.GetToday() - retention.First - 1) << "the larger total of each day";
  EXPECT_NEAR(r.RetentionSum, 4 * 0.75 + 2 * 0.75, 1e-9);
  // The back file graded nothing on the first day: it adds nothing then.
  EXPECT_NEAR(r.BackRetentionSum, 2 * 0.5, 1e-9);
  // The record is reused on purpose: the month before the first day must also clear the figures
  // left by the previous call.
  EXPECT_EQ(db.GetMonthlyRetention(1975, 1, r), 0);
  EXPECT_EQ(r.Graded, 0);
}

TEST_F(CollectionStatistics, UseStatisticsAreRecordedOncePerDayAndFillTheirGaps) {
  // The opening recorded today's values of all ten statistics.
  for (const char* name : UseStatisticNames)
    EXPECT_TRUE(fs::exists(db.CollectionFile(std::string("stats\\") + name + ".dat"))) << name;
  const int32_t today = db.GetToday();
  const std::string file = db.CollectionFile("stats\\total.dat");
  EXPECT_EQ(TQueue(file, false).GetItem(today), 1) << "the root";

  TQueue test(db.CollectionFile("stats\\test.dat"), false);
  db.RecordUseStatistic("test", 30);
  // The three days skipped between the recordings are filled with the last known value, 30, and
  // only the new day gets 70.
  s.Clock.AdvanceDays(4);
  db.TodayCache = 0;
  db.RecordUseStatistic("test", 70);
  db.RecordUseStatistic("test", 99);  // once a day
  const std::vector<int32_t> values = QueueValues(TQueue(db.CollectionFile("stats\\test.dat"), false));
  // A use statistic holds one value per day, with the day number as its position counted from 1,
  // so the days before the first recording are filled as well.
  ASSERT_EQ(values.size(), static_cast<size_t>(today + 4));
  EXPECT_EQ(std::vector<int32_t>(values.end() - 5, values.end()), (std::vector<int32_t>{30, 30, 30, 30, 70}));

  // A value of 0 is recorded like any other: the day's second recording
  // writes nothing (an opening on a day already recorded leaves the files).
  const std::string zero = db.CollectionFile("stats\\zero.dat");
  db.RecordUseStatistic("zero", 0);
  // The file time is set an hour back so that even a rewrite within the same clock tick would
  // show.
  const auto written = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(zero, written);
  db.RecordUseStatistic("zero", 5);
  EXPECT_EQ(TQueue(zero, false).GetItem(today + 4), 0);
  EXPECT_EQ(fs::last_write_time(zero), written) << "not written again";

  // Burdens are recorded in thousandths. Both values end in exactly one half, 1812.5 and 562.5,
  // and show that halves go to the even number.
  db.DataRecord.ItemBurden = DoubleToReal48(1.25);
  db.DataRecord.TopicBurden = DoubleToReal48(0.5625);
  db.UpdateUseStatistics();
  EXPECT_EQ(TQueue(db.CollectionFile("stats\\burden.dat"), false).GetItem(today + 4), 1812) << "1812.5 to even";
  EXPECT_EQ(TQueue(db.CollectionFile("stats\\topicburden.dat"), false).GetItem(today + 4), 562);
}

TEST_F(CollectionStatistics, AUseStatisticGrowsAtMostTenYearsPastTheSchedule) {
  const std::string file = db.CollectionFile("stats\\test.dat");
  db.RecordUseStatistic("test", 30);
  struct Case {
    int64_t Gap;
    bool Grown;
  };
  for (const Case c : {Case{UseStatisticsLongestGap, true}, Case{UseStatisticsLongestGap + 1, false}}) {
    SCOPED_TRACE(c.Gap);
    const int32_t last = TQueue(file, false).Count();
    // Moves the clock so that today lies exactly Gap days past the last recorded day. The second
    // case starts from the file the first one has grown.
    s.Clock.AdvanceDays(static_cast<int>(last + c.Gap - db.GetToday()));
    db.TodayCache = 0;
    db.RecordUseStatistic("test", 70);
    // A refused recording leaves the file as it was, without even a part of the gap filled.
    EXPECT_EQ(TQueue(file, false).Count(), c.Grown ? db.GetToday() : last);
  }
  // Learned on near today all along: a statistic lost is recorded anew.
  ScheduleDays(db.GetToday() + 5);
  fs::remove(file);
  db.RecordUseStatistic("test", 90);
  const TQueue anew(file, false);
  // The new file is filled from day 1, far more than the longest gap, because the schedule now
  // reaches past today.
  ASSERT_EQ(anew.Count(), db.GetToday());
  EXPECT_EQ(anew.GetItem(db.GetToday()), 90);
}

TEST_F(CollectionStatistics, AReadOnlyCollectionRecordsNothing) {
  // The opening has already written the folder, so it is removed first; any recording would bring
  // it back.
  fs::remove_all(s.Folder.Path() / "scratch/stats");
  CollectionAccess = amReadOnly;
  db.UpdateUseStatistics();
  // Access is a global setting, restored before the collection is closed and the next test runs.
  CollectionAccess = amFullAccess;
  EXPECT_FALSE(fs::exists(s.Folder.Path() / "scratch/stats"));
}

TEST_F(CollectionStatistics, SubsetReport) {
  db.DataRecord.DefaultForgettingIndex = 10;
  const int32_t a = MemorizedElement(2), b = MemorizedElement(4, etTopic);
  const int32_t pending = s.AddPendingElement(etTopic);
  const int32_t text = db.Registries.TextRegistry->AddMember("Twelve chars");
  TComponentData& c = *db.ComponentData;
  c.LoadElement(pending);
  c.AddComponent(1, ctText);
  c.SetComponentText(1, text, false);
  c.Save(pending);
  c.DisposeComponents();

  TSubsetOperationRecord stats;
  // The pending topic counts in the topic averages with 0 repetitions and interval 0, which is why
  // the report shows 0.5 repetitions and an interval of 4 / 2 = 2. Topics are 66.67% because the
  // root is the third one.
  for (int32_t e : {a, b, pending}) CollectElementStatistics(db, e, db.ReadItemInfo(e), stats);
  EXPECT_EQ(stats.TopicTextSize, 12);
  // Only the memorized item is a forgetting index case; topics are not graded.
  EXPECT_EQ(stats.GradedCount, 1);
  const std::string report = SubsetStatisticsText(db, stats);
  const std::string expected =
      "SUBSET STATISTICS (Mar 01, 2024)\r\n" + db.CollectionPath +
      "\r\n\r\n"
      "Elements: 3\r\nItems: 1\r\nTopics: 2\r\nMemorized: 2\r\nPending: 1\r\n\r\n"
      "Items: 100.00% of all items\r\nTopics: 66.67% of all topics\r\nMemorized: 100.00% of all memorized\r\n"
      "Burden: 0.75 elements/day (100%)\r\nItem Burden: 0.5 items/day (100%)\r\nTopic Burden: 0.25 topic/day (100%)\r\n"
      "Item Repetitions: 1\r\nTopic Repetitions: 0.5\r\nItem Interval: 2\r\nTopic Interval: 2\r\n"
      "Item A-Factor: 3\r\nTopic A-Factor: 1.15\r\n"
      "Average item postpones: 0\r\nAverage topic postpones: 0\r\nTotal postpones: 0 + 0\r\n\r\n"
      "Requested forgetting index: 10%\r\nMeasured forgetting index: 0%\r\n"
      "First repetition f. index: -\r\nLast repetition f. index: 0%\r\n"
      "Forgetting index cases: 1\r\nRETENTION: 100%\r\n\r\n"
      "Item text size: 0 bytes\r\nTopic text size: 12 bytes\r\nTotal text size: 12 bytes";
  EXPECT_EQ(report, expected);

  // Without items: "-" for the item figures, no item postpones line.
  TSubsetOperationRecord topics;
  // Collecting adds to the record it is given, so the report without items needs a fresh one.
  CollectElementStatistics(db, b, db.ReadItemInfo(b), topics);
  const std::string only = SubsetStatisticsText(db, topics);
  EXPECT_NE(only.find("Item Repetitions: -\r\n"), std::string::npos);
  EXPECT_NE(only.find("Item A-Factor: -\r\n"), std::string::npos);
  EXPECT_EQ(only.find("Average item postpones"), std::string::npos);
  EXPECT_NE(only.find("Requested forgetting index: -\r\nMeasured forgetting index: -\r\n"), std::string::npos);
  s.Box.Clear();
  SubsetStatisticsReport(db, topics);
  EXPECT_EQ(s.Box.Informations(), std::vector<std::string>{only});
}

}  // namespace
}  // namespace kv
