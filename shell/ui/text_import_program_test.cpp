// The running program offscreen: the question-and-answer text import from
// the File menu, through its dialog.
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include "collection/database.h"
#include "exchange/ui/text_import_dialog.h"
#include "foundation/document_text.h"
#include "registries/translation_registry.h"
#include "testing/recording_desktop.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/widget_input.h"

namespace kv::testing {
namespace {

using TextImportProgram = MainWindow;

// Two imports run in one program, first a file with two items and then one with none. Messages
// pile up in Box between them, so the checks read the last one.
TEST_F(TextImportProgram, TheFileMenuImportsQuestionsAndAnswersThroughTheDialog) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  const std::string file = (Folder.Path() / "capitals.txt").string();
  // The file opens with the UTF-8 byte order mark (EF BB BF), which must neither hide the first Q:
  // nor end up in its title. One answer follows its tag without a space, the other with one; both
  // forms have to count as items.
  TTempFolder::Write(file, "\xEF\xBB\xBFQ: Capital of France?\nA:Paris\nQ: Capital of Peru?\nA: Lima\n");
  // Taken before the import, because the new elements are found by number: they follow the old
  // total as before + 1 and before + 2, in the order of the file.
  const int32_t before = p.Db().DataRecord.TotalElements;
  // The file choice is queued before the menu click, since the click returns only after the modal
  // dialog has closed. The dialog then comes up with the chosen path already in Edit1.
  Files.Accept(file);
  const bool shown = WithModalDialog<TImportTXTDlg>([&] { p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportQA"}); },
                                                    [&](TImportTXTDlg& d) {
                                                      Screenshot(d, "import_text_dialog");
                                                      // Over the main window's strip, below its menu bar,
                                                      // whole on the screen and as large as its content.
                                                      const QMenuBar* bar = p.Main.menuBar();
                                                      // Both sides are in screen coordinates: the point at
                                                      // the bar's own height is its lower edge, and
                                                      // frameGeometry counts the dialog's title bar and
                                                      // frame in.
                                                      EXPECT_GE(d.frameGeometry().top(),
                                                                bar->mapToGlobal(QPoint(0, bar->height())).y());
                                                      EXPECT_TRUE(d.screen()->availableGeometry().contains(
                                                          d.frameGeometry()));
                                                      // Neither height includes the window frame, so a
                                                      // smaller value here would mean that content is
                                                      // squeezed or cut off.
                                                      EXPECT_GE(d.height(), d.sizeHint().height());
                                                      EXPECT_EQ(d.Edit1->text().toStdString(), file);
                                                      EXPECT_TRUE(d.DecodeUTFBox->isChecked());
                                                      QTest::mouseClick(d.OKBtn, Qt::LeftButton);
                                                    });
  // The expectations inside the callback run only if the dialog came up; without this check a
  // dialog that never opened would pass them unnoticed.
  ASSERT_TRUE(shown);
  EXPECT_EQ(p.Db().DataRecord.TotalElements, before + 2);
  std::vector<std::string> titles;
  for (int32_t e = before + 1; e <= before + 2; ++e) titles.push_back(p.Db().GetTitleText(e));
  EXPECT_EQ(titles, (std::vector<std::string>{"Capital of France?", "Capital of Peru?"}));
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_EQ(Box.Informations().back(), "2 items were imported from " + file) << "the user is told what came of it";
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());

  // A file without a single item says so, and how one is written.
  const std::string prose = (Folder.Path() / "prose.txt").string();
  TTempFolder::Write(prose, "Just a line of prose\n");
  Files.Accept(prose);
  ASSERT_TRUE(WithModalDialog<TImportTXTDlg>([&] { p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MIImportQA"}); },
                                             [&](TImportTXTDlg& d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); }));
  EXPECT_EQ(Box.Informations().back(), "No item was found in " + prose +
                                           "\r\nEach item is a line beginning with Q: and a line beginning with A:");
}

// Cancel and a missing file are tried in turn against the same starting count, so an element added
// by either one fails the last comparison of totals.
TEST_F(TextImportProgram, AFileTypedThatIsMissingIsReportedAndCancelImportsNothing) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  const std::string file = (Folder.Path() / "one.txt").string();
  TTempFolder::Write(file, "Q: q\nA: a\n");
  const int32_t before = p.Db().DataRecord.TotalElements;
  Files.Accept(file);
  // F8 is the keyboard way to the same dialog that the other test reaches through the File menu.
  ASSERT_TRUE(WithModalDialog<TImportTXTDlg>([&] { p.Key(Qt::Key_F8, Qt::NoModifier); },
                                             [&](TImportTXTDlg& d) { QTest::mouseClick(d.CancelBtn, Qt::LeftButton); }));
  EXPECT_EQ(p.Db().DataRecord.TotalElements, before);
  // Each opening of the dialog gets its own queued file. This one exists, so the failure below can
  // come only from the path typed over it.
  Files.Accept(file);
  const std::string missing = (Folder.Path() / "gone.txt").string();
  ASSERT_TRUE(WithModalDialog<TImportTXTDlg>([&] { p.Key(Qt::Key_F8, Qt::NoModifier); },
                                             [&](TImportTXTDlg& d) {
                                               // The typed path has to replace the whole text of
                                               // the field: the message expected below names this
                                               // path alone.
                                               Type(d.Edit1, missing.c_str());
                                               QTest::mouseClick(d.OKBtn, Qt::LeftButton);
                                             }));
  EXPECT_EQ(p.Db().DataRecord.TotalElements, before);
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_EQ(Box.Informations().back(), "File not found: " + missing);
}

// The file is plain text: what looks like markup is kept as typed, in the
// titles and in the texts as the element window shows them, with and
// without decoding.
TEST_F(TextImportProgram, TheTextsOfAQuestionAndAnswerFileAreKeptAsTyped) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  const std::string file = (Folder.Path() / "markup.txt").string();
  // Each text has something an HTML reader would change: <tag> and <i> would vanish as tags, &amp;
  // would turn into & and &#233; into an accented letter.
  TTempFolder::Write(file, "Q: a<b and c>d\nA: x&y <tag> end\nQ: <i>tea</i> &amp; &#233;\nA:1 < 2\n");
  // Reads a stored text as HTML and returns what a reader would see. A text stored as a&lt;b comes
  // back as a<b, while one stored unescaped would lose or change characters and fail the
  // comparison.
  auto shown = [](const std::string& html) {
    QTextDocument document;
    document.setHtml(QString::fromStdString(html));
    return document.toPlainText().toStdString();
  };
  struct TTyped {
    std::string Title, Question, Answer;
    bool operator==(const TTyped&) const = default;
  };
  // Titles are compared as stored, without passing through shown, so they must hold the plain
  // characters and not their escaped form.
  const std::vector<TTyped> typed = {{"a<b and c>d", "a<b and c>d", "x&y <tag> end"},
                                     {"<i>tea</i> &amp; &#233;", "<i>tea</i> &amp; &#233;", "1 < 2"}};
  // Both passes import the same file into the same collection, so the second adds two more
  // elements; the count is therefore taken anew in each pass.
  for (const bool decode : {true, false}) {
    SCOPED_TRACE(decode ? "decoded" : "not decoded");
    const int32_t before = p.Db().GetElementCount();
    Files.Accept(file);
    ASSERT_TRUE(WithModalDialog<TImportTXTDlg>([&] { p.Key(Qt::Key_F8, Qt::NoModifier); },
                                               [&](TImportTXTDlg& d) {
                                                 // The box comes up ticked, so only the pass without
                                                 // decoding has to toggle it. Space acts on the
                                                 // focused box, and the check below confirms the
                                                 // state before OK is pressed.
                                                 if (!decode) {
                                                   d.DecodeUTFBox->setFocus();
                                                   QTest::keyClick(d.DecodeUTFBox, Qt::Key_Space);
                                                 }
                                                 EXPECT_EQ(d.DecodeUTFBox->isChecked(), decode);
                                                 QTest::mouseClick(d.OKBtn, Qt::LeftButton);
                                               }));
    // Stops the test here if the count is wrong, because the loop below reads the elements by
    // these two numbers.
    ASSERT_EQ(p.Db().GetElementCount(), before + 2);
    std::vector<TTyped> imported;
    for (int32_t e = before + 1; e <= before + 2; ++e) {
      std::string question, answer;
      p.Db().GetQuestionAndAnswer(e, question, answer);
      imported.push_back({p.Db().GetTitleText(e), shown(question), shown(answer)});
    }
    for (size_t i = 0; i < typed.size(); ++i) {
      EXPECT_EQ(imported[i].Title, typed[i].Title);
      EXPECT_EQ(imported[i].Question, typed[i].Question);
      EXPECT_EQ(imported[i].Answer, typed[i].Answer);
    }
  }
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
}

// A file of one long line (10 MB) without an item imports nothing and says
// so, as a file of prose does; with a tag it is one long question that has
// no answer.
TEST_F(TextImportProgram, AFileOfOneLongLineWithoutAnItemSaysSo) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  // The first start has no tag at all; the second makes the line a question without an answer.
  // Both must end in the same message and no new element.
  for (const std::string& start : {std::string("Words "), std::string("Q: ")}) {
    SCOPED_TRACE(start);
    const std::string file = (Folder.Path() / "long.txt").string();
    std::string line = start;
    while (line.size() < 10 * 1024 * 1024) line += "word and word <b>&amp;</b> \xC3\xA9 ";
    // The line is written without a line break, so its end is the end of the file. It grows in
    // 30-byte steps and passes 10 MB by less than one step.
    TTempFolder::Write(file, line);
    const int32_t before = p.Db().GetElementCount();
    // The message list is compared as a whole below, so the message of the previous pass has to go
    // first.
    Box.Clear();
    Files.Accept(file);
    ASSERT_TRUE(WithModalDialog<TImportTXTDlg>([&] { p.Key(Qt::Key_F8, Qt::NoModifier); },
                                               [&](TImportTXTDlg& d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); }));
    EXPECT_EQ(p.Db().GetElementCount(), before);
    EXPECT_EQ(Box.Informations(), std::vector<std::string>{"No item was found in " + file +
                                                            "\r\nEach item is a line beginning with Q: and a line "
                                                            "beginning with A:"});
    EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
  }
}

TEST_F(TextImportProgram, TheTranslationImportReadsTranslationsIntoTheNamedLanguage) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  IRegistry& texts = *p.Db().GetRegistry(rkText);
  // The number the registry gives to this text is written into the file as its Pos, which ties the
  // translation to the member.
  const int32_t house = texts.AddMember("house");
  const std::string file = (Folder.Path() / "german.txt").string();
  // Two records, each a text followed by its translation. The first names the member just added;
  // the second has Pos=0 and a text the registry was not given here, so it must be reported as not
  // found.
  TTempFolder::Write(file, "***** #1 Text (Pos=" + std::to_string(house) + ")\r\nhouse\r\n***** #1 Transl (Pos=" +
                               std::to_string(house) + ")\r\nHaus\r\n*********************\r\n\r\n"
                               "***** #2 Text (Pos=0)\r\nunknown\r\n***** #2 Transl (Pos=0)\r\nfremd\r\n**********\r\n");
  // Must exist before the import runs: it records the report the import opens, and the path kept
  // in Opened lets the test read that file.
  TRecordingDesktop desktop;
  Box.Input("German");
  Files.Accept(file);
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MITranslationImport"});
  EXPECT_EQ(p.Db().Settings.TranslationLanguage, "German");
  EXPECT_EQ(GetTranslation(house), "Haus");
  EXPECT_EQ(Box.Errors(), std::vector<std::string>{}) << "a text not found is logged, not shown";
  ASSERT_EQ(desktop.Opened.size(), 1u);
  const std::string report = ReadFileToString(desktop.Opened[0]);
  // Of the two records one is applied and one is not, so the report must hold both the missing
  // text and a count of 1.
  EXPECT_NE(report.find("Text not found: unknown"), std::string::npos) << report;
  EXPECT_NE(report.find("Imported translations: 1"), std::string::npos) << report;
  // A language that would name a path is refused before anything changes.
  Box.Input("../German");
  p.ClickMenu({"MIFile", "MIFileTools", "MIImport", "MITranslationImport"});
  // Still the value set by the first import, which shows that the refused name did not replace it.
  EXPECT_EQ(p.Db().Settings.TranslationLanguage, "German");
  ASSERT_EQ(Box.Errors().size(), 1u);
  // A search from position 0 that returns 0 means the message begins with this text; what follows
  // it is left open.
  EXPECT_EQ(Box.Errors()[0].rfind("Cannot use the translation language ../German", 0), 0u);
}

}  // namespace
}  // namespace kv::testing
