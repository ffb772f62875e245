// A tasklist of 100,000 tasks: sorting its order by priority from the task
// records on disk (every record read once, every key computed once, the
// order saved), and verifying it against its elements in a collection.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/counting_box.h"
#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/task_record.h"
#include "contents/contents_install.h"
#include "contents/tasklist_store.h"
#include "scheduling/scheduling_install.h"
// The in-memory registries of the tests hold the task descriptions.
#include "testing/memory_registries.cpp"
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

// A collection whose 100,000 elements under the root are the tasks of one
// tasklist, made through the engine as the task manager makes them.
struct TTaskCollection {
  fs::path dir = fs::temp_directory_path() / ("kv_tasklist_verify_bench_" + std::to_string(::getpid()));
  kv::testing::TMemoryRegistryFactory registries;
  kv::bench::TCountingBox box;
  kv::TContentsServices contents;
  kv::TFixedClock clock{45300.5};
  std::unique_ptr<kv::TDatabase> db = std::make_unique<kv::TDatabase>();
  TTaskCollection() {
    kv::ClockSeam.Install(&clock);
    kv::MessageBoxSeam.Install(&box);
    kv::ContentsSeam.Install(&contents);
    kv::InstallSchedulingServices();
    kv::Database = db.get();
    fs::create_directories(dir);
    std::string path = (dir / "tasks.Kno").string();
    db->StartUpOpen = true;
    db->OpenCollection(path, true);
    db->CreateTasklist("Work");
    for (int32_t i = 0; i < kTasks; ++i) {
      const int32_t e = db->AddNewElement(0, 1, kv::etTopic, kv::lmLastChild);
      db->SetTitleText(e, "Task " + std::to_string(i));
      db->ChangeElementType(e, kv::etTask, false, true);
    }
  }
  kv::TTasklist* List() { return dynamic_cast<kv::TTasklist*>(db->Tasklist.get()); }
  ~TTaskCollection() {
    db->CloseCollection();
    kv::Database = nullptr;
    kv::ContentsSeam.Install(nullptr);
    kv::MessageBoxSeam.Install(nullptr);
    kv::ClockSeam.Install(nullptr);
    fs::remove_all(dir);
  }
};

void BM_VerifyTasklist(benchmark::State& state) {
  TTaskCollection c;
  if (!c.List() || c.List()->TaskCount() != kTasks) {
    state.SkipWithError("the tasklist was not made");
    return;
  }
  c.List()->SortByPriority();
  for (auto _ : state) c.List()->Verify();
  if (c.List()->TaskCount() != kTasks) state.SkipWithError("verifying deleted tasks");
  state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_VerifyTasklist)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
