#include "scheduling/matrix_learning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "testing/optimization_fixture.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

using testing::TScriptedMessageBox;

TEST(MatrixLearningTest, ReestimatingANewRecordKeepsItsShape) {
  auto r = testing::NewOptimizationRecord();
  const auto start = *r;
  double slope, intercept;
  EXPECT_TRUE(ApproximateFirstInterval(*r, slope, intercept).Empty());
  EXPECT_NEAR(slope, -0.057, 0.0005);
  EXPECT_NEAR(intercept, 0.910, 0.0005);

  EXPECT_TRUE(ReestimateOFMatrix(*r).Empty());
  for (int i = 1; i <= 16; ++i) EXPECT_NEAR(r->OF(i, 1), start.OF(i, 1), 1) << i;
  EXPECT_EQ(start.OF(17, 1), 998);
  EXPECT_EQ(start.OF(20, 1), 841);
  for (int i = 17; i <= 20; ++i) EXPECT_EQ(r->OF(i, 1), 1000) << i;  // the lower limit of 1 day
  // With no cases each D-Factor rests on repetition 20 alone. Category 2
  // (A-Factor 1.5) stores R = 1.216, whose ln(R - 1.2) = ln 0.016 is limited
  // to -4, so D = -(-4 - ln 0.3) / ln 19.
  EXPECT_EQ(r->DFactor(2), std::lround((-4 - std::log(0.3)) / std::log(19) * -10000));
  EXPECT_EQ(r->DFactor(2), 9496);
  EXPECT_EQ(r->DFactor(20), 10000);
  EXPECT_EQ(r->DFactorCaseCount(2), 1);
  // The D-Factor line stays near 1, so the matrix stays near its theory.
  for (int c = 2; c <= 20; ++c)
    for (int n = 2; n <= 20; ++n) EXPECT_NEAR(r->OF(c, n), start.OF(c, n), 60) << c << "," << n;
  EXPECT_EQ(r->OF(1, 7), 1200);
}

// The re-estimation keeps results of earlier inputs to skip repeated work;
// what it gives must depend on the record alone, never on what was estimated
// before it.
TEST(MatrixLearningTest, ReestimationDependsOnlyOnTheRecord) {
  auto fresh = testing::NewOptimizationRecord();
  auto learned = testing::NewOptimizationRecord();
  for (int c = 1; c <= 20; ++c)
    for (int n = 1; n <= 20; ++n) {
      learned->SetRF(c, n, static_cast<uint16_t>(learned->RF(c, n) + 37 * ((c * 7 + n) % 5)));
      learned->SetCaseCount(c, n, static_cast<uint16_t>((c * n) % 9));
    }
  learned->SetFIGrade(4, 3.1);
  learned->SetFIGradeCaseCount(4, 40);
  learned->SetFirstGrade(6, 2.2);
  learned->SetFirstGradeCaseCount(6, 30);
  // Differs from the learned record in one row's cases only.
  auto oneRow = std::make_unique<TOptimizationRecord>(*learned);
  oneRow->SetCaseCount(5, 9, 500);
  // And in one first-interval case only.
  auto firstColumn = std::make_unique<TOptimizationRecord>(*learned);
  firstColumn->SetCaseCount(3, 1, 300);

  struct TResult {
    TOptimizationRecord Record;
    double A, B, FirstA, FirstB;
  };
  auto estimate = [](const TOptimizationRecord& r) {
    TResult out{r, 0, 0, 0, 0};
    ReestimateOFMatrix(out.Record);
    FitGradeVsForgettingIndex(out.Record, out.A, out.B);
    FitFirstGradeVsAFactor(out.Record, out.FirstA, out.FirstB);
    return out;
  };
  auto same = [](const TResult& x, const TResult& y) {
    return std::memcmp(&x.Record, &y.Record, sizeof x.Record) == 0 && x.A == y.A && x.B == y.B &&
           x.FirstA == y.FirstA && x.FirstB == y.FirstB;
  };
  const TOptimizationRecord* inputs[] = {fresh.get(), learned.get(), oneRow.get(), firstColumn.get()};
  std::vector<TResult> cold;
  for (const TOptimizationRecord* r : inputs) {
    // A thread of its own starts with nothing remembered.
    std::thread t([&] { cold.push_back(estimate(*r)); });
    t.join();
  }
  const int order[] = {0, 1, 2, 1, 3, 3, 0, 2, 1};
  for (int i : order) EXPECT_TRUE(same(estimate(*inputs[i]), cold[i])) << i;
  EXPECT_NE(cold[1].Record.DFactorCaseCount(5), cold[2].Record.DFactorCaseCount(5));
  EXPECT_NE(cold[1].Record.OF(1, 1), cold[3].Record.OF(1, 1));
  EXPECT_NE(cold[0].A, cold[1].A);
  EXPECT_NE(cold[0].FirstA, cold[1].FirstA);
}

TEST(MatrixLearningTest, SlotsAreHalvedAbove250) {
  TScriptedMessageBox box;
  auto r = testing::NewOptimizationRecord();
  TRepetitionData rd;
  rd.Repetitions = 1;  // cell (lapses + 1, 1)
  rd.Lapses = 0;
  rd.UFactor = 20;  // U-Factor category 20 of column 1
  rd.Grade = 4;
  r->SetRepetitions(1, 1, 20, 250);
  r->SetRecalls(1, 1, 20, 201);
  EXPECT_TRUE(UpdateRFactorMatrix(*r, rd).Empty());
  EXPECT_EQ(r->Repetitions(1, 1, 20), 125);  // 251 >> 1
  EXPECT_EQ(r->Recalls(1, 1, 20), 101);      // 202 >> 1
  EXPECT_EQ(r->CaseCount(1, 1), 1);
  // A damaged slot at the byte's top is halved as well, never wrapped to 0.
  r->SetRepetitions(1, 1, 20, 255);
  r->SetRecalls(1, 1, 20, 255);
  EXPECT_TRUE(UpdateRFactorMatrix(*r, rd).Empty());
  EXPECT_EQ(r->Repetitions(1, 1, 20), 128);
  EXPECT_EQ(r->Recalls(1, 1, 20), 128);
  EXPECT_TRUE(box.Errors().empty());
}

TEST(MatrixLearningTest, RFactorsAreStoredWithinTheirLimits) {
  auto r = testing::NewOptimizationRecord();
  TRepetitionData first;
  first.Repetitions = 1;
  first.UFactor = 20;
  first.Grade = 4;
  // One slot at 20 days with 226 of 240 recalled: decay = -ln(226/240)/20, so
  // the R-Factor is 20 ln 0.9 / ln(226/240) = 35.06 days, stored as 20 days.
  r->SetRepetitions(1, 1, 20, 239);
  r->SetRecalls(1, 1, 20, 225);
  ASSERT_GT(20 * std::log(0.9) / std::log(226.0 / 240), 35);
  UpdateRFactorMatrix(*r, first);
  EXPECT_EQ(r->RF(1, 1), 20000);

  TRepetitionData later;
  later.Repetitions = 4;
  later.AFactor = 2.5;  // row 5
  later.RepetitionsCategory = 3;
  later.UFactor = 1.5;
  later.Grade = 1;
  // A single failed repetition: L = -3 at U-Factor X, decay = 3 / X, R = X ln 0.9 / -3 < 1.2.
  UpdateRFactorMatrix(*r, later);
  EXPECT_EQ(r->Repetitions(5, 3, UFactorCategory(5, 3, 1.5)), 1);
  EXPECT_EQ(r->Recalls(5, 3, UFactorCategory(5, 3, 1.5)), 0);
  EXPECT_EQ(r->RF(5, 3), 1200);
}

TEST(MatrixLearningTest, DFactorLineKeepsItsValueAt36) {
  double slope = 0.8, intercept = 0.1;
  LimitDFactorLine(slope, intercept);
  EXPECT_DOUBLE_EQ(slope, 0.5);
  EXPECT_NEAR(intercept, 1.18, 1e-12);
  slope = -2;
  intercept = 1;
  LimitDFactorLine(slope, intercept);
  EXPECT_DOUBLE_EQ(slope, -0.5);
  EXPECT_NEAR(intercept, 3.6 * -2 + 1 + 1.8, 1e-12);
  EXPECT_EQ(EvaluateDFactorLine(1, 5, 1), 3);
  EXPECT_EQ(EvaluateDFactorLine(-1, 0, 1), 0);
}

TEST(MatrixLearningTest, GradesAreRecordedByForgettingIndexClass) {
  auto r = testing::NewOptimizationRecord();
  RecordGradeForForgettingIndex(*r, 2, 0.3);  // round(0.3) = 0 counts in class 1
  const double f = 10 * std::log(2 + 2.0);    // the new count is 2
  EXPECT_EQ(r->FIGradeCaseCount(1), 2);
  EXPECT_NEAR(r->FIGrade(1), 4.8 * (1 - 1 / f) + 2 / f, 1e-9);
  RecordGradeForForgettingIndex(*r, 5, 45);
  EXPECT_EQ(r->FIGradeCaseCount(30), 1);
  EXPECT_NEAR(r->FIGrade(30), 5 / (10 * std::log(3.0)), 1e-9);
  RecordGradeForForgettingIndex(*r, 3, 2.5);  // half to even: class 2
  EXPECT_EQ(r->FIGradeCaseCount(2), 2);
}

TEST(MatrixLearningTest, FirstGradesWeighTheSecondRepetitionMore) {
  auto r = testing::NewOptimizationRecord();
  TRepetitionData rd;
  rd.FirstGrade = 5;
  rd.NewAFactor = 2.5;  // category 5
  rd.Repetitions = 2;
  const double g0 = r->FirstGrade(5);
  RecordFirstGrade(*r, rd);
  EXPECT_NEAR(r->FirstGrade(5), g0 * 0.85 + 0.15 * 5, 1e-9);
  EXPECT_EQ(r->FirstGradeCaseCount(5), 2);
  rd.Repetitions = 3;
  const double g1 = r->FirstGrade(5);
  RecordFirstGrade(*r, rd);
  EXPECT_NEAR(r->FirstGrade(5), g1 * 0.93 + 0.07 * 5, 1e-9);
  for (auto [reps, lapses, first] : {std::tuple{0, 0, 5}, {1, 0, 5}, {3, 0, int{NoGrade}}}) {
    rd.Repetitions = reps;
    rd.Lapses = lapses;
    rd.FirstGrade = first;
    RecordFirstGrade(*r, rd);
  }
  EXPECT_EQ(r->FirstGradeCaseCount(5), 3);
}

// Least-squares line of equally weighted points.
void PlainLine(const std::vector<double>& x, const std::vector<double>& y, double& slope, double& intercept) {
  const double n = x.size();
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < x.size(); ++i) sx += x[i], sy += y[i], sxx += x[i] * x[i], sxy += x[i] * y[i];
  slope = (sxy / n - sx / n * sy / n) / (sxx / n - sx / n * sx / n);
  intercept = sy / n - sx / n * slope;
}

TEST(MatrixLearningTest, GradeFitsWithoutDataStayWithinLimits) {
  auto r = testing::NewOptimizationRecord();
  for (int k = 1; k <= 18; ++k) r->SetFIGradeCaseCount(k, 0);
  double a, b;
  FitGradeVsForgettingIndex(*r, a, b);
  // Every point weighs round(0) + 1: the plain line of ln(start grade) over k + 2.
  std::vector<double> x, y;
  for (int k = 1; k <= 18; ++k) x.push_back(k + 2), y.push_back(std::log(r->FIGrade(k)));
  double slope, intercept;
  PlainLine(x, y, slope, intercept);
  EXPECT_NEAR(a, std::clamp(slope, -0.2, -0.01), 1e-12);
  EXPECT_NEAR(b, std::clamp(intercept, 0.8, 1.8), 1e-12);
  EXPECT_LT(a, -0.01);

  // The first grades of a new record lie on their start curve except where it
  // was limited to 5 (A-Factors above 5.98): all weigh round(1) + 1 alike.
  FitFirstGradeVsAFactor(*r, a, b);
  x.clear(), y.clear();
  for (int c = 1; c <= 20; ++c) {
    const double af = 1.2 + 0.3 * (c - 1);
    x.push_back(af), y.push_back(std::log(5.2 - std::min(5.0, 5.2 - std::exp(2.4 - 0.67 * af))));
  }
  PlainLine(x, y, slope, intercept);
  EXPECT_NEAR(a, slope, 1e-9);
  EXPECT_NEAR(b, intercept, 1e-9);
}

TEST(MatrixLearningTest, RegressionsReportDegenerateData) {
  TScriptedMessageBox box;
  const double x[3] = {2, 2, 2}, y[3] = {1, 2, 3}, w[3] = {1, 0, 4};
  double slope = 7, intercept = 8;
  const TComputationFaults faults = LinearRegression(x, y, w, 3, slope, intercept);
  EXPECT_EQ(slope, 7);
  EXPECT_EQ(intercept, 8);
  ASSERT_EQ(faults.List().size(), 1u);
  EXPECT_EQ(faults.List()[0].Text, "Wrong linear regression input data");
  EXPECT_TRUE(box.Errors().empty());  // the operation that fits reports
  // Weights round(W) + 1: (0,0) twice, (1,1) once, (2,2) once.
  const double x2[3] = {0, 1, 2}, y2[3] = {0, 1, 2}, w2[3] = {1, 0, 0.4};
  EXPECT_TRUE(LinearRegression(x2, y2, w2, 3, slope, intercept).Empty());
  EXPECT_NEAR(slope, 1, 1e-12);
  EXPECT_NEAR(intercept, 0, 1e-12);
  const double zero[3] = {0, 0, 0};
  EXPECT_TRUE(FixedPointRegression(x2, y2, zero, 3, slope, 5).Empty());
  EXPECT_EQ(slope, 0);
  EXPECT_TRUE(FixedPointRegression(x2, y2, w2, 3, slope, 0).Empty());
  EXPECT_NEAR(slope, (1 * 0 * 0 + 0 + 0.4 * 2 * 2) / (0.4 * 4), 1e-12);
}

}  // namespace
}  // namespace kv
