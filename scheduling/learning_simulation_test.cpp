#include "scheduling/learning_simulation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "collection/database.h"
#include "scheduling/scheduling_install.h"
#include "testing/fixed_draws.h"
#include "testing/memorized_elements.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

TOptimizationRecord StartMatrices() {
  TOptimizationRecord record{};
  CreateOptimizationRecord(record);
  return record;
}

TEST(SimulatedInterval, TheModelOfMemory) {
  const TOptimizationRecord record = StartMatrices();
  ASSERT_EQ(record.OF(1, 1), 2484) << "the start matrices' first interval";
  struct Case {
    const char* what;
    TSimulatedRepetition before;
    double draw;
    uint16_t interval;
    uint8_t repetition;
  };
  const Case cases[] = {
      {"a new item at 10%", {1, 10, 0, 2500, 0}, 0.5, 2, 1},
      {"a new item at 20%", {1, 20, 0, 2500, 0}, 0.5, 5, 1},
      {"a new item at 3%", {1, 3, 0, 2500, 0}, 0.5, 1, 1},
      {"a new item forgotten", {1, 10, 0, 2500, 0}, 0.95, 2, 1},
      // Never shorter than before: a lapse after 100 days comes back after 101.
      {"forgotten after 100 days", {1, 10, 6, 2500, 100}, 0.95, 101, 1},
      {"past the horizon", {1, 20, 8, 2500, 3000}, 0.0, SimulationHorizon + 1, 9},
  };
  for (const Case& c : cases) {
    TSimulatedRepetition r = c.before;
    const uint16_t interval = SimulatedInterval(r, c.draw, record);
    EXPECT_EQ(interval, c.interval) << c.what;
    EXPECT_EQ(r.Repetition, c.repetition) << c.what;
  }
  // Recalled up to a draw of 1 - FI/100, and then the interval grows by the matrix.
  TSimulatedRepetition edge{1, 10, 1, 2500, 2};
  EXPECT_GT(SimulatedInterval(edge, 0.9, record), 3);
  EXPECT_EQ(edge.Repetition, 2);
  TSimulatedRepetition past{1, 10, 1, 2500, 2};
  EXPECT_EQ(SimulatedInterval(past, 0.9001, record), 3);
  EXPECT_EQ(past.Repetition, 1);
}

class Simulation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_.Open());
    recalled_.RepeatAfterwards(0);
  }
  static constexpr int GraphWidth = 777;  // 7 days a column
  // A run begun today; every draw recalls unless a test installs its own.
  TLearningSimulation& Begin(uint16_t planned, TSimulationStrategy strategy = TSimulationStrategy::LearnNew) {
    run_ = std::make_unique<TLearningSimulation>(s_.Db);
    run_->Planned = planned;
    run_->Strategy = strategy;
    run_->Reset(GraphWidth);
    return *run_;
  }

  TSchedulingServicesGuard scheduling_;
  testing::TScratchCollection s_{EncodeDate(2024, 3, 1) + 0.4};
  testing::TFixedDraws recalled_;
  TSeamGuard<IRandom> draws_{RandomSeam, &recalled_};
  std::unique_ptr<TLearningSimulation> run_;
};

TEST_F(Simulation, NewItemsFillThePlan) {
  const int32_t memorized = s_.Db.DataRecord.MemorizedElements;
  const int32_t elements = s_.Db.GetElementCount();
  TLearningSimulation& run = Begin(5);
  ASSERT_TRUE(run.Step());  // 5 new items, back on day 3
  ASSERT_TRUE(run.Step());  // 5 more, back on day 4
  EXPECT_EQ(run.DayCount(3), 5);
  ASSERT_TRUE(run.Step());  // the 5 of day 1: no room for new ones
  EXPECT_EQ(run.K, 3);
  EXPECT_EQ(run.Memorized, memorized + 10);
  EXPECT_EQ(run.LastElement, elements + 10);
  EXPECT_DOUBLE_EQ(run.AverageRepetitions, 5.0 / 3);
  EXPECT_DOUBLE_EQ(run.AverageNewItems, 10.0 / 3);
  EXPECT_EQ(run.DaysPerColumn, 7);
  EXPECT_EQ(run.HeldRepetitions(), 10) << "each item waits on one day only";
}

TEST_F(Simulation, ABacklogAboveThePlanIsCut) {
  std::vector<testing::TMemorizedSpec> due(30, {etItem, 2, 4});
  testing::MemorizeInThePast(s_, due);
  TLearningSimulation& run = Begin(20);
  ASSERT_TRUE(run.Step());
  EXPECT_DOUBLE_EQ(run.AverageRepetitions, 30) << "the day's repetitions count whole";
  EXPECT_DOUBLE_EQ(run.AverageNewItems, 0);
  EXPECT_EQ(run.HeldRepetitions(), 20) << "only the plan is simulated";
}

TEST_F(Simulation, OnlyRepeatingFollowsTheSchedule) {
  // Due in 5 days: simulated day 6.
  testing::MemorizeInThePast(s_, {{etItem, 10, 5}});
  TLearningSimulation& run = Begin(200, TSimulationStrategy::OnlyRepeat);
  for (int day = 1; day <= 5; ++day) ASSERT_TRUE(run.Step());
  EXPECT_EQ(run.HeldRepetitions(), 0) << "nothing loaded before its day";
  ASSERT_TRUE(run.Step());
  EXPECT_EQ(run.HeldRepetitions(), 1);
  EXPECT_DOUBLE_EQ(run.AverageRepetitions, 1.0 / 6);
  EXPECT_EQ(run.Memorized, s_.Db.DataRecord.MemorizedElements);
}

// A year of learning with a seeded source: the same seed gives the same
// run, the state stays bounded, and the collection is not written.
TEST_F(Simulation, AYearIsRepeatableAndBounded) {
  std::vector<testing::TMemorizedSpec> specs;
  for (int i = 0; i < 40; ++i) specs.push_back({etItem, 1 + i % 9, i % 7});
  testing::MemorizeInThePast(s_, specs);
  const TDataRecord before = s_.Db.DataRecord;
  struct TResult {
    int32_t memorized;
    double repetitions, newItems;
    std::array<double, SimulationColumns + 1> columns;
    uint16_t scale;
  };
  const auto year = [&](uint64_t seed) {
    TSeededRandom random(seed);
    TSeamGuard<IRandom> guard(RandomSeam, &random);
    TLearningSimulation run(s_.Db);
    run.Planned = 30;
    run.ForgettingIndex = 15;
    run.Reset(GraphWidth);
    for (int day = 1; day <= 365; ++day) {
      EXPECT_TRUE(run.Step());
      // Every element waits on one day at most.
      EXPECT_LE(run.HeldRepetitions(), run.LastElement);
    }
    EXPECT_EQ(run.K, 365);
    EXPECT_EQ(run.ColumnCounter, 52);
    return TResult{run.Memorized, run.AverageRepetitions, run.AverageNewItems, run.ColumnValues, run.Scale};
  };
  const TResult a = year(7), b = year(7), c = year(8);
  EXPECT_EQ(a.memorized, b.memorized);
  EXPECT_EQ(a.repetitions, b.repetitions);
  EXPECT_EQ(a.columns, b.columns);
  EXPECT_NE(a.columns, c.columns) << "another seed, other draws";
  // Each day holds at least the plan: new items fill what is left of it.
  EXPECT_GE(a.repetitions + a.newItems, 30 - 1e-9);
  EXPECT_GT(a.newItems, 0);
  EXPECT_GT(a.scale, 3);
  EXPECT_EQ(std::memcmp(&before, &s_.Db.DataRecord, sizeof before), 0);
}

TEST_F(Simulation, TheRunEndsAtTheHorizon) {
  TLearningSimulation& run = Begin(5);
  while (run.Step()) {
  }
  EXPECT_EQ(run.K, SimulationHorizon);
  EXPECT_TRUE(run.Finished());
  EXPECT_EQ(run.ColumnCounter, 782);
  // Year marks only where a column's last day is 31 December.
  for (int x = 1; x <= run.ColumnCounter; ++x) {
    if (run.YearMarks[size_t(x)] == 0) continue;
    int y, m, d;
    DecodeDate(s_.Db.DayToDate(s_.Db.GetToday() + x * 7 - 1), y, m, d);
    EXPECT_EQ(m * 100 + d, 1231) << "column " << x;
    EXPECT_EQ(run.YearMarks[size_t(x)], y + 1);
  }
}

}  // namespace
}  // namespace kv
