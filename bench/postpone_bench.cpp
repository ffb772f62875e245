// Postponing the 100,000 outstanding items of a collection of 1,000,000
// memorized items with the default settings: every element of the tree is
// collected and read, the due ones get their delays (dispersed) and are
// moved to their new days, with the day counts, burdens and element records
// kept up to date. And the same run simulated, which changes nothing. And
// a branch of 100,000 items diluted: every one of them postponed, out of
// day chains where nine elements in ten stay.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/memorized_million.h"
#include "scheduling/postpone.h"
#include "scheduling/scheduling_install.h"
// The in-memory registries of the tests: the registry module is not needed to
// measure the learning process.
#include "testing/memory_registries.cpp"

namespace {

constexpr int32_t kDue = 100'000;
constexpr int32_t kBranch = 100'000;

enum class TRun { Outstanding, Simulation, DiluteBranch };

void Postpone(benchmark::State& state, TRun run) {
  const bool simulate = run == TRun::Simulation;
  const bool branch = run == TRun::DiluteBranch;
  kv::InstallSchedulingServices();
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::TSeededRandom random(7);
  kv::RandomSeam.Install(&random);
  int32_t postponed = 0, stillDue = -1;
  for (auto _ : state) {
    state.PauseTiming();
    kv::bench::TMemorizedMillion f(kDue, "kv_postpone_bench", branch);
    std::string whyNot;
    std::unique_ptr<kv::TDatabase> db = f.Open(whyNot);
    if (!db) {
      state.SkipWithError(whyNot.c_str());
      break;
    }
    kv::TPostponeData data;
    data.Simulate = simulate;
    data.Dilute = branch;
    kv::ResetPostponeStatistics();
    state.ResumeTiming();
    kv::PostponeBranch(*db, branch ? f.BranchRoot : 1, data);
    state.PauseTiming();
    postponed = kv::PostponeStatistics.Postponed;
    stillDue = db->OutstandingItems;
    db->CloseCollection();
    kv::Database = nullptr;
    db.reset();
    state.ResumeTiming();
  }
  if (box.Messages != 0) state.SkipWithError(("reported: " + box.First).c_str());
  if (postponed != (branch ? kBranch : kDue)) state.SkipWithError("not every item was postponed");
  // The branch holds every tenth of the due items.
  const int32_t due = simulate ? kDue : branch ? kDue - kDue / 10 : 0;
  if (stillDue != due) state.SkipWithError("outstanding count wrong after the run");
  state.counters["postponed"] = postponed;
  kv::MessageBoxSeam.Install(nullptr);
  kv::RandomSeam.Install(nullptr);
}

void BM_PostponeOutstanding(benchmark::State& state) { Postpone(state, TRun::Outstanding); }
void BM_SimulatePostpone(benchmark::State& state) { Postpone(state, TRun::Simulation); }
void BM_DiluteBranch(benchmark::State& state) { Postpone(state, TRun::DiluteBranch); }
BENCHMARK(BM_PostponeOutstanding)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulatePostpone)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiluteBranch)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
