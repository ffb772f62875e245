// The forgetting curves and distributions pages: measured retention against
// time with its fitted exponential, and how the collection's elements are
// spread.
#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>

#include "analysis/analysis_views.h"
#include "analysis/graph2d.h"
#include "analysis/graph3d.h"
#include "collection/data_record.h"
#include "scheduling/matrix_learning.h"
#include "scheduling/optimization_record.h"

namespace kv {

namespace {

// 100 e^(-decay t), within what a graph can hold.
double Retention(double decay, double t) {
  const double x = -decay * t;
  // clamp would let NaN through, so it is caught first. At the limit of 38 the result is about
  // 3.2e18, still finite.
  if (std::isnan(x)) return 0;
  return 100 * std::exp(std::clamp(x, -38.0, 38.0));
}

// A decay that is not finite becomes 0, which draws a flat 100 % line; the causes are gathered in
// faults for the caller.
double Decay(const TOptimizationRecord& r, int row, int column, TComputationFaults& faults) {
  const double decay = Take(ComputeForgettingCurveDecay(r, row, column), faults);
  return std::isfinite(decay) ? decay : 0;
}

}  // namespace

// Point 0 is a fixed start at 100 % with no weight; points 1 to 20 are the measured recall shares
// of the U-Factor categories. The fit is computed last because it is evaluated at the X values
// filled before it.
TComputationFaults BuildForgettingCurve(const TOptimizationRecord& r, int c, int n, TGraph& g) {
  TComputationFaults faults;
  g.Clear();
  g.XCaption = n == 1 ? "Time [days]" : "Time [U-Factor]";
  g.YCaption = "Retention [%]";
  g.Count = 21;
  g.X[0] = n == 1 ? 0 : 1;
  g.Y[0] = 100;
  g.Weights[0] = 0;
  for (int u = 1; u <= 20; ++u) {
    const uint8_t repetitions = r.Repetitions(c, n, u);
    g.X[u] = UFactorFromCategory(c, n, u);
    g.Weights[u] = repetitions;
    // A category without repetitions gets 0 instead of a division by zero; its weight of 0 tells
    // it apart from a measured 0 %.
    g.Y[u] = repetitions == 0 ? 0 : 100.0 * r.Recalls(c, n, u) / repetitions;
  }
  g.XMin = g.X[0];
  g.XMax = UFactorFromCategory(c, n, 20);
  g.XLines = 21;
  g.XDecimals = n == 1 ? 0 : 1;
  g.YMin = 0;
  g.YMax = 100;
  g.YLines = 11;
  g.ShowFitCurve = g.ShowReferenceCurve = true;
  const double decay = Decay(r, c, n, faults);
  for (int j = 0; j < 21; ++j) {
    // For later repetitions X[0] is 1, so the fit starts at 100 e^-decay and not at 100.
    g.FitCurve[j] = Retention(decay, g.X[j]);
    g.ReferenceCurve[j] = 90;
  }
  // Solves 100 e^(-decay t) = 90 for t: a decay of 0.07 gives 0.10536 / 0.07, about 1.505. A decay
  // of 0 never reaches 90 %, and the marker is set to 0.
  g.Marker = decay == 0 ? 0 : -std::log(0.9) / decay;
  g.Title = "R-Factor=" + FixedText(r.RF(c, n) / 1000.0, 3) + "   O-Factor=" + FixedText(r.OF(c, n) / 1000.0, 3) +
            "   Cases=" + std::to_string(r.CaseCount(c, n));
  return faults;
}

TComputationFaults BuildForgettingSurface(const TOptimizationRecord& r, int a, TGraph3D& g) {
  TComputationFaults faults;
  g.RowCaption = "Time (UF=[1..20])";
  g.ColumnCaption = "Repetition [1..20]";
  g.Title = "Retention";
  g.QuarterMode = true;
  for (int n = 1; n <= 20; ++n) {
    // One decay serves the whole column, so it is computed once per repetition and not for each of
    // the 20 time steps.
    const double decay = n == 1 ? Decay(r, 1, 1, faults) : Decay(r, a, n, faults);
    for (int u = 1; u <= 20; ++u) {
      const uint8_t repetitions = r.Repetitions(a, n, u);
      // Above 200 repetitions the measured share is trusted over the model.
      g.Z[u - 1][n - 1] = repetitions >= 201 ? 100.0 * r.Recalls(a, n, u) / repetitions : Retention(decay, u);
    }
  }
  return faults;
}

// Copies the counters out, adds up those the filter admits into the chosen view's points, and
// finally derives the vertical scale from the highest point.
void BuildDistribution(const TDataRecord& d, TDistribution view, TViewFilter filter, TGraph& g) {
  g.Clear();
  const bool items = filter != vfTopicsOnly, topics = filter != vfItemsOnly;
  // The record's fields are unaligned: copied out before they are read.
  const auto copy = [&](const auto& field) {
    // The buffer holds 40 bytes, so no field passed here may be larger; a shorter one leaves zeros
    // at the end.
    std::array<uint16_t, 20> out{};
    std::memcpy(out.data(), &field, sizeof field);
    return out;
  };
  const auto itemIntervals = copy(d.ItemIntervalDistribution), topicIntervals = copy(d.TopicIntervalDistribution);
  const auto itemAFactors = copy(d.ItemAFactorDistribution), topicAFactors = copy(d.TopicAFactorDistribution);
  const auto itemRepetitions = copy(d.ItemRepetitionsDistribution);
  const auto topicRepetitions = copy(d.TopicRepetitionsDistribution);
  const auto lapses = copy(d.LapsesDistribution);
  // The 0.0 makes the sum a double, the type of the graph's points.
  const auto count = [&](const std::array<uint16_t, 20>& itemCounts, const std::array<uint16_t, 20>& topicCounts,
                         int i) { return (items ? itemCounts[i] : 0) + (topics ? topicCounts[i] : 0.0); };
  g.XMin = 1;
  g.YMin = 0;
  g.ConnectPoints = true;
  double top = 1;
  uint8_t lines = 12;
  switch (view) {
    case TDistribution::Intervals:
      g.XCaption = "Interval";
      g.YCaption = "No of items";
      g.Count = 13;
      for (int i = 0; i < 13; ++i) {
        // Interval classes are powers of two: class 0 is 1 day, class 3 is 8 and class 12 is 4096.
        g.X[i] = std::ldexp(1.0, i);
        g.Y[i] = count(itemIntervals, topicIntervals, i);
      }
      g.XMax = 4096;
      break;
    case TDistribution::AFactors:
      g.XCaption = "A-Factor";
      g.YCaption = "No of elements";
      g.Count = 20;
      for (int c = 1; c <= 20; ++c) {
        // Items and topics turn a category into different A-Factors, so with both shown the axis
        // carries the bare category number.
        g.X[c - 1] = filter == vfAllElements ? c : CategoryToAFactor(c, filter == vfItemsOnly ? ItemKind : 0);
        g.Y[c - 1] = count(itemAFactors, topicAFactors, c - 1);
      }
      g.XDecimals = filter == vfAllElements ? 0 : filter == vfItemsOnly ? 1 : 3;
      g.XMax = 20;
      break;
    case TDistribution::Repetitions:
      g.XCaption = "Repetitions";
      g.YCaption = "No of items";
      g.Count = 20;
      for (int n = 1; n <= 20; ++n) {
        g.X[n - 1] = n;
        g.Y[n - 1] = count(itemRepetitions, topicRepetitions, n - 1);
      }
      g.XMax = 20;
      break;
    case TDistribution::Lapses:
      g.XCaption = "Memory lapses";
      g.YCaption = "No of items";
      g.Count = 15;
      for (int l = 0; l < 15; ++l) {
        g.X[l] = l;
        g.Y[l] = items ? lapses[l] : 0;
      }
      // Topics have no lapses: those of repetition classes 1 to 15 count at 0.
      if (topics)
        for (int n = 0; n < 15; ++n) g.Y[0] += topicRepetitions[n];
      g.XMax = 15;
      break;
  }
  g.XLines = static_cast<uint8_t>(g.Count);
  for (int j = 0; j < g.Count; ++j) {
    // Equal weights give equal dots: here the height alone carries the count.
    g.Weights[j] = 4;
    top = std::max(top, g.Y[j]);
  }
  if (view == TDistribution::AFactors) {
    // The calibration of 1 keeps its 12 lines when a count outgrows it.
    double calibrated = 1;
    TGraph::ComputeCalibrations(calibrated, lines);
    top = std::max(calibrated, top);
  } else {
    // Both arguments are rewritten. Without any counts top is still 1, and the scale comes out as
    // 11 with 12 lines.
    TGraph::ComputeCalibrations(top, lines);
  }
  g.YMax = top;
  g.YLines = lines;
}

}  // namespace kv
