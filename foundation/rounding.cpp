/*
 * Supplies the one out-of-line throw behind both 64-bit rounding checks.
 */
#include "foundation/rounding.h"

namespace kv {

void ThrowRoundingRange() { throw std::range_error("Invalid floating point operation"); }

}  // namespace kv
