// One learning cycle of the algorithm: compute an item's repetition on the
// working copy (with the whole re-estimation of the OF matrix) and commit it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench/counting_box.h"
#include "foundation/clock.h"
#include "scheduling/algorithm.h"
#include "testing/optimization_fixture.h"

namespace {

void BM_RepetitionAndCommit(benchmark::State& state) {
  using namespace kv;
  auto committed = testing::NewOptimizationRecord();
  TAlgorithm alg;
  alg.AllocateOptimizationRecord(committed.get());
  TSeededRandom random(1);
  TSeamGuard<IRandom> guard(RandomSeam, &random);
  // A message of the engine (a step that failed and gave its neutral value)
  // fails the run.
  bench::TCountingBox box;
  TSeamGuard<IMessageBox> messages(MessageBoxSeam, &box);

  TRepetitionData rd;
  rd.AFactor = 2.5;
  rd.ForgettingIndex = 10;
  rd.Today = 1;
  for (auto _ : state) {
    rd.Grade = static_cast<uint8_t>(random.Next(10) < 9 ? 3 + random.Next(3) : random.Next(3));
    rd.UsedInterval = rd.Interval ? rd.Today - rd.LastRepetition : 0;
    alg.GetRepetitionData(rd);
    alg.CommitRepetitionData(rd);
    benchmark::DoNotOptimize(rd);
    // Start a new item after a long run, so that the days and the next
    // interval (a few times the last one) stay within 16 bits.
    const int32_t next = rd.LastRepetition + rd.Interval;
    rd.Today = static_cast<uint16_t>(next);
    if (next > 50000 || rd.Interval > 2000 || rd.Repetitions >= 12) {
      rd.Today = 1;
      rd.LastRepetition = 0;
      rd.Repetitions = rd.Lapses = 0;
      rd.Interval = 0;
      rd.AFactor = 2.5;
      rd.UFactor = 0;
      rd.FirstGrade = NoGrade;
    }
  }
  if (box.Messages != 0) state.SkipWithError(("reported: " + box.First).c_str());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RepetitionAndCommit)->Iterations(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
