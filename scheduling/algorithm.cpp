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
const double Ln09 = std::log(0.9);
}  // namespace

double EstimatedOF(const TOptimizationRecord& record, int row, double x) {
  try {
    const double y = std::min(x, 20.0);
    const int i = static_cast<int>(TruncToward0(y));
    const int j = i > 19 ? 20 : i + 1;
    const double oi = record.OF(row, i);
    return (oi + (y - i) * (record.OF(row, j) - oi)) / 1000;
  } catch (const std::exception&) {
    ShowError("Error computing EstimatedOF from RepetitionsCategory");
    return 2;
  }
}

double SpacingEffect(int32_t interval, int32_t used, int32_t& spaced, double x) {
  try {
    if (used >= interval) return x;
    const double i = interval;
    // Left to right as written: x - ((I-1) + 0.4I)(x-1)/(I-1) * (I-U)/(0.4I + (I-U)).
    double c = x - CheckedDivide(CheckedDivide(((i - 1) + 0.4 * i) * (x - 1), i - 1) * (i - used), 0.4 * i + (i - used));
    if (c > x) c = x;
    const int64_t s = RoundHalfEven(CheckedDivide(i * c, x));
    spaced = static_cast<int32_t>(std::clamp<int64_t>(s, used, interval));
    return c;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot modify OFactor for spacing effect", e);
    return x;
  }
}

double DisperseInterval(double interval, double spread) {
  const double fallback = RoundHalfEvenReal(interval);
  try {
    double s = spread;
    if (s >= interval) s = interval - 1;
    if (s < 0) s = 0;
    if (s > 100) s = 100;
    const double r1 = RandomReal();
    double g = -10.857763300760043 * CheckedLn(1 - 1.9797936371453138 * r1 / 2);
    const double r2 = RandomReal();
    if (r2 > 0.5) g = -g;
    const double result = CheckedFinite(interval + g / 50 * s);
    return result < 1 ? 1 : result;
  } catch (const std::exception&) {
    ShowError("Cannot disperse optimum interval");
    return fallback;
  }
}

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
  try {
    if (state_.Dirty()) state_.SetTemporaryOptimizationRecord();
    state_.SetDirty(true);
    TOptimizationRecord& working = state_.Working();

    if (rd.Interval != 0) {
      rd.UsedInterval = CheckedNarrow<int32_t>(static_cast<int64_t>(rd.Today) - rd.LastRepetition);
      if (rd.UsedInterval < 1) {
        ShowErrorWithLink("UsedInterval<1 in GetRepetitionData[1]", ErrorsHelpPage);
        rd.UsedInterval = 1;
      }
    }
    if (rd.Grade < 3) {
      rd.NewLapses = rd.Repetitions > 0 ? CheckedNarrow<uint8_t>(rd.Lapses + 1) : 0;
      rd.NewRepetitions = 1;
    } else {
      rd.NewLapses = rd.Lapses;
      rd.NewRepetitions = CheckedNarrow<uint8_t>(rd.Repetitions + 1);
    }
    if (rd.Lapses > 19) rd.Lapses = 19;
    if (rd.Repetitions > 20) rd.Repetitions = 20;
    if (rd.Repetitions == 1 && rd.Lapses == 0) rd.FirstGrade = rd.Grade;
    rd.RepetitionsCategory = 1;
    if (rd.Repetitions > 0) {
      if (rd.UFactor < 60) rd.UFactor = CheckedDivide(rd.UFactor * rd.UsedInterval, rd.Interval);
      rd.RepetitionsCategory = IntervalRepetitionCategory(rd);
      RecordFactorChange(rd, false);
      UpdateRFactorMatrix(working, rd);
      ReestimateOFMatrix(working);
      RecordFactorChange(rd, true);
      NormalizeGrade(rd);
      RecordGradeForForgettingIndex(working, rd.Grade, rd.ExpectedFI);
    }
    rd.NewAFactor = ComputeNewAFactor(rd);
    RecordFirstGrade(working, rd);
    rd.NewInterval = ComputeNewInterval(rd);
    rd.NextRepetition = CheckedNarrow<int32_t>(static_cast<int64_t>(rd.Today) + rd.NewInterval);
    rd.NewUFactor = ComputeNewUFactor(rd);
    rd.LastRepetition = rd.Today;
  } catch (const std::exception& e) {
    ShowExceptionError("Error computing repetition parameters\r\nChoose Esc or Cancel and quit Kelvandor", e);
  }
}

void TAlgorithm::CommitRepetitionData(TRepetitionData& rd) {
  state_.UpdateOptimizationRecord();
  rd.Repetitions = rd.NewRepetitions;
  rd.Lapses = rd.NewLapses;
  rd.Interval = rd.NewInterval;
  rd.AFactor = rd.NewAFactor;
  rd.UFactor = rd.NewUFactor;
  rd.LastRepetition = rd.Today;
}

double TAlgorithm::IntervalRepetitionCategory(const TRepetitionData& rd) {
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
    return ClampReal(cat, 2, 19);
  } catch (const std::exception&) {
    ShowError("Cannot estimate interval-based repetition category");
    return rd.Repetitions;
  }
}

void TAlgorithm::RecordFactorChange(TRepetitionData& rd, bool after) {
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
    ShowError("Cannot record O-Factor and R-Factor change");
  }
}

double TAlgorithm::ExpectedForgettingIndex(const TRepetitionData& rd) {
  try {
    const int row = rd.Repetitions == 1 ? rd.Lapses + 1 : ItemAFactorCategory(rd.AFactor);
    const double e = EstimatedOF(state_.Working(), row, rd.RepetitionsCategory);
    return ClampReal(100 * (1 - ExpClamped(CheckedDivide(Ln09 * rd.UFactor, e))), 0.1, 99);
  } catch (const std::exception&) {
    ShowError("Cannot compute expected forgetting index");
    return 10;
  }
}

void TAlgorithm::NormalizeGrade(TRepetitionData& rd) {
  try {
    rd.NormalizedGrade = 4;
    double a, b;
    FitGradeVsForgettingIndex(state_.Committed(), a, b);
    rd.EstimatedFI = ForgettingIndexFromGrade(a, b, rd.Grade);
    rd.ExpectedFI = ExpectedForgettingIndex(rd);
    const double g10 = GradeFromForgettingIndex(a, b, 10);
    const double ge = GradeFromForgettingIndex(a, b, rd.ExpectedFI);
    const double g[4] = {
        GradeFromForgettingIndex(a, b, CheckedDivide(10 * rd.EstimatedFI, rd.ExpectedFI)),
        GradeFromForgettingIndex(a, b, rd.EstimatedFI + 10 - rd.ExpectedFI),
        CheckedDivide(g10, ge) * rd.Grade,
        rd.Grade - ge + g10,
    };
    rd.MinNormalizedGrade = *std::min_element(g, g + 4);
    rd.MaxNormalizedGrade = *std::max_element(g, g + 4);
    rd.NormalizedGrade = ClampReal((g[0] + g[1] + g[2] + g[3]) / 4, 0, 5);
  } catch (const std::exception&) {
    ShowError("Cannot normalize grade");
  }
}

double TAlgorithm::GradeFromForgettingIndex(double a, double b, double forgettingIndex) {
  try {
    if (a == 0 && b == 0) FitGradeVsForgettingIndex(state_.Committed(), a, b);
    return ClampReal(ExpClamped(a * forgettingIndex + b), 0.1, 5);
  } catch (const std::exception&) {
    ShowError("Cannot compute grade from forgetting index");
    return 4;
  }
}

double TAlgorithm::ForgettingIndexFromGrade(double a, double b, double grade) {
  try {
    if (a == 0 && b == 0) FitGradeVsForgettingIndex(state_.Committed(), a, b);
    if (a == 0) return 50;
    const double g = grade < 0.3 ? 0.3 : grade;
    return ClampReal(CheckedDivide(CheckedLn(g) - b, a), 0.2, 90);
  } catch (const std::exception&) {
    ShowError("Cannot compute forgetting index from grade");
    return 10;
  }
}

double TAlgorithm::ComputeNewAFactor(const TRepetitionData& rd) {
  double result = 3;
  try {
    if (rd.Repetitions > 0 && (rd.NormalizedGrade < 0 || rd.EstimatedFI < 0)) {
      ReportBug("Cannot compute A-Factor on uninitialized data");
      return rd.AFactor;
    }
    const double t = (rd.Grade - 4) * 0.3 + 3;
    if (rd.Repetitions == 0)
      result = 0.6 * t + 0.4 * rd.AFactor;
    else if (rd.Repetitions == 1 && rd.Lapses == 0)
      result = 0.85 * AFactorFromFirstGrade(rd.NormalizedGrade) + 0.15 * rd.AFactor;
    else if (rd.Repetitions == 1)
      result = 0.4 * t + 0.6 * rd.AFactor;
    else
      result = 0.4 * EstimateNewAFactor(rd) + 0.6 * rd.AFactor;
    return CheckedFinite(result);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot compute new A-Factor", e);
    return result;
  }
}

double TAlgorithm::EstimateNewAFactor(const TRepetitionData& rd) {
  try {
    const double d = CheckedDivide(rd.UFactor * Ln09, CheckedLn(1 - rd.EstimatedFI / 100));
    int n = 20;
    while (n >= 1 && !(EstimatedOF(state_.Working(), n, rd.RepetitionsCategory) < d)) --n;
    if (n < 1) n = 1;
    return ItemCategoryAFactor(n);
  } catch (const std::exception&) {
    ShowError("Cannot estimate new A-Factor");
    return 3;
  }
}

double TAlgorithm::AFactorFromFirstGrade(double grade) {
  try {
    double a, b;
    FitFirstGradeVsAFactor(state_.Committed(), a, b);
    const double af = a != 0 ? CheckedDivide(CheckedLn(5.2 - grade) - b, a) : 6.9;
    return ClampReal(af, 1.2, 6.9);
  } catch (const std::exception&) {
    ShowError("Cannot compute A-Factor from first grade");
    return 3;
  }
}

uint16_t TAlgorithm::ComputeNewInterval(TRepetitionData& rd) {
  try {
    const TOptimizationRecord& m = state_.Working();
    rd.SpacedInterval = rd.UsedInterval;
    double i;
    if (rd.NewRepetitions == 1) {
      i = m.OF(std::min<int>(rd.NewLapses, 19) + 1, 1) / 1000.0;
    } else {
      const double o = EstimatedOF(m, ItemAFactorCategory(rd.NewAFactor), rd.RepetitionsCategory + 1);
      int32_t spaced = rd.SpacedInterval;
      const double o2 = SpacingEffect(rd.Interval, rd.UsedInterval, spaced, o);
      rd.SpacedInterval = spaced;
      const int32_t interval = rd.Interval, used = rd.UsedInterval;  // by value: the record is packed
      i = std::max(interval, used) * o2;
    }
    const double q = CheckedDivide(i * CheckedLn(1 - rd.ForgettingIndex / 100.0), Ln09);
    rd.OptimumInterval = CheckedNarrow<int32_t>(RoundHalfEven(q));
    double d = rd.NewRepetitions == 1 && rd.NewLapses == 0 ? DisperseInterval(q, 0.85 * q)
                                                           : DisperseInterval(q, 0.5 * q);
    if (d < 1) d = 1;
    if (rd.NewRepetitions > 1) d = std::max({d, rd.UsedInterval + 1.0, 1.1 * rd.UsedInterval});
    return CheckedNarrow<uint16_t>(RoundHalfEven(d));
  } catch (const std::exception&) {
    ShowError("Cannot compute new interval");
    return 5;
  }
}

double TAlgorithm::ComputeNewUFactor(TRepetitionData& rd) {
  try {
    double u;
    if (rd.NewRepetitions == 1) {
      u = rd.NewInterval;
    } else {
      if (rd.UsedInterval < 1) {
        ShowErrorWithLink("UsedInterval<1 in GetRepetitionData[2]", ErrorsHelpPage);
        rd.UsedInterval = 1;
      }
      u = CheckedDivide(rd.NewInterval, rd.SpacedInterval);
    }
    return ClampReal(u, 1, MaxUFactor);
  } catch (const std::exception& e) {
    ShowExceptionError("Error computing new U-Factor", e);
    return 1.5;
  }
}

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
  try {
    const auto r = RoundHalfEven(state_.Working().OF(1, 1) / 1000.0);
    if (spread > 0) return static_cast<int>(RoundHalfEven(DisperseInterval(r, spread * r)));
    return static_cast<int>(r);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot compute first optimum interval", e);
    return 1;
  }
}

}  // namespace kv
