// The learning files an open collection holds for its session: what each
// operation writes through them is what the files on disk hold, also after a
// file is made anew or replaced while held, and closing lets them go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "collection/database.h"
#include "collection/repetition_data.h"
#include "foundation/progress_box.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"
#include "testing/simple_algorithm.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class LearningFiles : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(S.Open()); }

  int32_t Memorized() {
    const int32_t e = S.AddPendingElement();
    EXPECT_TRUE(Db.CommitElement(e, 1, false));
    return e;
  }
  void Grade(int32_t e, uint8_t grade) {
    TRepetitionData d;
    Db.ComputeRepetitionResults(e, grade, d, false);
    Db.CommitItemOptimizationData(e, d, false);
  }
  int64_t OnDisk(const char* relative, uint32_t recordSize) {
    return RecordCountOfFile(Db.CollectionFile(relative), recordSize);
  }
  std::vector<bool> Held() {
    return {Db.ElementInfoOpen, Db.ContentsOpen, Db.WorkloadOpen, Db.RepetitionHistory().IsOpen(),
            Db.RetentionFile.IsOpen(), Db.BackRetentionFile.IsOpen(), Db.OptimizationFile.IsOpen()};
  }

  testing::TScratchCollection S;
  TDatabase& Db = S.Db;
  testing::TSimpleAlgorithm Algorithm;
};

TEST_F(LearningFiles, HeldThroughTheSessionWrittenThroughAndLetGoAtClosing) {
  const std::vector<bool> all(7, true), none(7, false);
  EXPECT_EQ(Held(), all);
  const int32_t e = Memorized();
  Db.TodayCache = 0;
  S.Clock.AdvanceDays(1);
  Grade(e, 4);
  EXPECT_EQ(Held(), all) << "no operation closes a held file";

  // What went through the held handles is in the files.
  EXPECT_EQ(OnDisk("info\\elinfo.dat", sizeof(TItemInfo)), Db.GetElementCount());
  EXPECT_EQ(OnDisk("info\\RepHist.dat", sizeof(TRepetitionRecord)), 2);
  const std::string optimization = TTempFolder::Read(Db.CollectionFile("info\\kv8opt.dat"));
  EXPECT_EQ(optimization, std::string(Db.OptimizationData.begin(), Db.OptimizationData.end()));

  S.Close();
  EXPECT_EQ(Held(), none);
  EXPECT_TRUE(S.Box.Errors().empty());
}

TEST_F(LearningFiles, AFileMadeAnewWhileHeldIsTheOneWrittenNext) {
  S.AddElement(etTopic, 1);
  S.AddElement(etTopic, 1);
  ASSERT_EQ(Db.GetElementCount(), 3);
  Db.CreateElementInfoFile();
  Db.CreateContentsFile();
  Db.CreateWorkloadFile();
  EXPECT_TRUE(Db.ElementInfoOpen && Db.ContentsOpen && Db.WorkloadOpen);
  // A count left from before would put the next record beyond the end.
  EXPECT_EQ(Db.GetElementCount(), 1);
  EXPECT_EQ(Db.AppendElementRecord(etItem), 2);
  EXPECT_EQ(OnDisk("info\\elinfo.dat", sizeof(TItemInfo)), 2);
  EXPECT_EQ(Db.GetContentsRecordCount(), 1);
  EXPECT_EQ(OnDisk("info\\workload.dat", sizeof(TWorkloadRecord)), 0);
  EXPECT_TRUE(S.Box.Errors().empty());
}

TEST_F(LearningFiles, ARecoveredHistoryReplacesTheHeldOne) {
  const int32_t e = Memorized();
  testing::TScriptedProgress progress;
  bool cancelled = true;
  Db.RecoverRepetitionHistory(cancelled);
  ASSERT_FALSE(cancelled);
  ASSERT_TRUE(Db.RepetitionHistory().IsOpen());
  const int64_t before = OnDisk("info\\RepHist.dat", sizeof(TRepetitionRecord));
  Db.TodayCache = 0;
  S.Clock.AdvanceDays(1);
  Grade(e, 5);
  // Written to the file now in place, not to the one it replaced.
  EXPECT_EQ(OnDisk("info\\RepHist.dat", sizeof(TRepetitionRecord)), before + 1);
  TElementHistory history;
  Db.RepetitionHistory().ReadStoredChain(e, Db.ReadItemInfo(e).HistoryHead, history);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history.back().Grade, 5);
  EXPECT_TRUE(S.Box.Errors().empty());
}

TEST_F(LearningFiles, ANameThatFoundNothingIsLookedUpAgain) {
  const fs::path info = fs::path(Db.CollectionPath) / "info";
  EXPECT_EQ(Db.CollectionFile("info\\later.dat"), (info / "later.dat").string());
  std::ofstream(info / "LATER.dat") << "x";
  EXPECT_EQ(Db.CollectionFile("info\\later.dat"), (info / "LATER.dat").string());
  // Found names are kept for the session, and looked up again at the next opening.
  fs::rename(info / "LATER.dat", info / "Later.DAT");
  EXPECT_EQ(Db.CollectionFile("info\\later.dat"), (info / "LATER.dat").string());
  S.Close();
  ASSERT_TRUE(S.Open());
  EXPECT_EQ(Db.CollectionFile("info\\later.dat"), (info / "Later.DAT").string());
}

// The held files keep their last records in memory: whatever operation wrote
// a record last, what the session reads is what the file holds.
TEST_F(LearningFiles, KeptRecordsAreTheOnesOnDiskAfterEveryOperation) {
  std::vector<int32_t> items;
  for (int i = 0; i < 7; ++i) items.push_back(Memorized());
  const int32_t topic = S.AddPendingElement(etTopic);
  ASSERT_TRUE(Db.CommitElement(topic, 0, false));
  Db.TodayCache = 0;
  S.Clock.AdvanceDays(2);
  Grade(items[0], 5);
  Grade(items[1], 1);
  Db.Reschedule(items[2], Db.GetToday() + 9);
  Db.RescheduleByFactor(items[3], 2.0);
  TItemInfo forced;
  Db.ForceRepetition(items[4], 3, forced, false);
  EXPECT_TRUE(Db.DismissElement(items[5]));
  EXPECT_TRUE(Db.ResetElement(items[6], 0));
  EXPECT_TRUE(Db.DeleteElement(items[1]));
  Db.CommitTopicRepetition(topic, 4, false, Db.ReadItemInfo(topic));
  ASSERT_TRUE(S.Box.Errors().empty()) << S.Box.Errors().front();

  const std::string elements = TTempFolder::Read(Db.CollectionFile("info\\elinfo.dat"));
  ASSERT_EQ(elements.size(), Db.GetElementCount() * sizeof(TItemInfo));
  for (int32_t e = 1; e <= Db.GetElementCount(); ++e) {
    const TItemInfo kept = Db.ReadItemInfo(e);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&kept), sizeof kept),
              elements.substr((e - 1) * sizeof(TItemInfo), sizeof(TItemInfo)))
        << "element #" << e;
  }
  const std::string days = TTempFolder::Read(Db.CollectionFile("info\\workload.dat"));
  ASSERT_EQ(days.size(), Db.WorkloadFile.RecordCount() * sizeof(TWorkloadRecord));
  for (int64_t d = 0; d < Db.WorkloadFile.RecordCount(); ++d) {
    const TWorkloadRecord kept = Db.WorkloadFile.Read(d);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&kept), sizeof kept),
              days.substr(d * sizeof(TWorkloadRecord), sizeof(TWorkloadRecord)))
        << "day " << d + 1;
  }
}

}  // namespace
}  // namespace kv
