// The running program offscreen: File : Tools : Export : Learning process
// writes the backup and the copy of the optimization record beside it.
#include <QApplication>
#include <cstring>
#include <filesystem>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "collection/retention_record.h"
#include "foundation/document_text.h"
#include "platform/paths.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/recording_desktop.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv::testing {
namespace {

namespace fs = std::filesystem;

class LearningBackupProgram : public MainWindow {
 public:
  // The program at the professional level with two items added and
  // memorized: the backup needs memorized elements.
  void StartWithTwoLearnedItems(TProgram& p, uint8_t grade) {
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
    for (int i = 0; i < 2; ++i) p.Key(Qt::Key_A, Qt::AltModifier);
    TDatabase& db = p.Db();
    for (int32_t e = 2; e <= db.GetElementCount(); ++e)
      if (!db.IsMemorized(e)) {
        ASSERT_TRUE(db.CommitElement(e, grade, false)) << e;
      }
  }
};

TEST_F(LearningBackupProgram, TheExportMenuWritesTheBackupAndTheProfile) {
  TProgram p(Settings(), Bus);
  StartWithTwoLearnedItems(p, 1);
  p.Window->Engine().GoToElement(2);
  QApplication::processEvents();
  TRecordingDesktop desktop;
  const std::string file = (ProgramFolder() / "backup" / "learning.txt").string();
  Files.Accept(file);
  Box.Choose("A", "Choose learning export method?");
  p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportLearningProcess"});
  const std::string text = ReadFileToString(file);
  EXPECT_EQ(text.rfind("Learning process backup for: " + p.Db().CollectionPath, 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("Begin Element #1"), std::string::npos);
  EXPECT_EQ(ReadFileToString((ProgramFolder() / "backup" / "learning.LR1").string()),
            ReadFileToString(p.Db().CollectionFile("info\\kv8opt.dat")));
  EXPECT_EQ(desktop.Opened, std::vector<std::string>{file});
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

// The backup imported back through File : Tools : Import : Learning process
// : Text file: the elements keep their learning data, an element waiting in
// the final drill leaves it, and the collection passes the consistency check.
TEST_F(LearningBackupProgram, TheImportMenuTakesTheBackupBack) {
  TProgram p(Settings(), Bus);
  StartWithTwoLearnedItems(p, 4);
  TDatabase& db = p.Db();
  TRecordingDesktop desktop;
  const std::string file = (ProgramFolder() / "backup" / "learning.txt").string();
  Files.Accept(file);
  Box.Choose("A", "Choose learning export method?");
  p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportLearningProcess"});
  const TItemInfo learned = db.GetItemInfo(2);
  ASSERT_TRUE(db.FinalDrillQueue);
  db.FinalDrillQueue->Add(2, false);

  Files.Accept(file);
  Box.Answer(mrYes, "Import user profile?");
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportLearning", "MIImportLearningProcess"});
  ASSERT_TRUE(db.CollectionOpen);
  EXPECT_EQ(Box.PendingAnswers(), 0u);
  EXPECT_EQ(+db.GetItemInfo(2).Repetitions, +learned.Repetitions);
  EXPECT_TRUE(db.IsMemorized(2));
  ASSERT_TRUE(db.FinalDrillQueue);
  EXPECT_FALSE(db.FinalDrillQueue->Contains(2)) << "the drill of the old learning data is over";
  ASSERT_FALSE(desktop.Opened.empty());
  EXPECT_NE(desktop.Opened.back().find("Learning Import"), std::string::npos);
  const auto faults = CheckCollectionConsistency(db);
  EXPECT_TRUE(faults.empty()) << JoinedLines(faults);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

// A collection whose optimization record is gone has no profile to back
// up: the backup says so, and an older profile of the same name, which the
// user agreed to overwrite, does not stay beside it to be restored with it.
TEST_F(LearningBackupProgram, AMissingOptimizationRecordLeavesNoProfileBehind) {
  TProgram p(Settings(), Bus);
  ASSERT_NO_FATAL_FAILURE(StartWithTwoLearnedItems(p, 1));
  TDatabase& db = p.Db();
  const fs::path folder = ProgramFolder() / "backup";
  fs::create_directories(folder);
  const std::string stale = (folder / "learning.LR1").string();
  TTempFolder::Write(stale, "an older profile");
  const std::string record = db.CollectionFile("info\\kv8opt.dat");
  fs::remove(record);
  TRecordingDesktop desktop;
  const std::string file = (folder / "learning.txt").string();
  Files.Accept(file);
  Box.Answer(mrYes, "Overwrite");
  Box.Choose("A", "Choose learning export method?");
  p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportLearningProcess"});
  EXPECT_NE(ReadFileToString(file).find("Begin Element #1"), std::string::npos);
  ASSERT_EQ(Box.Errors().size(), 1u) << JoinedLines(Box.Errors());
  EXPECT_EQ(Box.Errors()[0].rfind("Cannot open " + record, 0), 0u) << Box.Errors()[0];
  EXPECT_FALSE(fs::exists(stale));
}

// The backup of a collection imported back into it: the retention records
// are built again from the histories as the opening builds them when they
// are missing, so each topic's reviews count as ungraded (its first one no
// new item) and an item's repetition whose grade was not kept, which the
// backup writes as "?", counts as the next record tells.
TEST_F(LearningBackupProgram, TheImportCountsRetentionAsTheOpeningsRebuildDoes) {
  TProgram p(Settings(), Bus);
  ASSERT_NO_FATAL_FAILURE(StartWithTwoLearnedItems(p, 4));
  TDatabase& db = p.Db();
  const int32_t firstDay = db.GetToday();
  std::vector<int32_t> topics, items;
  for (int32_t e = 2; e <= db.GetElementCount(); ++e) items.push_back(e);
  for (int i = 0; i < 2; ++i) {
    topics.push_back(AddPendingElement(db, etTopic, 1));
    db.CommitTopicRepetition(topics.back(), 3, false, db.ReadItemInfo(topics.back()));
  }
  Clock.AdvanceDays(3);
  db.TodayCache = 0;
  for (const int32_t t : topics) db.CommitTopicRepetition(t, 5, false, db.ReadItemInfo(t));
  TRepetitionData data;
  db.ComputeRepetitionResults(items[0], 5, data, false);
  db.CommitItemOptimizationData(items[0], data, false);
  TItemInfo forced = db.ReadItemInfo(items[1]);
  db.ForceRepetition(items[1], 4, forced, false);
  const std::string ret = db.CollectionFile("info\\Ret.dat"), backRet = db.CollectionFile("info\\BackRet.dat");

  // The opening's rebuild of these histories.
  std::string path = db.CollectionPath + ".Kno";
  p.Main.Shell().Collections().CloseCollection();
  fs::remove(ret);
  fs::remove(backRet);
  p.Main.Shell().Collections().OpenCollection(path, false);
  QApplication::processEvents();
  ASSERT_TRUE(db.CollectionOpen);
  const std::string rebuilt = ReadFileToString(ret), rebuiltBack = ReadFileToString(backRet);
  TRetentionRecord first{};
  ASSERT_GE(rebuilt.size(), firstDay * sizeof first);
  std::memcpy(&first, rebuilt.data() + (firstDay - 1) * sizeof first, sizeof first);
  EXPECT_EQ(first.NewItems, 2) << "the items' first repetitions, not the topics' first reviews";
  EXPECT_EQ(first.Ungraded, 2) << "the topics' first reviews";

  TRecordingDesktop desktop;
  const std::string file = (ProgramFolder() / "backup" / "learning.txt").string();
  Files.Accept(file);
  Box.Choose("A", "Choose learning export method?");
  p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportLearningProcess"});
  ASSERT_NE(ReadFileToString(file).find("Grade=?"), std::string::npos);
  Files.Accept(file);
  Box.Answer(mrYes, "Import user profile?");
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportLearning", "MIImportLearningProcess"});
  ASSERT_TRUE(db.CollectionOpen);
  EXPECT_EQ(ReadFileToString(ret), rebuilt);
  EXPECT_EQ(ReadFileToString(backRet), rebuiltBack);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

}  // namespace
}  // namespace kv::testing
