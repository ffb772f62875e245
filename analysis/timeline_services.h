#pragma once
// The collection's side of the sleep chart and the planner: the repetition
// timeline loaded with the collection, closed and saved with it. The main
// window installs it on PlanningServicesSeam.
#include <functional>
#include <string>

#include "collection/planning_services.h"

namespace kv {

class TTimelineServices final : public IPlanningServices {
 public:
  void LoadTimelineFile(const std::string& path) override;
  void SaveTimelineFile(const std::string& path) override;
  void CloseActivityBlock() override;
  bool TimelineInUse() override;
  void LoadSelectedSchedule() override;

  // The open planner's reload of its chosen plan; empty while none is open.
  std::function<void()> ReloadPlan;
};

}  // namespace kv
