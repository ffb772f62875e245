// The "Find elements" dialog in the running program: a search typed into it
// opens its result in the subset browser; its web search goes to the
// desktop as one encoded query; saved definitions come back; it reopens
// where it was left and owns its keys while active. The tree's "Search
// branch" finds only within the selected branch. "Find selection" and "Find
// Unicode" search for the text selected in the element window; the floating
// toolbars keep out of the way while a search runs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QTreeView>

#include "contents/search_settings.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/find_elements_dialog.h"
#include "contents/ui/find_unicode_dialog.h"
#include "foundation/progress_view.h"
#include "foundation/ui/find_dialog.h"
#include "registries/registry.h"
#include "scheduling/pending_placement.h"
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
  static void Click(QWidget& d, const char* name) {
    auto* b = d.findChild<QAbstractButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
  }
  // The elements the subset browser lists.
  static std::set<int32_t> Listed(TProgram& p) {
    std::set<int32_t> rows;
    if (!p.Main.Browsers().IsOpen(bkSubset)) return rows;
    TBrowserForm& browser = *p.Main.Browsers().Browser(bkSubset);
    for (int32_t r = 1; r <= browser.Engine().ElementCount(); ++r) rows.insert(browser.Engine().ElementAtRow(r));
    return rows;
  }
  // Selects characters of the question of the item AddItem made last, in
  // editing, as a person would with the mouse.
  static void SelectInQuestion(TProgram& p, int start, int length) {
    TElWind& w = p.Window->Engine();
    const int question = w.GetComponentNo() - 1;
    w.SetSelection(question, start, false, length);
    w.SetCurrentComponent(question);
  }
};

// The pending-queue question of "Forget": counted and cancelled.
class TCountingPendingDialog final : public IPendingQueueDialog {
 public:
  int Asked = 0;
  bool Execute(TPendingPlacement&) override {
    ++Asked;
    return false;
  }
};

// Progress boxes that note whether the toolbar shows while they open and
// answer every poll with cancel or not.
class TToolbarWitness final : public IProgressViewFactory {
 public:
  TToolbarWitness(QWidget& bar, bool cancel) : bar_(bar), cancel_(cancel) {}
  std::vector<bool> BarShown;  // one per box
  std::unique_ptr<IProgressView> CreateProgressView() override {
    BarShown.push_back(bar_.isVisible());
    return std::make_unique<TView>(cancel_);
  }

 private:
  class TView final : public IProgressView {
   public:
    explicit TView(bool cancel) : cancel_(cancel) {}
    void Show(int) override {}
    void Update(const TProgressDisplay&) override {}
    bool PollCancel() override { return cancel_; }

   private:
    bool cancel_;
  };
  QWidget& bar_;
  bool cancel_;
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
  EXPECT_EQ(browser.windowTitle().toStdString(), "2 elements with \"zebra\"");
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
  EXPECT_EQ(browsers.Browser(bkSubset)->windowTitle().toStdString(), "1 element with \"zebra\"");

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
  EXPECT_EQ(browsers.Browser(bkSubset)->windowTitle().toStdString(), "0 elements with \"tiger\"");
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

TEST_F(FindDialogs, FindSelectionSearchesForTheTextSelectedInTheElementWindow) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  AddItem(p, "Capital of Peru?", "Lima");
  const int32_t stripes = AddItem(p, "What has stripes?", "the zebra and the tiger");
  const int32_t zebra = AddItem(p, "Where does the Zebra live?", "Africa");

  // Nothing selected: told, nothing searched.
  p.ClickMenu({"MISearch", "MIFindSelection"});
  EXPECT_TRUE(Box.Errors().empty());
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_EQ(Box.Informations().back().rfind("Selection is empty\r\nSelect a text first", 0), 0u);
  EXPECT_FALSE(p.Main.Browsers().IsOpen(bkSubset));
  Box.Clear();

  SelectInQuestion(p, 15, 5);  // "Zebra"
  ASSERT_EQ(p.Window->Engine().GetCurrentText(), "Zebra");
  p.ClickMenu({"MISearch", "MIFindSelection"});
  ASSERT_EQ(Listed(p), (std::set<int32_t>{zebra, stripes})) << testing::JoinedLines(Box.Texts());
  EXPECT_EQ(p.Main.Browsers().Browser(bkSubset)->windowTitle().toStdString(), "2 elements with \"Zebra\"");
  EXPECT_EQ(SearchSettings.SearchText, "Zebra");
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(FindDialogs, FindUnicodeSearchesTheExactTextOfItsDialog) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  const int32_t lower = AddItem(p, "un été chaud", "summer");
  const int32_t upper = AddItem(p, "ÉTÉ", "summer");
  SelectInQuestion(p, 0, 3);  // "ÉTÉ"

  // The dialog comes up modal over the element window with the selection;
  // Find searches it case-sensitively.
  TFindUnicodeDialog* seen = nullptr;
  bool modal = false;
  QString offered;
  QWidget* owner = nullptr;
  // Acts on the dialog once it is up, polling until then (no longer than
  // the test lives).
  QObject alive;
  std::function<void()> poll;
  std::function<void(TFindUnicodeDialog&)> act;
  poll = [&] {
    auto* d = qobject_cast<TFindUnicodeDialog*>(QApplication::activeModalWidget());
    if (d == nullptr) {
      QTimer::singleShot(10, &alive, poll);
      return;
    }
    seen = d;
    modal = d->isModal();
    offered = d->HtmlText()->toPlainText();
    owner = d->parentWidget();
    act(*d);
  };
  const auto answer = [&](std::function<void(TFindUnicodeDialog&)> action) {
    act = std::move(action);
    QTimer::singleShot(10, &alive, poll);
  };
  answer([](TFindUnicodeDialog& d) { Click(d, "Find"); });
  p.ClickMenu({"MISearch", "MIFindUnicode"});
  ASSERT_NE(seen, nullptr) << "the dialog did not open modally";
  EXPECT_TRUE(modal);
  EXPECT_EQ(owner, p.Window.get());
  EXPECT_EQ(offered, "ÉTÉ");
  EXPECT_EQ(Listed(p), std::set<int32_t>{upper});
  EXPECT_TRUE(SearchSettings.CaseSensitive);
  EXPECT_FALSE(SearchSettings.MatchWords);

  // Text typed into both fields: the HTML one is searched, after a word.
  seen = nullptr;
  answer([](TFindUnicodeDialog& d) {
    d.HtmlText()->setPlainText("été");
    d.PlainText()->setPlainText("summer");
    testing::Screenshot(d, "find-unicode");
    Click(d, "Find");
  });
  p.ClickMenu({"MISearch", "MIFindUnicode"});
  ASSERT_NE(seen, nullptr);
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_EQ(Box.Informations().back(), "Cannot search in two modes\r\nUnicode mode will be used");
  EXPECT_EQ(Listed(p), std::set<int32_t>{lower});

  // Cancel searches nothing.
  p.Main.Browsers().Browser(bkSubset)->close();
  QApplication::processEvents();
  answer([](TFindUnicodeDialog& d) {
    d.HtmlText()->setPlainText("summer");
    Click(d, "Cancel");
  });
  p.ClickMenu({"MISearch", "MIFindUnicode"});
  EXPECT_FALSE(p.Main.Browsers().IsOpen(bkSubset));
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(FindDialogs, FloatingToolbarsHideWhileSearchingAndComeBackAfterACancel) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  AddItem(p, "Where does the Zebra live?", "Africa");
  // Texts enough for the scan to show its progress.
  IRegistry& texts = *p.Db().GetRegistry(rkText);
  for (int i = 0; i < 120; ++i) texts.AddMember("zebra crossing " + std::to_string(i) + std::string(2000, 'x'));
  auto* bar = p.Main.findChild<QToolBar*>("Actions");
  ASSERT_NE(bar, nullptr);
  bar->setWindowFlag(Qt::Tool, true);  // torn off the main window
  bar->show();
  ASSERT_TRUE(bar->isFloating());

  for (const bool cancel : {false, true}) {
    TToolbarWitness witness(*bar, cancel);
    TSeamGuard<IProgressViewFactory> boxes(ProgressViewSeam, &witness);
    p.Key(Qt::Key_F, Qt::ControlModifier);
    TFindElementsDialog& dialog = p.Main.FindDialog();
    ASSERT_TRUE(dialog.isVisible());
    dialog.FindText()->setText("zebra");
    Click(dialog, "FindNextBtn");
    ASSERT_FALSE(witness.BarShown.empty()) << cancel;
    EXPECT_FALSE(witness.BarShown.front()) << cancel;
    EXPECT_TRUE(bar->isVisible()) << cancel;
    EXPECT_EQ(p.Main.Browsers().IsOpen(bkSubset), !cancel) << cancel;
    if (p.Main.Browsers().IsOpen(bkSubset)) p.Main.Browsers().Browser(bkSubset)->close();
    QApplication::processEvents();
  }
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(FindDialogs, TheDialogOwnsItsCtrlRWhileActiveAndForgetKeepsItElsewhere) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  AddItem(p, "Where does the Zebra live?", "Africa");
  TCountingPendingDialog pending;
  TSeamGuard<IPendingQueueDialog> guard(PendingQueueDialogSeam, &pending);

  p.Key(Qt::Key_F, Qt::ControlModifier);
  TFindElementsDialog& dialog = p.Main.FindDialog();
  Type(dialog.FindText(), "zebra");
  Click(dialog, "FindNextBtn");  // "Last used" is now zebra
  p.Key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.FindText()->clear();
  QTest::keyClick(dialog.FindText(), Qt::Key_R, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(dialog.FindText()->text(), "zebra");
  EXPECT_TRUE(dialog.DetailsShown());
  EXPECT_EQ(pending.Asked, 0) << "the element was forgotten from the dialog";

  // In the element window the key forgets the element (asking where).
  dialog.close();
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr ? focus : p.Window.get(), Qt::Key_R, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(pending.Asked, 1);
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(FindDialogs, TheFindDialogComesBackWhereItWasLeft) {
  QPoint left;
  {
    TProgram p(Settings(), Bus);
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    p.Key(Qt::Key_F, Qt::ControlModifier);
    TFindElementsDialog& dialog = p.Main.FindDialog();
    ASSERT_TRUE(dialog.isVisible());
    left = dialog.pos() + QPoint(37, 23);
    dialog.move(left);
    Click(dialog, "Cancel");
    EXPECT_TRUE(p.Close());
  }
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.Key(Qt::Key_F, Qt::ControlModifier);
  TFindElementsDialog& dialog = p.Main.FindDialog();
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.pos(), left);
  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv
