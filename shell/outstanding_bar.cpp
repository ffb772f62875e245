/*
 * Turns the day's counts into pixel positions, with white and red measured back from the bar's
 * right end.
 */
#include "shell/outstanding_bar.h"

#include <algorithm>
#include <cmath>

namespace kv {

TOutstandingBarSpans OutstandingBarSpans(int outstanding, int drill, int maximum, int width) {
  const double a = std::max(outstanding, 0), d = std::max(drill, 0), m = std::max(maximum, 0);
  width = std::max(width, 0);
  if (m == 0) return {width, width, width, true};
  const auto at = [&](double share) {
    // Counts beyond the maximum end at 0: 50 of 40 on 120 pixels gives -30, raised to 0.
    return std::clamp(static_cast<int>(std::lround((1 - share / m) * width)), 0, width);
  };
  return {at(a + d), at(a), width, false};
}

}  // namespace kv
