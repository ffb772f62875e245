// Mercy rescheduling on a collection of 1,000,000 memorized items of which
// 100,000 are outstanding (50,000 a day on the two days up to today): a
// rescheduling period of 10 days gathers them with the items due on the
// next nine days and spreads the lot over those ten days in the order of
// the mercy criteria's sorting option (the default: random), each item
// taken out of the middle of its long day chain.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/memorized_million.h"
#include "scheduling/mercy_run.h"
#include "scheduling/scheduling_install.h"
// The in-memory registries of the tests: the registry module is not needed to
// measure the learning process.
#include "testing/memory_registries.cpp"

namespace {

constexpr int32_t kDue = 100'000;
constexpr int32_t kPeriod = 10;

void BM_MercyOutstanding(benchmark::State& state) {
  kv::InstallSchedulingServices();
  kv::bench::TCountingBox box;
  kv::MessageBoxSeam.Install(&box);
  kv::TSeededRandom random(7);
  kv::RandomSeam.Install(&random);
  int32_t rescheduled = 0, stillDue = -1, today = 0, lastDay = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kv::bench::TMemorizedMillion f(kDue, "kv_mercy_bench");
    std::string whyNot;
    std::unique_ptr<kv::TDatabase> db = f.Open(whyNot);
    if (!db) {
      state.SkipWithError(whyNot.c_str());
      break;
    }
    kv::TMercyRescheduling mercy(*db);
    kv::TMercyEdits edits;
    edits.ReschedulingPeriod = std::to_string(kPeriod);
    edits.PeriodModified = true;
    mercy.Update(edits);
    rescheduled = mercy.Plan().ElementsToReschedule;
    state.ResumeTiming();
    mercy.Run(false);
    state.PauseTiming();
    today = db->GetToday();
    stillDue = db->OutstandingItems;
    int32_t items, topics;
    lastDay = db->GetWorkload(today + kPeriod - 1, items, topics);
    db->CloseCollection();
    kv::Database = nullptr;
    db.reset();
    state.ResumeTiming();
  }
  if (box.Messages != 0) state.SkipWithError(("reported: " + box.First).c_str());
  // Today keeps its share of the period.
  const int32_t share = (rescheduled + kPeriod - 1) / kPeriod;
  if (rescheduled <= kDue || stillDue != share) state.SkipWithError("outstanding count wrong after the run");
  if (lastDay != rescheduled - (kPeriod - 1) * share) state.SkipWithError("the last day did not get its share");
  state.counters["rescheduled"] = rescheduled;
  kv::MessageBoxSeam.Install(nullptr);
  kv::RandomSeam.Install(nullptr);
}

BENCHMARK(BM_MercyOutstanding)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
