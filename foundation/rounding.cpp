#include "foundation/rounding.h"

#include <cfenv>
#include <limits>

namespace kv {

namespace {
void CheckFits(double r) {
  // 2^63 is exactly representable; anything at or above it does not fit.
  if (!std::isfinite(r) || r >= 9223372036854775808.0 || r < -9223372036854775808.0)
    throw std::range_error("Invalid floating point operation");
}
}  // namespace

int64_t RoundHalfEven(double x) {
  double r = std::nearbyint(x);
  CheckFits(r);
  return static_cast<int64_t>(r);
}

int64_t TruncToward0(double x) {
  double r = std::trunc(x);
  CheckFits(r);
  return static_cast<int64_t>(r);
}

}  // namespace kv
