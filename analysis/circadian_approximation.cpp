/*
 * Estimates a sleeper's daily rhythm from logged sleep blocks in two passes over the days. The
 * first picks a main sleep for each day and writes the measured hours into the day records; the
 * second blends them with a prediction carried over from the day before. Both passes must run in
 * ascending order, because a record builds on its predecessor. Hours are aligned in pairs before
 * averaging, so that 23 and 1 average to 24, not 12.
 */
#include "analysis/circadian_approximation.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "analysis/timeline.h"
#include "foundation/errors.h"
#include "foundation/number_format.h"

namespace kv {

TCircadianData CircadianData;

const TCircadianDay* TCircadianData::LabelOf(int32_t day) const {
  if (Days.empty()) return nullptr;
  if (day >= 1 && day <= static_cast<int32_t>(Days.size())) return &Days[day - 1];
  return day > static_cast<int32_t>(Days.size()) ? &Days.back() : nullptr;
}

double WrapHour(double h) {
  // The negated range also catches NaN, which fails both comparisons, and the bound keeps the
  // loops short. 24 itself stays, so 48 gives 24 and not 0.
  if (!(h >= -1000 && h <= 1000)) return 0;
  while (h < 0) h += 24;
  while (h > 24) h -= 24;
  return h;
}

double NormalizeHour(double h, std::optional<double>& wrong) {
  if ((h > 1000 || h < -1000) && !wrong) wrong = h;
  return WrapHour(h);
}

void ShowWrongHour(double h) { ShowError("Wrong hour " + FormatFloat("0.##", h)); }

void AlignHourPair(double& p, double& q) {
  if (std::fabs(q - p) > 12) (p < q ? p : q) += 24;
}

namespace {

double LengthHours(const TTimelineBlock& b) { return (static_cast<double>(b.End) - b.Start) * 24; }

bool ByStart(const TTimelineBlock& a, const TTimelineBlock& b) { return a.Start < b.Start; }

}  // namespace

// Walks the pairs from the back, so that an erase moves only blocks already visited, and repeats
// until a pass joins nothing: a joined block is longer and may accept a gap refused before.
void ConsolidateBlocks(std::vector<TTimelineBlock>& blocks) {
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t n = blocks.size(); n-- > 1;) {
      TTimelineBlock& first = blocks[n - 1];
      const TTimelineBlock& second = blocks[n];
      const bool inOrder = first.Start <= second.Start;
      const TTimelineBlock& early = inOrder ? first : second;
      const TTimelineBlock& other = inOrder ? second : first;
      const double gap = (static_cast<double>(other.Start) - early.End) * 24;
      // The gap must be shorter than at least one of the two blocks. Blocks of 1 and 0.5 hours
      // lying 2.5 hours apart stay separate, while a 4-hour block would bridge the same gap.
      if (gap > 3 || (gap >= LengthHours(first) && gap >= LengthHours(second))) continue;
      TTimelineBlock joined = early;
      // A block inside the other never shortens it.
      joined.End = std::max(early.End, other.End);
      joined.Retirement = other.Retirement;
      first = joined;
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(n));
      merged = true;
    }
  }
}

TMainSleep FindMainSleepBlock(const TTimeline& timeline, int32_t day, double reference) {
  if (day < 1 || day > timeline.DayCount()) return {};
  std::vector<TTimelineBlock> candidates = timeline.Day(day);
  // 0.15 of a day is 3.6 hours: blocks of the previous day count if they end after 20:24, those of
  // the next day if they start before 03:36.
  for (const TTimelineBlock& b : timeline.Day(day - 1))
    if (b.End > day - 0.15) candidates.push_back(b);
  for (const TTimelineBlock& b : timeline.Day(day + 1))
    if (b.Start < day + 1.15) candidates.push_back(b);
  if (candidates.empty()) return {};
  std::stable_sort(candidates.begin(), candidates.end(), ByStart);
  ConsolidateBlocks(candidates);
  // Blocks ending before the day or after it go when a long enough block
  // stays without them.
  auto dropWhenLongRemains = [&candidates](auto drop, double hours) {
    // Only a block that survives the drop can justify it, so the list never becomes empty here.
    const bool longRemains = std::any_of(candidates.begin(), candidates.end(), [&](const TTimelineBlock& b) {
      return !drop(b) && LengthHours(b) > hours;
    });
    if (longRemains) std::erase_if(candidates, drop);
  };
  dropWhenLongRemains([day](const TTimelineBlock& b) { return DayOfValue(b.End) < day; }, 4.5);
  dropWhenLongRemains([day](const TTimelineBlock& b) { return DayOfValue(b.End) > day; }, 4);
  const TTimelineBlock* best = nullptr;
  double bestScore = 0;
  for (const TTimelineBlock& b : candidates) {
    double closeness = 0;
    if (reference > -1) {
      double h = HourOfValue(b.Start), r = reference;
      AlignHourPair(h, r);
      // Each hour of distance costs two thirds of a point, while length counts in days, so 8 hours
      // of sleep add only 0.33. With reference 23, a start at 0:30 is 1.5 hours off and gets 1
      // point. Only scores above 0 can win, so a block 3.5 hours off must last more than 8 hours.
      closeness = std::max(-2.0, 2 - std::fabs(h - r) * 4 / 6);
    }
    const double score = closeness + (static_cast<double>(b.End) - b.Start);
    if (score > bestScore) bestScore = score, best = &b;
  }
  if (!best || LengthHours(*best) <= 3) return {};
  return {HourOfValue(best->Start), HourOfValue(best->End)};
}

namespace {

struct TApproximation {
  std::vector<TCircadianDay>& days;
  int32_t first;
  std::optional<double> wrong;  // the first hour out of range
  TCircadianDay& At(int32_t d) { return days[d - 1]; }
  double Normalize(double h) { return NormalizeHour(h, wrong); }

  // Blends the measured hours with yesterday's optimum moved by yesterday's shift, weighing in
  // turn the distance of each hour, the sleep length and the age of the log. An unknown hour is
  // replaced by its prediction; without a usable predecessor the measured hours return unchanged,
  // -1 included.
  std::pair<double, double> OptimumSleepHours(int32_t d) {
    const TCircadianDay& today = At(d);
    double r = today.Retirement, w = today.Waking;
    if (d == first) return {r, w};
    const TCircadianDay& prev = At(d - 1);
    if (prev.OptimumRetirement < 0 || prev.OptimumArising < 0) return {r, w};
    double pr = Normalize(prev.OptimumRetirement + prev.Shift);
    double pw = Normalize(prev.OptimumArising + prev.Shift);
    if (r < 0) r = pr;
    if (w < 0) w = pw;
    AlignHourPair(r, w);
    AlignHourPair(pr, pw);
    AlignHourPair(pr, r);
    AlignHourPair(pw, w);
    const double a = std::max(0.9, 1 / (std::fabs(r - pr) + 1));
    const double b = std::max(0.9, 1 / (std::fabs(w - pw) + 1));
    r = a * r + (1 - a) * pr;
    w = b * w + (1 - b) * pw;
    AlignHourPair(r, w);
    const double length = Normalize(w - r);
    const double k = std::max(0.6, 1 / (std::fabs(length - prev.SleepLength) + 1));
    r = k * r + (1 - k) * pr;
    w = k * w + (1 - k) * pw;
    // The prediction's share grows with the log: 0.5 at DayCount 1, 0.67 at 2, 0.75 at 3 and 0.8
    // from 4 on.
    const double p = std::min(0.8, 1 - 1.0 / (today.DayCount + 1));
    r = p * pr + (1 - p) * r;
    w = p * pw + (1 - p) * w;
    return {Normalize(r), Normalize(w)};
  }

  double CircadianShift(int32_t d) {
    if (d <= first) return 0;
    const TCircadianDay& today = At(d);
    const TCircadianDay& prev = At(d - 1);
    const double s = prev.Shift;
    if (prev.Waking <= 0) return s;
    double w1 = today.Waking, pw = prev.Waking;
    AlignHourPair(w1, pw);
    const double d1 = w1 - pw;
    if (prev.OptimumArising <= 0) return s;
    double w2 = today.Waking, po = prev.OptimumArising;
    AlignHourPair(w2, po);
    const double d2 = w2 - po;
    // A deviation that is large against the old shift gives that shift more weight, up to 0.7,
    // which damps outliers. The tiny constant prevents 0 / 0.
    const double t = std::min(0.7, std::fabs(d2) / (std::fabs(d2) + std::fabs(s) + 0.000000001));
    const double f = t * s + (1 - t) * (0.5 * d1 + 0.5 * d2);
    // DayCount is 1 on the second day, so v is 0 and the old shift enters only through f. With s =
    // 0 and d1 = d2 = 0.5, t is 0.7, f is 0.15 and the result 0.325.
    const double v = std::min(0.95, 1 - 1.0 / today.DayCount);
    return v * s + (1 - v) * (0.5 * d2 + 0.5 * f);
  }

  double SmoothedSleepLength(int32_t d) {
    const TCircadianDay& today = At(d);
    double length = 7;
    if (today.Waking >= 0 && today.Retirement >= 0) {
      length = today.Waking - today.Retirement;
      if (length < 0) length += 24;
    }
    if (d <= first) return length;
    const double previous = At(d - 1).SleepLength;
    double v = previous;
    if (today.OptimumArising >= 0 && today.OptimumRetirement >= 0) {
      v = today.OptimumArising - today.OptimumRetirement;
      if (v < 0) v += 24;
    }
    double f = std::min(0.99, 1 - 1.0 / (today.DayCount + 1));
    // A length outside 3 to 12 hours is treated as an outlier and hardly moves the average.
    if (length < 3 || length > 12) f = 0.999;
    return f * previous + (1 - f) * (0.4 * v + 0.6 * length);
  }
};

}  // namespace

std::optional<double> ComputeCircadianApproximations(TTimeline& timeline, TCircadianData& data) {
  const int32_t last = timeline.DayCount();
  const int32_t first = std::max(timeline.FirstDay, 1);
  data.Days.resize(static_cast<size_t>(last));
  data.FirstDay = first;
  data.TimelineVersion = timeline.Version();
  TApproximation a{data.Days, first, {}};
  for (int32_t d = first; d <= last; ++d) {
    std::vector<TTimelineBlock>& blocks = timeline.GrowTo(d);
    std::stable_sort(blocks.begin(), blocks.end(), ByStart);
    TCircadianDay& today = a.At(d);
    today.DayCount = d == first ? 0 : static_cast<uint16_t>(a.At(d - 1).DayCount + 1);
    double reference = -1;
    if (d > first + 1 && a.At(d - 1).Retirement != -1) reference = a.Normalize(a.At(d - 1).Retirement + 0.5);
    today.Retirement = today.Waking = -1;
    auto [s, e] = FindMainSleepBlock(timeline, d, reference);
    today.Waking = e;
    // A start below the end means the sleep began after midnight. For 23 to 7 the field stays -1
    // until the next day's round fills it.
    if (s < e) today.Retirement = s;
    if (d > 1) {
      TCircadianDay& prev = a.At(d - 1);
      if (d == first) prev.Retirement = prev.Waking = -1;
      if (today.Waking == -1) today.Waking = prev.Waking + prev.Shift / 24;
      if (s == -1) s = prev.Retirement + prev.Shift / 24;
      // A sleep that began before midnight counts for the evening's day.
      if (prev.Retirement == -1) prev.Retirement = s;
    }
    // No later round can fill the last day's retirement, so it takes the start of the sleep that
    // ended on it.
    if (today.Retirement == -1 && d == last) today.Retirement = s;
  }
  // A separate pass, because a day's Retirement may be filled only when the next day is visited.
  // The optimum hours come before SmoothedSleepLength, which reads them.
  for (int32_t d = first; d <= last; ++d) {
    TCircadianDay& today = a.At(d);
    std::tie(today.OptimumRetirement, today.OptimumArising) = a.OptimumSleepHours(d);
    today.Shift = a.CircadianShift(d);
    today.SleepLength = a.SmoothedSleepLength(d);
  }
  return a.wrong;
}

std::pair<double, double> OptimumHoursOfDay(int32_t day, const TCircadianData& data) {
  if (data.Days.empty()) return {-1, -1};
  const int32_t first = std::clamp(data.FirstDay, 1, static_cast<int32_t>(data.Days.size()));
  const int32_t last = static_cast<int32_t>(data.Days.size());
  auto from = [&](int32_t known, int32_t k) {
    const TCircadianDay& c = data.Days[known - 1];
    return std::pair{c.OptimumRetirement + k * c.Shift, c.OptimumArising + k * c.Shift};
  };
  if (day < first) return from(first, day - first);
  if (day > last) return from(last, day - last);
  return from(day, 0);
}

}  // namespace kv
