// The rules of learning that need no window: unrecorded repetitions, the
// final drill by grade, the measured forgetting index and the counters of
// the collection record.
#include "element_window/learning_rules.h"

#include <gtest/gtest.h>

#include <climits>

#include "collection/data_record.h"

namespace kv {
namespace {

// Phase 3 and modes 7 and 8 leave a repetition unrecorded whatever the pending flag says; only in
// mode 6 does that flag decide.
TEST(LearningRules, UnrecordedRepetitions) {
  struct TCase {
    uint8_t Mode, Phase;
    bool Pending, Unrecorded;
  } cases[] = {
      {0, 0, false, true},  // outside learning
      {1, 1, false, false}, {1, 2, true, false}, {1, 3, false, true},  // the final drill
      {2, 1, false, false}, {3, 1, false, false}, {3, 3, false, true}, {4, 1, false, false}, {5, 1, false, false},
      {6, 2, true, false},  {6, 2, false, true},  // random learning stores only new elements
      {7, 2, true, true},   {8, 1, true, true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IsUnrecordedRepetition(c.Mode, c.Phase, c.Pending), c.Unrecorded)
        << int(c.Mode) << "/" << int(c.Phase) << " pending " << c.Pending;
}

TEST(LearningRules, ForgettingIndexChangeOfOneRepetition) {
  // 10 percent of 9 is 0.9 forgotten; one more failure makes 1.9 of 10, or 19 percent.
  EXPECT_DOUBLE_EQ(ForgettingIndexChange(10, 9, true), 9);
  // A success keeps 0.9 forgotten but over 10 repetitions, so 9 percent.
  EXPECT_DOUBLE_EQ(ForgettingIndexChange(10, 9, false), -1);
  EXPECT_DOUBLE_EQ(ForgettingIndexChange(0, 0, true), 100) << "the first repetition counts whole";
  EXPECT_DOUBLE_EQ(ForgettingIndexChange(5, 60000, false), 5 * 60000.0 / 60001 - 5);
}

TEST(LearningRules, ResponseTimesAboveAMinuteCountAsOne) {
  EXPECT_DOUBLE_EQ(CappedResponseTime(3.0 / 1440), 1.0 / 1440);
  EXPECT_DOUBLE_EQ(CappedResponseTime(10.0 / 86400), 10.0 / 86400);
  // A negative time is raised to zero, so it can never lower the totals.
  EXPECT_DOUBLE_EQ(CappedResponseTime(-1), 0);
}

// The counting tests rely on the repetition count and total time of a new record being 0, since
// that is what triggers the estimates. The average response time of 5 is in seconds.
TDataRecord Record(int32_t memorizedItems, double averageRepetitions, double averageLapses) {
  TDataRecord r = NewDataRecord(1);
  r.MemorizedItems = memorizedItems;
  r.AverageRepetitions = DoubleToReal48(averageRepetitions);
  r.AverageLapses = DoubleToReal48(averageLapses);
  r.AverageResponseTime = DoubleToReal48(5);
  return r;
}

TEST(LearningRules, CountersOfARepetition) {
  TDataRecord r = Record(10, 4, 1);
  r.ResponseTimeCount = 3;
  // Three minutes, so the cap makes it 60 seconds in the average and one minute in the total.
  CountRepetitionOnRecord(r, 3.0 / 1440);
  // Compared with a tolerance because the average is stored as Real48, which holds fewer digits
  // than a double.
  EXPECT_NEAR(Real48ToDouble(r.AverageResponseTime), (5 * 3 + 60) / 4.0, 1e-9);
  EXPECT_EQ(int{r.ResponseTimeCount}, 4);
  EXPECT_EQ(int32_t{r.RepetitionCount}, 61) << "(4 + 4 / 2 * 1) * 10 estimated, then one more";
  EXPECT_DOUBLE_EQ(double{r.TotalTime}, 1.0 / 1440) << "no estimate of the time at 10 items";

  // The response-time count stops at 60000.
  r.ResponseTimeCount = 60000;
  CountRepetitionOnRecord(r, 0);
  EXPECT_EQ(int{r.ResponseTimeCount}, 60000);
  // The count is no longer 0, so no new estimate is made and one is simply added to 61.
  EXPECT_EQ(int32_t{r.RepetitionCount}, 62);
}

TEST(LearningRules, TotalTimeIsEstimatedAboveFiftyMemorizedItems) {
  TDataRecord few = Record(40, 5, 2);
  CountRepetitionOnRecord(few, 0.0001);
  EXPECT_DOUBLE_EQ(double{few.TotalTime}, 0.0001);
  // (5 + 5 / 2 * 2) * 40 gives 400, then this repetition makes 401.
  EXPECT_EQ(int32_t{few.RepetitionCount}, 401);

  // 51 is the smallest memorized count above the limit of 50, so the time is estimated here.
  TDataRecord many = Record(51, 5, 2);
  CountRepetitionOnRecord(many, 0.0001);
  const double estimate = (2 * 5 / 2.0 + 5) * 51 / 5760;
  EXPECT_DOUBLE_EQ(double{many.TotalTime}, estimate + 0.0001);
  EXPECT_EQ(int32_t{many.RepetitionCount}, 510) << "the estimate of the totals sets the count too";
}

TEST(LearningRules, DamagedTotalsOfTheRecordStayCounts) {
  TDataRecord full = Record(10, 4, 1);
  full.RepetitionCount = INT32_MAX;
  // With 10 items the totals are not estimated, so this checks that adding one to a full count
  // does not wrap.
  CountRepetitionOnRecord(full, 0.0001);
  EXPECT_EQ(int32_t{full.RepetitionCount}, INT32_MAX);

  // Averages and a memorized count far beyond any collection's.
  TDataRecord wild = Record(INT32_MAX, 1e30, 1e30);
  // Both estimates come to about 1e69, far beyond int32_t, and must be cut to INT32_MAX before the
  // conversion.
  CountRepetitionOnRecord(wild, 0.0001);
  EXPECT_EQ(int32_t{wild.RepetitionCount}, INT32_MAX);
}

}  // namespace
}  // namespace kv
