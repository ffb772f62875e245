// A tasklist of 100,000 tasks: sorting its order by priority from the task
// records on disk (every record read once, every key computed once, the
// order saved).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "collection/task_record.h"
#include "contents/tasklist_store.h"
#include "foundation/clock.h"
#include "platform/record_file.h"
#include "scheduling/task_priority.h"

namespace {

namespace fs = std::filesystem;
constexpr int32_t kTasks = 100'000;

// Records with values, times and deadlines of every kind, in the order they
// were added.
struct TTasklistFixture {
  fs::path dir = fs::temp_directory_path() / ("kv_tasklist_bench_" + std::to_string(::getpid()));
  std::string base = (dir / "tasks" / "Work").string();
  kv::TFixedClock clock{45300.5};
  TTasklistFixture() {
    kv::ClockSeam.Install(&clock);
    fs::create_directories(dir / "tasks");
    kv::TSeededRandom random(7);
    std::vector<kv::TTaskRecord> records(kTasks);
    kv::TQueue order(base + ".ptr", false);
    order.SetCount(kTasks);
    for (int32_t i = 0; i < kTasks; ++i) {
      kv::TTaskRecord& r = records[static_cast<size_t>(i)];
      r.Element = i + 2;
      r.Description = i + 1;
      r.DateAdded = 45000;
      r.Value = random.Next(100) == 0 ? 0 : random.Next(10000) / 10.0;
      r.Time = random.Next(1000) / 100.0;
      r.DeadlineType = static_cast<uint8_t>(random.Next(5));
      if (r.DeadlineType != kv::dtNone) {
        r.Deadline = 45300 + random.Next(60) - 30;
        r.HalfTime = r.DeadlineType <= kv::dtPostDate ? r.Deadline - 5 : r.Deadline + 5;
      }
      order.SetItem(i + 1, i + 1);
    }
    kv::TRecordFile<kv::TTaskRecord> file;
    file.Create(base + ".dat");
    file.WriteRange(0, kTasks, records.data());
    file.Close();
    order.SaveToFile(base + ".ptr");
  }
  ~TTasklistFixture() {
    kv::ClockSeam.Install(nullptr);
    fs::remove_all(dir);
  }
};

void BM_SortTasklist(benchmark::State& state) {
  TTasklistFixture f;
  for (auto _ : state) {
    state.PauseTiming();
    // Each run starts from the order the tasks were added in.
    fs::copy_file(f.base + ".ptr", f.base + ".ptr.bak", fs::copy_options::overwrite_existing);
    kv::TTasklist list(f.base);
    state.ResumeTiming();
    list.SortByPriority();
    benchmark::DoNotOptimize(list.PriorityQueue().PeekFirst());
    state.PauseTiming();
    fs::copy_file(f.base + ".ptr.bak", f.base + ".ptr", fs::copy_options::overwrite_existing);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_SortTasklist)->Unit(benchmark::kMillisecond);

}  // namespace
