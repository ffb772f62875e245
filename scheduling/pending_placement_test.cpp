// Where a forgotten element goes in the pending queue: the two conversions,
// the proposals, the edits kept in step and the checks of OK.
#include "scheduling/pending_placement.h"

#include <gtest/gtest.h>

#include "testing/scratch_collection.h"

namespace kv {
namespace {

// The cases include positions outside the queue: 0 gives 0 % and 12 of 11 gives 100 %, so the
// result stays within 0..100.
TEST(PendingPlacement, Conversions) {
  struct TCase {
    int32_t Position, Size;
    double Placement;
  } cases[] = {{1, 1, 100}, {0, 5, 0}, {1, 11, 0}, {6, 11, 50}, {11, 11, 100}, {12, 11, 100}, {2, 3, 50}};
  for (const TCase& c : cases) EXPECT_DOUBLE_EQ(PlacementOfPosition(c.Position, c.Size), c.Placement) << c.Position;
  EXPECT_EQ(PositionOfPlacement(50, 11), 6);
  EXPECT_EQ(PositionOfPlacement(0, 11), 1);
  EXPECT_EQ(PositionOfPlacement(100, 11), 11);
  EXPECT_EQ(PositionOfPlacement(25, 3), 1) << "0.5 rounds to the even 0";
  EXPECT_EQ(PositionOfPlacement(75, 3), 3) << "1.5 rounds to the even 2";
}

TEST(PendingPlacement, TypingIntoOneEditSetsTheOther) {
  // With 11 places each step is exactly 10 %, so the expected texts need no rounding.
  const TPendingPlacement dialog(11, 11);
  EXPECT_EQ(dialog.SizeText(), "Pending queue size: 11");
  EXPECT_EQ(dialog.PositionText(), "11");
  EXPECT_EQ(dialog.PlacementText(), "100");
  EXPECT_EQ(dialog.PlacementTyped("50"), "6");
  EXPECT_EQ(dialog.PositionTyped("6"), "50");
  EXPECT_EQ(dialog.PositionTyped("3"), "20");
  // 12.5 % of the 10 steps is 1.25, which rounds to 1 and gives position 2.
  EXPECT_EQ(dialog.PlacementTyped("12,5"), "2") << "a comma reads as a decimal point";
  // Text that is no valid value leaves the other edit alone.
  for (const char* text : {"0", "12", "2.5", "x", ""}) EXPECT_FALSE(dialog.PositionTyped(text)) << text;
  // The limits 0 and 100 are themselves valid; -1 and 100.5 lie just outside them.
  for (const char* text : {"-1", "100.5", "abc", ""}) EXPECT_FALSE(dialog.PlacementTyped(text)) << text;
}

TEST(PendingPlacement, OkAcceptsOnlyValidValues) {
  testing::TScriptedMessageBox box;
  TPendingPlacement dialog(11, 4);
  EXPECT_EQ(dialog.PlacementText(), "30");
  for (const char* position : {"0", "12", "x"}) {
    EXPECT_FALSE(dialog.Ok(position, "30")) << position;
    EXPECT_EQ(box.Informations().back(), "Error in provided data");
  }
  // A valid position is not enough: a placement above 100 also refuses OK, and nothing is
  // accepted.
  EXPECT_FALSE(dialog.Ok("4", "101"));
  EXPECT_EQ(dialog.Position(), 4) << "the last accepted position stays";
  EXPECT_TRUE(box.Errors().empty());

  // Edits in step within 1 % of the size are accepted quietly.
  EXPECT_TRUE(dialog.Ok("6", "50"));
  EXPECT_EQ(dialog.Position(), 6);
  EXPECT_TRUE(box.Errors().empty());
  // Out of step: the typed position wins and the discrepancy is reported.
  EXPECT_TRUE(dialog.Ok("2", "100"));
  EXPECT_EQ(dialog.Position(), 2);
  // 100 % stands for position 11, which is 9 places from the typed 2 and far over the allowed 11 /
  // 100 = 0.11. The report does not stop the acceptance.
  EXPECT_EQ(box.Errors(), std::vector<std::string>{"Field discrepancy 2 and 11"});
}

TEST(PendingPlacement, ProposalsFromTheQueue) {
  testing::TScratchCollection scratch;
  ASSERT_TRUE(scratch.Open());
  // Stands in for a user who presses OK at once: it notes the size and the proposal, then passes
  // the model's own texts back, which must therefore pass the checks of Ok.
  struct TDialog final : IPendingQueueDialog {
    int32_t Size = 0, Proposed = 0;
    bool Execute(TPendingPlacement& p) override {
      Size = p.Size();
      Proposed = p.Position();
      return p.Ok(p.PositionText(), p.PlacementText());
    }
  } dialog;
  TSeamGuard<IPendingQueueDialog> guard(PendingQueueDialogSeam, &dialog);

  // Dismissed: an element outside the queue.
  const int32_t lone = scratch.AddElement(etItem, 1);
  ASSERT_TRUE(scratch.Db.DismissElement(lone));
  // 0 means no proposal by the caller. Each call overwrites position with the answer, so it is set
  // anew before the next one.
  int32_t position = 0;
  ASSERT_TRUE(AskPendingQueuePosition(scratch.Db, lone, position));
  EXPECT_EQ(dialog.Size, 1) << "an empty queue and an element not in it";
  EXPECT_EQ(position, 1);

  std::vector<int32_t> queue;
  // Elements join at the end, so queue[i] stands at position i + 1. Asking does not move anything,
  // and the same ten places serve all the calls below.
  for (int i = 0; i < 10; ++i) queue.push_back(scratch.AddPendingElement());
  position = 0;
  AskPendingQueuePosition(scratch.Db, queue[0], position);
  EXPECT_EQ(dialog.Size, 10);
  EXPECT_EQ(position, 10) << "the first is proposed at the end";
  position = 0;
  AskPendingQueuePosition(scratch.Db, queue[4], position);
  EXPECT_EQ(position, 5) << "any other at its own place";
  position = 0;
  AskPendingQueuePosition(scratch.Db, lone, position);
  // The absent element is counted in: 10 queued and itself make 11, and the end is proposed.
  EXPECT_EQ(dialog.Size, 11);
  EXPECT_EQ(position, 11);
  position = 100;
  AskPendingQueuePosition(scratch.Db, lone, position);
  EXPECT_EQ(position, 11) << "a proposal beyond the queue ends at its end";
  // A proposal inside the queue is kept as it is, even for an element that is not queued yet.
  position = 3;
  AskPendingQueuePosition(scratch.Db, lone, position);
  EXPECT_EQ(position, 3);

  // Without a dialog the question is cancelled.
  TSeamGuard<IPendingQueueDialog> none(PendingQueueDialogSeam, nullptr);
  position = 0;
  EXPECT_FALSE(AskPendingQueuePosition(scratch.Db, lone, position));
}

}  // namespace
}  // namespace kv
