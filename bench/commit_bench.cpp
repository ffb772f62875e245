// Learning on a collection of 1,000,000 memorized items: 10,000 graded
// repetitions, each served from the day schedule, computed by the algorithm
// and committed in full (repetition history, retention records, element
// record, day schedule, .kno record and optimization record).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "collection/database.h"
#include "collection/repetition_data.h"
#include "collection/workload.h"
#include "foundation/clock.h"
#include "foundation/codecs.h"
#include "foundation/message_box.h"
#include "scheduling/scheduling_install.h"
// The in-memory registries of the tests: the registry module is not needed to
// measure the learning process.
#include "testing/memory_registries.cpp"

namespace {

namespace fs = std::filesystem;
constexpr int32_t kElements = 1'000'000;
constexpr int32_t kRepetitions = 10'000;
constexpr int32_t kToday = 100;
constexpr int32_t kDueToday = 20'000;

// Items 2 .. kDueToday + 1 are due today (5 days after their last
// repetition), the others 11 to 310 days after theirs, ten days ago.
uint16_t Interval(int32_t n) { return static_cast<uint16_t>(n <= kDueToday + 1 ? 5 : 11 + n % 300); }

// Counts every message; a benchmark run must not report anything.
class TCountingBox final : public kv::IMessageBox {
 public:
  int Messages = 0;
  std::string First;
  int Show(const kv::TMsgRequest& r) override {
    if (Messages++ == 0) First = r.Text;
    std::fprintf(stderr, "%s\n", r.Text.c_str());
    return kv::mrNo;
  }
  int Confirm(const std::string& text, unsigned) override { return Show({kv::TMsgKind::YesNo, "", text}); }
  void PlainMessage(const std::string& text) override { Show({kv::TMsgKind::Error, "", text}); }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
};

struct TLearningFixture {
  fs::path dir = fs::temp_directory_path() / ("kv_commit_bench_" + std::to_string(::getpid()));
  std::string kno = (dir / "million.Kno").string();
  kv::testing::TMemoryRegistryFactory registries;
  kv::TFixedClock clock{kv::EncodeDate(2024, 6, 1) + 0.5};

  TLearningFixture() {
    kv::ClockSeam.Install(&clock);
    kv::CollectionAccess = kv::amFullAccess;
    fs::create_directories(dir);
    kv::TDayNumber firstDay;
    double burden = 0;  // the sum of 1/interval over the memorized items
    for (int32_t n = 2; n <= kElements; ++n) burden += 1.0 / Interval(n);
    {
      kv::TDatabase db;
      db.StartUpOpen = true;
      std::string path = kno;
      db.OpenCollection(path, true);
      firstDay = db.DataRecord.FirstDay - (kToday - 1);
      db.DataRecord.FirstDay = firstDay;
      db.DataRecord.TotalElements = kElements;
      db.DataRecord.TotalItems = kElements - 1;
      db.DataRecord.MemorizedElements = kElements - 1;
      db.DataRecord.MemorizedItems = kElements - 1;
      db.DataRecord.ItemBurden = kv::DoubleToReal48(burden);
      db.DataRecord.FirstWorkloadDay = 1;
      db.CloseCollection();
    }
    // A flat tree: every item is a child of the root.
    std::vector<kv::TContentsRecord> tree(kElements);
    std::vector<kv::TItemInfo> info(kElements);
    std::map<int32_t, std::vector<int32_t>> days;
    for (int32_t n = 1; n <= kElements; ++n) {
      kv::TContentsRecord& r = tree[n - 1];
      kv::TItemInfo& e = info[n - 1];
      e.FirstGrade = kv::NoGrade;
      e.ComponentPosition = -1;
      e.Ordinal = kv::DoubleToReal48(n);
      if (n == 1) {
        r.FirstChild = 2;
        r.LastChild = kElements;
        r.ChildCount = r.DescendantCount = kElements - 1;
        e.ElementType = kv::etTopic;
        e.Status = kv::esDismissed;
        continue;
      }
      r.Parent = 1;
      r.PrevSibling = n > 2 ? n - 1 : 0;
      r.NextSibling = n < kElements ? n + 1 : 0;
      e.ElementType = kv::etItem;
      e.Status = kv::esMemorized;
      e.Repetitions = static_cast<uint8_t>(2 + n % 5);
      e.AFactor = static_cast<uint16_t>(1500 + n % 3000);
      e.UFactor = 2000;
      e.FirstGrade = 4;
      e.Interval = Interval(n);
      e.LastRepetition = static_cast<int16_t>(n <= kDueToday + 1 ? kToday - 5 : kToday - 10);
      days[e.LastRepetition + e.Interval].push_back(n);
    }
    // Day chains, newest scheduled first.
    std::vector<kv::TWorkloadRecord> workload(days.rbegin()->first);
    for (auto& [day, elements] : days) {
      kv::TWorkloadRecord& w = workload[day - 1];
      w.ScheduledItems = static_cast<uint16_t>(elements.size());
      for (int32_t n : elements) {
        info[n - 1].NextScheduled = w.FirstScheduled;
        w.FirstScheduled = n;
      }
    }
    auto write = [&](const char* name, const void* data, size_t bytes) {
      std::ofstream(dir / "million" / "info" / name, std::ios::binary | std::ios::trunc)
          .write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
    };
    write("contents.dat", tree.data(), tree.size() * sizeof tree[0]);
    write("elinfo.dat", info.data(), info.size() * sizeof info[0]);
    write("workload.dat", workload.data(), workload.size() * sizeof workload[0]);
  }
  ~TLearningFixture() {
    fs::remove_all(dir);
    kv::ClockSeam.Install(nullptr);
  }
};

void BM_CommitGradedRepetitions(benchmark::State& state) {
  // Time spent serving, computing and committing, shown as counters.
  std::chrono::steady_clock::duration phases[3]{};
  kv::InstallSchedulingServices();
  TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::TSeededRandom random(7);
  kv::RandomSeam.Install(&random);
  int64_t committed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TLearningFixture f;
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
