/*
 * Computes what follows a graded repetition: the new interval, A-Factor and U-Factor.
 * GetRepetitionData runs the steps in a fixed order, passing results along in the TRepetitionData
 * and learning in the working optimization record; CommitRepetitionData then makes the outcome
 * final. The grade fits and TypicalInterval read the committed record instead. Most steps return a
 * value with a list of faults and fall back to a default when they fail, so one bad step need not
 * stop the rest. Matrix factors are stored times 1000.
 */
#include "scheduling/algorithm.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "foundation/clock.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/help_pages.h"
#include "foundation/rounding.h"
#include "scheduling/matrix_learning.h"

namespace kv {

TAlgorithm Algorithm;

namespace {
// The reference point of the forgetting formulas: a forgetting index of 10 gives ln(1 - 0.1), this
// same value, and so leaves an interval unscaled.
const double Ln09 = std::log(0.9);

// The failure of a step whose exception text follows its own, as an
// exception's message shows it.
std::string WithReason(const char* text, const std::exception& e) { return std::string(text) + "\r\n" + e.what(); }

// What the computation of a repetition says when it cannot go on.
const char* const kRepetitionFailure = "Error computing repetition parameters";
}  // namespace

// Interpolates linearly between two neighbouring columns of the row. With x = 3.25 and entries
// 2000 and 2400 in columns 3 and 4, the result is (2000 + 0.25 * 400) / 1000 = 2.1. From x = 20 on
// both columns are 20, so nothing past the last one is read.
TComputed<double> EstimatedOF(const TOptimizationRecord& record, int row, double x) {
  TComputed<double> out;
  try {
    const double y = std::min(x, 20.0);
    const int i = static_cast<int>(TruncToward0(y));
    const int j = i > 19 ? 20 : i + 1;
    const double oi = record.OF(row, i);
    out.Value = (oi + (y - i) * (record.OF(row, j) - oi)) / 1000;
  } catch (const std::exception&) {
    out.Faults.Add("Error computing EstimatedOF from RepetitionsCategory");
    out.Value = 2;
  }
  return out;
}

// Lowers the factor x when a repetition comes before its interval has run out. Interval 11, used 6
// and x = 2 give 2 - 1.44 * 5 / 9.4, about 1.23, and spaced becomes 11 * 1.23 / 2, rounded to 7. A
// repetition on time or late returns x and leaves spaced as the caller set it.
TComputed<double> SpacingEffect(int32_t interval, int32_t used, int32_t& spaced, double x) {
  TComputed<double> out{x, {}};
  try {
    if (used >= interval) return out;
    const double i = interval;
    // Left to right as written: x - ((I-1) + 0.4I)(x-1)/(I-1) * (I-U)/(0.4I + (I-U)).
    double c = x - CheckedDivide(CheckedDivide(((i - 1) + 0.4 * i) * (x - 1), i - 1) * (i - used), 0.4 * i + (i - used));
    if (c > x) c = x;
    const int64_t s = RoundHalfEven(CheckedDivide(i * c, x));
    // The early return above ensures used < interval here, which std::clamp needs for its bounds.
    spaced = static_cast<int32_t>(std::clamp<int64_t>(s, used, interval));
    out.Value = c;
  } catch (const std::exception& e) {
    out.Faults.Add(WithReason("Cannot modify OFactor for spacing effect", e));
  }
  return out;
}

// Moves the interval at random by less than the spread. The first draw sets the distance: as r1
// goes from 0 to 1, g grows from 0 to about 49.9, so g / 50 stays below 1. The second draw picks
// the direction.
TComputed<double> ComputeDispersedInterval(double interval, double spread) {
  TComputed<double> out;
  try {
    double s = spread;
    // The spread must stay below the interval: interval 8 with spread 10 uses 7, so the result
    // lies between 1 and 15. The test for a negative spread comes after this one because an
    // interval under 1 makes s negative here.
    if (s >= interval) s = interval - 1;
    if (s < 0) s = 0;
    if (s > 100) s = 100;
    const double r1 = RandomReal();
    double g = -10.857763300760043 * CheckedLn(1 - 1.9797936371453138 * r1 / 2);
    const double r2 = RandomReal();
    if (r2 > 0.5) g = -g;
    const double result = CheckedFinite(interval + g / 50 * s);
    out.Value = result < 1 ? 1 : result;
  } catch (const std::exception&) {
    out.Faults.Add("Cannot disperse optimum interval");
    out.Value = RoundHalfEvenReal(interval);
  }
  return out;
}

double DisperseInterval(double interval, double spread) {
  TComputationFaults faults;
  const double result = Take(ComputeDispersedInterval(interval, spread), faults);
  faults.Report("Cannot disperse optimum interval");
  return result;
}

// Derives the next date and the U-Factor from an interval that a plug-in has set. A new interval
// of 30 after 20 used gives 1.5; 20 after 20 gives 1 and is raised to 1.1. Both values are ready
// before rd is written, so a failure leaves rd unchanged.
void AdjustOptimizationDataForPlugIn(TRepetitionData& rd) {
  try {
    const auto next = CheckedNarrow<int32_t>(static_cast<int64_t>(rd.Today) + rd.NewInterval);
    double u;
    if (rd.NewRepetitions == 1) {
      u = rd.NewInterval;
    } else {
      u = CheckedDivide(rd.NewInterval, rd.UsedInterval);
      if (u < 1.1) u = 1.1;
    }
    // The element record keeps the U-Factor x 1000 in 16 bits: a plug-in's
    // long interval must not make the commit fail, so the U-Factor stays
    // within the computation's own limit.
    if (u > MaxUFactor) u = MaxUFactor;
    rd.NextRepetition = next;
    rd.NewUFactor = u;
  } catch (const std::exception&) {
    ShowError("Cannot adjust optimization data for plug-in data");
  }
}

// ---- TAlgorithm ------------------------------------------------------------

void TAlgorithm::GetRepetitionData(TRepetitionData& rd) {
  TComputationFaults faults;
  try {
    if (state_.Dirty()) state_.SetTemporaryOptimizationRecord();
    // Marked before the first change to the working record, so a computation that throws halfway
    // leaves the mark too.
    state_.SetDirty(true);
    TOptimizationRecord& working = state_.Working();

    // An Interval of 0 leaves UsedInterval as the caller set it. A repetition on the day of the
    // last one gives 0, which is noted as a fault and raised to 1, since the value later serves as
    // a divisor.
    if (rd.Interval != 0) {
      rd.UsedInterval = CheckedNarrow<int32_t>(static_cast<int64_t>(rd.Today) - rd.LastRepetition);
      if (rd.UsedInterval < 1) {
        faults.Add("UsedInterval<1 in GetRepetitionData[1]", ErrorsHelpPage);
        rd.UsedInterval = 1;
      }
    }
    // A grade below 3 starts the repetitions again and counts a lapse if the item had been
    // repeated before. With 4 repetitions and 2 lapses, grade 2 gives 1 and 3, while grade 4 gives
    // 5 and 2.
    if (rd.Grade < 3) {
      rd.NewLapses = rd.Repetitions > 0 ? CheckedNarrow<uint8_t>(rd.Lapses + 1) : 0;
      rd.NewRepetitions = 1;
    } else {
      rd.NewLapses = rd.Lapses;
      rd.NewRepetitions = CheckedNarrow<uint8_t>(rd.Repetitions + 1);
    }
    // Limited after the new counts are taken, so those go on growing while the matrix rows and
    // columns derived from the old counts stay within 20.
    if (rd.Lapses > 19) rd.Lapses = 19;
    if (rd.Repetitions > 20) rd.Repetitions = 20;
    if (rd.Repetitions == 1 && rd.Lapses == 0) rd.FirstGrade = rd.Grade;
    rd.RepetitionsCategory = 1;
    if (rd.Repetitions > 0) {
      // Rescales the planned U-Factor to the time that really passed: 2 for an interval of 10
      // becomes 3 when 15 were used.
      if (rd.UFactor < 60) rd.UFactor = CheckedDivide(rd.UFactor * rd.UsedInterval, rd.Interval);
      rd.RepetitionsCategory = Take(IntervalRepetitionCategory(rd), faults);
      // The order matters: the factors are recorded before the matrices learn from this grade and
      // again afterwards. NormalizeGrade then sets ExpectedFI for the call below it, and
      // NormalizedGrade and EstimatedFI for ComputeNewAFactor.
      faults.Add(RecordFactorChange(rd, false));
      faults.Add(UpdateRFactorMatrix(working, rd));
      faults.Add(ReestimateOFMatrix(working));
      faults.Add(RecordFactorChange(rd, true));
      faults.Add(NormalizeGrade(rd));
      RecordGradeForForgettingIndex(working, rd.Grade, rd.ExpectedFI);
    }
    // Each result feeds a later step: the A-Factor picks the matrix row for the interval, and the
    // interval gives the date and the U-Factor. LastRepetition moves last, so a second call with
    // the same rd would find a used interval of 0.
    rd.NewAFactor = Take(ComputeNewAFactor(rd), faults);
    RecordFirstGrade(working, rd);
    rd.NewInterval = Take(ComputeNewInterval(rd), faults);
    rd.NextRepetition = CheckedNarrow<int32_t>(static_cast<int64_t>(rd.Today) + rd.NewInterval);
    rd.NewUFactor = Take(ComputeNewUFactor(rd), faults);
    rd.LastRepetition = rd.Today;
  } catch (const std::exception& e) {
    // The computation stops here: the message says so above every cause.
    faults.Add(e.what());
    faults.Report(std::string(kRepetitionFailure) + "\r\nChoose Esc or Cancel and quit Kelvandor", true);
    return;
  }
  faults.Report(kRepetitionFailure);
}

// Expects rd as GetRepetitionData left it.
void TAlgorithm::CommitRepetitionData(TRepetitionData& rd) {
  state_.UpdateOptimizationRecord();
  TakeNewRepetitionValues(rd);
}

// Finds where the used interval falls in the series of optimum intervals for the item's A-Factor.
// With factors 4, 2 and 1.5 the series is 4, 8, 12; a used interval of 10 lies halfway between the
// second and third, so the category is 2.5. An interval within the first one gives 1, which the
// clamp raises to 2.
TComputed<double> TAlgorithm::IntervalRepetitionCategory(const TRepetitionData& rd) {
  TComputed<double> out;
  try {
    const TOptimizationRecord& m = state_.Working();
    const int c = ItemAFactorCategory(rd.AFactor);
    double i = m.OF(1, 1) / 1000.0;
    double p = i;
    int f = 2;
    while (rd.UsedInterval > i && f < 20) {
      p = i;
      i = i * m.OF(c, f) / 1000;
      ++f;
    }
    const double cat = f == 2 ? 1 : CheckedDivide(rd.UsedInterval - p, i - p) + (f - 2);
    out.Value = ClampReal(cat, 2, 19);
  } catch (const std::exception&) {
    out.Faults.Add("Cannot estimate interval-based repetition category");
    out.Value = rd.Repetitions;
  }
  return out;
}

TComputationFaults TAlgorithm::RecordFactorChange(TRepetitionData& rd, bool after) {
  TComputationFaults faults;
  try {
    const TOptimizationRecord& m = state_.Working();
    int r, n;
    RepetitionCell(rd, r, n);
    if (after) {
      rd.NewRFactor = m.RF(r, n) / 1000.0;
      rd.NewOFactor = m.OF(r, n) / 1000.0;
      rd.Cases = m.CaseCount(r, n);
    } else {
      rd.RFactor = m.RF(r, n) / 1000.0;
      rd.OFactor = m.OF(r, n) / 1000.0;
    }
  } catch (const std::exception&) {
    faults.Add("Cannot record O-Factor and R-Factor change");
  }
  return faults;
}

// Takes retention as 0.9 to the power of U-Factor / O-Factor. Equal factors give an index of 10,
// and a U-Factor twice the O-Factor gives 1 - 0.81, or 19. The lower bound of 0.1 keeps the result
// usable as a divisor in NormalizeGrade.
TComputed<double> TAlgorithm::ExpectedForgettingIndex(const TRepetitionData& rd) {
  TComputed<double> out;
  try {
    const int row = rd.Repetitions == 1 ? rd.Lapses + 1 : ItemAFactorCategory(rd.AFactor);
    const double e = Take(EstimatedOF(state_.Working(), row, rd.RepetitionsCategory), out.Faults);
    out.Value = ClampReal(100 * (1 - ExpClamped(CheckedDivide(Ln09 * rd.UFactor, e))), 0.1, 99);
  } catch (const std::exception&) {
    out.Faults.Add("Cannot compute expected forgetting index");
    out.Value = 10;
  }
  return out;
}

TComputationFaults TAlgorithm::NormalizeGrade(TRepetitionData& rd) {
  TComputationFaults faults;
  try {
    // Stays as the result if a later step throws.
    rd.NormalizedGrade = 4;
    double a, b;
    faults.Add(FitGradeVsForgettingIndex(state_.Committed(), a, b));
    rd.EstimatedFI = Take(ForgettingIndexFromGrade(a, b, rd.Grade), faults);
    rd.ExpectedFI = Take(ExpectedForgettingIndex(rd), faults);
    const double g10 = Take(GradeFromForgettingIndex(a, b, 10), faults);
    const double ge = Take(GradeFromForgettingIndex(a, b, rd.ExpectedFI), faults);
    // Four estimates of the grade the item would have got at a forgetting index of 10: two shift
    // the index, by ratio and by difference, and two shift the grade the same ways. With
    // ExpectedFI at 10 the last two equal the grade itself.
    const double g[4] = {
        Take(GradeFromForgettingIndex(a, b, CheckedDivide(10 * rd.EstimatedFI, rd.ExpectedFI)), faults),
        Take(GradeFromForgettingIndex(a, b, rd.EstimatedFI + 10 - rd.ExpectedFI), faults),
        CheckedDivide(g10, ge) * rd.Grade,
        rd.Grade - ge + g10,
    };
    rd.MinNormalizedGrade = *std::min_element(g, g + 4);
    rd.MaxNormalizedGrade = *std::max_element(g, g + 4);
    rd.NormalizedGrade = ClampReal((g[0] + g[1] + g[2] + g[3]) / 4, 0, 5);
  } catch (const std::exception&) {
    faults.Add("Cannot normalize grade");
  }
  return faults;
}

// Uses the fit ln(grade) = a * index + b: a = -0.02 and b = 1.6 turn index 10 into exp(1.4), about
// 4.06. Both parameters at zero mean that no fit was passed, so one is made here; they are copies,
// and the caller's stay unchanged.
TComputed<double> TAlgorithm::GradeFromForgettingIndex(double a, double b, double forgettingIndex) {
  TComputed<double> out;
  try {
    if (a == 0 && b == 0) out.Faults.Add(FitGradeVsForgettingIndex(state_.Committed(), a, b));
    out.Value = ClampReal(ExpClamped(a * forgettingIndex + b), 0.1, 5);
  } catch (const std::exception&) {
    out.Faults.Add("Cannot compute grade from forgetting index");
    out.Value = 4;
  }
  return out;
}

// The inverse of GradeFromForgettingIndex. A flat fit has no inverse and yields 50, and grades
// under 0.3 are raised to it because grade 0 has no logarithm.
TComputed<double> TAlgorithm::ForgettingIndexFromGrade(double a, double b, double grade) {
  TComputed<double> out;
  try {
    if (a == 0 && b == 0) out.Faults.Add(FitGradeVsForgettingIndex(state_.Committed(), a, b));
    if (a == 0) {
      out.Value = 50;
      return out;
    }
    const double g = grade < 0.3 ? 0.3 : grade;
    out.Value = ClampReal(CheckedDivide(CheckedLn(g) - b, a), 0.2, 90);
  } catch (const std::exception&) {
    out.Faults.Add("Cannot compute forgetting index from grade");
    out.Value = 10;
  }
  return out;
}

TComputed<double> TAlgorithm::ComputeNewAFactor(const TRepetitionData& rd) {
  TComputed<double> out{3, {}};
  double& result = out.Value;  // a failed check returns what was computed
  try {
    // Negative values mark data that NormalizeGrade has not filled. A new item skips that step, so
    // it is not tested.
    if (rd.Repetitions > 0 && (rd.NormalizedGrade < 0 || rd.EstimatedFI < 0)) {
      ReportBug("Cannot compute A-Factor on uninitialized data");
      result = rd.AFactor;
      return out;
    }
    // Maps the grade to an A-Factor around 3: grade 4 gives 3, grade 5 gives 3.3. The branches
    // below blend an estimate with the old A-Factor; a new item with A-Factor 3 and grade 5 gets
    // 0.6 * 3.3 + 0.4 * 3 = 3.18.
    const double t = (rd.Grade - 4) * 0.3 + 3;
    if (rd.Repetitions == 0)
      result = 0.6 * t + 0.4 * rd.AFactor;
    else if (rd.Repetitions == 1 && rd.Lapses == 0)
      result = 0.85 * Take(AFactorFromFirstGrade(rd.NormalizedGrade), out.Faults) + 0.15 * rd.AFactor;
    else if (rd.Repetitions == 1)
      result = 0.4 * t + 0.6 * rd.AFactor;
    else
      result = 0.4 * Take(EstimateNewAFactor(rd), out.Faults) + 0.6 * rd.AFactor;
    result = CheckedFinite(result);
  } catch (const std::exception& e) {
    out.Faults.Add(WithReason("Cannot compute new A-Factor", e));
  }
  return out;
}

// Turns the formula of ExpectedForgettingIndex round: d is the O-Factor that would explain the
// estimated index, so U-Factor 4 with index 19 gives 2. The search goes down from row 20 to the
// first row whose factor is below d, and ends at row 1 if there is none.
TComputed<double> TAlgorithm::EstimateNewAFactor(const TRepetitionData& rd) {
  TComputed<double> out;
  try {
    const double d = CheckedDivide(rd.UFactor * Ln09, CheckedLn(1 - rd.EstimatedFI / 100));
    int n = 20;
    while (n >= 1 && !(Take(EstimatedOF(state_.Working(), n, rd.RepetitionsCategory), out.Faults) < d)) --n;
    if (n < 1) n = 1;
    out.Value = ItemCategoryAFactor(n);
  } catch (const std::exception&) {
    out.Faults.Add("Cannot estimate new A-Factor");
    out.Value = 3;
  }
  return out;
}

TComputed<double> TAlgorithm::AFactorFromFirstGrade(double grade) {
  TComputed<double> out;
  try {
    double a, b;
    out.Faults.Add(FitFirstGradeVsAFactor(state_.Committed(), a, b));
    // The fit is ln(5.2 - grade) = a * A-Factor + b. Normalized grades end at 5, so the logarithm
    // gets at least 0.2. A flat fit gives the upper limit.
    const double af = a != 0 ? CheckedDivide(CheckedLn(5.2 - grade) - b, a) : 6.9;
    out.Value = ClampReal(af, 1.2, 6.9);
  } catch (const std::exception&) {
    out.Faults.Add("Cannot compute A-Factor from first grade");
    out.Value = 3;
  }
  return out;
}

// A first interval comes straight from column 1, in the row after the lapse count: 2 lapses read
// row 3. Later ones multiply the longer of the planned and used intervals by the O-Factor of the
// next category, lowered by SpacingEffect for an early repetition.
TComputed<uint16_t> TAlgorithm::ComputeNewInterval(TRepetitionData& rd) {
  TComputed<uint16_t> out;
  try {
    const TOptimizationRecord& m = state_.Working();
    rd.SpacedInterval = rd.UsedInterval;
    double i;
    if (rd.NewRepetitions == 1) {
      i = m.OF(std::min<int>(rd.NewLapses, 19) + 1, 1) / 1000.0;
    } else {
      const double o = Take(EstimatedOF(m, ItemAFactorCategory(rd.NewAFactor), rd.RepetitionsCategory + 1), out.Faults);
      int32_t spaced = rd.SpacedInterval;
      const double o2 = Take(SpacingEffect(rd.Interval, rd.UsedInterval, spaced, o), out.Faults);
      rd.SpacedInterval = spaced;
      const int32_t interval = rd.Interval, used = rd.UsedInterval;  // by value: the record is packed
      i = std::max(interval, used) * o2;
    }
    // Scales the interval to the item's requested forgetting index: 10 keeps it, 19 doubles it,
    // and 5 cuts it to about 0.49 of its length.
    const double q = CheckedDivide(i * CheckedLn(1 - rd.ForgettingIndex / 100.0), Ln09);
    rd.OptimumInterval = CheckedNarrow<int32_t>(RoundHalfEven(q));
    const double spread = rd.NewRepetitions == 1 && rd.NewLapses == 0 ? 0.85 * q : 0.5 * q;
    double d = Take(ComputeDispersedInterval(q, spread), out.Faults);
    if (d < 1) d = 1;
    // Dispersion must not bring the next repetition closer than the last: a used interval of 5
    // gives at least 6, and one of 30 at least 33.
    if (rd.NewRepetitions > 1) d = std::max({d, rd.UsedInterval + 1.0, 1.1 * rd.UsedInterval});
    out.Value = CheckedNarrow<uint16_t>(RoundHalfEven(d));
  } catch (const std::exception&) {
    out.Faults.Add("Cannot compute new interval");
    out.Value = 5;
  }
  return out;
}

// Needs ComputeNewInterval to have run, which sets both values of the quotient. The divisor is the
// spaced interval, not the used one: 14 after a spaced 7 gives 2.
TComputed<double> TAlgorithm::ComputeNewUFactor(TRepetitionData& rd) {
  TComputed<double> out;
  try {
    double u;
    if (rd.NewRepetitions == 1) {
      u = rd.NewInterval;
    } else {
      if (rd.UsedInterval < 1) {
        out.Faults.Add("UsedInterval<1 in GetRepetitionData[2]", ErrorsHelpPage);
        rd.UsedInterval = 1;
      }
      u = CheckedDivide(rd.NewInterval, rd.SpacedInterval);
    }
    out.Value = ClampReal(u, 1, MaxUFactor);
  } catch (const std::exception& e) {
    out.Faults.Add(WithReason("Error computing new U-Factor", e));
    out.Value = 1.5;
  }
  return out;
}

// Multiplies the first interval by the factors of columns 2 to n: 5, 2 and 1.8 give 18 for n = 3.
// It reads the committed record, and on failure returns the product reached so far.
double TAlgorithm::TypicalInterval(int n, double afactor) {
  double result = 10;
  try {
    const TOptimizationRecord& m = state_.Committed();
    const int c = ItemAFactorCategory(afactor);
    result = m.OF(1, 1) / 1000.0;
    if (n > 20) {
      ReportBug("Repetitions=" + std::to_string(n) + " in TypicalInterval");
      n = 20;
    }
    for (int i = 2; i <= n; ++i) result = result * m.OF(c, i) / 1000;
    return result;
  } catch (const std::exception&) {
    ShowError("Cannot compute typical last interval");
    return result;
  }
}

int TAlgorithm::FirstOptimumInterval(double spread) {
  TComputationFaults faults;
  int result = 1;
  try {
    const auto r = RoundHalfEven(state_.Working().OF(1, 1) / 1000.0);
    result = spread > 0 ? static_cast<int>(RoundHalfEven(Take(ComputeDispersedInterval(r, spread * r), faults)))
                        : static_cast<int>(r);
  } catch (const std::exception& e) {
    faults.Add(WithReason("Cannot compute first optimum interval", e));
    result = 1;
  }
  faults.Report("Cannot compute first optimum interval");
  return result;
}

}  // namespace kv
