#pragma once
// The engine of the "Mercy rescheduling" window: the plan for the
// outstanding elements or for a given set, what the window shows of it, and
// the run that collects the elements, sorts them by the mercy criteria and
// distributes them over the rescheduling period.
#include <cstdint>
#include <string>
#include <vector>

#include "scheduling/mercy.h"
#include "scheduling/mercy_plan.h"

namespace kv {

class TDatabase;
class TQueue;

// The plan's numbers live from one opening of the window to the next.
extern TMercyPlan MercyPlan;

// What the window shows.
struct TMercyView {
  std::string Outstanding;           // items + "+" + topics outstanding today
  std::string Today;                 // date
  std::string ElementsToReschedule;  // A
  std::string Collected;             // A + " elements collected from a gathering period of"
  std::string Gathered;              // G + " day(s) will be rescheduled up to"
  std::string GatheringDate;         // of the last day gathered
  std::string Scheduled;             // last day, " with ", N, " repetitions per day."
  std::string ElementsPerDay, ReschedulingPeriod, GatheringPeriod;  // the edits
  bool FutureEnabled = true;     // the check box (not for a given set)
  bool GatheringEnabled = false;  // the gathering edit (only with future repetitions)
};

class TMercyRescheduling {
 public:
  // A new window: driver 1, R = 1, G = 1 (all outstanding elements to one
  // day), computed. set: the elements of a given set, none for the
  // outstanding ones.
  TMercyRescheduling(TDatabase& db, const std::vector<int32_t>* set = nullptr);

  const TMercyPlan& Plan() const { return MercyPlan; }
  TMercyView View() const;
  // Update: takes the edits and computes the plan again.
  void Update(const TMercyEdits& edits);
  void SetConsiderFuture(bool on);
  // OK: reschedules the planned elements with a progress box and, with
  // report, a report file. False when there was nothing to reschedule.
  bool Run(bool report);

 private:
  TMercyLoad Load() const;
  std::string Date(int32_t day) const;

  TDatabase& db_;
  bool givenSet_;
  std::vector<int32_t> set_;
};

}  // namespace kv
