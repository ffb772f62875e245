#pragma once
// The plan of a mercy rescheduling: how many elements (A) go to how many
// days (the rescheduling period R) at how many a day (N), gathered from the
// days up to the gathering period G. The user edits one of N, R and G (the
// driver) and the others follow.
#include <cstdint>
#include <functional>
#include <string>

namespace kv {

enum TMercyDriver : uint8_t { mdElementsPerDay = 0, mdReschedulingPeriod = 1, mdGatheringPeriod = 2 };

inline constexpr int32_t MaxElementsPerDay = 5000;
inline constexpr int32_t MaxMercyPeriod = 3650;
// A period computed from N stops here.
inline constexpr int32_t MaxComputedPeriod = 1825;

struct TMercyPlan {
  uint8_t Driver = mdReschedulingPeriod;
  int32_t ElementsPerDay = 0;        // N
  int32_t ReschedulingPeriod = 1;    // R, days
  int32_t GatheringPeriod = 1;       // G, days; may exceed R only with ConsiderFuture
  int32_t ElementsToReschedule = 0;  // A
  bool ConsiderFuture = false;       // F
};

// What a plan is computed from.
struct TMercyLoad {
  int32_t Today = 1;
  int32_t FirstDay = 1;  // the collection's first workload day
  bool GivenSet = false;
  int32_t SetSize = 0;
  // Elements scheduled on a day (never negative).
  std::function<int32_t(int32_t day)> Workload;
  // The date of a day: the short form "c", or "mmm d, yyyy" with longForm.
  std::function<std::string(int32_t day, bool longForm)> DateText;
};

// Computes the plan from its driver. A period from N that would reach
// MaxComputedPeriod days is reported ("Too long schedule") and the plan is
// computed again from that period. False when a given set cannot be divided
// by 0 elements a day (reported; the plan stays as it was).
bool ComputeMercyPlan(TMercyPlan& plan, const TMercyLoad& load);

// The three edits of the window as typed, and which of them were edited.
struct TMercyEdits {
  std::string ElementsPerDay, ReschedulingPeriod, GatheringPeriod;
  bool PerDayModified = false, PeriodModified = false, GatheringModified = false;
};
// Takes the edits into the plan: an edited one sets the driver (elements a
// day, then period, then gathering, the later winning); a text that is no
// whole number leaves the plan's value, a negative number or one above the
// cap counts as the cap, and a period of 0 as 1.
void ReadMercyEdits(TMercyPlan& plan, const TMercyEdits& edits);

}  // namespace kv
