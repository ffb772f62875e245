#pragma once
// The circadian approximation of a sleep log: for every day the main sleep
// (retirement and waking hour), optimum retirement and arising hours that
// follow the drifting body clock, the daily shift of that clock and a
// smoothed sleep length. Hours are hours of the clock (0..24); -1 unknown.
//
// A computation starts from the values the previous one left (the shift of
// the day before a day is read before it is computed anew), so a second run
// over the same log refines the first. Nothing is saved.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/timeline_block.h"

namespace kv {

class TTimeline;

struct TCircadianDay {
  double Retirement = 0;         // start hour of the day's main sleep; -1 unknown
  double Waking = 0;             // end hour of the day's main sleep; -1 unknown
  double OptimumRetirement = 0;
  double OptimumArising = 0;
  uint16_t DayCount = 0;         // 0 on the first day
  double SleepLength = 0;        // smoothed, hours
  double Shift = 0;              // hours per day the optimum arising hour moves
};

struct TCircadianData {
  // Record d - 1 belongs to day d; kept from one computation to the next.
  std::vector<TCircadianDay> Days;
  int32_t FirstDay = 1;  // the first day of the last computation
  uint64_t TimelineVersion = 0;  // the timeline's Version() it was computed from
  bool Empty() const { return Days.empty(); }
  void Clear() { Days.clear(); }
  // The day's record, else the last one computed; null without any.
  const TCircadianDay* LabelOf(int32_t day) const;
};

extern TCircadianData CircadianData;

// 24 added or subtracted until 0 <= h <= 24; beyond +-1000 (or not a
// number) the hour is 0.
double WrapHour(double h);
// WrapHour that keeps the first hour beyond +-1000 it meets in wrong, for
// the caller to report once (ShowWrongHour) where it may raise a box: never
// in a paint, where a box comes back with every repaint.
double NormalizeHour(double h, std::optional<double>& wrong);
void ShowWrongHour(double h);
// Hours on both sides of midnight made neighbours: 24 is added to the
// smaller when they lie more than 12 hours apart.
void AlignHourPair(double& p, double& q);

// Neighbouring or overlapping blocks (sorted by start) joined into one when
// the gap is at most 3 hours and shorter than either block; a merged block
// keeps the later of the two ends.
void ConsolidateBlocks(std::vector<TTimelineBlock>& blocks);

struct TMainSleep {
  double Start = -1;  // hours
  double End = -1;
};
// The main sleep of the day near the reference hour (-1: none).
TMainSleep FindMainSleepBlock(const TTimeline& timeline, int32_t day, double reference);

// Recomputes the days from the timeline's first day to its last; sorts each
// day's blocks by start. The first hour beyond +-1000 met (taken as 0), for
// the caller to report.
std::optional<double> ComputeCircadianApproximations(TTimeline& timeline, TCircadianData& data = CircadianData);

// (optimum retirement, optimum arising) of any day: extrapolated by the
// shift before the first and after the last computed day (not brought into
// 0..24); both -1 without a computation.
std::pair<double, double> OptimumHoursOfDay(int32_t day, const TCircadianData& data = CircadianData);

}  // namespace kv
