#pragma once
// Rounding as the program uses it everywhere: halves go to the even
// neighbour (2.5 -> 2, 3.5 -> 4); truncation cuts toward zero.
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <stdexcept>

namespace kv {

// Round half to even, as a double (no range check).
inline double RoundHalfEvenReal(double x) {
  return std::nearbyint(x);  // default FP environment rounds to nearest-even
}

// Round half to even into a 64-bit integer; throws std::range_error when the
// value is not finite or does not fit.
int64_t RoundHalfEven(double x);

// Truncate toward zero into a 64-bit integer; throws std::range_error when the
// value is not finite or does not fit.
int64_t TruncToward0(double x);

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
