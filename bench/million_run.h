#pragma once
// What a benchmark on the collection of 1,000,000 with real registries
// installs for its run: the algorithm, the registry factory, a message box
// that counts what the engine reports (a message fails the run) and a
// seeded random source.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/counting_box.h"
#include "bench/million_with_registries.h"
#include "foundation/clock.h"
#include "foundation/message_box.h"
#include "registries/registry_factory.h"
#include "scheduling/scheduling_install.h"

namespace kv::bench {

class TMillionRun {
 public:
  TMillionRun(benchmark::State& state, int32_t due, int32_t count = TMillionWithRegistries::Elements)
      : state_(state), due_(due), count_(count) {
    InstallSchedulingServices();
    InstallRegistryFactory();
    MessageBoxSeam.Install(&box_);
    RandomSeam.Install(&random_);
  }
  ~TMillionRun() {
    if (box_.Messages != 0) state_.SkipWithError(("reported: " + box_.First).c_str());
    MessageBoxSeam.Install(nullptr);
    RandomSeam.Install(nullptr);
  }
  TMillionRun(const TMillionRun&) = delete;
  TMillionRun& operator=(const TMillionRun&) = delete;

  TMillionWithRegistries& Fixture() { return TMillionWithRegistries::Get(due_, count_); }

 protected:
  // A run that looked at what was reported takes it from here.
  TCountingBox box_;

 private:
  benchmark::State& state_;
  int32_t due_;
  int32_t count_;
  TSeededRandom random_{7};
};

}  // namespace kv::bench
