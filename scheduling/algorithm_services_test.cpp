/*
 * Checks the algorithm services against numbers worked out by hand or by loops that repeat the
 * calculation independently. A scripted message box in each test collects the reported errors,
 * which pile up until Clear, so the order of calls and checks matters. The last test also binds a
 * TAlgorithm to an optimization record and replaces the random source.
 */
#include "scheduling/algorithm_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/clock.h"
#include "scheduling/algorithm.h"
#include "testing/optimization_fixture.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

using testing::TScriptedMessageBox;

TEST(AlgorithmServicesTest, OrdinalsAndAFactorsOfNewElements) {
  TScriptedMessageBox box;
  EXPECT_EQ(ComputeNewOrdinal(500, 0, 10), 11);
  EXPECT_EQ(ComputeNewOrdinal(50000, 2, 10), 25);
  EXPECT_EQ(ComputeNewOrdinal(0, 0, 0), 2);
  EXPECT_EQ(ComputeNewOrdinal(10, 2147483647, 10), 100);
  EXPECT_EQ(box.Errors(), std::vector<std::string>{"Error computing new ordinal"});

  EXPECT_EQ(AFactorFromTextLength(0), 2.3);
  EXPECT_NEAR(AFactorFromTextLength(150), 1.75, 1e-12);
  EXPECT_NEAR(AFactorFromTextLength(10000), 1.216, 0.0005);
  EXPECT_NEAR(NewExtractAFactor(150, 1.01), 0.9 * 1.01 + 0.1 * 1.75, 1e-12);
  // S = 2, inheritance 0.9 - 0.9 * 2 / 2.29.
  const double c = 0.9 - 0.9 * 2 / 2.29;
  EXPECT_NEAR(NewExtractAFactor(0, 3.01), 3.01 * c + (1 - c) * 2.3, 1e-12);
  box.Clear();
  // A parent of 1.0 lies below 1.01, so s is raised to 0 and the share is 0.9, yet the parent's
  // own 1.0 still enters the sum.
  EXPECT_NEAR(NewExtractAFactor(0, 1.0), 0.9 * 1.0 + 0.1 * 2.3, 1e-12);
  EXPECT_EQ(box.Errors(), std::vector<std::string>{"S<0 in NewExtractAFactor"});
}

TEST(AlgorithmServicesTest, TopicAFactorFollowsIntervalChanges) {
  TScriptedMessageBox box;
  double af = 1.01;
  AdjustTopicAFactorForIntervalChange(af, 10, 20, false);
  EXPECT_NEAR(af, 1.011, 1e-12);  // at least 0.001
  af = 1.01;
  // The least change of 0.001 would give 1.009, which the lower limit lifts back to 1.01.
  AdjustTopicAFactorForIntervalChange(af, 20, 10, true);
  EXPECT_EQ(af, 1.01);  // never below
  af = 2.01;
  AdjustTopicAFactorForIntervalChange(af, 0, 4, false);  // old 0 counts as 1: r = 4
  EXPECT_NEAR(af, 2.01 + 1.0 * 4 / 19, 1e-12);
  af = 2.01;
  AdjustTopicAFactorForIntervalChange(af, 30, 10, true);  // r = 3, k = 80
  EXPECT_NEAR(af, 2.01 - 3.0 / 83, 1e-12);
  // The old interval 0 counts as 1 and so equals the new one, which returns before any change.
  AdjustTopicAFactorForIntervalChange(af, 0, 1, true);  // unchanged
  EXPECT_NEAR(af, 2.01 - 3.0 / 83, 1e-12);
  const double before = af;
  AdjustTopicAFactorForIntervalChange(af, 5, 0, false);
  EXPECT_EQ(af, before);
  ASSERT_EQ(box.Errors().size(), 1u);
  // Only the start is compared, since the text of the exception may follow it.
  EXPECT_EQ(box.Errors()[0].rfind("Error adjusting topic A-Factor for interval change", 0), 0u);
}

TEST(AlgorithmServicesTest, CountsAndClasses) {
  TScriptedMessageBox box;
  // A-Factor 1.01; topic intervals from 3 days, each round(1.01 i) but at
  // least one day longer, until 10,950 days; k starts at 1 for a new topic.
  int k = 1;
  // The comma expression updates i before adding it to t, and k rises after both, in the same
  // order as the loop under test.
  for (long i = 3, t = 3; t < 10950; ++k) i = std::max(std::lround(i * 1.01), i + 1), t += i;
  EXPECT_EQ(FutureReviews(0, 1.0), k);
  // Both arguments are raised to 1.01, so the counts must agree.
  EXPECT_EQ(FutureReviews(0, 1.0), FutureReviews(0, 0.5));
  // An interval already past 10,950 days needs no further review.
  EXPECT_EQ(FutureReviews(20000, 2), 0);

  // The 0.1 tolerance keeps exact powers in their own class: 2.0 becomes 1.9, which is at most 2,
  // giving class 2. 5000 exceeds 2^11 and falls into the last class.
  for (auto [x, c] : {std::pair{1.0, 1}, {2.0, 2}, {4.0, 3}, {5.0, 4}, {5000.0, 13}, {0.0, 1}})
    EXPECT_EQ(IntervalCategory(x), c) << x;
  EXPECT_NEAR(RetentionFromForgettingIndex(10), 94.9, 0.05);
  EXPECT_EQ(RetentionFromForgettingIndex(0), 100);
  EXPECT_EQ(RetentionFromForgettingIndex(100), 0);
  EXPECT_EQ(LearningSpeed(0, 10, 1), 0);
  EXPECT_NEAR(LearningSpeed(1000, 365.25, 1.0 / 24), 1000.0 / 60, 1e-9);
  EXPECT_NEAR(LapseWeightedLoad(5760, 4, 1), 6, 1e-12);  // (4 + 2) * 5760 / 5760
  EXPECT_TRUE(box.Errors().empty());
}

TEST(AlgorithmServicesTest, ServicesOnTheMatrices) {
  TScriptedMessageBox box;
  // Declared before alg and so destroyed after it, which keeps the raw pointer passed below valid
  // for the whole life of alg.
  auto committed = testing::NewOptimizationRecord();
  TAlgorithm alg;
  EXPECT_EQ(alg.TypicalInterval(3, 2.5), 10);  // nothing bound yet
  EXPECT_EQ(box.Errors(), std::vector<std::string>{"Cannot compute typical last interval"});
  alg.AllocateOptimizationRecord(committed.get());

  // Category 5 (A-Factor 2.4): 2.484 * 2.4 * (1.2 + 1.2 / 2).
  EXPECT_NEAR(alg.TypicalInterval(3, 2.5), 2.484 * 2.4 * 1.8, 1e-9);
  // Repetition 25 is read as 20, the last column.
  EXPECT_NEAR(alg.TypicalInterval(25, 2.5), alg.TypicalInterval(20, 2.5), 1e-9);

  // New item at forgetting index 10 and A-Factor 3.0 (category 7): from the
  // first interval of category 8 (A-Factor 3.4), each step multiplies by the
  // O-Factor of the next repetition, at least 1.1, until 30 years.
  int k = 1;
  // The forgetting index scale is left out here because it is exactly 1 at index 10.
  double i = committed->OF(8, 1) / 1000.0, t = i;
  while (t < 10950 && k < 250) {
    const int n = std::clamp(0 + k + 1, 1, 20);
    i *= std::max(committed->OF(7, n) / 1000.0, 1.1);
    t += i;
    ++k;
  }
  EXPECT_EQ(FutureReps(0, *committed, 10, 3.0, 0), k);
  box.Clear();
  // 0.5 is too large to be replaced by 2, which happens only below 0.1, and too small for the
  // accepted range, so the preset 10 comes back.
  EXPECT_EQ(FutureReps(0, *committed, 10, 0.5, 0), 10);
  EXPECT_EQ(box.Errors(), std::vector<std::string>{"AFactor=0.50000 in FutureReps"});

  // r = round(2.484) = 2 with spread 1.4: one of 1, 2 or 3 days.
  TSeededRandom random(7);
  // Declared after the generator, so the guard is destroyed first and never outlives what it
  // points to.
  TSeamGuard<IRandom> guard(RandomSeam, &random);
  for (int n = 0; n < 50; ++n) {
    const int d = alg.FirstOptimumInterval(0.7);
    EXPECT_TRUE(d >= 1 && d <= 3) << d;
  }
  // A spread of 0 removes the randomness, leaving 2.484 rounded to 2.
  EXPECT_EQ(alg.FirstOptimumInterval(0), 2);
}

}  // namespace
}  // namespace kv
