// Two whole-collection runs on the collection of 1,000,000 memorized items
// with real registries and a repetition history for every item
// (million_with_registries.h), each on a fresh copy: the reset of the whole
// learning process (File : Tools : Reset collection) and the export of the
// whole repetition history as a text backup (File : Tools : Export :
// Repetition history, the file named beforehand).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/counting_box.h"
#include "bench/million_with_registries.h"
#include "collection/database.h"
#include "collection/history_backup.h"
#include "foundation/message_box.h"
#include "registries/registry_factory.h"
// The fixture is built with the in-memory registries of the tests.
#include "testing/memory_registries.cpp"

namespace {

using kv::bench::TMillionWithRegistries;

constexpr int32_t kDue = 20'000;

// A fresh copy opened in a collection object that stands in Database; none
// when it did not open.
struct TFreshCopy {
  kv::bench::TCountingBox box;
  TMillionWithRegistries& fixture = TMillionWithRegistries::Get(kDue);
  std::string kno;
  std::unique_ptr<kv::TDatabase> db = std::make_unique<kv::TDatabase>();
  explicit TFreshCopy(const char* name) : kno(fixture.Copy(name)) {
    kv::MessageBoxSeam.Install(&box);
    kv::Database = db.get();
    std::string path = kno;
    db->OpenCollection(path, true);
    box.Messages = 0;
    box.First.clear();
  }
  ~TFreshCopy() {
    db->CloseCollection();
    kv::Database = nullptr;
    db.reset();
    fixture.Remove(kno);
    kv::MessageBoxSeam.Install(nullptr);
  }
};

void BM_ResetCollection(benchmark::State& state) {
  kv::InstallRegistryFactory();
  for (auto _ : state) {
    state.PauseTiming();
    TFreshCopy c("reset");
    if (!c.db->CollectionOpen) {
      state.SkipWithError("collection not opened");
      break;
    }
    state.ResumeTiming();
    c.db->ResetCollection();
    state.PauseTiming();
    if (c.db->DataRecord.MemorizedElements != 0 || c.db->PendingQueue->Count() != TMillionWithRegistries::Elements - 1)
      state.SkipWithError(("not reset: " + std::to_string(c.db->DataRecord.MemorizedElements) + " memorized, " +
                           c.box.First)
                              .c_str());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ResetCollection)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ExportRepetitionHistory(benchmark::State& state) {
  kv::InstallRegistryFactory();
  int32_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TFreshCopy c("export");
    if (!c.db->CollectionOpen) {
      state.SkipWithError("collection not opened");
      break;
    }
    const std::string file = std::filesystem::path(c.kno).parent_path() / "history.txt";
    state.ResumeTiming();
    records = kv::WriteRepetitionHistoryBackup(*c.db, file);
    state.PauseTiming();
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    if (c.box.Messages != 0) state.SkipWithError(("reported: " + c.box.First).c_str());
    state.ResumeTiming();
  }
  state.counters["records"] = records;
}
BENCHMARK(BM_ExportRepetitionHistory)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
