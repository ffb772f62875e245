// The circadian approximation on hand-built sleep logs.
#include "analysis/circadian_approximation.h"

#include <gtest/gtest.h>

#include "analysis/timeline_fixture.h"

namespace kv {
namespace {

using testing::Block;

constexpr int32_t kFirst = 9000;

// A night from `from` hours on day d to `to` hours (on the next day when
// to < from), stored under day d.
void Night(TTimeline& t, int32_t d, double from, double to) {
  const double end = to < from ? d + 1 + to / 24 : d + to / 24;
  t.GrowTo(d).push_back(Block(d + from / 24, end));
}

class Circadian : public testing::TimelineFixture {
 protected:
  void SetUp() override {
    TimelineFixture::SetUp();
    timeline.FirstDay = kFirst;
  }
  TTimeline timeline;
  TCircadianData data;
};

TEST_F(Circadian, HoursAreNormalizedAndAlignedAcrossMidnight) {
  std::optional<double> wrong;
  EXPECT_DOUBLE_EQ(NormalizeHour(-1, wrong), 23);
  EXPECT_DOUBLE_EQ(NormalizeHour(49, wrong), 1);
  EXPECT_FALSE(wrong);
  // An hour out of range counts as 0 and is kept, the first one only, for
  // the caller to report: nothing is shown here.
  EXPECT_DOUBLE_EQ(NormalizeHour(2000, wrong), 0);
  EXPECT_DOUBLE_EQ(NormalizeHour(-3000, wrong), 0);
  EXPECT_EQ(wrong, 2000);
  EXPECT_TRUE(box.Shown().empty());
  double p = 23, q = 1;
  AlignHourPair(p, q);
  EXPECT_DOUBLE_EQ(q, 25);
  p = 10, q = 13;
  AlignHourPair(p, q);
  EXPECT_DOUBLE_EQ(p, 10);
}

TEST_F(Circadian, ConsolidationJoinsNearBlocksAndKeepsTheLaterEnd) {
  std::vector<TTimelineBlock> blocks{Block(kFirst + 23.0 / 24, kFirst + 26.0 / 24, 0, 1),
                                     Block(kFirst + 26.5 / 24, kFirst + 31.0 / 24, 0, 2)};
  ConsolidateBlocks(blocks);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_FLOAT_EQ(blocks[0].End, static_cast<float>(kFirst + 31.0 / 24));
  EXPECT_EQ(blocks[0].Retirement, 2);

  // A nap inside the night never shortens it.
  blocks = {Block(kFirst + 22.0 / 24, kFirst + 31.0 / 24), Block(kFirst + 23.0 / 24, kFirst + 25.0 / 24)};
  ConsolidateBlocks(blocks);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_FLOAT_EQ(blocks[0].End, static_cast<float>(kFirst + 31.0 / 24));

  // A gap longer than both blocks keeps them apart.
  blocks = {Block(kFirst + 10.0 / 24, kFirst + 11.0 / 24), Block(kFirst + 13.5 / 24, kFirst + 14.0 / 24)};
  ConsolidateBlocks(blocks);
  EXPECT_EQ(blocks.size(), 2u);
}

TEST_F(Circadian, TheMainSleepIsTheBestScoredLongBlock) {
  const int32_t d = kFirst + 1;
  // Two pieces of one night are consolidated and chosen.
  Night(timeline, d - 1, 23, 2);
  timeline.GrowTo(d).push_back(Block(d + 2.5 / 24, d + 7.0 / 24));
  TMainSleep sleep = FindMainSleepBlock(timeline, d, -1);
  EXPECT_NEAR(sleep.Start, 23, 0.03);
  EXPECT_NEAR(sleep.End, 7, 0.03);

  // A 2-hour block 0.5 h after the reference (score 1.75) beats a 7-hour
  // one 1.5 h after it (1.29), and is too short to be a main sleep.
  TTimeline other;
  other.GrowTo(d).push_back(Block(d + 1.5 / 24, d + 3.5 / 24));
  other.GrowTo(d).push_back(Block(d + 12.5 / 24, d + 19.5 / 24));
  EXPECT_LT(FindMainSleepBlock(other, d, 1).Start, 0);
  EXPECT_NEAR(FindMainSleepBlock(other, d, 11).Start, 12.5, 0.03);
  EXPECT_LT(FindMainSleepBlock(other, d + 5, -1).Start, 0);  // no such day
}

TEST_F(Circadian, ANightAcrossMidnightIsCreditedToTheEveningsDay) {
  Night(timeline, kFirst, 22, 6);
  Night(timeline, kFirst + 1, 23.5, 7);
  Night(timeline, kFirst + 2, 23, 7);
  timeline.GrowTo(kFirst + 3);
  ComputeCircadianApproximations(timeline, data);
  EXPECT_NEAR(data.Days[kFirst].Retirement, 23.5, 0.03);
  // The first day's optimum hours are its own.
  EXPECT_NEAR(data.Days[kFirst - 1].OptimumRetirement, data.Days[kFirst - 1].Retirement, 1e-9);
  EXPECT_NEAR(data.Days[kFirst - 1].OptimumArising, data.Days[kFirst - 1].Waking, 1e-9);
  EXPECT_EQ(data.Days[kFirst + 2].DayCount, 3);
}

// A month of nights of 8 hours starting at 23:00 and drifting 10 minutes
// later each night; nights 20 and 21 are not recorded (day 21 has no sleep
// of its own or near it) and night 25 is a wild one from 06:00 to 14:00.
void DriftingMonth(TTimeline& t) {
  for (int i = 0; i < 30; ++i) {
    if (i == 20 || i == 21) continue;
    const double start = i == 25 ? kFirst + 26 + 6.0 / 24 : kFirst + i + (23 + i * 10 / 60.0) / 24;
    t.GrowTo(DayOfValue(start)).push_back(Block(start, start + 8.0 / 24));
  }
  t.GrowTo(kFirst + 31);
}

const TCircadianDay& DayOf(const TCircadianData& data, int i) { return data.Days[kFirst + i - 1]; }

TEST_F(Circadian, AMonthOfDriftingSleepIsFollowedWithinItsClamps) {
  DriftingMonth(timeline);
  ComputeCircadianApproximations(timeline, data);
  auto day = [&](int i) -> const TCircadianDay& { return DayOf(data, i); };
  EXPECT_EQ(day(0).Shift, 0);
  // The clock is found drifting later, by about the 10 minutes a day.
  EXPECT_GT(day(19).Shift, 0.05);
  EXPECT_LT(day(19).Shift, 0.4);
  EXPECT_NEAR(day(19).SleepLength, 8, 0.5);
  // Arising follows the measurements before the wild night ...
  EXPECT_NEAR(day(25).Waking, 7 + 24 * 10 / 60.0, 0.03);
  EXPECT_NEAR(day(25).OptimumArising, day(25).Waking, 1.0);
  // ... which pulls it by at most a fifth of its distance from the
  // prediction (the inertia of an older log).
  const double predicted = day(25).OptimumArising + day(25).Shift;
  const double jump = day(26).OptimumArising - predicted;
  EXPECT_NEAR(day(26).Waking, 14, 0.03);
  EXPECT_GT(jump, 0);
  EXPECT_LE(jump, 0.2 * (14 - predicted) + 1e-9);
  // The day without sleep takes the previous waking hour moved by the
  // shift of the computation before (none yet).
  EXPECT_DOUBLE_EQ(day(21).Waking, day(20).Waking);
  // Beyond the last day the hours go on by the shift.
  const int32_t last = timeline.DayCount() - kFirst;
  EXPECT_NEAR(OptimumHoursOfDay(timeline.DayCount() + 60, data).second,
              day(last).OptimumArising + 60 * day(last).Shift, 1e-9);
}

TEST_F(Circadian, HoursOutsideTheComputedDaysAreExtrapolatedPast24) {
  EXPECT_EQ(OptimumHoursOfDay(1, data).first, -1);
  data.Days.resize(10);
  data.FirstDay = 5;
  for (TCircadianDay& d : data.Days) d.OptimumRetirement = 23, d.OptimumArising = 7, d.Shift = 0.25;
  EXPECT_DOUBLE_EQ(OptimumHoursOfDay(7, data).second, 7);
  EXPECT_DOUBLE_EQ(OptimumHoursOfDay(10 + 80, data).second, 27);
  EXPECT_DOUBLE_EQ(OptimumHoursOfDay(10 + 80, data).first, 43);
  EXPECT_DOUBLE_EQ(OptimumHoursOfDay(5 - 2, data).second, 6.5);
}

TEST_F(Circadian, ASecondRunStartsFromTheShiftsOfTheFirst) {
  DriftingMonth(timeline);
  ComputeCircadianApproximations(timeline, data);
  const double shiftBefore = DayOf(data, 20).Shift;
  ASSERT_GT(shiftBefore, 0.01);
  ComputeCircadianApproximations(timeline, data);
  EXPECT_NEAR(DayOf(data, 21).Waking, DayOf(data, 20).Waking + shiftBefore / 24, 1e-9);
}

}  // namespace
}  // namespace kv
