/*
 * Works out the three linked numbers of a mercy plan from whichever one drives it. ReadMercyEdits
 * turns typed text into plan values and picks the driver; ComputeMercyPlan then derives the rest.
 * Driven by elements a day, the period comes from a plain division for a given set, or from a
 * day-by-day simulation of the workload. Otherwise the load is summed up to the gathering day and
 * divided by the period, which is also the fallback when the simulated schedule grows too long.
 */
#include "scheduling/mercy_plan.h"

#include <algorithm>
#include <charconv>

#include "foundation/errors.h"

namespace kv {

namespace {

// Rounds up for a >= 0 and b > 0: 7 over 3 gives (7 + 2) / 3 = 3. The sum is made in 64 bits so
// that it cannot overflow.
int32_t CeilDiv(int64_t a, int64_t b) { return static_cast<int32_t>((a + b - 1) / b); }

// The number an edit holds within 0..cap (a negative one counts as the cap);
// false when it holds no whole number.
bool EditNumber(const std::string& text, int32_t cap, int32_t& value) {
  const size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return false;
  const size_t e = text.find_last_not_of(' ') + 1;
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data() + b, text.data() + e, v);
  // Text after the digits, as in "12a", is refused. A number too long for v still passes, since
  // from_chars moves end past its digits, and then counts as the cap.
  if (end != text.data() + e) return false;
  if (ec == std::errc::result_out_of_range || v < 0 || v > cap) {
    value = cap;
  } else if (ec != std::errc()) {
    return false;
  } else {
    value = static_cast<int32_t>(v);
  }
  return true;
}

// From N elements a day: the first day from today on at which the backlog
// is worked off gives R and A. False when that day would lie
// MaxComputedPeriod days ahead or further.
bool SimulateFromN(TMercyPlan& plan, const TMercyLoad& load) {
  const int32_t t = load.Today, n = plan.ElementsPerDay, g = plan.GatheringPeriod;
  const bool future = plan.ConsiderFuture;
  int64_t backlog = 0, scheduled = 0;
  if (future)
    for (int32_t d = load.FirstDay; d <= t + g - 1; ++d) backlog += load.Workload(d);
  int32_t d = std::min(t, load.FirstDay);
  for (;; ++d) {
    // This also ends the loop when n is 0 and a backlog remains. The plan has not been touched by
    // then.
    if (d >= t + MaxComputedPeriod) return false;
    if (future) {
      // The days gathered are in the backlog already; later ones join it.
      if (d > t + g - 1) backlog += load.Workload(d);
      if (d < t) continue;
      scheduled += n;
      backlog -= n;
      if (backlog <= 0) break;
    } else if (d < t) {
      backlog += load.Workload(d);
    } else {
      scheduled += n;
      backlog += load.Workload(d) - n;
      if (backlog < 1) break;
    }
  }
  // The backlog is now 0 or below, its size being the unused places of the last day. With 10
  // overdue, 2 more due each day and n = 5, it runs 7, 4, 1, -2: 4 days, and 20 - 2 = 18 elements.
  plan.ElementsToReschedule = static_cast<int32_t>(scheduled + backlog);
  plan.ReschedulingPeriod = d - t + 1;
  if (!future || plan.GatheringPeriod < plan.ReschedulingPeriod) plan.GatheringPeriod = plan.ReschedulingPeriod;
  return true;
}

void ReportTooLong(const TMercyPlan& plan, const TMercyLoad& load) {
  ShowInformation("Too long schedule\r\nPeriod over " + std::to_string(MaxComputedPeriod) + " days\r\nBeyond " +
                  load.DateText(load.Today + MaxComputedPeriod - 1, plan.ConsiderFuture));
}

}  // namespace

bool ComputeMercyPlan(TMercyPlan& plan, const TMercyLoad& load) {
  if (load.GivenSet) plan.ConsiderFuture = false;
  if (plan.Driver == mdElementsPerDay) {
    if (load.GivenSet) {
      if (plan.ElementsPerDay <= 0) {
        ShowError("Cannot spread the elements over the days: at least one element a day is needed");
        return false;
      }
      plan.ElementsToReschedule = load.SetSize;
      // An empty set still takes one day, because the period is used as a divisor elsewhere.
      plan.ReschedulingPeriod = std::max(1, CeilDiv(load.SetSize, plan.ElementsPerDay));
      plan.GatheringPeriod = plan.ReschedulingPeriod;
      if (plan.ReschedulingPeriod <= MaxComputedPeriod) return true;
    } else if (SimulateFromN(plan, load)) {
      return true;
    }
    ReportTooLong(plan, load);
    // The driver stays switched, so later computations start from the period and not from the
    // number that was too small.
    plan.Driver = mdReschedulingPeriod;
    plan.ReschedulingPeriod = MaxComputedPeriod;
  }
  const int32_t t = load.Today;
  if (!plan.ConsiderFuture || plan.GatheringPeriod < plan.ReschedulingPeriod)
    plan.GatheringPeriod = plan.ReschedulingPeriod;
  int64_t a = load.SetSize;
  if (!load.GivenSet) {
    a = 0;
    for (int32_t d = load.FirstDay; d <= t + plan.GatheringPeriod - 1; ++d) a += load.Workload(d);
  }
  plan.ElementsToReschedule = static_cast<int32_t>(a);
  // Rounding up makes the period suffice: 100 elements over 7 days need 15 a day, with 10 left for
  // the last day.
  plan.ElementsPerDay = a == 0 ? 0 : CeilDiv(a, plan.ReschedulingPeriod);
  return true;
}

void ReadMercyEdits(TMercyPlan& plan, const TMercyEdits& edits) {
  if (edits.PerDayModified) plan.Driver = mdElementsPerDay;
  if (edits.PeriodModified) plan.Driver = mdReschedulingPeriod;
  if (edits.GatheringModified) plan.Driver = mdGatheringPeriod;
  EditNumber(edits.ElementsPerDay, MaxElementsPerDay, plan.ElementsPerDay);
  if (EditNumber(edits.ReschedulingPeriod, MaxMercyPeriod, plan.ReschedulingPeriod) && plan.ReschedulingPeriod == 0)
    plan.ReschedulingPeriod = 1;
  // A 0 may stay here, as ComputeMercyPlan raises a gathering period shorter than the rescheduling
  // period.
  EditNumber(edits.GatheringPeriod, MaxMercyPeriod, plan.GatheringPeriod);
}

}  // namespace kv
