#pragma once
// Priorities of the tasks of a tasklist: the task's value per unit of time,
// changed by a deadline function that raises it towards a deadline, switches
// it on at a date, or lets it decline after a date. Dates are TDateTime
// values (days with a fraction); 0 means not set. "Now" and "today" come
// from the clock seam.
#include <cstdint>
#include <string>

#include "foundation/codecs.h"

namespace kv {

enum TDeadlineType : uint8_t {
  dtNone = 0,
  dtStandard = 1,     // rises towards the deadline, half the value at the half-time
  dtPostDate = 2,     // nothing before the deadline, the full value from then on
  dtDecline = 3,      // declines from today, half the value at the half-time
  dtPostDecline = 4,  // the full value until the deadline, half at the half-time after it
};

// "None", "Standard", "Post-Date", "Decline", "Post-Decline"; type 5 and
// beyond count as None.
std::string DeadlineTypeName(uint8_t type);

inline constexpr double MaxTaskValue = 10000;
inline constexpr double MinTaskTime = 1.0 / 60;
inline constexpr double MaxTaskPriority = 600000;

// The priority of a task; a time below MinTaskTime and a value above
// MaxTaskValue are corrected and written back. A value of 0 gives the top
// priority.
double ComputeTaskPriority(double& value, double& time, uint8_t type, TDateTime deadline, TDateTime halfTime);
// The base priority changed by the deadline function, never above the base.
double DeadlinePriority(uint8_t type, double base, TDateTime deadline, TDateTime halfTime);
// Makes the two dates fit the type; true when either changed.
bool AdjustDeadlineAndHalfTime(TDateTime& deadline, TDateTime& halfTime, uint8_t type);
// Proposes a half-time for a newly set deadline.
void DefaultHalfTime(TDateTime& halfTime, uint8_t type, TDateTime deadline);

}  // namespace kv
