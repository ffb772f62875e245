// The running program offscreen: File : Tools : Import : Other Kelvandors
// (a question-and-answer text of the older versions) and Kelvandor 6 or 7
// (an older collection through the converter the user configured).
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <filesystem>

#include "collection/database.h"
#include "collection/item_info.h"
#include "exchange/ui/older_import_dialog.h"
#include "foundation/document_text.h"
#include "platform/ini_file.h"
#include "scheduling/optimization_record.h"
#include "shell/ui/main_window_fixture.h"

namespace kv::testing {
namespace {

namespace fs = std::filesystem;

using OlderImportProgram = MainWindow;

// The collection's files with their contents.
std::map<std::string, std::string> CollectionFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().string()] = ReadFileToString(e.path().string());
  return files;
}

TEST_F(OlderImportProgram, OtherKelvandorsImportsTheOlderTextWithItsLearningData) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  // Named like a file of the collection: it must not reach the collection's
  // folders, nor be changed itself.
  const std::string file = (Folder.Path() / "elinfo.txt").string();
  const std::string text =
      "2\r\nQ: Capital of France?\r\nA: Paris\r\nB: L ../../secret.bmp\r\n"
      "I: REP=3 LAP=1 EF=2.5 UF=1.5 INT=12 LAST=0\r\nQ: " + std::string(150, 'x') + "\r\nA: new one\r\n";
  TTempFolder::Write(file, text);
  const std::string folder = fs::path(p.Db().CollectionPath).string();
  const int32_t before = p.Db().GetElementCount();
  Files.Accept(file);
  ASSERT_TRUE(WithModalDialog<TKV7Import>(
      [&] { p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportOther"}); },
      [&](TKV7Import& d) {
        Screenshot(d, "older_import_dialog");
        EXPECT_EQ(d.windowTitle().toStdString(), "Importing Q&A text");
        for (QCheckBox* box : {d.SoundBox, d.ImageBox, d.FontBox}) EXPECT_FALSE(box->isChecked() || box->isEnabled());
        QTest::mouseClick(d.OK, Qt::LeftButton);
      }));
  TDatabase& db = p.Db();
  ASSERT_EQ(db.GetElementCount(), before + 2);
  const int32_t first = before + 1, second = before + 2;
  EXPECT_EQ(db.GetTitleText(first), "Capital of France?");
  const TItemInfo known = db.GetItemInfo(first);
  EXPECT_EQ(+known.Status, esMemorized);
  EXPECT_EQ(+known.Repetitions, 3);
  EXPECT_EQ(+known.Lapses, 1);
  EXPECT_EQ(+known.Interval, 12);
  EXPECT_EQ(+known.AFactor, 4620);
  EXPECT_EQ(+known.UFactor, 1500);
  EXPECT_EQ(+known.FirstGrade, 5);
  EXPECT_EQ(+known.ForgettingIndex, 10);
  EXPECT_TRUE(db.IsPending(second));
  // The long question is one line again.
  std::string question, answer;
  db.GetQuestionAndAnswer(second, question, answer);
  EXPECT_EQ(question, std::string(150, 'x'));
  EXPECT_EQ(ReadFileToString(file), text);
  for (const auto& [path, bytes] : CollectionFiles(folder))
    EXPECT_NE(fs::path(path).filename(), "elinfo.txt") << path;
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

TEST_F(OlderImportProgram, KelvandorSixOrSevenRunsTheConfiguredConverterOnly) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  const int32_t before = p.Db().GetElementCount();
  // Without a converter the command says so and imports nothing.
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportSM"});
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_NE(Box.Informations().back().find("not available without a converter"), std::string::npos);
  EXPECT_EQ(p.Db().GetElementCount(), before);

  // A converter that writes the text, the fonts and the forgetting curve
  // where it is told to (the path of the text file is its second argument).
  const std::string converter = (Folder.Path() / "convert.sh").string();
  TTempFolder::Write(converter,
                     "#!/bin/sh\n"
                     "base=\"${2%.*}\"\n"
                     "printf '1\\r\\nQ: From the converter\\r\\nA: yes\\r\\n' > \"$2\"\n"
                     "printf 'Arial\\n14\\n255\\nB\\nCourier\\n9\\n0\\nI\\n' > \"$base.fnt\"\n"
                     "i=1; while [ $i -le 41 ]; do echo $i; i=$((i+1)); done > \"$base.crv\"\n");
  fs::permissions(converter, fs::perms::owner_all);
  ShellSeam->ProgramSettings()->WriteString("Import", "OlderConverter", converter);
  const std::string inf = (Folder.Path() / "OLD.INF").string();
  TTempFolder::Write(inf, "older collection");
  Files.Accept(inf);
  ASSERT_TRUE(WithModalDialog<TKV7Import>(
      [&] { p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportSM"}); },
      [&](TKV7Import& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Importing from Kelvandor 6.x or 7.x");
        EXPECT_TRUE(d.FontBox->isChecked() && d.FontBox->isEnabled());
        QTest::mouseClick(d.OK, Qt::LeftButton);
      }));
  TDatabase& db = p.Db();
  ASSERT_EQ(db.GetElementCount(), before + 1);
  EXPECT_EQ(db.GetTitleText(before + 1), "From the converter");
  int32_t font = 0;
  EXPECT_TRUE(db.GetRegistry(rkFont)->FindMember("Question Font", font));
  TOptimizationRecord record;
  ASSERT_GE(db.OptimizationData.size(), sizeof record);
  std::memcpy(&record, db.OptimizationData.data(), sizeof record);
  EXPECT_EQ(+record.RecallCounts[0][0][0], 1);
  EXPECT_EQ(+record.RecallCounts[1][0][19], 40);
  EXPECT_EQ(+record.Cases[0][0], 41);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

}  // namespace
}  // namespace kv::testing
