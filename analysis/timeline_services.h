#pragma once
// The collection's side of the sleep chart and the planner: the repetition
// timeline loaded with the collection, closed and saved with it. The main
// window installs it on PlanningServicesSeam.
#include <string>

#include "collection/planning_services.h"

namespace kv {

class TTimelineServices final : public IPlanningServices {
 public:
  void LoadTimelineFile(const std::string& path) override;
  void SaveTimelineFile(const std::string& path) override;
  void CloseActivityBlock() override;
  bool TimelineInUse() override;
  // The planner's plan list loads its chosen plan itself.
  void LoadSelectedSchedule() override {}
};

}  // namespace kv
