// The system calls of one opening of the collection of 1,000,000 memorized
// items with real registries on disk (bench/million_with_registries.h).
// Run under strace, the opening is told from the copy of the collection
// before it and the closing after it by two look-ups of names that do not
// exist:
//   strace -f -o calls.txt build/bench/bench/opening_calls_bench
//   sed -n '/kv-opening-begins/,/kv-opening-ends/p' calls.txt
// The time of the opening is BM_OpenMillion's (learning_paths_bench).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "bench/million_with_registries.h"
#include "registries/registry_factory.h"
// The base fixture builds its files with the in-memory registries.
#include "testing/memory_registries.cpp"

namespace {

using kv::bench::TMillionWithRegistries;

// The fixture of the learning benchmarks, kept in a scratch folder.
constexpr int32_t kDueToday = 20'000;

void BM_OpenMillionOnce(benchmark::State& state) {
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::InstallRegistryFactory();
  TMillionWithRegistries& fixture = TMillionWithRegistries::Get(kDueToday);
  const std::string kno = fixture.Copy("calls");
  for (auto _ : state) {
    auto db = std::make_unique<kv::TDatabase>();
    kv::Database = db.get();
    std::string path = kno;
    ::access("/kv-opening-begins", F_OK);
    db->OpenCollection(path, true);
    ::access("/kv-opening-ends", F_OK);
    state.PauseTiming();
    if (!db->CollectionOpen || db->OutstandingItems != kDueToday) state.SkipWithError("the collection did not open");
    db->CloseCollection();
    kv::Database = nullptr;
    state.ResumeTiming();
  }
  fixture.Remove(kno);
  if (box.Messages != 0) state.SkipWithError(("reported: " + box.First).c_str());
  kv::MessageBoxSeam.Install(nullptr);
}
BENCHMARK(BM_OpenMillionOnce)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
