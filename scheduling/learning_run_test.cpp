// A long seeded learning run whose every result is pinned: the repetition
// records after each computation, the messages and the committed record at the
// end. Any change to the computation's order of operations shows here.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/clock.h"
#include "scheduling/algorithm.h"
#include "testing/optimization_fixture.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

uint64_t Fnv(uint64_t h, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

struct TRunDigest {
  uint64_t Repetitions = 1469598103934665603ull;
  uint64_t Record = 0;
  size_t Messages = 0;
  int Commits = 0;
};

// 40 items learned over about 800 days: mostly on time, some early, some on
// the day of their last repetition; every fourth repetition is first computed
// with another grade (the learner changed it) before the commit.
TRunDigest LearningRun(int steps) {
  testing::TScriptedMessageBox box;
  auto committed = testing::NewOptimizationRecord();
  TAlgorithm alg;
  alg.AllocateOptimizationRecord(committed.get());
  TSeededRandom random(7);
  TSeamGuard<IRandom> guard(RandomSeam, &random);

  std::vector<TRepetitionData> items(40);
  for (auto& rd : items) {
    rd.AFactor = 2.5;
    rd.ForgettingIndex = 10;
  }
  TRunDigest digest;
  int today = 1;
  for (int step = 0; step < steps; ++step) {
    if (step % 4 == 0) ++today;
    TRepetitionData& rd = items[random.Next(40)];
    const bool due = rd.Interval == 0 || rd.LastRepetition + rd.Interval <= today || random.Next(5) == 0;
    if (!due) continue;
    rd.Today = static_cast<uint16_t>(today);
    rd.UsedInterval = rd.Interval ? today - rd.LastRepetition : 0;
    if (random.Next(4) == 0) {
      TRepetitionData first = rd;
      first.Grade = static_cast<uint8_t>(random.Next(6));
      alg.GetRepetitionData(first);
      digest.Repetitions = Fnv(digest.Repetitions, &first, sizeof first);
    }
    rd.Grade = static_cast<uint8_t>(random.Next(10) < 8 ? 3 + random.Next(3) : random.Next(3));
    alg.GetRepetitionData(rd);
    digest.Repetitions = Fnv(digest.Repetitions, &rd, sizeof rd);
    alg.CommitRepetitionData(rd);
    ++digest.Commits;
  }
  digest.Record = Fnv(1469598103934665603ull, committed.get(), sizeof *committed);
  digest.Messages = box.Shown().size();
  for (const auto& m : box.Shown())
    if (m.Text != "UsedInterval<1 in GetRepetitionData[1]") ADD_FAILURE() << m.Text;
  alg.FreeOptimizationRecord();
  return digest;
}

TEST(LearningRunTest, SeededRunGivesThePinnedNumbers) {
  const TRunDigest d = LearningRun(6000);
  // Recorded from the straightforward computation (every step recomputed in
  // full on every repetition); faster code must give the same bits.
  EXPECT_EQ(d.Commits, 1931);
  EXPECT_EQ(d.Messages, 15u);  // repetitions on the day of the last one
  EXPECT_EQ(d.Repetitions, 0x6a67dfbf2ba17399ull);
  EXPECT_EQ(d.Record, 0x923ebfd30d484733ull);
}

}  // namespace
}  // namespace kv
