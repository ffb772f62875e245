#pragma once
// The scheduling module's side of the seams that lower modules call: the
// algorithm with its optimization record and file, the plug-in, the retention
// records and figures for the collection object (ISchedulingServices), and
// the open collection as the retention records reach it (ICollectionAccess).
namespace kv {

class ISchedulingServices;
class ICollectionAccess;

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
  ICollectionAccess* collection_;
};

}  // namespace kv
