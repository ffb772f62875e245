// The collection statistics of a collection of 1,000,000 memorized items:
// every item taken out of the totals, averages and distributions and put
// back (UpdateLearningParameters -1 and +1, with its day's counts), and the
// learning statistics of the whole collection collected element by element
// with the repetition history read, as the subset statistics do it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "collection/database.h"
#include "collection/element_state.h"
#include "collection/file_guard.h"
#include "collection/repetition_history.h"
#include "collection/subset_statistics.h"
#include "collection/workload_guard.h"
#include "foundation/clock.h"
#include "foundation/codecs.h"
#include "foundation/message_box.h"
#include "scheduling/scheduling_install.h"
// The in-memory registries of the tests: the registry module is not needed to
// measure the collection's own files.
#include "testing/memory_registries.cpp"

namespace {

namespace fs = std::filesystem;
constexpr int32_t kElements = 1'000'000;
constexpr int32_t kToday = 100;

// Counts every message; a benchmark run must not report anything.
class TCountingBox final : public kv::IMessageBox {
 public:
  int Messages = 0;
  std::string First;
  int Show(const kv::TMsgRequest& r) override {
    if (Messages++ == 0) First = r.Text;
    return kv::mrNo;
  }
  int Confirm(const std::string& text, unsigned) override { return Show(Request(kv::TMsgKind::YesNo, text)); }
  void PlainMessage(const std::string& text) override { Show(Request(kv::TMsgKind::Error, text)); }
  static kv::TMsgRequest Request(kv::TMsgKind kind, const std::string& text) {
    kv::TMsgRequest r;
    r.Kind = kind;
    r.Text = text;
    return r;
  }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
};

// Items with intervals of 1 to 300 days, 2 to 21 repetitions and a few
// lapses, each with a history of two repetitions; the totals, averages,
// distributions and day counts agree with the records.
struct TStatisticsFixture {
  fs::path dir = fs::temp_directory_path() / ("kv_statistics_bench_" + std::to_string(::getpid()));
  std::string kno = (dir / "million.Kno").string();
  kv::testing::TMemoryRegistryFactory registries;
  kv::TFixedClock clock{kv::EncodeDate(2024, 6, 1) + 0.5};

  TStatisticsFixture() {
    kv::InstallSchedulingServices();
    kv::ClockSeam.Install(&clock);
    kv::CollectionAccess = kv::amFullAccess;
    fs::create_directories(dir);
    std::vector<kv::TContentsRecord> tree(kElements);
    std::vector<kv::TItemInfo> info(kElements);
    std::vector<kv::TRepetitionRecord> history;
    history.reserve(2 * kElements);
    std::map<int32_t, uint16_t> days;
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
      e.Repetitions = static_cast<uint8_t>(2 + n % 20);
      e.Lapses = static_cast<uint8_t>(n % 7);
      e.AFactor = static_cast<uint16_t>(1300 + n % 5000);
      e.UFactor = 2000;
      e.FirstGrade = 4;
      e.Interval = static_cast<uint16_t>(1 + n % 300);
      e.LastRepetition = static_cast<int16_t>(kToday - n % 50);
      e.ForgettingIndex = static_cast<uint8_t>(n % 3 == 0 ? 0 : 5 + n % 10);
      ++days[e.LastRepetition + e.Interval];
      // Two repetitions: a pass and, for every fifth item, a lapse last.
      for (int k = 0; k < 2; ++k) {
        kv::TRepetitionRecord h{};
        h.Element = n;
        h.Repetition = static_cast<uint8_t>(k + 1);
        h.Date = static_cast<int16_t>(e.LastRepetition - (1 - k) * 3);
        h.Grade = static_cast<uint8_t>(k == 1 && n % 5 == 0 ? 2 : 4);
        h.AFactor = e.AFactor;
        h.Next = k == 0 ? 0 : static_cast<int32_t>(history.size());
        history.push_back(h);
      }
      e.HistoryHead = static_cast<int32_t>(history.size());
    }
    std::vector<kv::TWorkloadRecord> workload(days.rbegin()->first);
    for (auto [day, count] : days) workload[day - 1].ScheduledItems = count;
    {
      kv::TDatabase db;
      db.StartUpOpen = true;
      std::string path = kno;
      db.OpenCollection(path, true);
      db.DataRecord.FirstDay = db.DataRecord.FirstDay - (kToday - 1);
      db.DataRecord.TotalElements = kElements;
      db.DataRecord.TotalItems = kElements - 1;
      db.DataRecord.FirstWorkloadDay = 1;
      db.DataRecord.DefaultForgettingIndex = 10;
      // The totals as the collection keeps them: every item added once (the
      // day counts are written below).
      for (int32_t n = 2; n <= kElements; ++n) AddToTotals(db, info[n - 1]);
      db.CloseCollection();
    }
    auto write = [&](const char* name, const void* data, size_t bytes) {
      std::ofstream(dir / "million" / "info" / name, std::ios::binary | std::ios::trunc)
          .write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
    };
    write("contents.dat", tree.data(), tree.size() * sizeof tree[0]);
    write("elinfo.dat", info.data(), info.size() * sizeof info[0]);
    write("workload.dat", workload.data(), workload.size() * sizeof workload[0]);
    write("RepHist.dat", history.data(), history.size() * sizeof history[0]);
    // The first opening builds the retention records from the histories.
    kv::TDatabase db;
    kv::Database = &db;
    std::string path = kno;
    db.OpenCollection(path, true);
    db.CloseCollection();
    kv::Database = nullptr;
  }
  // The totals of UpdateLearningParameters without the day counts, which
  // the fixture writes whole.
  static void AddToTotals(kv::TDatabase& db, const kv::TItemInfo& r) {
    kv::TDataRecord& d = db.DataRecord;
    ++d.MemorizedElements;
    ++d.MemorizedItems;
    d.ItemBurden = kv::DoubleToReal48(kv::Real48ToDouble(d.ItemBurden) + 1.0 / r.Interval);
    db.ChangeAverage(d.AverageRepetitions, 1, r.Repetitions);
    db.ChangeAverage(d.AverageInterval, 1, r.Interval);
    db.ChangeAverage(d.AverageLastRepetition, 1, r.LastRepetition);
    db.ChangeAverage(d.AverageLapses, 1, r.Lapses);
    db.ChangeAverage(d.AverageAFactor, 1, r.AFactor / 1000.0);
    db.ChangeAverage(d.AverageForgettingIndex, 1, r.ForgettingIndex != 0 ? r.ForgettingIndex : 10);
    db.UpdateDistributions(r, 1);
  }
  ~TStatisticsFixture() {
    fs::remove_all(dir);
    kv::ClockSeam.Install(nullptr);
  }
};

TStatisticsFixture& Fixture() {
  static TStatisticsFixture fixture;
  return fixture;
}

struct TOpenCollection {
  TCountingBox box;
  kv::TDatabase db;
  TOpenCollection() {
    kv::InstallSchedulingServices();
    kv::MessageBoxSeam.Install(&box);
    std::string path = Fixture().kno;
    kv::Database = &db;
    db.OpenCollection(path, true);
  }
  ~TOpenCollection() {
    db.CloseCollection();
    kv::Database = nullptr;
    kv::MessageBoxSeam.Install(nullptr);
  }
};

// Every item leaves the totals and comes back: averages, burden, the
// distributions and its day's counts, the element and schedule files held
// open by the caller as a batch operation holds them.
void BM_UpdateLearningParameters(benchmark::State& state) {
  Fixture();
  TOpenCollection open;
  kv::TDatabase& db = open.db;
  if (!db.CollectionOpen) state.SkipWithError("not opened");
  const kv::TDataRecord before = db.DataRecord;
  int64_t updates = 0;
  for (auto _ : state) {
    kv::TElementInfoGuard info(db);
    kv::TWorkloadGuard workload(db);
    for (int32_t n = 2; n <= kElements; ++n) {
      const kv::TItemInfo r = db.ReadItemInfo(n);
      db.UpdateLearningParameters(r, -1);
      db.UpdateLearningParameters(r, +1);
      updates += 2;
    }
  }
  if (open.box.Messages != 0) state.SkipWithError(("reported: " + open.box.First).c_str());
  if (db.DataRecord.MemorizedItems != before.MemorizedItems ||
      std::memcmp(db.DataRecord.ItemIntervalDistribution, before.ItemIntervalDistribution,
                  sizeof before.ItemIntervalDistribution) != 0)
    state.SkipWithError("the totals moved");
  state.counters["updates"] = benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateLearningParameters)->Unit(benchmark::kMillisecond);

// The learning statistics of all 1,000,000 elements, as the branch burden and
// the subset statistics collect them (records, text sizes, histories), and
// the report built from them.
void BM_SubsetStatistics(benchmark::State& state) {
  Fixture();
  TOpenCollection open;
  kv::TDatabase& db = open.db;
  if (!db.CollectionOpen) state.SkipWithError("not opened");
  std::string report;
  for (auto _ : state) {
    kv::TSubsetOperationRecord s;
    kv::TElementInfoGuard info(db);
    bool opened = false;
    db.OpenRepHist(opened);
    for (int32_t n = 1; n <= kElements; ++n) kv::CollectElementStatistics(db, n, db.ReadItemInfo(n), s);
    db.CloseRepHist(opened);
    report = kv::SubsetStatisticsText(db, s);
    if (s.MemorizedItemCount != kElements - 1 || s.GradedCount != 2 * (kElements - 1))
      state.SkipWithError("statistics incomplete");
  }
  if (open.box.Messages != 0) state.SkipWithError(("reported: " + open.box.First).c_str());
  if (report.find("Memorized: 999999\r\n") == std::string::npos) state.SkipWithError("wrong report");
  state.counters["elements"] = benchmark::Counter(kElements, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SubsetStatistics)->Unit(benchmark::kMillisecond);

}  // namespace
