// The analysis views built from a fixture optimization record and .kno
// record, with values checked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "analysis/analysis_views.h"
#include "analysis/graph2d.h"
#include "analysis/graph3d.h"
#include "collection/data_record.h"
#include "scheduling/matrix_learning.h"
#include "testing/optimization_fixture.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

using testing::NewOptimizationRecord;

// The cases sit around the changes of unit. 30.94 is still days, 150 days are 5 whole months, 4380
// / 30 / 12 is 12.2 years, and 14600 gives 40.6 years, past the last length shown.
TEST(AnalysisMatrices, IntervalTextsByDaysMonthsAndYears) {
  const std::pair<double, const char*> cases[] = {{5, "5.0"},     {30.94, "30.9"}, {45, "1.5m"},   {150, "5m"},
                                                  {360, "1.0y"},  {4380, "12y"},  {14600, "-"},   {1e300, "-"},
                                                  {INFINITY, "-"}};
  for (auto [days, text] : cases) EXPECT_EQ(IntervalText(days), text) << days;
}

// Sets single cells of a new record and looks them up in the texts. The setters take category then
// repetition counted from 1, the texts repetition then category counted from 0, so SetOF(3, 4) is
// found at [3][2].
TEST(AnalysisMatrices, ViewsShowTheRecordsCells) {
  auto r = NewOptimizationRecord();
  r->SetOF(3, 4, 12345);
  r->SetRF(2, 5, 1876);
  r->SetCaseCount(7, 1, 42);
  r->SetDFactor(2, 12345);
  // These two counts lie on either side of 10000, where the text changes to thousands.
  r->SetDFactorCaseCount(5, 12345);
  r->SetDFactorCaseCount(6, 9999);
  EXPECT_EQ(MatrixView(*r, TMatrixView::OFMatrix)[3][2], "12.3");
  EXPECT_EQ(MatrixView(*r, TMatrixView::RFMatrix)[4][1], "1.88");
  const TMatrixTexts cases = MatrixView(*r, TMatrixView::Cases);
  EXPECT_EQ(cases[0][6], "42");
  EXPECT_EQ(cases[0][5], "-");
  const TMatrixTexts d = MatrixView(*r, TMatrixView::DFactors);
  // The stored 12345 is 1.2345, cut to two decimals.
  EXPECT_EQ(d[0][1], "1.23");
  EXPECT_EQ(d[1][4], "12t");
  EXPECT_EQ(d[1][5], "9999");
  EXPECT_EQ(d[0][0], "-") << "category 1 has no D-Factor";
  EXPECT_EQ(d[2][3], "-");
  // A new collection: one first interval in every column, each later row the
  // one before times the column's O-Factor.
  const TMatrixTexts i = MatrixView(*r, TMatrixView::Intervals);
  // Read from the record rather than written as a number, so the check follows whatever first
  // interval the fixture holds.
  const double first = r->OF(1, 1) / 1000.0;
  for (int c = 0; c < 20; ++c) EXPECT_EQ(i[0][c], IntervalText(first)) << c;
  // Index 9 is category 10; its second row is the first interval times the O-Factor of repetition
  // 2.
  EXPECT_EQ(i[1][9], IntervalText(first * r->OF(10, 2) / 1000.0));
  EXPECT_EQ(i[2][9], IntervalText(first * r->OF(10, 2) / 1000.0 * r->OF(10, 3) / 1000.0));
  EXPECT_TRUE(MatrixEditable(TMatrixView::Cases));
  EXPECT_FALSE(MatrixEditable(TMatrixView::RFMatrix));
}

// Four typed texts cover the paths of a cell: no number, too large, negative, and a fraction with
// a comma. Afterwards the limits of the R-Factors are tried at both ends.
TEST(AnalysisMatrices, SavedEditsAreParsedHeldWithinRangeAndReestimated) {
  auto r = NewOptimizationRecord();
  TMatrixTexts cells = MatrixView(*r, TMatrixView::Cases);
  cells[0][0] = "abc";
  cells[1][0] = "70000";
  cells[2][0] = "-3";
  cells[3][0] = "17,6";
  // The expected record starts as a byte copy and gets the same changes by hand, so the comparison
  // below also catches a write to any other field.
  auto expected = NewOptimizationRecord();
  std::memcpy(expected.get(), r.get(), sizeof *r);
  expected->SetCaseCount(1, 2, 65535);
  expected->SetCaseCount(1, 3, 0);
  expected->SetCaseCount(1, 4, 18);
  // Saving ends with this step, so the expected record needs it too before the two can match.
  EXPECT_TRUE(ReestimateOFMatrix(*expected).Empty());

  // Comes before the real save, while the record still has its initial counts to compare with.
  EXPECT_TRUE(SaveMatrixEdits(*r, meNone, cells).Empty());
  EXPECT_EQ(r->CaseCount(1, 2), 0) << "nothing without a pending edit";
  EXPECT_TRUE(SaveMatrixEdits(*r, meCases, cells).Empty());
  EXPECT_EQ(r->CaseCount(1, 1), 0) << "abc is skipped";
  EXPECT_EQ(std::memcmp(r.get(), expected.get(), sizeof *r), 0) << "cells stored and the O-Factors re-estimated";

  TMatrixTexts rf = MatrixView(*r, TMatrixView::RFMatrix);
  rf[0][4] = "30";    // first interval: at most 20
  rf[0][5] = "0.1";   // at least 0.5
  rf[1][0] = "5";     // category 1 (A-Factor 1.2): at most 1.2
  rf[2][19] = "0.3";  // at least 1.2
  rf[2][18] = "7.5";  // at most 6.6
  SaveMatrixEdits(*r, meRFactors, rf);
  // R-Factors are stored in thousandths, so 20000 is the limit of 20 days.
  EXPECT_EQ(r->RF(5, 1), 20000);
  EXPECT_EQ(r->RF(6, 1), 500);
  EXPECT_EQ(r->RF(1, 2), 1200);
  EXPECT_EQ(r->RF(20, 3), 1200);
  // Category 19 has the A-Factor 1.2 + 18 * 0.3 = 6.6, its upper limit.
  EXPECT_EQ(r->RF(19, 3), 6600);
}

// One graph object serves three views in turn, so each build must replace the points and scales of
// the one before.
TEST(AnalysisFits, FitGraphsTakeTheirPointsAndRanges) {
  auto r = NewOptimizationRecord();
  // Row 3 of the first repetition means 2 lapses, so the value is expected at index 2, where X is
  // 2 as well.
  r->SetRF(3, 1, 7500);
  r->SetCaseCount(3, 1, 4);
  r->SetDFactor(4, 8000);
  r->SetDFactorCaseCount(4, 9);
  r->SetFIGrade(5, 3.5);
  r->SetFIGradeCaseCount(5, 11);
  TGraph g;
  BuildFitGraph(*r, TFitGraph::FirstInterval, g);
  EXPECT_EQ(g.Count, 20);
  EXPECT_EQ(g.X[2], 2);
  EXPECT_EQ(g.Y[2], 7.5);
  // The 4 cases set above plus 1.
  EXPECT_EQ(g.Weights[2], 5);
  EXPECT_EQ(g.YMax, 20);
  EXPECT_EQ(g.YLines, 11);
  EXPECT_EQ(g.XLines, 20);
  EXPECT_TRUE(g.ShowFitCurve && g.ConnectPoints && !g.ShowReferenceCurve);
  for (int k = 0; k < 20; ++k) EXPECT_TRUE(g.FitCurve[k] >= 0 && g.FitCurve[k] <= 20) << k;

  BuildFitGraph(*r, TFitGraph::DFactor, g);
  EXPECT_EQ(g.X[0], 1.2);
  EXPECT_EQ(g.Y[0], 1.0);
  EXPECT_EQ(g.Weights[0], 1);
  // Index 3 is category 4: 1.2 + 3 * 0.3.
  EXPECT_DOUBLE_EQ(g.X[3], 2.1);
  EXPECT_EQ(g.Y[3], 0.8);
  EXPECT_EQ(g.Weights[3], 9);
  EXPECT_EQ(g.YMax, 3);
  EXPECT_EQ(g.YLines, 16);

  BuildFitGraph(*r, TFitGraph::GradeVsForgettingIndex, g);
  EXPECT_EQ(g.Count, 18);
  // Class 5 stands for a forgetting index of 5 + 2.
  EXPECT_EQ(g.X[4], 7);
  EXPECT_NEAR(g.Y[4], 3.5, 1e-9);
  EXPECT_EQ(g.Weights[4], 11);
  // The fit is repeated here to get the coefficients that the title must show.
  double a = 0, b = 0;
  FitGradeVsForgettingIndex(*r, a, b);
  EXPECT_EQ(g.Title, "A=" + ShortText(a) + "   B=" + ShortText(b) + "      Grade=Exp(A*FI+B)");
  EXPECT_EQ(ShortText(0.5), "0.5");
  EXPECT_EQ(ShortText(-0.12345), "-0.123");
  EXPECT_EQ(ShortText(2), "2");
}

TEST(AnalysisFits, ApproximationsRaiseTheTopForHighAFactors) {
  auto r = NewOptimizationRecord();
  TGraph g;
  // For category 1 the factor AF - 1.2 is 0, so both curves lie flat at 1.2 whatever the exponent.
  // It has no D-Factor, which leaves the title empty.
  BuildApproximation(*r, 1, g);
  EXPECT_EQ(g.Title, "");
  for (int k = 0; k < 19; ++k) {
    EXPECT_DOUBLE_EQ(g.FitCurve[k], 1.2) << k;
    EXPECT_DOUBLE_EQ(g.ReferenceCurve[k], 1.2) << k;
  }
  EXPECT_EQ(g.YCaption, "RFs for AF=1.2");
  BuildApproximation(*r, 20, g);
  EXPECT_DOUBLE_EQ(g.YMax, 6.9);
  EXPECT_EQ(g.YLines, 20);
  // Category 14 sits exactly at 5.1, which does not raise the top. Built after category 20, it
  // also shows that the scale returns to its usual 14 lines.
  BuildApproximation(*r, 14, g);
  EXPECT_DOUBLE_EQ(g.YMax, 5.1);
  EXPECT_EQ(g.YLines, 14);
  EXPECT_EQ(g.Title.rfind("DF=", 0), 0u);
  EXPECT_NE(g.Title.find("   Green=OFs   Red=Best RF fit"), std::string::npos);
  // Point 1 of the red curve is the A-Factor itself: (AF - 1.2) * 1^-D + 1.2.
  EXPECT_NEAR(g.FitCurve[0], 5.1, 1e-9);
  EXPECT_EQ(g.X[0], 2);
  // Index 0 is repetition 2, the first one drawn.
  EXPECT_EQ(g.Weights[0], r->CaseCount(14, 2) + 1);
}

TEST(AnalysisCurves, ACellWithoutCountersShowsTheDefaultDecay) {
  auto r = NewOptimizationRecord();
  TGraph g;
  EXPECT_TRUE(BuildForgettingCurve(*r, 5, 3, g).Empty());
  EXPECT_EQ(g.Count, 21);
  for (int j = 0; j < 21; ++j) EXPECT_EQ(g.Weights[j], 0);
  // Without cases the decay is -ln 0.9 / R-Factor: the red curve crosses
  // 90 % at the R-Factor, where the marker stands.
  EXPECT_NEAR(g.Marker, r->RF(5, 3) / 1000.0, 1e-9);
  EXPECT_EQ(g.ReferenceCurve[7], 90);
  // X[0] is 1 for a later repetition, so the curve has already fallen by one unit of time here.
  EXPECT_NEAR(g.FitCurve[0], 100 * std::exp(std::log(0.9) / (r->RF(5, 3) / 1000.0)), 1e-9);
  EXPECT_EQ(g.XCaption, "Time [U-Factor]");
  EXPECT_EQ(g.XDecimals, 1);
  EXPECT_DOUBLE_EQ(g.XMax, UFactorFromCategory(5, 3, 20));
  EXPECT_EQ(g.Title.rfind("R-Factor=", 0), 0u);
}

// First a measured cell of the first repetition, where time runs in days from 0, then a record
// whose decay cannot be computed.
TEST(AnalysisCurves, MeasuredSharesAndAGuardedDecay) {
  testing::TScriptedMessageBox box;
  auto r = NewOptimizationRecord();
  // 230 recalls out of 255 repetitions make 90.196 %; 255 is also the largest count a byte can
  // hold.
  r->SetRepetitions(2, 1, 4, 255);
  r->SetRecalls(2, 1, 4, 230);
  r->SetCaseCount(2, 1, 1);
  TGraph g;
  BuildForgettingCurve(*r, 2, 1, g);
  EXPECT_EQ(g.XCaption, "Time [days]");
  EXPECT_EQ(g.X[0], 0);
  EXPECT_EQ(g.X[4], 4);
  EXPECT_NEAR(g.Y[4], 90.196, 1e-3);
  EXPECT_EQ(TGraph::DotRadius(g.Weights[4]), 12);
  // An R-Factor of 0 has no decay of its own: the default stands, reported.
  r->SetRF(6, 2, 0);
  const TComputationFaults faults = BuildForgettingCurve(*r, 6, 2, g);
  ASSERT_FALSE(faults.Empty());
  EXPECT_EQ(faults.List()[0].Text, "Cannot compute forgetting curve decay");
  // The decay used in its place is 0.07, which puts the marker at about 1.505.
  EXPECT_NEAR(g.Marker, -std::log(0.9) / 0.07, 1e-9);
  EXPECT_TRUE(std::isfinite(g.FitCurve[20]));
}

// Two neighbouring cells lie on either side of the limit: 200 repetitions still show the model,
// 201 show the measured share.
TEST(AnalysisCurves, SurfacesTrustMeasuredSharesAbove200Repetitions) {
  auto r = NewOptimizationRecord();
  r->SetRepetitions(3, 4, 5, 200);
  r->SetRecalls(3, 4, 5, 100);
  r->SetRepetitions(3, 4, 6, 201);
  r->SetRecalls(3, 4, 6, 100);
  TGraph3D g;
  BuildForgettingSurface(*r, 3, g);
  const double decay = ComputeForgettingCurveDecay(*r, 3, 4).Value;
  // Z is indexed by time step then repetition, so [4][3] is step 5 of repetition 4.
  EXPECT_NEAR(g.Z[4][3], 100 * std::exp(-decay * 5), 1e-9);
  // 100 recalls of 201 are about 49.75 %, where the model would give another value.
  EXPECT_NEAR(g.Z[5][3], 100.0 * 100 / 201, 1e-9);
  EXPECT_EQ(g.Title, "Retention");

  // A first interval of 30 days, far above the largest factor, to reach the limit of 6.9.
  r->SetRF(4, 1, 30000);
  r->SetCaseCount(4, 2, 7);
  BuildSurface(*r, TSurface::RFactors, g);
  EXPECT_EQ(g.Z[3][0], 6.9) << "first intervals held at 6.9";
  BuildSurface(*r, TSurface::Cases, g);
  EXPECT_EQ(g.Z[3][1], 8);
  EXPECT_EQ(g.Title, "Cases");
  EXPECT_EQ(g.RowCaption, "A-Factor");
}

// Begins with an empty record, where each view falls back to the same scale, then adds counts to
// see the filters, the top and the lapses.
TEST(AnalysisDistributions, CountsByFilterWithTheirCalibratedTop) {
  TDataRecord d{};
  TGraph g;
  for (TDistribution view : {TDistribution::Intervals, TDistribution::AFactors, TDistribution::Repetitions,
                             TDistribution::Lapses}) {
    BuildDistribution(d, view, vfAllElements, g);
    EXPECT_EQ(g.YMax, 11);
    EXPECT_EQ(g.YLines, 12);
    EXPECT_EQ(g.Weights[0], 4);
    EXPECT_EQ(g.XMin, 1);
  }
  uint16_t items[20] = {}, topics[20] = {};
  // Index 2 is category 3, filled for both kinds, so the three filters must give 50, 30 and 20.
  items[2] = 30;
  topics[2] = 20;
  topics[19] = 1;
  std::memcpy(&d.ItemAFactorDistribution, items, sizeof d.ItemAFactorDistribution);
  std::memcpy(&d.TopicAFactorDistribution, topics, sizeof d.TopicAFactorDistribution);
  BuildDistribution(d, TDistribution::AFactors, vfAllElements, g);
  EXPECT_EQ(g.Y[2], 50);
  EXPECT_EQ(g.YMax, 50) << "raised to the count, its 12 lines staying";
  EXPECT_EQ(g.YLines, 12);
  BuildDistribution(d, TDistribution::AFactors, vfItemsOnly, g);
  EXPECT_EQ(g.Y[2], 30);
  // As items, category 3 is the A-Factor 1.2 + 2 * 0.3; with all elements it would be plain 3.
  EXPECT_DOUBLE_EQ(g.X[2], 1.8);
  EXPECT_EQ(g.XDecimals, 1);
  BuildDistribution(d, TDistribution::AFactors, vfTopicsOnly, g);
  EXPECT_EQ(g.Y[2], 20);
  EXPECT_EQ(g.XDecimals, 3);

  uint16_t lapses[15] = {}, topicReps[20] = {};
  lapses[0] = 3;
  lapses[4] = 7;
  topicReps[0] = 2;
  topicReps[14] = 5;
  topicReps[15] = 100;  // repetition class 16 counts nowhere
  std::memcpy(&d.LapsesDistribution, lapses, sizeof d.LapsesDistribution);
  std::memcpy(&d.TopicRepetitionsDistribution, topicReps, sizeof d.TopicRepetitionsDistribution);
  BuildDistribution(d, TDistribution::Lapses, vfTopicsOnly, g);
  // The topics' classes 1 and 15 add up to 2 + 5; the 7 items at 4 lapses are filtered out.
  EXPECT_EQ(g.Y[0], 7);
  EXPECT_EQ(g.Y[4], 0);
  BuildDistribution(d, TDistribution::Lapses, vfAllElements, g);
  // The 3 items without lapses join the 7 topics.
  EXPECT_EQ(g.Y[0], 10);
  EXPECT_EQ(g.Y[4], 7);
  BuildDistribution(d, TDistribution::Lapses, vfItemsOnly, g);
  EXPECT_EQ(g.Y[0], 3);
  EXPECT_EQ(g.Count, 15);
  BuildDistribution(d, TDistribution::Intervals, vfAllElements, g);
  // The last of 13 classes is 2^12 days.
  EXPECT_EQ(g.X[12], 4096);
  EXPECT_EQ(g.XMax, 4096);
  EXPECT_EQ(g.XLines, 13);
}

}  // namespace
}  // namespace kv
