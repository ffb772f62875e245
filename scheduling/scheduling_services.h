#pragma once
// The scheduling module's side of the seams that the collection object and
// the retention records call: the algorithm with its optimization record
// (IAlgorithmServices, ISchedulingServices) and the open collection as the
// retention records see it (ICollectionAccess).
namespace kv {

class IAlgorithmServices;
class ISchedulingServices;
class ICollectionAccess;

// Installs the services for the rest of the run (the shell at start-up).
void InstallSchedulingServices();

// Installs them for a scope and restores the previous ones (tests, tools).
class TSchedulingServicesGuard {
 public:
  TSchedulingServicesGuard();
  ~TSchedulingServicesGuard();
  TSchedulingServicesGuard(const TSchedulingServicesGuard&) = delete;
  TSchedulingServicesGuard& operator=(const TSchedulingServicesGuard&) = delete;

 private:
  IAlgorithmServices* algorithm_;
  ISchedulingServices* scheduling_;
  ICollectionAccess* collection_;
};

}  // namespace kv
