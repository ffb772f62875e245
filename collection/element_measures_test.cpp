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
  EXPECT_EQ(days, static_cast<int32_t>(std::nearbyint(30 / 2.0 * (ratio - 1))));

  item.Status = esPending;
  EXPECT_DOUBLE_EQ(s.Db.GetElementDelay(item, days, recall), 1.0);
  EXPECT_EQ(days, 0);
  EXPECT_EQ(recall, 0);
  EXPECT_TRUE(s.Box.Errors().empty());
}

}  // namespace
}  // namespace kv
