#pragma once
// What the collection needs of the sleep chart and the daily planner. The
// planning tools install their implementation; without one there is no
// repetition timeline and these calls do nothing.
#include <string>

#include "foundation/seam.h"

namespace kv {

class IPlanningServices {
 public:
  virtual ~IPlanningServices() = default;
  // Loads a .tim timeline file into the sleep chart's day array.
  virtual void LoadTimelineFile(const std::string& path) = 0;
  // Writes the timeline to a .tim file, keeping the old file as .~ti.
  virtual void SaveTimelineFile(const std::string& path) = 0;
  // Stores the current activity block into its day and clears it.
  virtual void CloseActivityBlock() = 0;
  // The repetition timeline is in use (it is saved at closing).
  virtual bool TimelineInUse() = 0;
  // Loads the schedule chosen in the open plan dialog from its plan file
  // when the file exists, else starts an empty schedule; nothing while the
  // dialog is closed.
  virtual void LoadSelectedSchedule() = 0;
};

extern TSeam<IPlanningServices> PlanningServicesSeam;

}  // namespace kv
