// The reset of a learned collection: it comes out as a collection that was
// never learned, learns again and passes the collection's own check; a reset
// cancelled halfway costs no element that it did not reach its history.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "collection/consistency_check.h"
#include "collection/element_state.h"
#include "collection/repetition_data.h"
#include "collection/retention_record.h"
#include "foundation/element_window_services.h"
#include "platform/paths.h"
#include "testing/memorized_elements.h"
#include "testing/queue_values.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"
#include "testing/simple_algorithm.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::QueueValues;

// Takes the place of the element window and keeps the last mode it was given, so that a test can
// see that the reset ended by setting mode 2.
class TResetWindow final : public TNoElementWindow {
 public:
  uint8_t Mode = 0;
  void SetMode(uint8_t mode) override { Mode = mode; }
};

// Opens a scratch collection for each test. The order of the fields matters: Db refers into S, and
// the guard points the seam at Window, so each is declared after what it uses and destroyed before
// it.
class CollectionReset : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    // The flag outlives a single test. It is cleared here so that the later checks of it speak of
    // this test's reset alone.
    BatchRunning = false;
  }

  // Gives a memorized element with a history: it is committed with interval 1 and then graded the
  // given number of times. The second grade is 2 and the others are 4, so Learned(3) grades 4, 2,
  // 4 and Learned(1) just 4.
  int32_t Learned(int grades) {
    const int32_t e = S.AddPendingElement();
    EXPECT_TRUE(Db.CommitElement(e, 1, false));
    for (int i = 0; i < grades; ++i) testing::GradeNextDay(S, e, i == 1 ? 2 : 4);
    return e;
  }
  // Follows the stored chain from the head in the element's record, so it shows what the files
  // hold.
  TElementHistory HistoryOf(int32_t e) {
    TElementHistory history;
    Db.RepetitionHistory().ReadStoredChain(e, Db.ReadItemInfo(e).HistoryHead, history);
    return history;
  }
  void ExpectConsistent(const char* when) {
    TConsistencyOptions options;
    options.Retention = false;  // the test algorithm keeps no retention records
    const auto faults = CheckCollectionConsistency(Db, options);
    EXPECT_TRUE(faults.empty()) << when << ":\n" << testing::JoinedLines(faults);
  }
  std::string Info(const char* name) { return Db.CollectionFile(std::string("info\\") + name); }
  // A file that cannot be opened gives an empty string.
  std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  testing::TScratchCollection S;
  TDatabase& Db = S.Db;
  testing::TSimpleAlgorithm Algorithm;
  TResetWindow Window;
  TSeamGuard<IElementWindowServices> windowGuard_{ElementWindowSeam, &Window};
  testing::TScriptedProgress Progress;
};

// Mixes pending, memorized and dismissed elements, since the reset treats each status differently.
TEST_F(CollectionReset, ALearnedCollectionComesOutUnlearnedLearnsAgainAndReopensClean) {
  const int32_t pending1 = S.AddPendingElement(), pending2 = S.AddPendingElement();
  const int32_t a = Learned(3), b = Learned(2), c = Learned(1);
  const int32_t dismissed = Learned(2);
  ASSERT_TRUE(Db.DismissElement(dismissed));
  ASSERT_FALSE(HistoryOf(a).empty());
  // Gives the reset a drill entry to remove; the queue must be empty afterwards.
  Db.FinalDrillQueue->Add(a, false);
  // Retention records and use statistics as a learning program leaves them.
  for (const char* name : {RetentionFileName, BackRetentionFileName})
    std::ofstream(Info(name), std::ios::binary) << std::string(sizeof(TRetentionRecord) * 3, '\0');
  fs::create_directories(Db.CollectionFile("stats"));
  std::ofstream(Db.CollectionFile("stats") + "/fi.dat") << "x";
  const int32_t memorizedBefore = Db.DataRecord.MemorizedElements;
  // Only a, b and c count: the two pending elements were never committed and the fourth learned
  // one was dismissed.
  ASSERT_EQ(memorizedBefore, 3);

  Db.ResetCollection();

  // Elements that were pending before keep their places at the front, and the reset ones follow in
  // the order of the tree walk. The dismissed element must not appear.
  EXPECT_EQ(QueueValues(*Db.PendingQueue), (std::vector<int32_t>{pending1, pending2, a, b, c}));
  EXPECT_EQ(Db.FinalDrillQueue->Count(), 0);
  EXPECT_EQ(Db.GetStatus(dismissed), esDismissed);
  // The dismissed element is in this list because its history is released and its record cleared
  // too, although its status stays.
  for (int32_t e : {pending1, pending2, a, b, c, dismissed}) {
    const TItemInfo r = Db.ReadItemInfo(e);
    EXPECT_EQ(+r.HistoryHead, 0) << e;
    EXPECT_EQ(r.FirstGrade, NoGrade) << e;
    EXPECT_EQ(+r.LastRepetition, 0) << e;
    EXPECT_EQ(+r.AFactor, 3000) << e;
  }
  EXPECT_EQ(+Db.DataRecord.MemorizedElements, 0);
  EXPECT_EQ(+Db.DataRecord.FirstWorkloadDay, 1);
  EXPECT_EQ(+Db.DataRecord.RepetitionCount, 0);
  EXPECT_EQ(Db.GetToday(), 1);  // the first day is today
  EXPECT_FALSE(fs::exists(Info("RepHist.dat")));
  EXPECT_FALSE(fs::exists(Info(RetentionFileName)));
  EXPECT_FALSE(fs::exists(Info(BackRetentionFileName)));
  EXPECT_FALSE(fs::exists(Db.CollectionFile("stats")));
  EXPECT_FALSE(BatchRunning);
  EXPECT_EQ(Window.Mode, 2);
  ExpectConsistent("after the reset");

  // Learned again, closed and opened: a collection like any other.
  ASSERT_TRUE(Db.CommitElement(a, 1, false));
  testing::GradeNextDay(S, a, 4);
  // One record comes from the commit and one from the grade; a larger number would mean that old
  // history had come back.
  EXPECT_EQ(HistoryOf(a).size(), 2u);
  ExpectConsistent("learned again");
  S.Close();
  // Messages shown so far are dropped, so that the check at the end counts errors of the reopening
  // only.
  S.Box.Clear();
  ASSERT_TRUE(S.Open());
  ExpectConsistent("reopened");
  EXPECT_EQ(+Db.DataRecord.MemorizedElements, 1);
  EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
}

// A stopped walk must leave each element either wholly reset or wholly as it was, and must skip
// the collection-wide part of the reset.
TEST_F(CollectionReset, CancelledHalfwayKeepsTheHistoryOfEveryElementNotReachedAndTheCounters) {
  std::vector<int32_t> learned;
  // With the root this makes more than 20 elements, so the walk is still under way at its second
  // poll.
  for (int i = 0; i < 25; ++i) learned.push_back(Learned(2));
  std::vector<TElementHistory> before;
  for (int32_t e : learned) before.push_back(HistoryOf(e));
  const uint16_t firstDay = Db.DataRecord.FirstDay;
  const std::string optimization = Bytes(Info("kv8opt.dat"));
  const int32_t today = Db.GetToday();

  // The reset polls after every tenth element: the poll at 10 passes and the one at 20 stops the
  // walk.
  Progress.CancelAfterPolls(1);  // the poll after 20 elements cancels
  Db.ResetCollection();

  int reset = 0;
  for (size_t i = 0; i < learned.size(); ++i) {
    const int32_t e = learned[i];
    // An element still memorized was not reached, so its history must match the copy taken before,
    // date by date. Any other one was reset and must have no history head.
    if (Db.IsMemorized(e)) {
      const TElementHistory now = HistoryOf(e);
      ASSERT_EQ(now.size(), before[i].size()) << e;
      for (size_t k = 0; k < now.size(); ++k) EXPECT_EQ(now[k].Date, before[i][k].Date) << e;
    } else {
      ++reset;
      EXPECT_EQ(+Db.ReadItemInfo(e).HistoryHead, 0) << e;
    }
  }
  EXPECT_EQ(reset, 19);  // the root is the first of the 20 reached
  // The first day, the optimization record and the repetition history file change only when the
  // walk finishes, so they must be as before.
  EXPECT_EQ(+Db.DataRecord.FirstDay, firstDay);
  EXPECT_EQ(Db.GetToday(), today);
  EXPECT_EQ(Bytes(Info("kv8opt.dat")), optimization);
  EXPECT_TRUE(fs::exists(Info("RepHist.dat")));
  EXPECT_FALSE(BatchRunning);
  ExpectConsistent("after the cancelled reset");
}

// The walk from the root cannot reach this record. The reset finds it in its second pass, which
// goes through all element numbers and skips those already done.
TEST_F(CollectionReset, AMemorizedRecordOutsideTheTreeIsResetToo) {
  const int32_t inTree = Learned(1), outside = Learned(1);
  Db.DeleteHierarchyElement(outside);  // a record the tree lost
  Db.ResetCollection();
  EXPECT_EQ(Db.GetStatus(inTree), esPending);
  EXPECT_EQ(Db.GetStatus(outside), esPending);
  EXPECT_EQ(+Db.DataRecord.MemorizedElements, 0);
  EXPECT_EQ(+Db.ReadItemInfo(outside).HistoryHead, 0);
}

// The reset returns before its first change, so status and history both stay.
TEST_F(CollectionReset, AReadOnlyCollectionIsNotTouched) {
  const int32_t a = Learned(1);
  TAccessModeGuard readOnly(amReadOnly);
  Db.ResetCollection();
  EXPECT_EQ(Db.GetStatus(a), esMemorized);
  EXPECT_FALSE(HistoryOf(a).empty());
}

}  // namespace
}  // namespace kv
