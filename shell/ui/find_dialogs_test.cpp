// The "Find elements" dialog in the running program: a search typed into it
// opens its result in the subset browser; its web search goes to the
// desktop as one encoded query; saved definitions come back. The tree's
// "Search branch" finds only within the selected branch.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "contents/search_settings.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/find_elements_dialog.h"
#include "foundation/ui/find_dialog.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/recording_desktop.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::TProgram;

class FindDialogs : public MainWindow {
 protected:
  ~FindDialogs() override { SearchSettings = {}; }
  // A new item with its question and answer, stored.
  int32_t AddItem(TProgram& p, const std::string& question, const std::string& answer) {
    p.Key(Qt::Key_A, Qt::AltModifier);
    p.WriteQuestionAndAnswer(question, answer);
    p.Window->Engine().SaveComponents();
    return p.Window->Engine().ElementNo;
  }
  static void Type(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClicks(field, text);
  }
  static void Click(TFindElementsDialog& d, const char* name) {
    auto* b = d.findChild<QAbstractButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
  }
};

TEST_F(FindDialogs, AWordTypedAndSearchedOpensTheElementsThatHoldItInABrowser) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});  // the Search menu shows from here on
  const int32_t zebra = AddItem(p, "Where does the Zebra live?", "Africa");
  AddItem(p, "Capital of Peru?", "Lima");
  const int32_t stripes = AddItem(p, "What has stripes?", "the zebra and the tiger");

  p.ClickMenu({"MISearch", "MIFindElements"});
  TFindElementsDialog& dialog = p.Main.FindDialog();
  ASSERT_TRUE(dialog.isVisible());
  Type(dialog.FindText(), "zebra");
  Click(dialog, "FindNextBtn");
  EXPECT_FALSE(dialog.isVisible());
  TBrowserWindows& browsers = p.Main.Browsers();
  ASSERT_TRUE(browsers.IsOpen(bkSubset));
  TBrowserForm& browser = *browsers.Browser(bkSubset);
  std::set<int32_t> rows;
  for (int32_t r = 1; r <= browser.Engine().ElementCount(); ++r) rows.insert(browser.Engine().ElementAtRow(r));
  EXPECT_EQ(rows, (std::set<int32_t>{zebra, stripes}));
  EXPECT_EQ(browser.windowTitle().toStdString(), "2 users of \"ZEBRA\"");
  testing::Screenshot(browser, "search-result-browser");

  // The key opens it again, the text of the last search selected; with a
  // Must-not-find phrase in the details only one element stays.
  p.Key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.FindText()->selectedText(), "zebra");
  Click(dialog, "Details");
  ASSERT_TRUE(dialog.DetailsShown());
  Type(dialog.findChild<QPlainTextEdit*>("MustFindList"), "zebra");
  Type(dialog.findChild<QPlainTextEdit*>("MustNotFindList"), "tiger");
  testing::Screenshot(dialog, "find-elements-details");
  Click(dialog, "FindNextBtn");
  ASSERT_TRUE(browsers.IsOpen(bkSubset));
  ASSERT_EQ(browsers.Browser(bkSubset)->Engine().ElementCount(), 1);
  EXPECT_EQ(browsers.Browser(bkSubset)->Engine().ElementAtRow(1), zebra);

  // Nothing found: a message, and the last definition restored by its key.
  p.Key(Qt::Key_F, Qt::ControlModifier);
  dialog.FindText()->clear();
  Type(dialog.FindText(), "okapi");
  Click(dialog, "FindNextBtn");
  EXPECT_EQ(Box.Informations().back(), "No elements related to \"OKAPI\" found");
  p.Key(Qt::Key_F, Qt::ControlModifier);
  Click(dialog, "LastUsed");
  EXPECT_EQ(dialog.FindText()->text(), "okapi");
  EXPECT_TRUE(dialog.DetailsShown());
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(FindDialogs, SearchBranchFindsTheTextOnlyInTheSelectedBranch) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  const int32_t zebra = AddItem(p, "Where does the Zebra live?", "Africa");
  const int32_t stripes = AddItem(p, "What has stripes?", "the zebra and the tiger");
  p.ClickMenu({"MIWindow", "MIOpenContents"});
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  ASSERT_TRUE(tree.isVisible());
  TBrowserWindows& browsers = p.Main.Browsers();
  const auto search = [&](int32_t top, const QString& text) -> TFindDialog* {
    tree.activateWindow();
    if (!QTest::qWaitForWindowActive(&tree)) return nullptr;
    tree.Engine().MakeVisible(top, true);
    tree.Outline1->setFocus();
    QTest::keyClick(tree.Outline1, Qt::Key_F, Qt::ControlModifier);
    auto* dialog = tree.findChild<TFindDialog*>("BranchSearch");
    if (dialog == nullptr || !dialog->isVisible()) return nullptr;
    auto* field = dialog->findChild<QLineEdit*>("FindText");
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::mouseClick(dialog->findChild<QPushButton*>("FindNext"), Qt::LeftButton);
    QApplication::processEvents();
    return dialog;
  };
  const auto found = [&] {
    std::set<int32_t> rows;
    if (!browsers.IsOpen(bkSubset)) return rows;
    TBrowserForm& browser = *browsers.Browser(bkSubset);
    for (int32_t r = 1; r <= browser.Engine().ElementCount(); ++r) rows.insert(browser.Engine().ElementAtRow(r));
    return rows;
  };

  // The branch of one item holds one of the two that mention the word.
  TFindDialog* dialog = search(zebra, "zebra");
  ASSERT_NE(dialog, nullptr) << "Ctrl+F in the tree opens the branch search";
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(found(), (std::set<int32_t>{zebra}));
  EXPECT_EQ(browsers.Browser(bkSubset)->windowTitle().toStdString(), "1 users of \"ZEBRA\"");

  // The root's branch holds both; the word is offered again.
  tree.Engine().MakeVisible(1, true);
  tree.FindButton->click();
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->findChild<QLineEdit*>("FindText")->selectedText(), "zebra");
  testing::Screenshot(*dialog, "search-branch");
  dialog->close();
  ASSERT_NE(search(1, "zebra"), nullptr);
  EXPECT_EQ(found(), (std::set<int32_t>{zebra, stripes}));

  // A word found elsewhere but not in the branch leaves an empty browser;
  // a word found nowhere is told.
  ASSERT_NE(search(zebra, "tiger"), nullptr);
  EXPECT_EQ(found(), std::set<int32_t>{});
  EXPECT_EQ(browsers.Browser(bkSubset)->windowTitle().toStdString(), "0 users of \"TIGER\"");
  search(1, "okapi");
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_EQ(Box.Informations().back(), "\"okapi\" not found");
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(FindDialogs, TheWebSearchOpensOneEncodedQueryAndSavedDefinitionsComeBack) {
  testing::TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.Key(Qt::Key_F, Qt::ControlModifier);
  TFindElementsDialog& dialog = p.Main.FindDialog();
  ASSERT_TRUE(dialog.isVisible());
  Type(dialog.FindText(), "cats & dogs");
  Click(dialog, "Details");
  Type(dialog.findChild<QPlainTextEdit*>("MustNotFindList"), "q=1#x");
  Click(dialog, "Google");
  ASSERT_EQ(desktop.Opened.size(), 1u);
  EXPECT_EQ(desktop.Opened[0], "https://www.google.com/search?q=cats%20%26%20dogs%20-q%3D1%23x");

  // Saved under the proposed name (the find text), listed, and read back.
  Box.Input("Pets");
  Click(dialog, "Save");
  auto* definitions = dialog.findChild<QComboBox*>("SearchDefinitions");
  ASSERT_EQ(definitions->count(), 1);
  EXPECT_EQ(definitions->itemText(0), "Pets");
  Click(dialog, "Details");  // the short form clears the lists
  EXPECT_TRUE(dialog.findChild<QPlainTextEdit*>("MustNotFindList")->toPlainText().isEmpty());
  dialog.FindText()->clear();
  definitions->setCurrentIndex(0);
  emit definitions->activated(0);
  EXPECT_EQ(dialog.FindText()->text(), "cats & dogs");
  EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("MustNotFindList")->toPlainText(), "q=1#x\n");

  // Opening a collection leaves the dialog short.
  Click(dialog, "Details");
  Files.Accept(Base("Spanish"));
  p.ClickMenu({"MIFile", "ActNew"});
  ASSERT_EQ(p.Db().CollectionPath, Base("Spanish"));
  EXPECT_FALSE(dialog.DetailsShown());
  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv
