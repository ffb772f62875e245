// The statistics window, the workload calendar and the learning simulation
// on the collection of 1,000,000 memorized items of the learning benchmarks
// (20,000 due): the window made and shown with every row filled (offscreen),
// a year of the calendar filled by month panels in the schedule mode and in
// the repetitions mode, and a simulation of 365 days from today with the
// repetitions the model holds at its end.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/open_million.h"
#include "foundation/clock.h"
#include "scheduling/learning_simulation.h"
#include "scheduling/ui/statistics_window.h"
#include "scheduling/workload_calendar.h"
// The in-memory registries of the tests.
#include "testing/memory_registries.cpp"

namespace {

using kv::bench::TMemorizedMillion;

// The collection opened; its opening's messages are no part of the run.
struct TOpenCollection {
  kv::bench::TOpenMillion million{"kv_statistics_window_bench"};
  kv::bench::TCountingBox& box = million.box;
  kv::TDatabase& db = *million.db;
  TOpenCollection() {
    million.Open();
    million.ForgetOpeningMessages();
  }
};

void BM_StatisticsWindowShown(benchmark::State& state) {
  TOpenCollection open;
  if (!open.db.CollectionOpen) state.SkipWithError("not opened");
  for (auto _ : state) {
    kv::TStatsForm stats(open.db);
    stats.BringUp();
    QApplication::processEvents();
    if (stats.ValueOf("Memorized items") != "999999 it. (100%)") state.SkipWithError("wrong figures");
  }
  if (open.box.Messages != 0) state.SkipWithError(("reported: " + open.box.First).c_str());
}
BENCHMARK(BM_StatisticsWindowShown)->Unit(benchmark::kMillisecond);

void BM_WorkloadCalendarYear(benchmark::State& state) {
  TOpenCollection open;
  kv::TDatabase& db = open.db;
  int year, month, day;
  kv::DecodeDate(db.DayToDate(db.GetToday()), year, month, day);
  int64_t scheduled = 0;
  for (auto _ : state) {
    scheduled = 0;
    for (kv::TWorkloadMode mode : {kv::wmWorkload, kv::wmRepetitions}) {
      kv::TCalendarMonth m{month, year};
      for (int i = 0; i < 12; ++i, m = kv::MovedMonth(m, 1)) {
        const kv::TWorkloadMonthPanel panel = kv::FillMonthPanel(db, m.Year, m.Month, mode, "c, ddd");
        if (mode == kv::wmWorkload) scheduled += std::stoll(panel.Sum);
      }
    }
  }
  if (scheduled != TMemorizedMillion::Elements - 1) state.SkipWithError("not every scheduled item counted");
  if (open.box.Messages != 0) state.SkipWithError(("reported: " + open.box.First).c_str());
}
BENCHMARK(BM_WorkloadCalendarYear)->Unit(benchmark::kMillisecond);

void BM_SimulateYear(benchmark::State& state) {
  TOpenCollection open;
  kv::TSeededRandom random(2024);
  kv::RandomSeam.Install(&random);
  int64_t held = 0;
  size_t days = 0;
  for (auto _ : state) {
    kv::TLearningSimulation run(open.db);
    if (state.range(0) == 1) run.Strategy = kv::TSimulationStrategy::OnlyRepeat;
    run.Reset(800);
    for (int d = 1; d <= 365; ++d)
      if (!run.Step()) state.SkipWithError("a step failed");
    held = run.HeldRepetitions();
    days = run.CalendarLength();
  }
  kv::RandomSeam.Install(nullptr);
  state.counters["held_repetitions"] = static_cast<double>(held);
  state.counters["calendar_days"] = static_cast<double>(days);
  if (open.box.Messages != 0) state.SkipWithError(("reported: " + open.box.First).c_str());
}
// 0: "Learn new items" (200 a day; what is due beyond the plan drops out),
// 1: "Only repeat memorized" (every due item stays in the model).
BENCHMARK(BM_SimulateYear)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The window needs the application object; the platform is offscreen.
#include "bench/offscreen_main.h"
