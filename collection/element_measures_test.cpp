/*
 * Checks difficulty estimates and repetition delays against values worked out by hand. The tests
 * start from one shared memorized record and change a few fields, so that each expected number can
 * be traced to its inputs. Difficulty is computed from the record alone, while the delay tests
 * first need a scratch collection that has opened.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "collection/database.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

TItemInfo MemorizedOfType(uint8_t type) {
  TItemInfo r{};
  r.ElementType = type;
  r.Status = esMemorized;
  // With these defaults only two difficulty terms are nonzero: grade (6 - 5) / (1 + 3) = 0.25 and
  // A-Factor (10 - 3) / (7 + 7) = 0.5. Twenty repetitions, a 3000-day interval and no lapses bring
  // the others to 0. Changing a default shifts the expected sums below.
  r.FirstGrade = 5;
  r.Repetitions = 20;
  r.Interval = 3000;
  r.AFactor = 3000;
  r.UFactor = 2000;
  return r;
}

TEST(ElementMeasures, Difficulty) {
  TItemInfo easy = MemorizedOfType(etItem);
  double terms[5];
  EXPECT_NEAR(TDatabase::EstimateDifficulty(easy, terms), (0.25 + 5 * 0.5) / 28, 1e-12);
  EXPECT_DOUBLE_EQ(terms[0], 0.25);
  EXPECT_DOUBLE_EQ(terms[1], 0);
  EXPECT_DOUBLE_EQ(terms[4], 0.5);

  TItemInfo hard = easy;
  hard.FirstGrade = NoGrade;  // counts as 3
  hard.Repetitions = 5;
  hard.Lapses = 2;
  hard.Interval = 200;
  hard.AFactor = 1500;
  const double expected = (1 * 3.0 / 6 + 6 * 15.0 / 30 + 8 * 2.0 / 4 + 8 * 2800.0 / 5600 + 5 * 8.5 / 15.5) / 28;
  EXPECT_NEAR(TDatabase::GetDifficulty(hard), expected, 1e-12);

  hard.Status = esPending;
  EXPECT_DOUBLE_EQ(TDatabase::EstimateDifficulty(hard, terms), 0.9);
  EXPECT_DOUBLE_EQ(terms[2], 0);
}

TEST(ElementMeasures, Delay) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  int32_t days = -1;
  double recall = -1;

  TItemInfo topic = MemorizedOfType(etTopic);
  topic.Interval = 100;
  topic.AFactor = 1500;
  topic.UFactor = 4500;  // (4.5 / 1.5) / 20 = 0.15
  EXPECT_DOUBLE_EQ(s.Db.GetElementDelay(topic, days, recall), 0.15);
  // The delay is below 1, so the count is negative: about -18.9, rounded to -19, meaning the topic
  // is early.
  EXPECT_EQ(days, static_cast<int32_t>(std::lround(100 / 4.5 * (0.15 - 1))));
  EXPECT_DOUBLE_EQ(recall, 1.0);

  TItemInfo item = MemorizedOfType(etItem);
  item.Repetitions = 3;
  item.Interval = 30;
  double retention = 0;
  const double ratio = s.Db.GetItemDelayRatio(item, retention);
  EXPECT_DOUBLE_EQ(s.Db.GetElementDelay(item, days, recall), ratio);
  EXPECT_DOUBLE_EQ(recall, retention);
  EXPECT_NEAR(recall, std::pow(0.9, ratio), 1e-12);
  // The U-Factor of 2000 stands for 2.0, so the interval before this one was 30 / 2 = 15 days.
  // Rounding is half to even, as in the code under test.
  EXPECT_EQ(days, static_cast<int32_t>(std::nearbyint(30 / 2.0 * (ratio - 1))));

  item.Status = esPending;
  EXPECT_DOUBLE_EQ(s.Db.GetElementDelay(item, days, recall), 1.0);
  EXPECT_EQ(days, 0);
  EXPECT_EQ(recall, 0);
  EXPECT_TRUE(s.Box.Errors().empty());
}

TEST(ElementMeasures, DifficultyTermsStayInRangeForAnyRecord) {
  // Topic A-Factors reach 20: at 17 the A-Factor term once divided by zero,
  // above it turned negative. A damaged first grade must not either.
  const struct {
    uint8_t FirstGrade;
    uint16_t AFactor;
    double Expected;
  } cases[] = {
      {5, 17000, 0.25 / 28},      // A-Factor term 0
      {5, 20000, 0.25 / 28},
      {5, 10000, 0.25 / 28},
      {200, 3000, 5 * 0.5 / 28},  // grade term 0
      {0, 3000, (6.0 / 9 + 5 * 0.5) / 28},
  };
  for (const auto& c : cases) {
    TItemInfo r = MemorizedOfType(etTopic);
    r.FirstGrade = c.FirstGrade;
    r.AFactor = c.AFactor;
    double terms[5];
    // The grade is cast to int because a uint8_t would be streamed as a character.
    EXPECT_NEAR(TDatabase::EstimateDifficulty(r, terms), c.Expected, 1e-12) << c.AFactor << " " << int(c.FirstGrade);
    for (double t : terms) EXPECT_TRUE(t >= 0 && t <= 1) << c.AFactor << " " << int(c.FirstGrade) << ": " << t;
  }
}

TEST(ElementMeasures, DelayOfARecordWithoutUFactorIsNotLate) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  TItemInfo topic = MemorizedOfType(etTopic);
  topic.UFactor = 0;
  topic.Interval = 40;
  int32_t days = -1;
  double recall = -1;
  // Without a U-Factor, the lateness formula would divide 40 by zero, so days must come back as 0
  // even though the ratio is not 1.
  EXPECT_DOUBLE_EQ(s.Db.GetElementDelay(topic, days, recall), 0.0);  // (0 / 3) / 20
  EXPECT_EQ(days, 0);
  topic.AFactor = 0;
  EXPECT_DOUBLE_EQ(s.Db.GetElementDelay(topic, days, recall), 0.0);
  EXPECT_EQ(days, 0);
  EXPECT_DOUBLE_EQ(TDatabase::GetBurdenChange(0, 10), 0.1);
  EXPECT_DOUBLE_EQ(TDatabase::GetBurdenChange(10, 0), -0.1);
  // The expected values fit 1/second - 1/first, with a zero adding nothing: 1/10 - 1/5 = -0.1.
  EXPECT_DOUBLE_EQ(TDatabase::GetBurdenChange(5, 10), -0.1);
}

}  // namespace
}  // namespace kv
