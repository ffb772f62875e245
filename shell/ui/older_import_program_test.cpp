// The running program offscreen: File : Tools : Import : Other Kelvandors
// (a question-and-answer text of the older versions) and Kelvandor 6 or 7
// (an older collection through the converter the user configured).
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <filesystem>

#include "collection/consistency_check.h"
#include "collection/component_data.h"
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

class OlderImportProgram : public MainWindow {
 public:
  void StartProfessional(TProgram& p) {
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  }
  // The converter the user configured: a script run with the older
  // collection and the path of the text to write ($2).
  void UseConverter(const std::string& script) {
    const std::string converter = (Folder.Path() / "convert.sh").string();
    TTempFolder::Write(converter, "#!/bin/sh\nbase=\"${2%.*}\"\n" + script);
    std::filesystem::permissions(converter, std::filesystem::perms::owner_all);
    ShellSeam->ProgramSettings()->WriteString("Import", "OlderConverter", converter);
  }
};

// The collection's files with their contents.
std::map<std::string, std::string> CollectionFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().string()] = ReadFileToString(e.path().string());
  return files;
}

TEST_F(OlderImportProgram, OtherKelvandorsImportsTheOlderTextWithItsLearningData) {
  TProgram p(Settings(), Bus);
  StartProfessional(p);
  // Named like a file of the collection: it must not reach the collection's
  // folders, nor be changed itself.
  const std::string file = (Folder.Path() / "elinfo.txt").string();
  const std::string text =
      "2\r\nQ: Capital of France?\r\nA: Paris\r\nB: L ../../secret.bmp\r\n"
      "I: REP=3 LAP=1 EF=2.5 UF=1.5 INT=12 LAST=0\r\nQ: " + std::string(150, 'x') + "\r\nA: new one\r\n";
  TTempFolder::Write(file, text);
  const std::string folder = fs::path(p.Db().CollectionPath).string();
  const int32_t before = p.Db().GetElementCount();
  const int32_t shown = p.Window->Engine().ElementNo;
  const int shownComponents = p.Window->Engine().GetComponentNo();
  // The element shown has no question and answer: the classic template is
  // built in its place for the import, and the question says the element
  // keeps its own.
  Box.Answer(mrYes, "It is shown in place of the displayed components, which stay stored with their element");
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
  // Made of the classic template: two text components, the second shown
  // with the answer.
  TComponentData data(db.ComponentData->Database);
  ASSERT_TRUE(data.LoadElement(second));
  ASSERT_EQ(data.ComponentNo, 2);
  EXPECT_EQ(data.GetComponentType(1), ctText);
  EXPECT_EQ(data.GetComponentType(2), ctText);
  EXPECT_TRUE(TComponentData::IsAnswerComponent(data.GetDisplayAt(2)));
  // The template was not saved over the element shown.
  if (shown > 0) {
    TComponentData kept(db.ComponentData->Database);
    kept.LoadElement(shown);
    EXPECT_EQ(kept.ComponentNo, shownComponents);
  }
  EXPECT_EQ(ReadFileToString(file), text);
  for (const auto& [path, bytes] : CollectionFiles(folder))
    EXPECT_NE(fs::path(path).filename(), "elinfo.txt") << path;
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

TEST_F(OlderImportProgram, KelvandorSixOrSevenRunsTheConfiguredConverterOnly) {
  TProgram p(Settings(), Bus);
  StartProfessional(p);
  // Without a converter the command says so and imports nothing.
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportSM"});
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_NE(Box.Informations().back().find("not available without a converter"), std::string::npos);
  EXPECT_EQ(p.Db().GetElementCount(), 1);

  // A converter that writes the text, the fonts and the forgetting curve
  // where it is told to (the path of the text file is its second argument).
  UseConverter("printf '2\\r\\nQ: From the converter\\r\\nA: yes\\r\\nB: L robin.bmp\\r\\nW: L robin.wav\\r\\n"
               "Q: Without files\\r\\nA: none\\r\\n' > \"$2\"\n"
               "printf 'Arial\\n14\\n255\\nB\\nCourier\\n9\\n0\\nI\\n' > \"$base.fnt\"\n"
               "i=1; while [ $i -le 41 ]; do echo $i; i=$((i+1)); done > \"$base.crv\"\n");
  const std::string inf = (Folder.Path() / "OLD.INF").string();
  TTempFolder::Write(inf, "older collection");
  // The picture and the sound the text names, beside the older collection.
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString((Folder.Path() / "robin.bmp").string()), "BMP"));
  TTempFolder::Write((Folder.Path() / "robin.wav").string(), std::string("RIFF\x24\0\0\0WAVEfmt ", 16));
  // The element shown is an item of the default layout, without a sound and
  // a picture to take the files: the classic template is built in its place.
  p.Key(Qt::Key_A, Qt::AltModifier);
  const int32_t shown = p.Window->Engine().ElementNo;
  ASSERT_GT(shown, 1);
  const int shownComponents = p.Window->Engine().GetComponentNo();
  const int32_t before = p.Db().GetElementCount();
  Box.Answer(mrYes, "Import element must contain components such as question, answer, etc.");
  Files.Accept(inf);
  ASSERT_TRUE(WithModalDialog<TKV7Import>(
      [&] { p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportSM"}); },
      [&](TKV7Import& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Importing from Kelvandor 6.x or 7.x");
        for (QCheckBox* box : {d.SoundBox, d.ImageBox, d.FontBox}) EXPECT_TRUE(box->isChecked() && box->isEnabled());
        QTest::mouseClick(d.OK, Qt::LeftButton);
      }));
  TDatabase& db = p.Db();
  ASSERT_EQ(db.GetElementCount(), before + 2);
  const int32_t item = before + 1;
  EXPECT_EQ(db.GetTitleText(item), "From the converter");
  int32_t font = 0, answerFont = 0;
  EXPECT_TRUE(db.GetRegistry(rkFont)->FindMember("Question Font", font));
  EXPECT_TRUE(db.GetRegistry(rkFont)->FindMember("Answer Font", answerFont));
  // The item is made of the classic template with its sound and picture,
  // and the imported fonts on its question and answer.
  TComponentData data(db.ComponentData->Database);
  ASSERT_TRUE(data.LoadElement(item));
  ASSERT_EQ(data.ComponentNo, 4);
  EXPECT_EQ(data.GetComponentType(3), ctSound);
  EXPECT_EQ(data.GetComponentType(4), ctImage);
  EXPECT_GT(data.GetSoundMember(3), 0) << "the sound came in";
  EXPECT_GT(data.GetImageMember(4), 0) << "the picture came in";
  EXPECT_EQ(data.GetFontMember(1), font);
  EXPECT_EQ(data.GetFontMember(2), answerFont);
  TComponentData bare(db.ComponentData->Database);
  ASSERT_TRUE(bare.LoadElement(item + 1));
  EXPECT_EQ(bare.GetImageMember(4), 0) << "an item without files has none";
  // The template was built for the import only: the element shown keeps
  // its own components.
  TComponentData kept(db.ComponentData->Database);
  ASSERT_TRUE(kept.LoadElement(shown));
  EXPECT_EQ(kept.ComponentNo, shownComponents);
  p.Window->Engine().GoToElement(item);
  QApplication::processEvents();
  Screenshot(*p.Window, "older-import-item");
  TOptimizationRecord record;
  ASSERT_GE(db.OptimizationData.size(), sizeof record);
  std::memcpy(&record, db.OptimizationData.data(), sizeof record);
  EXPECT_EQ(+record.RecallCounts[0][0][0], 1);
  EXPECT_EQ(+record.RecallCounts[1][0][19], 40);
  EXPECT_EQ(+record.Cases[0][0], 41);
  // The fonts count the items that name them, not the template built for
  // the import and gone with it.
  std::vector<TConsistencyFault> uses;
  CheckMemberUses(db, uses);
  for (const TConsistencyFault& fault : uses) ADD_FAILURE() << fault.Text;
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

// An element shown with a question and an answer is the template as it is
// when no sounds and pictures come in: no question is asked, and the fonts
// of the older collection go to its question and answer, which keep them,
// and to every item.
TEST_F(OlderImportProgram, TheElementShownIsTheTemplateAndKeepsTheImportedFonts) {
  TProgram p(Settings(), Bus);
  StartProfessional(p);
  p.Key(Qt::Key_A, Qt::AltModifier);
  const int32_t shown = p.Window->Engine().ElementNo;
  const int components = p.Window->Engine().GetComponentNo();
  ASSERT_GE(components, 2);
  UseConverter("printf '1\\r\\nQ: Shown template\\r\\nA: kept\\r\\nB: L robin.bmp\\r\\n' > \"$2\"\n"
               "printf 'Arial\\n14\\n255\\nB\\nCourier\\n9\\n0\\nI\\n' > \"$base.fnt\"\n");
  const std::string inf = (Folder.Path() / "OLD.INF").string();
  TTempFolder::Write(inf, "older collection");
  const int32_t before = p.Db().GetElementCount();
  Files.Accept(inf);
  ASSERT_TRUE(WithModalDialog<TKV7Import>(
      [&] { p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportSM"}); },
      [&](TKV7Import& d) {
        d.SoundBox->setChecked(false);
        d.ImageBox->setChecked(false);
        QTest::mouseClick(d.OK, Qt::LeftButton);
      }));
  TDatabase& db = p.Db();
  ASSERT_EQ(db.GetElementCount(), before + 1);
  int32_t font = 0, answerFont = 0;
  ASSERT_TRUE(db.GetRegistry(rkFont)->FindMember("Question Font", font));
  ASSERT_TRUE(db.GetRegistry(rkFont)->FindMember("Answer Font", answerFont));
  // As the element window shows them: the element shown may keep the look
  // in its template.
  for (const int32_t e : {shown, before + 1}) {
    TComponentData own(db.ComponentData->Database), data(db.ComponentData->Database),
        templ(db.ComponentData->Database);
    db.MergeComponentData(e, own, data, templ);
    EXPECT_EQ(data.ComponentNo, components) << "element " << e;
    EXPECT_EQ(data.GetFontMember(1), font) << "element " << e;
    EXPECT_EQ(data.GetFontMember(2), answerFont) << "element " << e;
  }
  std::string question, answer;
  db.GetQuestionAndAnswer(before + 1, question, answer);
  EXPECT_EQ(question, "Shown template");
  EXPECT_EQ(answer, "kept");
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

// Declining the classic template refuses the import: no file is asked for,
// nothing comes in and the element shown keeps its components.
TEST_F(OlderImportProgram, DecliningTheClassicTemplateImportsNothing) {
  TProgram p(Settings(), Bus);
  StartProfessional(p);
  p.Key(Qt::Key_A, Qt::AltModifier);
  const int32_t shown = p.Window->Engine().ElementNo;
  const int components = p.Window->Engine().GetComponentNo();
  UseConverter("printf '1\\r\\nQ: q\\r\\nA: a\\r\\n' > \"$2\"\n");
  const int32_t before = p.Db().GetElementCount();
  Box.Answer(mrNo, "Import element must contain components such as question, answer, etc.");
  ASSERT_TRUE(WithModalDialog<TKV7Import>(
      [&] { p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportSM"}); },
      [&](TKV7Import& d) {
        QTest::mouseClick(d.OK, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible()) << "the dialog stays for another choice";
      }));
  EXPECT_EQ(Box.PendingAnswers(), 0u);
  EXPECT_TRUE(Files.Requests().empty()) << "no file is asked for";
  EXPECT_EQ(p.Db().GetElementCount(), before);
  EXPECT_EQ(p.Window->Engine().ElementNo, shown);
  EXPECT_EQ(p.Window->Engine().GetComponentNo(), components);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

}  // namespace
}  // namespace kv::testing
