// The graphs, approximations and 3-D graphs pages: the algorithm's learned
// data with the curves it fits to them.
#include <algorithm>
#include <cmath>

#include "analysis/analysis_views.h"
#include "analysis/graph2d.h"
#include "analysis/graph3d.h"
#include "foundation/conversions.h"
#include "scheduling/matrix_learning.h"
#include "scheduling/optimization_record.h"

namespace kv {

namespace {

// e^x for a fitted exponent; an unreadable exponent gives 0.
double Exp(double x) {
  if (std::isnan(x)) return 0;
  return std::exp(std::clamp(x, -38.0, 38.0));
}

// clamp returns NaN unchanged, so an unreadable value is placed at the lower limit instead.
double Held(double v, double lo, double hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }

void Scale(TGraph& g, double xMin, double xMax, int xLines, int xDecimals, double yMax, int yLines, int yDecimals) {
  g.XMin = xMin;
  g.XMax = xMax;
  g.XLines = static_cast<uint8_t>(xLines);
  g.XDecimals = static_cast<uint8_t>(xDecimals);
  g.YMin = 0;
  g.YMax = yMax;
  g.YLines = static_cast<uint8_t>(yLines);
  g.YDecimals = static_cast<uint8_t>(yDecimals);
}

}  // namespace

// Each case sets its axes, fits a and b from the record, then fills the points with their weights
// and the fitted curve. Failures are collected while the graph is still completed, so the caller
// gets both.
TComputationFaults BuildFitGraph(const TOptimizationRecord& r, TFitGraph view, TGraph& g) {
  TComputationFaults faults;
  g.Clear();
  g.ConnectPoints = true;
  g.ShowFitCurve = true;
  double a = 0, b = 0;
  switch (view) {
    case TFitGraph::FirstGrade:
      g.XCaption = "A-Factor";
      g.YCaption = "Grade";
      g.Count = 20;
      // Categories lie 0.3 apart from 1.2, so category 20 is at 1.2 + 19 * 0.3 = 6.9 and each has
      // its own grid line. Grades 0 to 5 on 11 lines are 0.5 apart.
      Scale(g, 1.2, 6.9, 20, 1, 5, 11, 1);
      faults.Add(FitFirstGradeVsAFactor(r, a, b));
      for (int c = 1; c <= 20; ++c) {
        g.X[c - 1] = ItemCategoryAFactor(c);
        g.Y[c - 1] = r.FirstGrade(c);
        g.Weights[c - 1] = r.FirstGradeCaseCount(c);
        g.FitCurve[c - 1] = FirstGradeFromAFactor(g.X[c - 1], a, b);
      }
      break;
    case TFitGraph::GradeVsForgettingIndex:
      g.XCaption = "Expected forgetting index";
      g.YCaption = "Grade";
      g.Count = 18;
      Scale(g, 3, 20, 18, 0, 5, 11, 1);
      faults.Add(FitGradeVsForgettingIndex(r, a, b));
      for (int k = 1; k <= 18; ++k) {
        // The 18 classes stand for indices 3 to 20, hence the shift by 2.
        g.X[k - 1] = k + 2;
        g.Y[k - 1] = r.FIGrade(k);
        g.Weights[k - 1] = r.FIGradeCaseCount(k);
        g.FitCurve[k - 1] = Held(Exp(a * g.X[k - 1] + b), 0, 5);
      }
      g.Title = "A=" + ShortText(a) + "   B=" + ShortText(b) + "      Grade=Exp(A*FI+B)";
      break;
    case TFitGraph::DFactor:
      g.XCaption = "A-Factor";
      g.YCaption = "D-Factor";
      g.Count = 20;
      Scale(g, 1.2, 6.9, 20, 1, 3, 16, 1);
      faults.Add(ComputeOFMatrixAB(r, a, b));
      // Category 1 has no D-Factor in the record, so a fixed point of 1.0 with weight 1 takes its
      // place.
      g.X[0] = 1.2;
      g.Y[0] = 1.0;
      g.Weights[0] = 1;
      for (int c = 2; c <= 20; ++c) {
        g.X[c - 1] = ItemCategoryAFactor(c);
        // D-Factors are stored in ten-thousandths: 8000 is 0.8.
        g.Y[c - 1] = r.DFactor(c) / 10000.0;
        g.Weights[c - 1] = r.DFactorCaseCount(c);
      }
      for (int c = 1; c <= 20; ++c) {
        // The evaluation can throw. Catching inside the loop lets the remaining categories still
        // get their values.
        try {
          g.FitCurve[c - 1] = EvaluateDFactorLine(a, b, g.X[c - 1]);
        } catch (const std::exception&) {
          faults.Add("Cannot evaluate the D-Factor line");
        }
      }
      break;
    case TFitGraph::FirstInterval:
      g.XCaption = "Lapses";
      g.YCaption = "Interval";
      g.Count = 20;
      Scale(g, 0, 19, 20, 0, 20, 11, 0);
      faults.Add(ApproximateFirstInterval(r, a, b));
      for (int k = 1; k <= 20; ++k) {
        // Row k of the first repetition belongs to k - 1 lapses.
        g.X[k - 1] = k - 1;
        g.Y[k - 1] = r.RF(k, 1) / 1000.0;
        // The added 1 keeps a cell without cases from weighing 0; 4 cases weigh 5.
        g.Weights[k - 1] = r.CaseCount(k, 1) + 1;
        g.FitCurve[k - 1] = Held(Exp(a * g.X[k - 1] + b), 0, 20);
      }
      break;
  }
  return faults;
}

// Draws two curves of one shape, (AF - 1.2) * k^-D + 1.2: the fit takes D from this category
// alone, the reference takes it from the line fitted across the categories.
TComputationFaults BuildApproximation(TOptimizationRecord& r, int c, TGraph& g) {
  TComputationFaults faults;
  g.Clear();
  const double af = ItemCategoryAFactor(c);
  g.XCaption = "Repetition";
  g.YCaption = "RFs for AF=" + FixedText(af, 1);
  g.Count = 19;
  g.XMin = 2;
  g.XMax = 20;
  g.XLines = 19;
  g.YMin = 1.2;
  g.YMax = 5.1;
  g.YLines = 14;
  g.YDecimals = 2;
  if (af > 5.1) {
    g.YMax = af;
    g.YLines = static_cast<uint8_t>(std::lround((af - 1.2) / 0.3) + 1);
  }
  g.ShowFitCurve = g.ShowReferenceCurve = g.ConnectPoints = true;
  double d = 0;
  if (c >= 2) {
    // Must come before the D-Factor is read, since this call stores the new value in the record.
    faults.Add(ComputeDFactor(r, c));
    d = r.DFactor(c) / 10000.0;
    g.Title = "DF=" + FixedText(d, 3) + "   Green=OFs   Red=Best RF fit";
  }
  double a = 0, b = 0;
  faults.Add(ComputeOFMatrixAB(r, a, b));
  // Stays 0 if the line cannot be evaluated; the reference curve is then flat at the A-Factor.
  double model = 0;
  try {
    model = EvaluateDFactorLine(a, b, af);
  } catch (const std::exception&) {
    faults.Add("Cannot evaluate the D-Factor line");
  }
  for (int k = 1; k <= 19; ++k) {
    const int n = k + 1;
    g.X[k - 1] = n;
    g.Y[k - 1] = r.RF(c, n) / 1000.0;
    g.Weights[k - 1] = r.CaseCount(c, n) + 1;
    // The power is taken through logarithms: with AF 2.1, D 0.8 and k 2 it is 0.9 * 2^-0.8 + 1.2,
    // about 1.72. Category 1 is set directly because its AF - 1.2 is 0, which has no logarithm.
    g.FitCurve[k - 1] = c == 1 ? 1.2 : Held(Exp(-d * std::log(k) + std::log(af - 1.2)) + 1.2, g.YMin, g.YMax);
    try {
      g.ReferenceCurve[k - 1] = PowerClamped(k, -model) * (af - 1.2) + 1.2;
    } catch (const std::exception&) {
      g.ReferenceCurve[k - 1] = 1.2;
      faults.Add("Cannot compute the O-Factor curve");
    }
  }
  return faults;
}

void BuildSurface(const TOptimizationRecord& r, TSurface view, TGraph3D& g) {
  g.RowCaption = "A-Factor";
  g.ColumnCaption = "Repetition [1..20]";
  g.QuarterMode = true;
  for (int c = 1; c <= 20; ++c)
    for (int n = 1; n <= 20; ++n) {
      double& z = g.Z[c - 1][n - 1];
      switch (view) {
        case TSurface::RFactors: z = r.RF(c, n) / 1000.0; break;
        case TSurface::OFactors: z = r.OF(c, n) / 1000.0; break;
        // One is added as in the weights of the graphs, so an empty cell stands at height 1.
        case TSurface::Cases: z = r.CaseCount(c, n) + 1; break;
      }
      // The first intervals (days) would dwarf the factors.
      if (n == 1 && view != TSurface::Cases) z = std::min(z, 6.9);
    }
  switch (view) {
    case TSurface::RFactors: g.Title = "R-Factor"; break;
    case TSurface::OFactors: g.Title = "O-Factor"; break;
    case TSurface::Cases: g.Title = "Cases"; break;
  }
}

}  // namespace kv
