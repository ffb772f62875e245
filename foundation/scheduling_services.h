#pragma once
// Services of the scheduling module that lower modules call. The scheduling
// module installs its implementation; without one (a headless run, or before
// the statistics window exists) the calls do nothing.
#include <string>

#include "foundation/seam.h"

namespace kv {

class ISchedulingServices {
 public:
  virtual ~ISchedulingServices() = default;
  // Refreshes every row of the statistics window from the open collection;
  // long element operations call it so that the window follows the counters.
  virtual void UpdateStatistics() = 0;
  // The statistics window's caption names the open collection.
  virtual void SetStatisticsCaption(const std::string& caption) { (void)caption; }
};

extern TSeam<ISchedulingServices> SchedulingServicesSeam;

}  // namespace kv
