// Measures derived from an element record: its difficulty and the delay of
// its repetition.
#include <algorithm>
#include <cmath>

#include "collection/database.h"
#include "foundation/rounding.h"

namespace kv {

double TDatabase::EstimateDifficulty(const TItemInfo& r, double terms[5]) {
  double t[5] = {0, 0, 0, 0, 0};
  double result = 0.9;
  if (r.Status == esMemorized) {
    // A first grade of "none" counts as a pass. Each term is held in 0..1:
    // a damaged grade or an A-Factor above 10 (topics reach 20) would
    // otherwise give a negative term or, at 17, a division by zero.
    const int firstGrade = r.FirstGrade == NoGrade ? 3 : std::min<int>(r.FirstGrade, 6);
    const double g = 6 - firstGrade;
    const double h = std::max(20 - int{r.Repetitions}, 0);
    const double l = r.Lapses;
    const double i = std::max(3000 - int{r.Interval}, 0);
    const double a = std::max(10 - r.AFactor / 1000.0, 0.0);
    t[0] = g / (g + 3);
    t[1] = h / (h + 15);
    t[2] = l / (l + 2);
    t[3] = i / (i + 2800);
    t[4] = a / (a + 7);
    result = (1 * t[0] + 6 * t[1] + 8 * t[2] + 8 * t[3] + 5 * t[4]) / 28;
  }
  if (terms != nullptr)
    for (int k = 0; k < 5; ++k) terms[k] = t[k];
  return result;
}

double TDatabase::GetElementDelay(const TItemInfo& r, int32_t& days, double& recall) {
  days = 0;
  recall = 0;
  if (r.Status != esMemorized) return 1.0;
  recall = 1.0;
  const double delay = r.ElementType == etItem ? GetItemDelayRatio(r, recall) : TopicDelayRatio(r);
  // Days late: the interval grown by the delay beyond 1. A U-Factor of 0
  // (a record never repeated) says nothing of lateness.
  const double late = r.UFactor == 0 ? 0 : r.Interval / (r.UFactor / 1000.0) * (delay - 1);
  days = std::isfinite(late) && std::fabs(late) < 2e9 ? static_cast<int32_t>(RoundHalfEven(late)) : 0;
  return delay;
}

}  // namespace kv
