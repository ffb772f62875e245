// The running program offscreen: File : Tools : Export : As text, Subset as
// text (a transfer), Q&A text and Translation, and File : Tools : Import : Q&A XML, each
// through its menu item and its dialogs.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "exchange/qa_text_import.h"
#include "exchange/ui/text_import_dialog.h"
#include "exchange/ui/translation_export_dialog.h"
#include "exchange/xml_export.h"
#include "foundation/document_text.h"
#include "foundation/queue.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/recording_desktop.h"
#include "testing/widget_input.h"

namespace kv::testing {
namespace {

// Drives a running program through its export and import menus and checks both the files written
// and the collections that result. Each test begins with StartWithItems, which imports a
// two-question text file and returns the new element numbers. Answers for file dialogs and message
// boxes are queued in Files and Box before the menu click, because the dialogs run inside that
// click. Dialogs with controls of their own are handled by a callback while they are open.
// Afterwards the tests read the output file or the database, and most finish by requiring that no
// error box appeared.
class ExchangeExportProgram : public MainWindow {
 protected:
  // The running program with two question-and-answer items; their numbers.
  std::vector<int32_t> StartWithItems(TProgram& p) {
    // The program must be started before anything else here, since the import and the element
    // counts need its open collection. The returned numbers rest on the import appending one
    // element per question: with 5 elements before, France becomes 6 and Peru 7.
    p.Start();
    EXPECT_TRUE(p.Db().CollectionOpen);
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
    const std::string file = (Folder.Path() / "capitals.txt").string();
    // The parenthesis after \x02 also ends the hex escape. A hex digit there, such as the "a" of a
    // word, would be read as part of the character code. The file stays in the test's folder, and
    // the translation test uses it again.
    TTempFolder::Write(file, "Q: Capital of France?\nA: Paris\nQ: Capital of Peru?\nA: Lima\x02(Rimac)\n");
    const int32_t before = p.Db().GetElementCount();
    EXPECT_TRUE(ImportQAText(p.Db(), file, true));
    return {before + 1, before + 2};
  }
};

TEST_F(ExchangeExportProgram, AsTextWritesTheCollectionWithTheOptionsChosen) {
  TProgram p(Settings(), Bus);
  const std::vector<int32_t> items = StartWithItems(p);
  TRecordingDesktop desktop;
  const std::string file = (Folder.Path() / "all.txt").string();
  Files.Accept(file);
  Box.Choose("CLr", "Select text export options:");
  p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportAsText"});
  const std::string text = ReadFileToString(file);
  EXPECT_NE(text.find("Begin Element #" + std::to_string(items[1])), std::string::npos);
  EXPECT_NE(text.find("Begin Component #"), std::string::npos);
  EXPECT_EQ(text.find("Begin RepHist #"), std::string::npos) << "the history was not chosen";
  // Comparing the whole list requires that the exported file was opened once and that nothing else
  // was.
  EXPECT_EQ(desktop.Opened, std::vector<std::string>{file});

  // Cancelling the options writes nothing.
  const std::string none = (Folder.Path() / "none.txt").string();
  Files.Accept(none);
  Box.Choose("", "Select text export options:");
  p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportAsText"});
  EXPECT_FALSE(std::filesystem::exists(none));

  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

// Subset as text carries a subset file's elements into another collection;
// its files left in the source, which becomes the destination's secondary
// storage.
TEST_F(ExchangeExportProgram, SubsetAsTextTransfersTheSubsetIntoAnotherCollection) {
  TProgram p(Settings(), Bus);
  const std::vector<int32_t> items = StartWithItems(p);
  TDatabase& db = p.Db();
  const std::string source = db.CollectionPath;
  TRecordingDesktop desktop;  // the import's report is opened
  std::string question, answer;
  // Read now, because db will stand on the other collection once the transfer is done and the
  // source texts could no longer be fetched through it.
  db.GetQuestionAndAnswer(items[1], question, answer);
  // Confirms that the second number really is the Peru item before a subset is built from it.
  ASSERT_EQ(question, "Capital of Peru?");
  std::string subsets;
  ASSERT_TRUE(db.GetSubsetsFolder(subsets));
  const std::string subset = subsets + "/PERU.SUB";
  {
    // The block ends the queue's life before the export reads the subset file.
    TQueue q("", false);
    q.Add(items[1], false);
    ASSERT_TRUE(q.SaveToFile(subset));
  }
  const std::string target = (Folder.Path() / "Andes.kno").string();
  // Accepted in the order the program asks: first the subset to read, then the collection to
  // write.
  Files.Accept(subset);
  Files.Accept(target);
  Box.Answer(mrYes, "does not exist\r\nDo you want to create it?");
  Box.Answer(mrYes, "Scope: Subset: " + subset + "\r\nDestination: " + target);
  // Answering No leaves the files where they are, which is why the secondary storage path is
  // expected to be the source further down.
  Box.Answer(mrNo, "Do you want to integrate all files with the target file system?");
  p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MITransferSubset"});
  QApplication::processEvents();
  // Zero left over shows that all three scripted questions were really asked.
  EXPECT_EQ(Box.PendingAnswers(), 0u);
  ASSERT_TRUE(db.CollectionOpen);
  // Without this stop, the loop below could read the source collection and report on the wrong
  // elements.
  ASSERT_NE(db.CollectionPath, source);
  std::vector<std::string> arrived;
  // Starts at 2 to pass over the root, element 1. Deleted elements and those that are not items
  // are skipped, so the list holds questions only; had France come along too, it would have two
  // entries and the comparison would fail.
  for (int32_t e = 2, count = db.GetElementCount(); e <= count; ++e) {
    if (db.IsDeleted(e) || db.GetElementType(e) != etItem) continue;
    std::string q, a;
    db.GetQuestionAndAnswer(e, q, a);
    arrived.push_back(q + "=" + a);
  }
  EXPECT_EQ(arrived, (std::vector<std::string>{question + "=" + answer}));
  EXPECT_EQ(db.Settings.SecondaryStoragePath, source);
  const auto faults = CheckCollectionConsistency(db);
  EXPECT_TRUE(faults.empty()) << JoinedLines(faults);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

TEST_F(ExchangeExportProgram, QAndATextGoesBackThroughTheImportWithTitlesAndNumbers) {
  TProgram p(Settings(), Bus);
  const std::vector<int32_t> items = StartWithItems(p);
  TRecordingDesktop desktop;
  const std::string file = (Folder.Path() / "qa.txt").string();
  Box.Choose("fTI", "Question&&Answer export options:");
  Files.Accept(file);
  p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportQA"});
  const std::string text = ReadFileToString(file);
  // The number on the E line is the element's own in this collection, so it is built from items[0]
  // and not written out.
  EXPECT_NE(text.find("\r\nT: Capital of France?\r\nE: " + std::to_string(items[0]) +
                      "\r\nQ: Capital of France?\r\n\r\nA: Paris\r\n\r\n"),
            std::string::npos)
      << text;
  // A line break inside a text travels as character 2.
  EXPECT_NE(text.find("A: Lima\x02(Rimac)\r\n"), std::string::npos) << text;
  EXPECT_EQ(desktop.Opened, std::vector<std::string>{file});

  // The file imports again as the same questions and answers.
  const int32_t before = p.Db().GetElementCount();
  ASSERT_TRUE(ImportQAText(p.Db(), file, true));
  // The import goes into the collection that already holds both questions, and they are added
  // again, not merged: 7 elements become 9.
  ASSERT_EQ(p.Db().GetElementCount(), before + 2);
  std::string q, a;
  p.Db().GetQuestionAndAnswer(before + 2, q, a);
  EXPECT_EQ(q, "Capital of Peru?");
  // Looks for the first line of the answer only, leaving open how the line break is stored after
  // the import.
  EXPECT_NE(a.find("Lima"), std::string::npos);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

TEST_F(ExchangeExportProgram, QAndAXMLAddsTheFilesElementsThroughTheImportDialog) {
  TProgram p(Settings(), Bus);
  const std::vector<int32_t> items = StartWithItems(p);
  TRecordingDesktop desktop;  // the import's report is opened
  const std::string file = (Folder.Path() / "capitals.xml").string();
  // Written directly by the exporter without a menu, so the dialog steps below concern the import
  // alone.
  ASSERT_TRUE(WriteXMLFile(p.Db(), items, file, TXmlExportOptions{}));
  const int32_t before = p.Db().DataRecord.TotalElements;
  Files.Accept(file);
  // The first callback opens the dialog and the second acts on it while it is modal. The second
  // must close it, or the menu click would not return.
  ASSERT_TRUE(WithModalDialog<TImportTXTDlg>(
      [&] { p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportQAXML"}); },
      [&](TImportTXTDlg& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Import XML learning material");
        EXPECT_TRUE(d.DecodeUTFBox->isChecked());
        EXPECT_FALSE(d.DecodeUTFBox->isEnabled());
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
      }));
  // A lower bound, which leaves room for elements added besides the two questions.
  EXPECT_GE(p.Db().DataRecord.TotalElements, before + 2);
  bool found = false;
  // Stops above items[1], so the original Peru item cannot satisfy the search; only an element
  // added by the import can.
  for (int32_t e = p.Db().GetElementCount(); e > items[1]; --e) found = found || p.Db().GetTitleText(e) == "Capital of Peru?";
  EXPECT_TRUE(found);
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

TEST_F(ExchangeExportProgram, TranslationExportThroughTheDialog) {
  TProgram p(Settings(), Bus);
  const std::vector<int32_t> items = StartWithItems(p);
  TRecordingDesktop desktop;
  const std::string file = (Folder.Path() / "translat.txt").string();
  Files.Accept(file);
  ASSERT_TRUE(WithModalDialog<TTranslationExportDlg>(
      [&] { p.ClickMenu({"MIFile", "MIFileTools", "MIExport", "MIExportTranslation"}); },
      [&](TTranslationExportDlg& d) {
        Screenshot(d, "translation_export_dialog");
        // By translation: only translated texts, no element choice.
        EXPECT_TRUE(d.ByTranslation->isChecked());
        EXPECT_FALSE(d.WholeSystem->isEnabled());
        EXPECT_FALSE(d.Untranslated->isEnabled());
        QTest::mouseClick(d.ByOccurrence, Qt::LeftButton);
        EXPECT_TRUE(d.WholeSystem->isEnabled());
        EXPECT_TRUE(d.NotDuplicated->isChecked());
        QTest::mouseClick(d.Untranslated, Qt::LeftButton);
        EXPECT_TRUE(d.Context->isEnabled() && d.Context->isChecked());
        EXPECT_FALSE(d.NotDuplicated->isChecked());
        // A subset file needs ".SUB" and must exist.
        QTest::mouseClick(d.Subset, Qt::LeftButton);
        // This file exists, written by StartWithItems, so only its extension can be the reason OK
        // is disabled.
        const std::string notSub = (Folder.Path() / "capitals.txt").string();
        Type(d.SubsetFileEdit, notSub.c_str());
        EXPECT_FALSE(d.OKButton->isEnabled());
        QTest::mouseClick(d.WholeSystem, Qt::LeftButton);
        // OK is available again although the unsuitable name is still in the field: the name
        // counts only while Subset is chosen.
        EXPECT_TRUE(d.OKButton->isEnabled());
        // By the original texts: every text of the registry, in its order.
        QTest::mouseClick(d.ByOriginal, Qt::LeftButton);
        EXPECT_FALSE(d.WholeSystem->isEnabled());
        QTest::mouseClick(d.All, Qt::LeftButton);
        // Last, because it closes the dialog and lets the export run with the choices made above.
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
      }));
  const std::string text = ReadFileToString(file);
  EXPECT_NE(text.find(" Text (Pos="), std::string::npos) << text;
  // The leading parenthesis and line break tie the question to the end of a header line, so the
  // text must stand on a line of its own.
  EXPECT_NE(text.find(")\r\nCapital of France?\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n???\r\n*********************\r\n"), std::string::npos) << text;
  EXPECT_EQ(desktop.Opened, std::vector<std::string>{file});
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

}  // namespace
}  // namespace kv::testing
