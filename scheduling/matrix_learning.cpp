/*
 * Learns from graded repetitions: it counts recalls in a matrix cell, refits that cell's
 * forgetting curve to get its R-Factor, and derives the OF matrix from the R-Factors.
 * UpdateRFactorMatrix handles the one cell; ReestimateOFMatrix then fits column 1, finds a
 * D-Factor for rows 2 to 20, lays a line through them and fills the other columns from that line.
 * Grade averages are kept apart and feed two regressions of their own. The matrix steps return
 * their failures as faults and go on with presets or stored values, and a per-thread memo skips
 * fits whose inputs are unchanged.
 */
#include "scheduling/matrix_learning.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/rounding.h"

namespace kv {

namespace {
// A curve e^(-decay * U) falls to 0.9 at U = -ln(0.9) / decay; a decay of 0.07 gives 0.10536 /
// 0.07 = 1.505.
const double MatrixLn09 = std::log(0.9);

void CheckPointCount(int n) {
  // The regressions call this inside their try blocks, so a bad count reaches their callers as a
  // fault.
  if (n < 1 || n > MaxRegressionPoints) throw std::out_of_range("Range check error");
}

uint16_t Increment(uint16_t count) { return count < MaxCaseCount ? count + 1 : count; }

// ln(n - 1) of the repetition numbers n = 2..20, taken once: the D-Factor
// fits and the OF matrix raise these bases over and over. Taken at the
// first fit, not as the program starts, which most starts never need.
struct TLnRepetitions {
  // Indexed by n itself; entries 0 and 1 are unused, and n = 2 gives ln 1 = 0.
  double Value[21] = {};
  TLnRepetitions() {
    for (int n = 2; n <= 20; ++n) Value[n] = std::log(n - 1);
  }
};
const TLnRepetitions& LnRepetition() {
  // Built at the first call, and once only even if several threads arrive together.
  static const TLnRepetitions ln;
  return ln;
}

// A repetition changes one matrix cell, yet every repetition re-estimates
// the whole OF matrix. The re-estimation steps are pure functions of a few
// record fields, so each remembers its last inputs and result and copies the
// result when the inputs come again: the same numbers, computed once.
struct TDFactorMemo {
  // The two arrays are the key, columns 3 to 20 of one row; the last two fields are the result.
  bool Valid = false;
  uint16_t RFactors[18];
  uint16_t Cases[18];
  uint16_t DFactor;
  uint16_t DFactorCases;
};
struct TOFMatrixMemo {
  bool Valid = false;
  double Slope;
  double Intercept;
  uint16_t Rows[20][19];  // columns 2..20
};
struct TFirstIntervalMemo {
  bool Valid = false;
  uint16_t Key[2][20];  // column 1 of the R-Factors and of the cases
  uint16_t Intervals[20];
};
struct TGradeFitMemo {
  bool Valid = false;
  TReal48 Grades[18];
  uint16_t Cases[18];
  double A, B;
};
// Logarithms of stored grades: a commit changes one grade of a table, so the
// next fit takes the others' logarithms from here.
template <int N>
struct TGradeLogs {
  bool Valid[N] = {};
  TReal48 Grades[N];
  double Values[N];
  // Each slot remembers the latest grade seen at its index. compute must depend on that grade
  // alone, since a match skips it. If it throws, the slot keeps its old grade and value, which
  // still belong together.
  template <typename F>
  double Get(int i, const TReal48& grade, F compute) {
    if (Valid[i] && Grades[i] == grade) return Values[i];
    const double v = compute();
    Grades[i] = grade;
    Values[i] = v;
    Valid[i] = true;
    return v;
  }
};
struct TReestimationMemo {
  TFirstIntervalMemo FirstIntervals;
  TDFactorMemo DFactors[19];  // categories 2..20
  TOFMatrixMemo OFMatrix;
  TGradeFitMemo GradeFit;
  TGradeLogs<18> FIGradeLogs;
  TGradeLogs<20> FirstGradeLogs;
};
// One memo per thread, so no locking is needed. It is tied to no particular record: the keys hold
// the inputs by value, and another record with equal inputs gets the same result.
thread_local TReestimationMemo Memo;

// Unlike ==, this tells 0.0 from -0.0 and lets a NaN match its own bit pattern.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

TComputationFaults LinearRegression(const double* x, const double* y, const double* w, int n, double& slope,
                                    double& intercept) {
  TComputationFaults faults;
  try {
    CheckPointCount(n);
    double s = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < n; ++i) {
      // The added 1 keeps points without cases in the fit. Halves round to even, so 2.5 weighs 2 +
      // 1 = 3.
      const double weight = static_cast<double>(RoundHalfEven(w[i]) + 1);
      s += weight;
      sx += weight * x[i];
      sy += weight * y[i];
      sxx += weight * x[i] * x[i];
      sxy += weight * x[i] * y[i];
    }
    const double mx = CheckedDivide(sx, s), my = CheckedDivide(sy, s), mxx = CheckedDivide(sxx, s), mxy = CheckedDivide(sxy, s);
    // Weighted covariance over weighted variance. Equally weighted points (0, 1) and (2, 5) have
    // mx = 1, my = 3, mxx = 2, mxy = 5, so k = (5 - 3) / (2 - 1) = 2 and b = 1.
    const double k = CheckedDivide(mxy - mx * my, mxx - mx * mx);
    const double b = CheckedFinite(my - mx * k);
    // Written only once both values are known, so a failure leaves the caller's presets as a pair.
    slope = k;
    intercept = b;
  } catch (const std::exception&) {
    faults.Add("Wrong linear regression input data");
  }
  return faults;
}

TComputationFaults FixedPointRegression(const double* x, const double* y, const double* w, int n, double& slope,
                                        double y0) {
  TComputationFaults faults;
  try {
    CheckPointCount(n);
    double num = 0, den = 0;
    for (int i = 0; i < n; ++i) {
      // Least squares for y = y0 + slope * x. The raw weight is used, so a point of weight 0 has
      // no influence.
      num += w[i] * x[i] * (y[i] - y0);
      den += w[i] * x[i] * x[i];
    }
    slope = den == 0 ? 0 : CheckedDivide(CheckedFinite(num), den);
  } catch (const std::exception&) {
    faults.Add("Wrong fixed-point regression input data");
  }
  return faults;
}

void RepetitionCell(const TRepetitionData& rd, int& row, int& column) {
  if (rd.Repetitions == 1) {
    row = rd.Lapses + 1;
    column = 1;
  } else {
    row = ItemAFactorCategory(rd.AFactor);
    // Half-way categories go to the even column: 4.5 gives 4 and 5.5 gives 6.
    column = static_cast<int>(RoundHalfEven(rd.RepetitionsCategory));
  }
}

TComputationFaults UpdateRFactorMatrix(TOptimizationRecord& record, const TRepetitionData& rd) {
  TComputationFaults faults;
  try {
    int r, n;
    RepetitionCell(rd, r, n);
    const int u = UFactorCategory(r, n, rd.UFactor);
    // Counted wide: a slot is halved above 250, and a damaged count of 255
    // must be halved too, not wrap to 0.
    const int reps = record.Repetitions(r, n, u) + 1;
    const int recalls = record.Recalls(r, n, u) + (rd.Grade >= 3 ? 1 : 0);
    // Both counters are halved together, which nearly keeps their ratio and makes room in a byte:
    // 251 repetitions with 200 recalls become 125 and 100.
    const int shift = reps > 250 ? 1 : 0;
    record.SetRepetitions(r, n, u, CheckedNarrow<uint8_t>(reps >> shift));
    record.SetRecalls(r, n, u, CheckedNarrow<uint8_t>(recalls >> shift));
    // Must precede the decay below: at a case count of 0 the decay would be taken from the old
    // R-Factor, not from the counters just updated.
    record.SetCaseCount(r, n, Increment(record.CaseCount(r, n)));
    const double decay = Take(ComputeForgettingCurveDecay(record, r, n), faults);
    // The R-Factor is the U-Factor at which recall drops to 0.9: decay 0.05 gives 2.107, stored as
    // 2107. A flat curve never drops that far, so the last category's U-Factor is used.
    double f = decay != 0 ? CheckedDivide(-MatrixLn09, decay) : UFactorFromCategory(r, n, 20);
    if (n == 1) {
      f = ClampReal(f, 1, 20);
    } else {
      const double af = ItemCategoryAFactor(r);
      if (f < 1.2) f = 1.2;
      // The cap at the row's A-Factor comes last, so it wins over the floor of 1.2.
      if (f > af) f = af;
    }
    record.SetRF(r, n, CheckedNarrow<uint16_t>(RoundHalfEven(1000 * f)));
  } catch (const std::exception& e) {
    faults.Add(std::string("Cannot update R-Factor matrix\r\n") + e.what());
  }
  return faults;
}

TComputed<double> ComputeForgettingCurveDecay(const TOptimizationRecord& record, int row, int column) {
  TComputed<double> out{0.07, {}};
  double& decay = out.Value;
  try {
    if (record.CaseCount(row, column) == 0) {
      // Without cases the stored R-Factor is turned back into the decay that would produce it:
      // 1505 gives 0.10536 / 1.505 = 0.07.
      decay = CheckedDivide(-MatrixLn09, record.RF(row, column) / 1000.0);
      return out;
    }
    double x[20], l[20], w[20];
    for (int u = 1; u <= 20; ++u) {
      x[u - 1] = UFactorFromCategory(row, column, u);
      w[u - 1] = record.Repetitions(row, column, u);
      // A slot without repetitions keeps 0 here; its weight is 0 too, so it doesn't affect the
      // fit, and the division is avoided.
      double lu = 0;
      if (w[u - 1] > 0) {
        const double y = static_cast<double>(record.Recalls(row, column, u)) / record.Repetitions(row, column, u);
        // ln 0 has no finite value, so a slot with no recalls takes the floor of -3, the same as a
        // recall of about 5%.
        lu = y == 0 ? -3 : std::log(y);
      }
      l[u - 1] = lu < -3 ? -3 : lu;
    }
    // A failed regression leaves slope alone, so the decay comes back as the preset 0.07.
    double slope = -decay;
    // The line is held to (0, 0) because ln(recall) is 0 at full recall; its slope is the negated
    // decay.
    out.Faults.Add(FixedPointRegression(x, l, w, 20, slope, 0));
    decay = -slope;
  } catch (const std::exception&) {
    out.Faults.Add("Cannot compute forgetting curve decay");
  }
  return out;
}

namespace {
// The first-interval line; on a failure the presets stand.
TComputationFaults FitFirstIntervalLine(const TOptimizationRecord& record, double& slope, double& intercept) {
  // The presets mean e^2.5 = 12.2 days without lapses, and about 16% less for each lapse.
  slope = -0.18;
  intercept = 2.5;
  try {
    double x[20], y[20], w[20];
    for (int i = 1; i <= 20; ++i) {
      // Row i holds items with i - 1 lapses, so the intercept is the log of the first interval
      // without lapses.
      x[i - 1] = i - 1;
      y[i - 1] = CheckedLn(record.RF(i, 1) / 1000.0);
      w[i - 1] = record.CaseCount(i, 1) + 1;
    }
    return LinearRegression(x, y, w, 20, slope, intercept);
  } catch (const std::exception& e) {
    TComputationFaults faults;
    faults.Add(std::string("Cannot get first interval approximation\r\n") + e.what());
    return faults;
  }
}
}  // namespace

TComputationFaults ApproximateFirstInterval(const TOptimizationRecord& record, double& slope, double& intercept) {
  return FitFirstIntervalLine(record, slope, intercept);
}

TComputationFaults ApproximateFirstIntervalVector(TOptimizationRecord& record) {
  TComputationFaults faults;
  TFirstIntervalMemo& memo = Memo.FirstIntervals;
  uint16_t key[2][20];
  for (int i = 0; i < 20; ++i) {
    key[0][i] = record.RFactorMatrix[i][0];
    key[1][i] = record.Cases[i][0];
  }
  if (memo.Valid && std::memcmp(memo.Key, key, sizeof key) == 0) {
    for (int i = 0; i < 20; ++i) record.OFMatrix[i][0] = memo.Intervals[i];
    return faults;
  }
  // Stays false until key and result are both stored, so a failure midway can't leave a mixed
  // memo.
  memo.Valid = false;
  try {
    double slope, intercept;
    faults.Add(FitFirstIntervalLine(record, slope, intercept));
    const bool fitted = faults.Empty();
    for (int i = 1; i <= 20; ++i) {
      // With the presets, row 1 gets 12.18 days, while row 20 gets e^(2.5 - 3.42) = 0.4, raised to
      // 1.
      const double days = ClampReal(CheckedFinite(std::exp(intercept + slope * (i - 1))), 1, 20);
      record.SetOF(i, 1, CheckedNarrow<uint16_t>(RoundHalfEven(1000 * days)));
    }
    // A fit with faults isn't remembered: a later hit returns no faults and would hide the
    // failure.
    if (fitted) {
      std::memcpy(memo.Key, key, sizeof key);
      for (int i = 0; i < 20; ++i) memo.Intervals[i] = record.OFMatrix[i][0];
      memo.Valid = true;
    }
  } catch (const std::exception&) {
    faults.Add("Cannot approximate first interval vector");
  }
  return faults;
}

TComputationFaults ComputeDFactor(TOptimizationRecord& record, int category) {
  TComputationFaults faults;
  try {
    // Row and cases of the repetitions 3..20; the accessors below check the category.
    const bool inRange = category >= 2 && category <= 20;
    TDFactorMemo* memo = inRange ? &Memo.DFactors[category - 2] : nullptr;
    const uint16_t* rfs = inRange ? &record.RFactorMatrix[category - 1][2] : nullptr;
    const uint16_t* cases = inRange ? &record.Cases[category - 1][2] : nullptr;
    if (memo && memo->Valid && std::memcmp(memo->RFactors, rfs, sizeof memo->RFactors) == 0 &&
        std::memcmp(memo->Cases, cases, sizeof memo->Cases) == 0) {
      // A hit must restore both fields, because ComputeOFMatrixAB uses the case count as the
      // weight of the D-Factor.
      record.SetDFactor(category, memo->DFactor);
      record.SetDFactorCaseCount(category, memo->DFactorCases);
      return faults;
    }
    double x[18], y[18], w[18];
    bool anyWeight = false;
    for (int n = 3; n <= 20; ++n) {
      const int i = n - 3;
      // The model is RF = 1.2 + (af - 1.2) * (n - 1)^(-D). In logarithms this is a line with slope
      // -D through (0, ln(af - 1.2)). Repetition 2 lies on that fixed point, so the fit starts at
      // 3.
      x[i] = LnRepetition().Value[n];
      const double r = record.RF(category, n) / 1000.0;
      // R-Factors near or below 1.2 have no usable logarithm and take the floor of -4; 1.22 still
      // gives ln 0.02 = -3.91.
      y[i] = r <= 1.21 ? -4 : ClampReal(CheckedLn(r - 1.2), -4, 4);
      w[i] = record.CaseCount(category, n);
      if (w[i] > 0) anyWeight = true;
    }
    // A row without cases would have a weight sum of 0 and thus a slope of 0. Repetition 20 stands
    // in with weight 1, which also makes the stored case count 1.
    if (!anyWeight) w[17] = 1;
    const double af = ItemCategoryAFactor(category);
    // A failed fit keeps the stored D-Factor.
    double slope = -record.DFactor(category) / 10000.0;
    faults.Add(FixedPointRegression(x, y, w, 18, slope, CheckedLn(af - 1.2)));
    const bool fitted = faults.Empty();
    const int64_t d = RoundHalfEven(-slope * 10000);
    // Stored as 10000 times the D-Factor and held to 0..3: a slope of -1.25 gives 12500.
    record.SetDFactor(category, static_cast<uint16_t>(d < 0 ? 0 : (d > 30000 ? 30000 : d)));
    int64_t sum = 0;
    for (double wi : w) sum += RoundHalfEven(wi);
    // Added up in 64 bits, because 18 counts together can exceed what the 16-bit field holds.
    record.SetDFactorCaseCount(category, static_cast<uint16_t>(sum > MaxCaseCount ? MaxCaseCount : sum));
    // A failed fit keeps the stored D-Factor, which is no function of the row.
    memo->Valid = fitted;
    if (fitted) {
      std::memcpy(memo->RFactors, rfs, sizeof memo->RFactors);
      std::memcpy(memo->Cases, cases, sizeof memo->Cases);
      memo->DFactor = record.DFactor(category);
      memo->DFactorCases = record.DFactorCaseCount(category);
    }
  } catch (const std::exception&) {
    faults.Add("Cannot compute D-Factor");
  }
  return faults;
}

TComputationFaults ComputeAllDFactors(TOptimizationRecord& record) {
  TComputationFaults faults;
  // The rows don't depend on each other, so a fault in one doesn't stop the rest. Row 1 is left
  // out; its OF values are a constant 1.2.
  for (int c = 2; c <= 20; ++c) faults.Add(ComputeDFactor(record, c));
  return faults;
}

void LimitDFactorLine(double& slope, double& intercept) {
  if (slope >= -0.5 && slope <= 0.5) return;
  // Slope 0.8 with intercept -1 has the value 1.88 at 3.6; slope 0.5 then needs intercept 1.88 -
  // 1.8 = 0.08.
  const double v = 3.6 * slope + intercept;
  slope = slope > 0.5 ? 0.5 : -0.5;
  intercept = v - 3.6 * slope;
}

TComputationFaults ComputeOFMatrixAB(const TOptimizationRecord& record, double& slope, double& intercept) {
  TComputationFaults faults;
  slope = 0.004;
  intercept = 0.98;
  try {
    double x[20], y[20], w[20];
    // The D-Factors start at category 2, so the first point is a constant, D-Factor 1 at A-Factor
    // 1.2.
    x[0] = 1.2;
    y[0] = 1.0;
    w[0] = 1.0;
    for (int c = 2; c <= 20; ++c) {
      x[c - 1] = ItemCategoryAFactor(c);
      y[c - 1] = record.DFactor(c) / 10000.0;
      w[c - 1] = record.DFactorCaseCount(c);
    }
    faults.Add(LinearRegression(x, y, w, 20, slope, intercept));
    LimitDFactorLine(slope, intercept);
  } catch (const std::exception&) {
    faults.Add("Cannot compute A and B parameters of the OF-Matrix");
  }
  return faults;
}

double EvaluateDFactorLine(double slope, double intercept, double afactor) {
  // A negative D-Factor would make the OF values grow with the repetition number; the floor of 0
  // rules that out.
  return ClampReal(slope * afactor + intercept, 0, 3);
}

TComputationFaults ComputeNewOFMatrix(TOptimizationRecord& record, double slope, double intercept) {
  TComputationFaults faults;
  TOFMatrixMemo& memo = Memo.OFMatrix;
  if (memo.Valid && SameBits(memo.Slope, slope) && SameBits(memo.Intercept, intercept)) {
    // Columns 2 to 20 depend on slope and intercept alone, so these two are the whole key. Column
    // 1 belongs to the first-interval step and isn't touched.
    for (int c = 1; c <= 20; ++c) std::memcpy(&record.OFMatrix[c - 1][1], memo.Rows[c - 1], sizeof memo.Rows[0]);
    return faults;
  }
  memo.Valid = false;
  try {
    for (int n = 2; n <= 20; ++n) record.SetOF(1, n, 1200);
    for (int c = 2; c <= 20; ++c) {
      const double af = ItemCategoryAFactor(c);
      const double d = EvaluateDFactorLine(slope, intercept, af);
      // With af = 3 and d = 0.5, repetition 5 gets 1.2 + 1.8 * 4^(-0.5) = 2.1, stored as 2100. At
      // repetition 2 the power is 1, so the value is af itself.
      for (int n = 2; n <= 20; ++n)
        record.SetOF(c, n,
                     CheckedNarrow<uint16_t>(RoundHalfEven(
                         1000 * (1.2 + (af - 1.2) * PowerClampedOfLn(LnRepetition().Value[n], -d)))));
    }
    for (int c = 1; c <= 20; ++c) std::memcpy(memo.Rows[c - 1], &record.OFMatrix[c - 1][1], sizeof memo.Rows[0]);
    memo.Slope = slope;
    memo.Intercept = intercept;
    memo.Valid = true;
  } catch (const std::exception&) {
    faults.Add("Cannot compute new value of OF-Matrix");
  }
  return faults;
}

TComputationFaults ReestimateOFMatrix(TOptimizationRecord& record) {
  TComputationFaults faults;
  try {
    faults.Add(ApproximateFirstIntervalVector(record));
    faults.Add(ComputeAllDFactors(record));
    double slope, intercept;
    // Needs the D-Factors and case counts stored by the step above. It sets presets before
    // fitting, so slope and intercept have values for the next step even after a fault.
    faults.Add(ComputeOFMatrixAB(record, slope, intercept));
    faults.Add(ComputeNewOFMatrix(record, slope, intercept));
  } catch (const std::exception&) {
    faults.Add("Error reestimating OF-Matrix");
  }
  return faults;
}

void RecordGradeForForgettingIndex(TOptimizationRecord& record, int grade, double forgettingIndex) {
  int64_t k = RoundHalfEven(forgettingIndex);
  // A forgetting index of 0.5 rounds to the even 0, but classes start at 1.
  if (k == 0) k = 1;
  if (k > 30) k = 30;
  const int cls = static_cast<int>(k);
  record.SetFIGradeCaseCount(cls, Increment(record.FIGradeCaseCount(cls)));
  // The weight 1/f of a new grade shrinks as cases gather: the first case gives f = 10 * ln 3 =
  // 11, about 9%; the hundredth gives f = 46, about 2%.
  const double f = 10 * std::log(record.FIGradeCaseCount(cls) + 2.0);
  record.SetFIGrade(cls, record.FIGrade(cls) * (1 - 1 / f) + grade / f);
}

void RecordFirstGrade(TOptimizationRecord& record, const TRepetitionData& rd) {
  // A first repetition counts only for an item that has lapsed, and a missing first grade is never
  // averaged in.
  if (rd.Repetitions == 0 || (rd.Repetitions == 1 && rd.Lapses == 0) || rd.FirstGrade == NoGrade) return;
  const int c = ItemAFactorCategory(rd.NewAFactor);
  record.SetFirstGradeCaseCount(c, Increment(record.FirstGradeCaseCount(c)));
  // At weight 0.15, an average of 3 and a first grade of 5 give 3 * 0.85 + 0.75 = 3.3.
  const double w = rd.Repetitions == 2 ? 0.15 : 0.07;
  record.SetFirstGrade(c, record.FirstGrade(c) * (1 - w) + w * rd.FirstGrade);
}

TComputationFaults FitGradeVsForgettingIndex(const TOptimizationRecord& record, double& a, double& b) {
  // Every repetition's grade normalization asks for this fit.
  TGradeFitMemo& memo = Memo.GradeFit;
  if (memo.Valid && std::memcmp(memo.Grades, record.FIGrades, sizeof memo.Grades) == 0 &&
      std::memcmp(memo.Cases, record.FIGradeCases, sizeof memo.Cases) == 0) {
    a = memo.A;
    b = memo.B;
    return {};
  }
  memo.Valid = false;
  a = -0.018;
  b = 1.43;
  double x[18], y[18], w[18];
  for (int k = 1; k <= 18; ++k) {
    x[k - 1] = k + 2;
    y[k - 1] = Memo.FIGradeLogs.Get(k - 1, record.FIGrades[k - 1], [&] {
      const double l = CheckedLn(record.FIGrade(k));
      // Averages below about 0.0067 count as -5, so that one tiny grade can't dominate the line.
      return l < -5 ? -5 : l;
    });
    w[k - 1] = record.FIGradeCaseCount(k);
  }
  TComputationFaults faults = LinearRegression(x, y, w, 18, a, b);
  const bool fitted = faults.Empty();
  // The upper limit keeps the slope negative, so the fitted grade falls as the forgetting index
  // rises. The presets lie within both ranges and pass unchanged.
  a = ClampReal(a, -0.2, -0.01);
  b = ClampReal(b, 0.8, 1.8);
  if (fitted) {
    std::memcpy(memo.Grades, record.FIGrades, sizeof memo.Grades);
    std::memcpy(memo.Cases, record.FIGradeCases, sizeof memo.Cases);
    // The limited values are stored, so a hit returns exactly what the fit returned.
    memo.A = a;
    memo.B = b;
    memo.Valid = true;
  }
  return faults;
}

TComputationFaults FitFirstGradeVsAFactor(const TOptimizationRecord& record, double& a, double& b) {
  a = -0.67;
  b = 2.4;
  double x[20], y[20], w[20];
  for (int c = 1; c <= 20; ++c) {
    x[c - 1] = ItemCategoryAFactor(c);
    // Taking ln(5.2 - grade) turns the curve into a line. As 5.2 is above the top grade of 5, the
    // argument stays at 0.2 or more.
    y[c - 1] = Memo.FirstGradeLogs.Get(c - 1, record.FirstGrades[c - 1],
                                       [&] { return CheckedLn(5.2 - record.FirstGrade(c)); });
    w[c - 1] = record.FirstGradeCaseCount(c);
  }
  return LinearRegression(x, y, w, 20, a, b);
}

double FirstGradeFromAFactor(double afactor, double slope, double intercept) {
  try {
    // Undoes the logarithm of the fit above: slope -0.67 and intercept 2.4 at A-Factor 3 give 5.2
    // - e^0.39 = 3.72.
    return ClampReal(5.2 - ExpClamped(intercept + slope * afactor), 0, 5);
  } catch (const std::exception&) {
    // This function returns a plain number and has no fault list to fill, so it reports the
    // failure itself and falls back to grade 4.
    ShowError("Cannot compute first grade from A-Factor");
    return 4;
  }
}

}  // namespace kv
