// The matrices page: the algorithm's matrices as numbers, and the edits of
// the R-Factor and cases matrices stored back into the record.
#include <QString>
#include <algorithm>
#include <cmath>

#include "analysis/analysis_views.h"
#include "foundation/conversions.h"
#include "scheduling/matrix_learning.h"
#include "scheduling/optimization_record.h"

namespace kv {

std::string FixedText(double v, int decimals) {
  if (!std::isfinite(v)) return "-";
  return QString::number(v, 'f', decimals).toStdString();
}

// Strips trailing zeros: "0.500" becomes "0.5" and "2.000" becomes "2". A tiny negative number
// would end as "-0" and is shown as "0".
std::string ShortText(double v) {
  std::string s = FixedText(v, 3);
  // The "-" of a value that is not finite has no point and leaves here, before the stripping.
  if (s.find('.') == std::string::npos) return s;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

namespace {

// Keeps the cells narrow: 12.345 gives "12.3", 1.876 gives "1.88".
std::string FactorText(double v) { return FixedText(v, v > 9 ? 1 : 2); }

}  // namespace

std::string IntervalText(double days) {
  if (!(days < 31)) {
    // Months have 30 days and years 12 such months, so 360 days is "1.0y" and 45 days "1.5m".
    double value = days / 30;
    const char* unit = "m";
    if (value >= 12) {
      value /= 12;
      unit = "y";
      if (!(value < 40)) return "-";
    }
    return FixedText(value, value < 4 ? 1 : 0) + unit;
  }
  return FixedText(days, 1);
}

bool MatrixEditable(TMatrixView view) { return view == TMatrixView::Cases; }

TPendingMatrixEdit EditOfView(TMatrixView view) {
  switch (view) {
    case TMatrixView::RFMatrix: return meRFactors;
    case TMatrixView::Cases: return meCases;
    case TMatrixView::OFMatrix:
    case TMatrixView::Intervals:
    case TMatrixView::DFactors: return meNone;
  }
  return meNone;
}

TMatrixTexts MatrixView(const TOptimizationRecord& r, TMatrixView view) {
  TMatrixTexts t;
  for (int c = 1; c <= 20; ++c) {
    // Starts anew for each category; the product below relies on n running upwards.
    double interval = r.OF(1, 1) / 1000.0;
    for (int n = 1; n <= 20; ++n) {
      std::string& cell = t[n - 1][c - 1];
      switch (view) {
        case TMatrixView::OFMatrix: cell = FactorText(r.OF(c, n) / 1000.0); break;
        case TMatrixView::RFMatrix: cell = FactorText(r.RF(c, n) / 1000.0); break;
        case TMatrixView::Cases: cell = r.CaseCount(c, n) == 0 ? "-" : std::to_string(r.CaseCount(c, n)); break;
        case TMatrixView::Intervals:
          // Row n holds the interval before repetition n + 1.
          if (n > 1) interval *= r.OF(c, n) / 1000.0;
          cell = IntervalText(interval);
          break;
        case TMatrixView::DFactors:
          cell = "-";
          // This view uses two rows only: the D-Factor in the first, its number of cases in the
          // second.
          if (c >= 2 && n == 1) cell = FixedText(r.DFactor(c) / 10000.0, 2);
          if (c >= 2 && n == 2) {
            const uint16_t cases = r.DFactorCaseCount(c);
            // Large counts are shortened to thousands: 12345 becomes "12t", while 9999 stays in
            // full.
            cell = cases >= 10000 ? std::to_string(std::lround(cases / 1000.0)) + "t" : std::to_string(cases);
          }
          break;
      }
    }
  }
  return t;
}

TComputationFaults SaveMatrixEdits(TOptimizationRecord& r, TPendingMatrixEdit edit, const TMatrixTexts& cells) {
  TComputationFaults faults;
  // Without a pending edit the record stays untouched, and the O-Factors are not re-estimated
  // either.
  if (edit != meRFactors && edit != meCases) return faults;
  for (int c = 1; c <= 20; ++c)
    for (int n = 1; n <= 20; ++n) {
      double value = 0;
      int code = 0;
      ValDecimal(cells[n - 1][c - 1], value, code);
      if (code != 0 || !std::isfinite(value)) continue;  // not a number: the cell is skipped
      if (edit == meRFactors) {
        // The first repetition holds days, the others factors. Taking min after max stays defined
        // even if the category's A-Factor were below 1.2, where clamp would not be; the upper
        // limit then wins.
        value = n == 1 ? std::clamp(value, 0.5, 20.0) : std::min(std::max(value, 1.2), ItemCategoryAFactor(c));
        r.SetRF(c, n, static_cast<uint16_t>(std::lround(value * 1000)));
      } else {
        // Held within range before the cast, so 70000 is stored as 65535 and does not wrap around.
        r.SetCaseCount(c, n, static_cast<uint16_t>(std::lround(std::clamp(value, 0.0, 65535.0))));
      }
    }
  faults.Add(ReestimateOFMatrix(r));
  return faults;
}

}  // namespace kv
