// What a person meets on a collection of 10,000,000 memorized items with
// real registries (million_with_registries.h at ten million, its titles and
// comments written in bulk; built once and kept like the million): opening
// it in a fresh process, the first outstanding element after opening, grades
// at a person's pace (each followed by the sync its pause brings), and the
// first addition in a fresh process. /1 of the fresh-process rows takes the
// collection's pages out of the system's cache first (a collection at rest).
// Every benchmark fails when the engine reports a message during its run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/collection_at_rest.h"
#include "bench/fresh_process.h"
#include "bench/million_run.h"
#include "bench/million_with_registries.h"
#include "collection/collection_sync.h"
#include "collection/repetition_data.h"
// The base fixture builds its files with the in-memory registries.
#include "testing/memory_registries.cpp"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kElements = 10'000'000;
constexpr int32_t kDueToday = 20'000;

double CpuMs() { return 1e3 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

class TTenMillion : public kv::bench::TMillionRun {
 public:
  explicit TTenMillion(benchmark::State& state) : TMillionRun(state, kDueToday, kElements) {}
};

// The bytes of the collection's files.
double GigabytesOf(const std::string& kno) {
  uintmax_t bytes = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(fs::path(kno).parent_path()))
    if (e.is_regular_file()) bytes += e.file_size();
  return static_cast<double>(bytes) / 1e9;
}

// A fresh process opens the collection (/1: at rest, out of the cache) or
// opens it and adds one item with a title and a comment ("add"); the figure
// is that process's CPU from its start, its loading included.
void FreshProcessRow(benchmark::State& state, const char* what) {
  TTenMillion run(state);
  const std::string kno = run.Fixture().Copy(what);
  state.counters["collection_gb"] = GigabytesOf(kno);
  kv::bench::TFreshTotals totals;
  for (auto _ : state) {
    if (state.range(0) == 1) kv::bench::DropFromCache(kno);
    if (!kv::bench::FreshProcessSample(state, what, kno, totals)) break;
  }
  const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["wall_ms"] = totals.WallMs / n;
  state.counters["loading_cpu_ms"] = totals.StartMs / n;
  state.counters["peak_mb"] = totals.PeakMb;
  run.Fixture().Remove(kno);
}

void BM_OpenTenMillion(benchmark::State& state) { FreshProcessRow(state, "open"); }
BENCHMARK(BM_OpenTenMillion)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstAdditionTenMillion(benchmark::State& state) { FreshProcessRow(state, "add"); }
BENCHMARK(BM_FirstAdditionTenMillion)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstOutstandingTenMillion(benchmark::State& state) {
  TTenMillion run(state);
  kv::bench::FirstOutstandingAfterOpening(state, run);
}
BENCHMARK(BM_FirstOutstandingTenMillion)->Iterations(5)->Unit(benchmark::kMicrosecond);

// Grades at a person's pace: each grade (served, computed, committed) is
// followed by the sync that the seconds before the next one bring. The
// collection is at rest before it is opened. Figures a grade: the grade's
// CPU (the time) and the sync's.
void BM_GradeAtPersonsPaceTenMillion(benchmark::State& state) {
  constexpr int kGrades = 200;
  TTenMillion run(state);
  double gradeMs = 0, syncMs = 0, wallMs = 0;
  int64_t grades = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string kno = run.Fixture().Copy("pace");
    kv::bench::DropFromCache(kno);
    auto db = run.Open(kno);
    // The program's steady clock, run ahead by each pause, so that each sync
    // finds its interval passed.
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() + 1e6;
    db->Sync.SyncIfDue(*db, now);  // what the opening wrote reaches the disk first
    db->Sync.Finish();
    double runMs = 0;
    const auto wall0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kGrades; ++i) {
      const double cpu0 = CpuMs();
      const int32_t e = db->GetNextOutstanding();
      kv::TRepetitionData data;
      db->ComputeRepetitionResults(e, static_cast<uint8_t>(i % 10 == 0 ? 2 : 3 + i % 3), data, false);
      db->CommitItemOptimizationData(e, data, false);
      const double cpu1 = CpuMs();
      now += kv::TCollectionSync::SyncInterval + 1;
      db->Sync.SyncIfDue(*db, now);
      // The pause lets the sync's thread end before the next grade, whose
      // CPU would otherwise hold the sync's (a clock of the whole process).
      db->Sync.Finish();
      runMs += cpu1 - cpu0;
      syncMs += CpuMs() - cpu1;
    }
    wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
    state.SetIterationTime(runMs / 1e3);
    gradeMs += runMs;
    if (kDueToday - db->OutstandingItems != kGrades) state.SkipWithError("not every grade was committed");
    grades += kGrades;
    run.Close(db);
    run.Fixture().Remove(kno);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(std::max<int64_t>(grades, 1));
  state.counters["grade_cpu_us"] = 1e3 * gradeMs / n;
  state.counters["sync_cpu_us"] = 1e3 * syncMs / n;
  state.counters["wall_per_grade_us"] = 1e3 * wallMs / n;
}
BENCHMARK(BM_GradeAtPersonsPaceTenMillion)->Iterations(1)->Repetitions(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
