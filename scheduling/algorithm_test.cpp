#include "scheduling/algorithm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

#include "foundation/clock.h"
#include "foundation/help_pages.h"
#include "scheduling/matrix_learning.h"
#include "testing/fixed_draws.h"
#include "testing/optimization_fixture.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

using testing::TScriptedMessageBox;

// Fields of the packed repetition record are read by value (+rd.Field) in the
// checks, which bind references.

using testing::TFixedDraws;

// The dispersion written out: g = -10.857763300760043 ln(1 - 1.9797936371453138 r1 / 2),
// negative when r2 > 0.5; the result I + g/50 S, at least 1.
double Dispersed(double interval, double spread, double r1, double r2) {
  double g = -10.857763300760043 * std::log(1 - 1.9797936371453138 * r1 / 2);
  if (r2 > 0.5) g = -g;
  return std::max(1.0, interval + g / 50 * spread);
}

const double Ln09 = std::log(0.9);

class AlgorithmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = *committed_;
    alg_.AllocateOptimizationRecord(committed_.get());
  }
  const TOptimizationRecord& Working() { return alg_.State().Working(); }
  bool CommittedUnchanged() { return std::memcmp(committed_.get(), &start_, sizeof start_) == 0; }

  static TRepetitionData NewItem(uint8_t grade, double afactor = 2.5) {
    TRepetitionData rd;
    rd.Today = 10;
    rd.Grade = grade;
    rd.AFactor = afactor;
    rd.ForgettingIndex = 10;
    return rd;
  }

  std::unique_ptr<TOptimizationRecord> committed_ = testing::NewOptimizationRecord();
  TOptimizationRecord start_;
  TAlgorithm alg_;
  TFixedDraws draws_;
  TSeamGuard<IRandom> random_{RandomSeam, &draws_};
  TScriptedMessageBox box_;
};

TEST_F(AlgorithmTest, NewItemGradedFive) {
  TRepetitionData rd = NewItem(5);
  draws_.Push({0.8, 0.2});
  alg_.GetRepetitionData(rd);

  EXPECT_EQ(+rd.NewRepetitions, 1);
  EXPECT_EQ(+rd.NewLapses, 0);
  EXPECT_EQ(+rd.FirstGrade, NoGrade);
  EXPECT_DOUBLE_EQ(+rd.NewAFactor, 0.6 * 3.3 + 0.4 * 2.5);  // T = (5 - 4) 0.3 + 3
  // First interval of row 1: Q = 2.484 days at forgetting index 10, spread 0.85 Q;
  // g = 17.045 for the draw 0.8, positive for 0.2: D = 2.484 + 0.3409 * 2.1114 = 3.20.
  const double q = 2.484;
  EXPECT_EQ(+rd.OptimumInterval, 2);
  EXPECT_NEAR(Dispersed(q, 0.85 * q, 0.8, 0.2), 3.2038, 1e-4);
  EXPECT_EQ(+rd.NewInterval, 3);
  EXPECT_EQ(+rd.NextRepetition, 13);
  EXPECT_EQ(+rd.NewUFactor, 3);
  EXPECT_EQ(+rd.LastRepetition, 10);
  // No learning step runs for a new item.
  EXPECT_EQ(+rd.RFactor, -1);
  EXPECT_EQ(+rd.RepetitionsCategory, 1);
  EXPECT_EQ(std::memcmp(&Working(), &start_, sizeof start_), 0);
  EXPECT_TRUE(alg_.State().Dirty());
  EXPECT_TRUE(box_.Errors().empty());
  EXPECT_EQ(draws_.Left(), 0u);
}

TEST_F(AlgorithmTest, NewItemGradedOneHasNoLapse) {
  TRepetitionData rd = NewItem(1, 3.0);
  draws_.Push({0.3, 0.9});
  alg_.GetRepetitionData(rd);
  EXPECT_EQ(+rd.NewLapses, 0);
  EXPECT_EQ(+rd.NewRepetitions, 1);
  EXPECT_DOUBLE_EQ(+rd.NewAFactor, 0.6 * 2.1 + 0.4 * 3.0);
  EXPECT_EQ(+rd.NewInterval, std::lround(Dispersed(2.484, 0.85 * 2.484, 0.3, 0.9)));
}

TEST_F(AlgorithmTest, FirstRepetitionAfterMemorizing) {
  TRepetitionData rd = NewItem(4);
  rd.Repetitions = 1;
  rd.Interval = 3;
  rd.LastRepetition = 10;
  rd.Today = 13;
  rd.AFactor = 2.98;
  rd.UFactor = 3;
  draws_.Push({0.8, 0.7});
  alg_.GetRepetitionData(rd);

  EXPECT_EQ(+rd.UsedInterval, 3);
  EXPECT_EQ(+rd.NewRepetitions, 2);
  EXPECT_EQ(+rd.FirstGrade, 4);
  EXPECT_EQ(+rd.UFactor, 3);  // 3 * 3 / 3, as realized
  // Category 6 (A-Factor 2.7): 3 days lie between 2.484 and 2.484 * 2.7, at
  // 1.12, limited to 2.
  EXPECT_EQ(+rd.RepetitionsCategory, 2);
  // Cell (1, 1): U-Factor category 3, recalled once, no slope: F = 20 days.
  EXPECT_DOUBLE_EQ(+rd.RFactor, 2.484);
  EXPECT_DOUBLE_EQ(+rd.OFactor, 2.484);
  EXPECT_DOUBLE_EQ(+rd.NewRFactor, 20);
  EXPECT_GT(+rd.NewOFactor, +rd.OFactor);
  EXPECT_EQ(+rd.Cases, 1);
  EXPECT_EQ(Working().Repetitions(1, 1, 3), 1);
  EXPECT_EQ(Working().Recalls(1, 1, 3), 1);
  // O-Factor at row 1, category 2 is 1.2: FI = 100 (1 - 0.9^(3 / 1.2)).
  EXPECT_NEAR(+rd.ExpectedFI, 100 * (1 - std::pow(0.9, 2.5)), 1e-9);

  // The normalized grade from the start fit of grade over forgetting index.
  double a, b;
  FitGradeVsForgettingIndex(start_, a, b);
  auto grade = [&](double fi) { return std::clamp(std::exp(a * fi + b), 0.1, 5.0); };
  const double estimated = std::clamp((std::log(4.0) - b) / a, 0.2, 90.0);
  const double expected = rd.ExpectedFI;
  const double g10 = grade(10), ge = grade(expected);
  const double g1 = grade(10 * estimated / expected), g2 = grade(estimated + 10 - expected);
  const double g3 = g10 / ge * 4, g4 = 4 - ge + g10;
  EXPECT_NEAR(+rd.EstimatedFI, estimated, 1e-12);
  EXPECT_NEAR(+rd.NormalizedGrade, std::clamp((g1 + g2 + g3 + g4) / 4, 0.0, 5.0), 1e-12);
  EXPECT_NEAR(+rd.MinNormalizedGrade, std::min({g1, g2, g3, g4}), 1e-12);
  // The first-grade fit inverted: A-Factor (ln(5.2 - g) - B) / A within 1.2 .. 6.9.
  FitFirstGradeVsAFactor(start_, a, b);
  const double af = std::clamp((std::log(5.2 - rd.NormalizedGrade) - b) / a, 1.2, 6.9);
  EXPECT_NEAR(+rd.NewAFactor, 0.85 * af + 0.15 * 2.98, 1e-12);
  // The grade is counted in class round(23.16) = 23, empty before.
  EXPECT_EQ(Working().FIGradeCaseCount(23), 1);
  EXPECT_NEAR(Working().FIGrade(23), 4 / (10 * std::log(3.0)), 1e-9);

  // Next interval: O-Factor of the new A-Factor's row at repetition 3 of the
  // learned matrix, no spacing effect, times 3 days, spread 0.5 Q, negative draw.
  const double o = Working().OF(ItemAFactorCategory(rd.NewAFactor), 3) / 1000.0;
  const double q = 3 * o;
  EXPECT_EQ(+rd.OptimumInterval, std::lround(q));
  const double d = std::max({Dispersed(q, 0.5 * q, 0.8, 0.7), 4.0, 3.3});
  EXPECT_EQ(+rd.NewInterval, std::lround(d));
  EXPECT_EQ(+rd.SpacedInterval, 3);
  EXPECT_DOUBLE_EQ(+rd.NewUFactor, std::clamp(+rd.NewInterval / 3.0, 1.0, 60.0));

  // Nothing reached the committed record until the commit.
  EXPECT_TRUE(CommittedUnchanged());
  const TOptimizationRecord learned = Working();
  alg_.CommitRepetitionData(rd);
  EXPECT_EQ(std::memcmp(committed_.get(), &learned, sizeof learned), 0);
  EXPECT_FALSE(alg_.State().Dirty());
  EXPECT_EQ(+rd.Repetitions, 2);
  EXPECT_EQ(+rd.Interval, +rd.NewInterval);
  EXPECT_EQ(+rd.AFactor, +rd.NewAFactor);
  EXPECT_EQ(+rd.UFactor, +rd.NewUFactor);
  EXPECT_EQ(+rd.LastRepetition, 13);
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(AlgorithmTest, LapseStartsFromTheFirstIntervalOfItsRow) {
  struct Case {
    uint8_t lapses, newLapses;
    int row;
  };
  for (Case c : {Case{3, 4, 5}, Case{25, 26, 20}}) {
    TRepetitionData rd = NewItem(2);
    rd.Repetitions = 5;
    rd.Lapses = c.lapses;
    rd.Interval = 30;
    rd.LastRepetition = 100;
    rd.Today = 130;
    rd.UFactor = 2;
    draws_.Push({0.8, 0.2});
    alg_.GetRepetitionData(rd);
    EXPECT_EQ(+rd.NewLapses, c.newLapses);
    EXPECT_EQ(+rd.NewRepetitions, 1);
    EXPECT_EQ(+rd.Lapses, std::min<int>(c.lapses, 19));  // read capped for the matrices
    EXPECT_EQ(+rd.UFactor, 2);                           // 2 * 30 / 30
    const double q = Working().OF(c.row, 1) / 1000.0;
    EXPECT_EQ(+rd.NewInterval, std::lround(Dispersed(q, 0.5 * q, 0.8, 0.2))) << int(c.lapses);
    EXPECT_EQ(+rd.NewUFactor, +rd.NewInterval);
  }
  EXPECT_EQ(Working().OF(20, 1), 1000);
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(AlgorithmTest, EarlyRepetitionIsShortenedBySpacing) {
  TRepetitionData rd = NewItem(4);
  rd.Repetitions = 3;
  rd.Interval = 20;
  rd.LastRepetition = 100;
  rd.Today = 105;
  rd.UFactor = 2;
  draws_.Push({0.1, 0.1});
  alg_.GetRepetitionData(rd);
  EXPECT_EQ(+rd.UsedInterval, 5);
  EXPECT_DOUBLE_EQ(+rd.UFactor, 0.5);  // 2 * 5 / 20
  // Category 5 (A-Factor 2.4): 5 days lie between 2.484 and 5.96 -> 1.72, limited to 2.
  EXPECT_EQ(+rd.RepetitionsCategory, 2);
  const double o = Working().OF(ItemAFactorCategory(rd.NewAFactor), 3) / 1000.0;
  const double c = o - (19 + 0.4 * 20) * (o - 1) / 19 * 15 / (0.4 * 20 + 15);
  EXPECT_EQ(+rd.SpacedInterval, std::clamp<long>(std::lround(20 * c / o), 5, 20));
  EXPECT_GT(+rd.SpacedInterval, 5);
  EXPECT_LT(+rd.SpacedInterval, 20);
  const double q = 20 * c;
  EXPECT_EQ(+rd.OptimumInterval, std::lround(q));
  EXPECT_EQ(+rd.NewInterval, std::lround(std::max({Dispersed(q, 0.5 * q, 0.1, 0.1), 6.0, 5.5})));
  EXPECT_GE(+rd.NewInterval, 6);  // never below used + 1
  EXPECT_DOUBLE_EQ(+rd.NewUFactor, std::clamp(double(+rd.NewInterval) / +rd.SpacedInterval, 1.0, 60.0));
}

TEST_F(AlgorithmTest, SpacingEffectAndDispersion) {
  int32_t spaced = 5;
  // c = 2 - 27 * 1 / 19 * 15 / 23 = 1.0732; S = round(20 * 1.0732 / 2) = 11.
  EXPECT_NEAR(SpacingEffect(20, 5, spaced, 2.0).Value, 2 - 27.0 / 19 * 15 / 23, 1e-12);
  EXPECT_EQ(spaced, 11);
  spaced = 7;
  EXPECT_EQ(SpacingEffect(20, 20, spaced, 2.0).Value, 2.0);
  EXPECT_EQ(spaced, 7);

  draws_.Push({0.9, 0.1, 0.5, 0.9, 0.5, 0.1});
  EXPECT_EQ(DisperseInterval(1, 5), 1);  // the spread becomes 0
  EXPECT_NEAR(DisperseInterval(10, 4), Dispersed(10, 4, 0.5, 0.9), 1e-12);
  EXPECT_NEAR(DisperseInterval(1000, 500), Dispersed(1000, 100, 0.5, 0.1), 1e-12);
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(AlgorithmTest, ForgettingIndexScalesTheInterval) {
  for (auto [fi, optimum] : {std::pair{5, 1}, {10, 2}, {20, 5}}) {
    TRepetitionData rd = NewItem(4);
    rd.ForgettingIndex = fi;
    draws_.Push({0.5, 0.5});
    alg_.GetRepetitionData(rd);
    // 2.484 * ln(1 - FI/100) / ln 0.9: factors 0.487, 1 and 2.118.
    EXPECT_EQ(+rd.OptimumInterval, optimum) << fi;
    EXPECT_NEAR(std::log(1 - fi / 100.0) / Ln09, fi == 5 ? 0.487 : fi == 10 ? 1 : 2.118, 0.0005);
  }
}

TEST_F(AlgorithmTest, ARepeatedComputationStartsFromTheCommittedRecord) {
  TRepetitionData base = NewItem(4);
  base.Repetitions = 4;
  base.Interval = 10;
  base.LastRepetition = 50;
  base.Today = 60;
  base.UFactor = 2.2;
  TRepetitionData failed = base, passed = base;
  failed.Grade = 1;
  draws_.Push({0.4, 0.4, 0.4, 0.4});
  alg_.GetRepetitionData(failed);
  alg_.GetRepetitionData(passed);
  const TOptimizationRecord afterBoth = Working();

  TAlgorithm fresh;
  auto other = std::make_unique<TOptimizationRecord>(start_);
  fresh.AllocateOptimizationRecord(other.get());
  TRepetitionData alone = base;
  draws_.Push({0.4, 0.4});
  fresh.GetRepetitionData(alone);
  EXPECT_EQ(std::memcmp(&afterBoth, &fresh.State().Working(), sizeof afterBoth), 0);
  EXPECT_EQ(+passed.NewInterval, +alone.NewInterval);
  EXPECT_TRUE(CommittedUnchanged());
}

TEST_F(AlgorithmTest, FailuresReachTheirNeutralValues) {
  TRepetitionData sameDay = NewItem(4);
  sameDay.Repetitions = 2;
  sameDay.Interval = 3;
  sameDay.LastRepetition = 10;
  sameDay.UFactor = 2;
  draws_.Push({0.5, 0.5});
  alg_.GetRepetitionData(sameDay);
  EXPECT_EQ(+sameDay.UsedInterval, 1);
  ASSERT_FALSE(box_.Shown().empty());
  EXPECT_EQ(box_.Shown()[0].Text, "UsedInterval<1 in GetRepetitionData[1]");
  EXPECT_EQ(box_.Shown()[0].Url, ErrorsHelpPage);
  box_.Clear();
  TRepetitionData unused;  // the U-Factor step checks the used interval again
  unused.NewRepetitions = 3;
  unused.UsedInterval = 0;
  unused.SpacedInterval = 2;
  unused.NewInterval = 6;
  const TComputed<double> u = alg_.ComputeNewUFactor(unused);
  EXPECT_EQ(u.Value, 3);
  EXPECT_EQ(+unused.UsedInterval, 1);
  ASSERT_EQ(u.Faults.List().size(), 1u);  // a step reports nothing itself
  EXPECT_EQ(u.Faults.List()[0].Text, "UsedInterval<1 in GetRepetitionData[2]");
  EXPECT_EQ(u.Faults.List()[0].HelpUrl, ErrorsHelpPage);
  EXPECT_TRUE(box_.Shown().empty());

  TRepetitionData noInterval = NewItem(4);  // a repeated item without an interval
  noInterval.Repetitions = 2;
  noInterval.UsedInterval = 4;
  alg_.GetRepetitionData(noInterval);
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Error computing repetition parameters\r\nChoose Esc or "
                                                    "Cancel and quit Kelvandor\r\nFloating point division by zero"});
  EXPECT_EQ(+noInterval.NewRepetitions, 3);  // computed before the failure
  EXPECT_EQ(+noInterval.NewInterval, 0);
  box_.Clear();

  TRepetitionData allForgotten = NewItem(4);
  allForgotten.ForgettingIndex = 100;
  alg_.GetRepetitionData(allForgotten);
  EXPECT_EQ(+allForgotten.NewInterval, 5);
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Cannot compute new interval"});
  box_.Clear();

  const TComputed<double> of = EstimatedOF(start_, 3, 0.5);
  EXPECT_EQ(of.Value, 2);
  ASSERT_EQ(of.Faults.List().size(), 1u);
  EXPECT_EQ(of.Faults.List()[0].Text, "Error computing EstimatedOF from RepetitionsCategory");
  EXPECT_TRUE(box_.Shown().empty());
}

TEST_F(AlgorithmTest, AFailingRepetitionGivesOneMessage) {
  // A repetition on the day of the last one, with nothing left to remember:
  // the used interval is mended and the new interval falls back, and both
  // causes come in one message with the help page of the first.
  TRepetitionData rd = NewItem(4);
  rd.Repetitions = 2;
  rd.Interval = 3;
  rd.LastRepetition = 10;
  rd.UFactor = 2;
  rd.ForgettingIndex = 100;
  alg_.GetRepetitionData(rd);
  EXPECT_EQ(+rd.NewInterval, 5);
  ASSERT_EQ(box_.Shown().size(), 1u);
  EXPECT_EQ(box_.Shown()[0].Text,
            "Error computing repetition parameters\r\nUsedInterval<1 in GetRepetitionData[1]\r\n"
            "Cannot compute new interval");
  EXPECT_EQ(box_.Shown()[0].Url, ErrorsHelpPage);
  box_.Clear();

  // Causes gathered twice are listed once.
  TComputationFaults faults;
  for (int i = 0; i < 3; ++i) Take(EstimatedOF(start_, 3, 0.5), faults);
  faults.Report("Cannot estimate");
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Error computing EstimatedOF from RepetitionsCategory"});
}

TEST_F(AlgorithmTest, PlugInIntervalAdjustsNextDayAndUFactor) {
  TRepetitionData rd;
  rd.Today = 100;
  rd.NewRepetitions = 3;
  rd.NewInterval = 10;
  rd.UsedInterval = 20;
  AdjustOptimizationDataForPlugIn(rd);
  EXPECT_EQ(+rd.NextRepetition, 110);
  EXPECT_DOUBLE_EQ(+rd.NewUFactor, 1.1);  // 10 / 20 raised to 1.1
  rd.NewRepetitions = 1;
  rd.NewInterval = 100;
  AdjustOptimizationDataForPlugIn(rd);
  EXPECT_EQ(+rd.NextRepetition, 200);
  EXPECT_EQ(+rd.NewUFactor, 60);  // 100 would not fit the element record's 16 bits x 1000
  rd.NewRepetitions = 2;
  rd.UsedInterval = 1;
  rd.NewInterval = 5000;
  AdjustOptimizationDataForPlugIn(rd);
  EXPECT_EQ(+rd.NextRepetition, 5100);
  EXPECT_EQ(+rd.NewUFactor, 60);
  rd.NewRepetitions = 2;
  rd.UsedInterval = 0;
  rd.NewInterval = 7;
  AdjustOptimizationDataForPlugIn(rd);
  EXPECT_EQ(+rd.NextRepetition, 5100);  // left as it was
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Cannot adjust optimization data for plug-in data"});
}

}  // namespace
}  // namespace kv
