#pragma once
// Conversions of plotted values to pixels and days. A graph is fed from
// stored counters and fitted curves, so a value may be NaN, infinite or far
// beyond any screen: these never hand such a value to an integer conversion
// (undefined behaviour) but clamp it to a range a painter can take.
#include <cstdint>

namespace kv {

// Pixels are kept within +-PixelLimit; a painter draws nothing visible there.
inline constexpr int PixelLimit = 1 << 20;

// round(v) within +-PixelLimit; NaN gives 0.
int RoundToPixel(double v);
// round(v) within 0..65535, the range of a learning day; NaN gives 0.
int32_t RoundToDay(double v);
// a / b, or 0 when b is 0 or the quotient is not finite.
double SafeRatio(double a, double b);

}  // namespace kv
