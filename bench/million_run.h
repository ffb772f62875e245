#pragma once
// What a benchmark on the collection of 1,000,000 with real registries
// installs for its run: the algorithm, the registry factory, a message box
// that counts what the engine reports (a message fails the run) and a
// seeded random source.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench/counting_box.h"
#include "bench/million_with_registries.h"
#include "collection/database.h"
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

  // Opens the collection of a .Kno file as the program's collection.
  std::unique_ptr<TDatabase> Open(const std::string& kno) {
    auto db = std::make_unique<TDatabase>();
    Database = db.get();
    std::string path = kno;
    db->OpenCollection(path, true);
    return db;
  }
  void Close(std::unique_ptr<TDatabase>& db) {
    db->CloseCollection();
    Database = nullptr;
    db.reset();
  }

 protected:
  // A run that looked at what was reported takes it from here.
  TCountingBox box_;

 private:
  benchmark::State& state_;
  int32_t due_;
  int32_t count_;
  TSeededRandom random_{7};
};

// The first outstanding element after each opening of a copy of the
// fixture: the search alone is timed.
inline void FirstOutstandingAfterOpening(benchmark::State& state, TMillionRun& run) {
  const std::string kno = run.Fixture().Copy("first");
  for (auto _ : state) {
    state.PauseTiming();
    auto db = run.Open(kno);
    state.ResumeTiming();
    const int32_t first = db->GetNextOutstanding();
    state.PauseTiming();
    if (first <= 1 || !db->IsOutstanding(first)) state.SkipWithError("no outstanding element");
    run.Close(db);
    state.ResumeTiming();
  }
  run.Fixture().Remove(kno);
}

}  // namespace kv::bench
