/*
 * Computes task priorities and fits a task's two dates to its deadline type. ComputeTaskPriority
 * limits value and time, divides them and hands the quotient to DeadlinePriority, which scales it
 * by the distance of the current moment from the dates. The two date functions keep or propose a
 * half-time on the side of the deadline that those formulas need; they change the caller's
 * variables.
 */
#include "scheduling/task_priority.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "foundation/clock.h"
#include "foundation/errors.h"
#include "foundation/rounding.h"

namespace kv {

namespace {
// Floating-point division by zero gives infinity or NaN without throwing; this turns such a result
// into an exception for the handlers below.
void CheckFinite(double x) {
  if (!std::isfinite(x)) throw std::range_error("Invalid floating point operation");
}
}  // namespace

std::string DeadlineTypeName(uint8_t type) {
  // Indexed by the type's number, so the order must follow TDeadlineType.
  static const char* const names[] = {"None", "Standard", "Post-Date", "Decline", "Post-Decline"};
  return type <= dtPostDecline ? names[type] : names[dtNone];
}

double DeadlinePriority(uint8_t type, double base, TDateTime deadline, TDateTime halfTime) {
  const TDateTime now = Now();
  double result = base;
  try {
    switch (type) {
      case dtStandard:
        if (deadline == 0 || now >= deadline) break;
        // The span between half-time and deadline must be positive for the formula below.
        if (halfTime >= deadline) {
          ShowError("Halftime exceeds the deadline");
          break;
        }
        {
          // With 10 days left and a span of 6 the factor is 1 - 10/16 = 0.375. It reaches 0.5 when
          // the days left equal the span.
          const double f = deadline - now;
          result = base * (1 - f / (f + (deadline - halfTime)));
        }
        break;
      case dtPostDate:
        // An unset deadline of 0 lies in the past, so the full value stays.
        if (now < deadline) result = 0;
        break;
      case dtDecline:
      case dtPostDecline:
        if (deadline == 0) break;
        if (halfTime <= deadline) {
          ShowError("Halftime preceeds the deadline");
          break;
        }
        {
          // Up to the deadline the full value: the decline formula would
          // divide by zero, and then turn negative, for moments well before it.
          const double t = now - deadline;
          // Ten days after the deadline with a span of 5, the factor is 1 - 10/15, a third of the
          // base.
          if (t > 0) result = base * (1 - t / (t + (halfTime - deadline)));
        }
        break;
      default:
        break;
    }
    CheckFinite(result);
  } catch (const std::exception& e) {
    ShowExceptionError(type == dtStandard                            ? "Cannot compute deadline priority"
                       : type == dtDecline || type == dtPostDecline ? "Cannot compute decline priority"
                                                                     : "Error computing deadline priority",
                       e);
    return base;
  }
  return std::min(result, base);
}

double ComputeTaskPriority(double& value, double& time, uint8_t type, TDateTime deadline, TDateTime halfTime) {
  // Raising the time first also rules out a division by zero. A NaN passes both comparisons
  // unchanged and is caught by the finite check.
  if (time < MinTaskTime) time = MinTaskTime;
  if (value > MaxTaskValue) value = MaxTaskValue;
  double p = value / time;
  if (type >= dtStandard && type <= dtPostDecline) {
    // The deadline function reports the failures of its formula itself;
    // what is left here is a base that is no number (a damaged value or
    // time) or a failure around the formula.
    try {
      CheckFinite(p);
      p = DeadlinePriority(type, p, deadline, halfTime);
    } catch (const std::exception& e) {
      ShowExceptionError("Error computing priority", e);
    }
  }
  // Tested after the deadline function, so a value of 0 gets the top priority even before a
  // post-date.
  if (value == 0) return MaxTaskPriority;
  return std::min(p, MaxTaskPriority);
}

bool AdjustDeadlineAndHalfTime(TDateTime& deadline, TDateTime& halfTime, uint8_t type) {
  bool changed = false;
  switch (type) {
    case dtNone:
      if (deadline != 0 || halfTime != 0) {
        deadline = halfTime = 0;
        changed = true;
      }
      break;
    case dtStandard:
      // Keeps at least a full day between the dates, so DeadlinePriority gets a positive span.
      if (deadline != 0 && halfTime > deadline - 1) {
        halfTime = deadline - 1;
        changed = true;
      }
      break;
    case dtPostDate:
      if (halfTime != 0) {
        halfTime = 0;
        changed = true;
      }
      break;
    case dtDecline: {
      if (deadline != 0) {
        deadline = 0;
        changed = true;
      }
      const TDateTime tomorrow = Date() + 1;
      if (halfTime < tomorrow) {
        halfTime = tomorrow;
        changed = true;
      }
      break;
    }
    case dtPostDecline:
      if (deadline != 0 && halfTime < deadline + 1) {
        halfTime = deadline + 1;
        changed = true;
      }
      break;
    default:
      break;
  }
  return changed;
}

void DefaultHalfTime(TDateTime& halfTime, uint8_t type, TDateTime deadline) {
  try {
    const TDateTime today = Date();
    switch (type) {
      case dtStandard:
        // Five days ahead gives 2.5, rounded to 2. The second bound matters for near deadlines:
        // one due today gets yesterday.
        halfTime = std::min<double>(today + RoundHalfEven((deadline - today) / 2), deadline - 1);
        break;
      case dtPostDate:
        halfTime = 0;
        break;
      case dtPostDecline:
        // Places the half-time as far beyond the deadline as the deadline is from today. A
        // deadline a quarter day ahead would give half a day, so the one-day minimum wins with
        // 1.25.
        halfTime = std::max(today + 2 * (deadline - today), deadline + 1);
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error computing default half-time", e);
  }
}

}  // namespace kv
