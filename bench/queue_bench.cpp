// A queue of 10,000,000 element numbers: loading it from its file, sorting it
// by a key queue, and saving it again.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/clock.h"
#include "foundation/queue.h"

namespace {

namespace fs = std::filesystem;
// Times a queue of 32-bit numbers in separate load, sort and save stages, then in all three as one
// chain. Each benchmark asks QueuePath for the input before its timed loop, so whichever runs
// first builds the file outside the measurement. Saved results go beside the input, and the
// fixture's destructor removes the whole directory at exit.
constexpr int32_t kCount = 10'000'000;

// The queue file, written once and removed when the program ends.
struct TQueueFixture {
  // The process id keeps simultaneous runs apart. dir must stay declared before file, whose
  // initializer reads it.
  fs::path dir = fs::temp_directory_path() / ("kv_queue_bench_" + std::to_string(::getpid()));
  std::string file = (dir / "intact.dat").string();
  TQueueFixture() {
    fs::create_directories(dir);
    kv::TSeededRandom random(1);
    kv::TQueue q("", false);
    q.SetCount(kCount);
    for (int32_t i = 1; i <= kCount; ++i) q.SetItem(i, static_cast<int32_t>(random.Next(1u << 31)));
    q.SaveToFile(file);
  }
  ~TQueueFixture() { fs::remove_all(dir); }
};

const std::string& QueuePath() {
  static const TQueueFixture fixture;
  return fixture.file;
}

void BM_QueueLoad(benchmark::State& state) {
  const std::string& file = QueuePath();
  for (auto _ : state) {
    kv::TQueue q(file, false);
    benchmark::DoNotOptimize(q.PeekLast());
  }
  // At 4 bytes per element, one iteration counts as 40,000,000 bytes.
  state.SetBytesProcessed(state.iterations() * int64_t{kCount} * 4);
}

void BM_QueueSort(benchmark::State& state) {
  const std::string& file = QueuePath();
  for (auto _ : state) {
    state.PauseTiming();
    kv::TQueue items(file, false);
    kv::TQueue keys(file, false);
    // Loading only gives items its length; its values become 1 to kCount here, untimed, while keys
    // keeps the random numbers.
    for (int32_t i = 1; i <= kCount; ++i) items.SetItem(i, i);
    state.ResumeTiming();
    items.SortQueue(keys);
    benchmark::DoNotOptimize(items.PeekFirst());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kCount});
}

void BM_QueueSave(benchmark::State& state) {
  const std::string& file = QueuePath();
  kv::TQueue q(file, false);
  const std::string out = file + ".out";
  for (auto _ : state) q.SaveToFile(out);
  state.SetBytesProcessed(state.iterations() * int64_t{kCount} * 4);
  fs::remove(out);
}

void BM_QueueLoadSortSave(benchmark::State& state) {
  const std::string& file = QueuePath();
  const std::string out = file + ".out";
  for (auto _ : state) {
    // Both queues read the same file, so two loads are timed and each item's key is its own value.
    kv::TQueue items(file, false);
    kv::TQueue keys(file, false);
    items.SortQueue(keys);
    items.SaveToFile(out);
  }
  fs::remove(out);
}

BENCHMARK(BM_QueueLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueSort)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueueSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueLoadSortSave)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
