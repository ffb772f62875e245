// The frame of a batch: whatever happens inside, nothing of it is left
// behind, and an outer holder keeps what it held.
#include "collection/batch_operation.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "collection/database.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

using testing::TScratchCollection;

class BatchScope : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    // The session holds the learning files; a batch on its own must open
    // and close them itself.
    S.Db.ReleaseLearningFiles();
    // BatchRunning is a global, so each test begins and ends with it cleared; a flag left set by
    // one test would make the EXPECT_FALSE of another fail for no reason of its own.
    BatchRunning = false;
  }
  void TearDown() override { BatchRunning = false; }
  TScratchCollection S;
  testing::TScriptedProgress Progress;
};

TEST_F(BatchScope, AFailureInsideLeavesFlagFilesAndBoxAsBefore) {
  for (const TBatchFiles files : {TBatchFiles::Elements, TBatchFiles::ElementsAndHistory}) {
    const int boxesBefore = OpenProgressBoxes;
    try {
      TBatchScope batch(S.Db, "Resetting collection", 10, files);
      EXPECT_TRUE(BatchRunning);
      EXPECT_TRUE(S.Db.ElementInfoOpen);
      EXPECT_EQ(S.Db.RepetitionHistory().IsOpen(), files == TBatchFiles::ElementsAndHistory);
      EXPECT_EQ(ProgressBox, &batch.Box());
      // The exception unwinds the try block, so batch is destroyed before the handler runs and the
      // checks below see the state it left.
      throw std::runtime_error("disk full");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(BatchRunning);
    EXPECT_FALSE(S.Db.ElementInfoOpen);
    EXPECT_FALSE(S.Db.RepetitionHistory().IsOpen());
    EXPECT_EQ(OpenProgressBoxes, boxesBefore);
    EXPECT_EQ(ProgressBox, nullptr);
    // Views must not be empty when back() is called, hence the ASSERT, which ends the test at
    // once.
    ASSERT_FALSE(Progress.Views().empty());
    EXPECT_TRUE(Progress.Views().back()->Closed);
  }
}

TEST_F(BatchScope, AnInnerBatchLeavesTheOuterFilesOpenAndItsFlagSet) {
  TBatchScope outer(S.Db, "outer", 2, TBatchFiles::ElementsAndHistory);
  {
    // The inner scope begins and ends within this block. It finds both files open and the flag
    // true, so it closes neither and gives back true.
    TBatchScope inner(S.Db, "inner", 1, TBatchFiles::ElementsAndHistory);
  }
  EXPECT_TRUE(BatchRunning);
  EXPECT_TRUE(S.Db.ElementInfoOpen);
  EXPECT_TRUE(S.Db.RepetitionHistory().IsOpen());
  // The element file still answers.
  EXPECT_NO_THROW(S.Db.GetItemInfo(1));
}

TEST(BatchReport, TheResultNamesWhatTheCodeDid) {
  // Three changed among seven scanned: the first four texts use the 3 alone, and code 28, one past
  // the last named operation, gets the text that also uses the 7.
  TSubsetOperationRecord s;
  s.ChangedCount = 3;
  s.ScannedCount = 7;
  const struct {
    TBranchOperation Code;
    const char* Text;
  } cases[] = {
      {boDismiss, "3 conversion(s) done"},
      {boSetForgettingIndex, "3 conversion(s) done"},
      {boMove, "3 element(s) moved"},
      {boReschedule, "3 element(s) moved"},
      {static_cast<TBranchOperation>(28), "3 element(s) found among 7"},
  };
  for (const auto& c : cases) EXPECT_EQ(BatchResultText(c.Code, s), c.Text) << int(c.Code);
}

TEST(BatchReport, CountersStartAtZeroAndTheCallersParametersStay) {
  TSubsetOperationRecord s;
  s.ChangedCount = 4;
  s.ItemBurdenSum = 2.5;
  s.RangeLow = 10;
  s.RangeHigh = 20;
  s.TitleText = "Chapter";
  ResetSubsetCounters(s, boSetTitle);
  EXPECT_EQ(s.ChangedCount, 0);
  EXPECT_EQ(s.ItemBurdenSum, 0);
  EXPECT_EQ(s.RangeLow, 10);
  EXPECT_EQ(s.RangeHigh, 20);
  EXPECT_EQ(s.TitleText, "Chapter");
  // The step belongs to the operation code and is set by the reset itself: boSetTitle gives 3.
  EXPECT_EQ(s.ProgressStep, 3);
}

}  // namespace
}  // namespace kv
