// The collection repair's registry and filespace steps on the collection of
// 1,000,000 memorized items with real registries (a title for every element,
// a comment for every tenth): every element given component data first (a
// text component naming its title, in one font), so that the rebuild
// registers 1,000,000 elements and writes a new store of 1,000,000 slots.
// Every benchmark fails when the repair logs a problem on this sound
// collection or reports a message outside its progress box.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/million_run.h"
#include "bench/million_with_registries.h"
#include "bench/repair_setup.h"
#include "bench/repair_step_clock.h"
#include "collection/repair_database.h"
#include "foundation/progress_box.h"
// The base fixture builds its files with the in-memory registries.
#include "testing/memory_registries.cpp"

namespace {

using kv::bench::TMillionWithRegistries;

constexpr int32_t kDueToday = 20'000;
constexpr int32_t kSlotMembers = 10'000;

// Runs one repair step on the collection opened as the repair's object;
// the share of each of its parts (by the first line each shows), the peak
// resident memory of the step and how far it had come by the end of each
// part go to the counters.
template <class Prepare, class Step>
void RunStep(benchmark::State& state, const char* name, Prepare prepare, Step step,
             const std::vector<std::string>& parts = {}) {
  kv::bench::TMillionRun run(state, kDueToday);
  const std::string kno = run.Fixture().Copy(name);
  {
    kv::TDatabase db;
    kv::Database = &db;
    std::string path = kno;
    db.OpenCollection(path, true);
    prepare(db);
    db.CloseCollection();
  }
  kv::TRDatabase repair;
  kv::Database = &repair;
  kv::RepairRunning = true;
  std::string path = kno;
  repair.OpenCollection(path, true);
  repair.ElementCount = static_cast<uint32_t>(repair.GetElementCount());
  repair.InitialLastSlot = static_cast<uint32_t>(repair.DataRecord.LastSlot);
  kv::bench::TRepairStepClock clock(parts);
  kv::IProgressViewFactory* previousView = kv::ProgressViewSeam.Install(&clock);
  kv::bench::ResetPeakMemory();
  const auto start = kv::bench::TRepairStepClock::Clock::now();
  {
    kv::TProgressBox box(true);
    box.Start("Recovering", 0);
    repair.Progress = &box;
    for (auto _ : state) step(repair);
    box.Finish();
  }
  const auto end = kv::bench::TRepairStepClock::Clock::now();
  const double peak = kv::bench::PeakMemoryMB();
  state.counters["peak_MB"] = peak;
  kv::ProgressViewSeam.Install(previousView);
  const double whole = std::chrono::duration<double>(end - start).count();
  for (const auto& [part, seconds] : clock.Durations(end)) state.counters[part + " %"] = 100.0 * seconds / whole;
  for (const auto& [part, megabytes] : clock.PeaksAtEnd(peak)) state.counters[part + " peak_MB"] = megabytes;
  if (repair.ErrorCount != 0) state.SkipWithError(("logged " + std::to_string(repair.ErrorCount) + " problems").c_str());
  if (repair.Cancelled) state.SkipWithError("the step did not finish");
  repair.CloseCollection();
  kv::Database = nullptr;
  kv::RepairRunning = false;
  run.Fixture().Remove(kno);
  state.SetItemsProcessed(TMillionWithRegistries::Elements);
}

// The registry step: every registry copied member by member, 1,000,000
// elements registered with their title and component members, a store of
// 1,000,000 slots written and installed, the copies compared and installed.
void BM_RebuildRegistries(benchmark::State& state) {
  kv::RepairOptions = kv::TRepairOptions{};
  kv::RepairOptions.RebuildRegistries = true;
  RunStep(state, "rebuild", kv::bench::AddTitleComponents, [](kv::TRDatabase& r) { r.RecoverRegistries(); },
          {"Recovering registries", "Rebuilding ", "Registering components", "Transferring templates", "Verifying ",
           "Copying registry"});
}
BENCHMARK(BM_RebuildRegistries)->Iterations(1)->Unit(benchmark::kSecond);

// The filespace step: 1,000,000 text members looked at, 10,000 image
// members' slot files located and mapped, every slot inspected.
void BM_VerifyFilespace(benchmark::State& state) {
  kv::RepairOptions = kv::TRepairOptions{};
  kv::RepairOptions.VerifyFilespace = true;
  RunStep(
      state, "filespace", [](kv::TDatabase& db) { kv::bench::AddImageMembers(db, kSlotMembers); },
      [](kv::TRDatabase& r) { r.VerifyFilespace(); });
}
BENCHMARK(BM_VerifyFilespace)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
