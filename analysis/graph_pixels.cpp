/*
 * Rounds and divides doubles for plotting, with one clamp shared by both rounding functions.
 */
#include "analysis/graph_pixels.h"

#include <cmath>

namespace kv {

namespace {

long Clamped(double v, double limit) {
  // NaN is tested first, since it fails both comparisons below and would reach lround.
  if (std::isnan(v)) return 0;
  if (v > limit) return static_cast<long>(limit);
  if (v < -limit) return static_cast<long>(-limit);
  return std::lround(v);
}

}  // namespace

int RoundToPixel(double v) { return static_cast<int>(Clamped(v, PixelLimit)); }

int32_t RoundToDay(double v) {
  const long day = Clamped(v, 65535);
  return static_cast<int32_t>(day < 0 ? 0 : day);
}

double SafeRatio(double a, double b) {
  if (b == 0) return 0;
  const double q = a / b;
  return std::isfinite(q) ? q : 0;
}

}  // namespace kv
