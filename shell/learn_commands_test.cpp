// The learning commands that ask before they change or discard learning
// data.
#include "shell/learn_commands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "collection/database.h"
#include "shell/shell_fixture.h"

namespace kv {
namespace {

// Starting the fixture belongs in SetUp: a fatal failure there makes GoogleTest skip the test
// body, while ASSERT macros cannot be used in a constructor.
class LearnCommands : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(F.Start()); }
  testing::TShellFixture F;
  testing::TRecordingElementWindow Window;
};

TEST_F(LearnCommands, RandomizingAsksAndShufflesOnYes) {
  // Thirty elements make it practically impossible for a fair shuffle to return the starting
  // order, on which the EXPECT_NE below relies.
  for (int i = 0; i < 30; ++i) F.AddPendingItem();
  TQueue& pending = *F.Db().PendingQueue;
  std::vector<int32_t> before;
  // Queue positions run from 1 to Count() inclusive.
  for (int32_t i = 1; i <= pending.Count(); ++i) before.push_back(pending.GetItem(i));
  auto order = [&] {
    std::vector<int32_t> v;
    for (int32_t i = 1; i <= pending.Count(); ++i) v.push_back(pending.GetItem(i));
    return v;
  };
  F.Box.Answer(mrNo, "Do you want to randomize pending queue?");
  RandomizePendingQueue(F.Db());
  EXPECT_EQ(order(), before);
  F.Box.Answer(mrYes, "Do you want to randomize pending queue?");
  RandomizePendingQueue(F.Db());
  EXPECT_NE(order(), before);
  std::vector<int32_t> sorted = order();
  std::sort(sorted.begin(), sorted.end());
  // This holds because the elements were queued in rising number order, so sorting the shuffled
  // queue must restore the first list.
  EXPECT_EQ(sorted, before);  // the same elements
  EXPECT_EQ(F.Box.Informations().back(), "Pending queue randomized");
}

TEST_F(LearnCommands, CuttingAnEmptyDrillAsksNothingAndAFullOneAfterYes) {
  CutFinalDrill(F.Db());  // the scripted box fails on any question
  F.Db().FinalDrillQueue->Add(F.AddPendingItem(), false);
  F.Box.Answer(mrYes, "Delete Final Drill?");
  CutFinalDrill(F.Db());
  EXPECT_EQ(F.Db().FinalDrillQueue->Count(), 0);
  // A single recorded call also shows that the first cut, on the empty drill, did not touch the
  // window.
  EXPECT_EQ(Window.Calls, (std::vector<std::string>{"mode 2"}));
}

TEST_F(LearnCommands, AfterAResetThePendingQueueIsSortedAsChosen) {
  // The element queued first gets the larger ordinal, so the two orders differ: C must leave a (5)
  // in front, and O must bring b (1) forward.
  const int32_t a = F.AddPendingItem(), b = F.AddPendingItem();
  F.Db().SetOrdinal(a, 5);
  F.Db().SetOrdinal(b, 1);
  F.Box.Choose("C", "How should the pending queue be sorted?");
  AskSortPending(F.Db());
  EXPECT_EQ(F.Db().PendingQueue->GetItem(1), a);
  F.Box.Choose("O");
  AskSortPending(F.Db());
  EXPECT_EQ(F.Db().PendingQueue->GetItem(1), b);  // smallest ordinal first
  EXPECT_EQ(F.Box.Choices().back().Keys, (std::vector<std::string>{"O", "T", "C"}));
}

TEST_F(LearnCommands, ResetsActOnlyOnYes) {
  F.Db().DataRecord.ResponseTimeCount = 7;
  F.Box.Answer(mrNo, "Reset the average response time records?");
  ResetParameters(F.Db(), TResetCommand::AverageResponseTime);
  // The unary plus hands EXPECT_EQ a plain value instead of a reference to the record's own field.
  EXPECT_EQ(+F.Db().DataRecord.ResponseTimeCount, 7);
  F.Box.Answer(mrYes, "Reset the average response time records?");
  ResetParameters(F.Db(), TResetCommand::AverageResponseTime);
  EXPECT_EQ(+F.Db().DataRecord.ResponseTimeCount, 0);
  F.Db().DataRecord.MeasuredForgettingIndexCount = 3;
  F.Box.Answer(mrYes, "Reset the measured forgetting index?");
  ResetParameters(F.Db(), TResetCommand::ForgettingIndexRecord);
  EXPECT_EQ(+F.Db().DataRecord.MeasuredForgettingIndexCount, 0);
}

}  // namespace
}  // namespace kv
