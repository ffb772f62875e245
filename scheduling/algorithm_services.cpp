/*
 * Each function works from its arguments alone and keeps nothing between calls; FutureReps also
 * reads the record it is given, and AdjustTopicAFactorForIntervalChange writes back through its
 * reference. Several report unusable input and still return a number, so callers get no failure
 * signal. FutureReps and FutureReviews simulate growing intervals until their sum reaches 10,950
 * days or 250 steps are counted.
 */
#include "scheduling/algorithm_services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/rounding.h"

namespace kv {

double ComputeNewOrdinal(int32_t totalElements, int32_t siblings, double base) {
  if (siblings == std::numeric_limits<int32_t>::max()) {
    ShowError("Error computing new ordinal");
    return 100;
  }
  // The step is 1 up to 10,000 elements and grows beyond: 50,000 elements and 2 siblings on base
  // 10 give 10 + 3 * 5 = 25.
  const double step = std::max(totalElements / 10000.0, 1.0);
  const double ordinal = base + (static_cast<double>(siblings) + 1) * step;
  return ordinal < 2 ? 2 : ordinal;
}

double AFactorFromTextLength(int64_t length) {
  // Avoids dividing by zero; the formula itself nears 2.3 for very short texts and 1.2 for long
  // ones.
  if (length == 0) return 2.3;
  const double b = 10000.0 / length;
  return 1.2 + 1.1 * b / (b + 200.0 / 3);
}

double NewExtractAFactor(int64_t length, double af) {
  const double a = AFactorFromTextLength(length);
  double s = af - 1.01;
  if (s < 0) {
    ShowError("S<0 in NewExtractAFactor");
    s = 0;
  }
  // The parent's share is 0.9 at 1.01 and about 0.11 at 3.01, where text length decides most of
  // the result.
  const double c = 0.9 - 0.9 * s / (s + 0.29);
  if (c < 0) ShowError("Inheriance<0 in NewExtractAFactor");
  if (c > 1) ShowError("Inheriance>1 in NewExtractAFactor");
  return af * c + (1 - c) * a;
}

void AdjustTopicAFactorForIntervalChange(double& afactor, int32_t oldInterval, int32_t newInterval, bool flag) {
  try {
    const double old = oldInterval == 0 ? 1 : oldInterval;
    if (newInterval == old) return;
    const double r = newInterval > old ? CheckedDivide(newInterval, old) : CheckedDivide(old, newInterval);
    // With r = 4 the change is 4/19 of the excess over 1.01, or 4/84 when flag is set.
    double f = (afactor - 1.01) * Proportion(r, flag ? 80 : 15);
    if (f < 0.001) f = 0.001;
    double af = newInterval > old ? afactor + f : afactor - f;
    if (af < 1.01) af = 1.01;
    // Assigned last, so a new interval of 0, whose division throws, leaves the caller's value
    // unchanged.
    afactor = CheckedFinite(af);
  } catch (const std::exception& e) {
    ShowExceptionError("Error adjusting topic A-Factor for interval change", e);
  }
}

int FutureReps(int n, const TOptimizationRecord& m, double fi, double af, int32_t interval) {
  const int preset = 10;
  try {
    if (af > 0 && af < 0.1) af = 2;
    if (af < 1.19999999 || af > 10) {
      char text[64];
      std::snprintf(text, sizeof text, "AFactor=%.5f in FutureReps", af);
      ShowError(text);
      return preset;
    }
    const int row = ItemAFactorCategory(af);
    const double scale = CheckedDivide(CheckedLn((100 - fi) / 100), std::log(0.9));
    auto factor = [&](int i) {
      if (i < 1) i = 1;
      if (i > 20) i = 20;
      const double f = m.OF(row, i) / 1000.0 * scale;
      return f < 1.1 ? 1.1 : f;
    };
    int k = 0;
    double i = interval;
    if (interval == 0) {
      // The first interval counts as a repetition, so with n = 0 the loop starts at column 2.
      k = 1;
      i = m.OF(ItemAFactorCategory(3.4), 1) / 1000.0;
    }
    double t = i;
    while (t < 10950 && k < 250) {
      i = factor(n + k + 1) * i;
      t += i;
      ++k;
    }
    return k;
  } catch (const std::exception& e) {
    ShowExceptionError("Error computing future repetitions", e);
    return preset;
  }
}

int FutureReviews(int32_t interval, double af) {
  try {
    af = ClampReal(af, 1.01, 4);
    int64_t i = interval == 0 ? 3 : interval;
    int64_t t = i;
    int k = interval == 0 ? 1 : 0;
    while (t < 10950 && k < 250) {
      int64_t e = RoundHalfEven(i * af);
      // Without this, 3 days at 1.01 would round back to 3 and never grow.
      if (e < i + 1) e = i + 1;
      t += e;
      ++k;
      i = e;
    }
    return k;
  } catch (const std::exception& e) {
    ShowExceptionError("Error computing future reviews", e);
    return 10;
  }
}

// Finds the first i with x - 0.1 <= 2^(i-1), so 4 gives 3 and 5 gives 4; 13 takes the rest, and a
// non-finite x gives 1.
int IntervalCategory(double x) {
  int i = 1;
  try {
    while (i < 13 && !(CheckedFinite(x) - 0.1 <= PowerClamped(2, i - 1))) ++i;
  } catch (const std::exception&) {
    ShowError("Cannot compute Interval category");
  }
  return i;
}

double RetentionFromForgettingIndex(double fi) {
  if (fi < 0.0000001) return 100;
  if (fi > 99.99999) return 0;
  const double a = fi / 100;
  // Mean recall during exponential decay from 1 to 1 - a; the returns above keep out 0 / 0 and ln
  // 0.
  return 100 * (-a / std::log(1 - a));
}

double LearningSpeed(double n, double d, double t) {
  if (n == 0 || d == 0 || t == 0) return 0;
  return n / (d / 365.25) / (t * 24 * 60);
}

double LapseWeightedLoad(double n, double b, double l) { return (b + b * l / 2) * n / 5760; }

}  // namespace kv
