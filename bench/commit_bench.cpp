// Learning on a collection of 1,000,000 memorized items: 10,000 graded
// repetitions, each served from the day schedule, computed by the algorithm
// and committed in full (repetition history, retention records, element
// record, day schedule, .kno record and optimization record).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/memorized_million.h"
#include "collection/repetition_data.h"
#include "scheduling/scheduling_install.h"
// The in-memory registries of the tests: the registry module is not needed to
// measure the learning process.
#include "testing/memory_registries.cpp"

namespace {

constexpr int32_t kRepetitions = 10'000;
constexpr int32_t kDueToday = 20'000;
constexpr int32_t kToday = kv::bench::TMemorizedMillion::Today;

void BM_CommitGradedRepetitions(benchmark::State& state) {
  // Time spent serving, computing and committing, shown as counters.
  std::chrono::steady_clock::duration phases[3]{};
  kv::InstallSchedulingServices();
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::TSeededRandom random(7);
  kv::RandomSeam.Install(&random);
  int64_t committed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kv::bench::TMemorizedMillion f(kDueToday, "kv_commit_bench");
    auto db = std::make_unique<kv::TDatabase>();
    kv::Database = db.get();
    std::string path = f.kno;
    db->OpenCollection(path, true);
    if (!db->CollectionOpen || db->GetToday() != kToday || db->OutstandingItems != kDueToday) {
      state.SkipWithError("collection not prepared");
      break;
    }
    state.ResumeTiming();
    for (int i = 0; i < kRepetitions; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      const int32_t e = db->GetNextOutstanding();
      auto t1 = std::chrono::steady_clock::now();
      kv::TRepetitionData data;
      const uint8_t grade = static_cast<uint8_t>(i % 10 == 0 ? 2 : 3 + i % 3);
      db->ComputeRepetitionResults(e, grade, data, false);
      auto t2 = std::chrono::steady_clock::now();
      db->CommitItemOptimizationData(e, data, false);
      auto t3 = std::chrono::steady_clock::now();
      phases[0] += t1 - t0;
      phases[1] += t2 - t1;
      phases[2] += t3 - t2;
    }
    state.PauseTiming();
    committed = kDueToday - db->OutstandingItems;
    db->CloseCollection();
    kv::Database = nullptr;
    db.reset();
    state.ResumeTiming();
  }
  if (box.Messages != 0) state.SkipWithError(("reported: " + box.First).c_str());
  if (committed != kRepetitions) state.SkipWithError("not every repetition was committed");
  state.counters["repetitions"] = static_cast<double>(committed);
  const char* const names[3] = {"serve_ms", "compute_ms", "commit_ms"};
  for (int i = 0; i < 3; ++i) state.counters[names[i]] = std::chrono::duration<double, std::milli>(phases[i]).count();
  kv::MessageBoxSeam.Install(nullptr);
  kv::RandomSeam.Install(nullptr);
}
BENCHMARK(BM_CommitGradedRepetitions)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
