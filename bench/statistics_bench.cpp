// The collection statistics of a collection of 1,000,000 memorized items:
// every item taken out of the totals, averages and distributions and put
// back (UpdateLearningParameters -1 and +1, with its day's counts), and the
// learning statistics of the whole collection collected element by element
// with the repetition history read, as the subset statistics do it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/memorized_million.h"
#include "collection/element_state.h"
#include "collection/file_guard.h"
#include "collection/repetition_history.h"
#include "collection/retention_record.h"
#include "collection/subset_statistics.h"
#include "collection/workload_guard.h"
// The in-memory registries of the tests: the registry module is not needed to
// measure the collection's own files.
#include "testing/memory_registries.cpp"

namespace {

namespace fs = std::filesystem;
using kv::bench::TMemorizedMillion;
constexpr int32_t kElements = TMemorizedMillion::Elements;

// The million items of the learning benchmarks (10,000 due), each with a
// history of two repetitions: a pass and, for every fifth item, a lapse last.
struct TStatisticsFixture {
  TMemorizedMillion million{10'000, "kv_statistics_bench"};

  TStatisticsFixture() {
    const fs::path info = million.dir / "million" / "info";
    std::vector<kv::TItemInfo> items(kElements);
    std::ifstream(info / "elinfo.dat", std::ios::binary)
        .read(reinterpret_cast<char*>(items.data()), static_cast<std::streamsize>(items.size() * sizeof items[0]));
    std::vector<kv::TRepetitionRecord> history;
    history.reserve(2 * kElements);
    for (int32_t n = 2; n <= kElements; ++n) {
      kv::TItemInfo& e = items[n - 1];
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
    std::ofstream(info / "elinfo.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(items.data()), static_cast<std::streamsize>(items.size() * sizeof items[0]));
    std::ofstream(info / "RepHist.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(history.data()),
               static_cast<std::streamsize>(history.size() * sizeof history[0]));
    // The first opening builds the retention records from the histories:
    // those the base fixture's openings left count none of them.
    fs::remove(info / kv::RetentionFileName);
    fs::remove(info / kv::BackRetentionFileName);
    kv::TDatabase db;
    kv::Database = &db;
    std::string path = million.kno;
    db.OpenCollection(path, true);
    db.CloseCollection();
    kv::Database = nullptr;
  }
};

TStatisticsFixture& Fixture() {
  static TStatisticsFixture fixture;
  return fixture;
}

struct TOpenCollection {
  kv::bench::TCountingBox box;
  kv::TDatabase db;
  TOpenCollection() {
    kv::InstallSchedulingServices();
    kv::MessageBoxSeam.Install(&box);
    std::string path = Fixture().million.kno;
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
