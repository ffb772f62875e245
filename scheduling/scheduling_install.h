#pragma once
// The scheduling module's side of the seam that the collection calls: the
// algorithm with its optimization record and file, the plug-in, the retention
// records and figures (collection/scheduling_services.h). The retention
// records reach the open collection through its view.
namespace kv {

class ISchedulingServices;

// Installs the services for the rest of the run (the program at start-up).
void InstallSchedulingServices();

// Installs them for a scope and restores the previous ones (tests, tools).
class TSchedulingServicesGuard {
 public:
  TSchedulingServicesGuard();
  ~TSchedulingServicesGuard();
  TSchedulingServicesGuard(const TSchedulingServicesGuard&) = delete;
  TSchedulingServicesGuard& operator=(const TSchedulingServicesGuard&) = delete;

 private:
  ISchedulingServices* scheduling_;
};

}  // namespace kv
