// Batches of schedule changes with the day chains noted and the records
// held in memory: the files must come out as the plain walk and the
// immediate writes of each change leave them, even when a chain is changed
// around the schedule during the batch.
#include "collection/schedule_batch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "testing/memorized_elements.h"
#include "testing/scratch_collection.h"
#include "testing/simple_algorithm.h"

namespace kv {
namespace {

using V = std::vector<int32_t>;

std::string FileBytes(TDatabase& db, const char* relative) {
  std::ifstream in(db.CollectionFile(relative), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two days of 30 items each (due today and in 3 days), moved about in a
// scrambled order by the steps, once within a batch and once without: the
// element and day files and the messages of both runs.
struct TRunResult {
  std::string Elements, Days;
  std::vector<std::string> Errors, Inconsistencies;
};

TRunResult RunSteps(bool batched, const std::function<void(TDatabase&, const V&)>& steps) {
  testing::TScratchCollection s{EncodeDate(2022, 3, 1) + 0.5};
  testing::TSimpleAlgorithm algorithm;
  EXPECT_TRUE(s.Open());
  std::vector<testing::TMemorizedSpec> specs(30, {etItem, 10, 10});
  specs.resize(60, {etItem, 13, 10});
  const V e = testing::MemorizeInThePast(s, specs);
  if (batched) {
    TScheduleBatch batch(s.Db);
    steps(s.Db, e);
    EXPECT_TRUE(s.Db.DayChains.Active());
  } else {
    steps(s.Db, e);
  }
  EXPECT_FALSE(s.Db.DayChains.Active());
  return {FileBytes(s.Db, "info\\elinfo.dat"), FileBytes(s.Db, "info\\workload.dat"), s.Box.Errors(),
          CheckCollectionConsistency(s.Db)};
}

void ExpectSameRuns(const std::function<void(TDatabase&, const V&)>& steps, bool damaged) {
  const TRunResult batched = RunSteps(true, steps), plain = RunSteps(false, steps);
  EXPECT_EQ(batched.Elements, plain.Elements);
  EXPECT_EQ(batched.Days, plain.Days);
  EXPECT_EQ(batched.Errors, plain.Errors);
  EXPECT_EQ(batched.Errors.empty(), !damaged);
  if (!damaged) {
    EXPECT_EQ(batched.Inconsistencies, std::vector<std::string>{});
  }
}

// Each element's turn in the scrambled order.
V Scrambled(const V& e) {
  V order;
  for (size_t i = 0; i < e.size(); ++i) order.push_back(e[(i * 37 + 11) % e.size()]);
  return order;
}

TEST(DayChainBatch, RemovalsInAnyOrderLeaveTheFilesOfThePlainWalk) {
  ExpectSameRuns(
      [](TDatabase& db, const V& e) {
        const int32_t today = db.GetToday();
        int turn = 0;
        // Onto days being drained and onto new ones, some twice.
        for (int32_t x : Scrambled(e)) db.Reschedule(x, today + (turn++ % 5));
        for (size_t i = 0; i < e.size(); i += 3) db.Reschedule(e[i], today + 4);
      },
      false);
}

TEST(DayChainBatch, AChainChangedAroundTheScheduleIsWalkedAgain) {
  struct Case {
    const char* what;
    size_t movedBefore;  // elements moved before the change
    int32_t link;        // the new link of the changed element
  } cases[] = {
      {"cut after the day was noted", 10, 0},
      {"cut before", 0, 0},
      {"a link beyond the file, after the day was noted", 10, 9999},
      {"a link beyond the file, before", 0, 9999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameRuns(
        [&c](TDatabase& db, const V& e) {
          const int32_t today = db.GetToday();
          const V order = Scrambled(e);
          for (size_t i = 0; i < c.movedBefore; ++i) db.Reschedule(order[i], today + 1);
          // An element of today's chain gets another successor behind the
          // schedule's back.
          bool changed = false;
          for (int32_t x : e) {
            TItemInfo info = db.ReadItemInfo(x);
            if (info.LastRepetition + info.Interval == today && info.NextScheduled != 0) {
              info.NextScheduled = c.link;
              db.WriteItemInfo(x, info);
              changed = true;
              break;
            }
          }
          ASSERT_TRUE(changed);
          // What was cut off is not found; the others move as before.
          for (size_t i = c.movedBefore; i < order.size(); ++i) db.Reschedule(order[i], today + 2);
        },
        true);
  }
}

}  // namespace
}  // namespace kv
