#pragma once
// Rounding as the program uses it everywhere: halves go to the even
// neighbour (2.5 -> 2, 3.5 -> 4); truncation cuts toward zero.
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <stdexcept>

namespace kv {

// Round half to even, as a double (no range check). Adding and taking away
// 2^52 leaves the nearest whole number, ties to even, in the default rounding
// mode: what nearbyint gives, without a library call in the algorithm's
// inner loops. Values from 2^52 up are whole already.
inline double RoundHalfEvenReal(double x) {
  constexpr double TwoTo52 = 4503599627370496.0;
  const double a = std::fabs(x);
  if (!(a < TwoTo52)) return x;  // whole, infinite or NaN
  return std::copysign((a + TwoTo52) - TwoTo52, x);
}

[[noreturn]] void ThrowRoundingRange();

// Round half to even into a 64-bit integer; throws std::range_error when the
// value is not finite or does not fit.
inline int64_t RoundHalfEven(double x) {
  const double r = RoundHalfEvenReal(x);
  // 2^63 is exactly representable; anything at or above it does not fit.
  if (!(r < 9223372036854775808.0 && r >= -9223372036854775808.0)) ThrowRoundingRange();
  return static_cast<int64_t>(r);
}

// Truncate toward zero into a 64-bit integer; throws std::range_error when the
// value is not finite or does not fit.
inline int64_t TruncToward0(double x) {
  const double r = std::trunc(x);
  if (!(r < 9223372036854775808.0 && r >= -9223372036854775808.0)) ThrowRoundingRange();
  return static_cast<int64_t>(r);
}

// Narrowing with a range check: throws std::range_error when v does not fit T.
template <typename T, typename V>
T CheckedNarrow(V v) {
  if constexpr (std::is_signed_v<V> == std::is_signed_v<T>) {
    if (v < static_cast<V>(std::numeric_limits<T>::min()) ||
        v > static_cast<V>(std::numeric_limits<T>::max()))
      throw std::range_error("Range check error");
  } else if constexpr (std::is_signed_v<V>) {
    if (v < 0 || static_cast<std::make_unsigned_t<V>>(v) > std::numeric_limits<T>::max())
      throw std::range_error("Range check error");
  } else {
    if (v > static_cast<std::make_unsigned_t<T>>(std::numeric_limits<T>::max()))
      throw std::range_error("Range check error");
  }
  return static_cast<T>(v);
}

}  // namespace kv
