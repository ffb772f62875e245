// The browser's random test and random learning in the whole program, by its
// pop-up menu and by Ctrl+F11: the browser's set becomes the random-test set,
// the browser closes and the element window goes through the set. The items'
// questions are HTML pages: showing one lets the program's events through, a
// closed browser among them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <set>
#include <string>
#include <vector>

#include "collection/database.h"
#include "collection/element_sets.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "shell/ui/main_window_fixture.h"

namespace kv {
namespace {

using testing::TProgram;

enum class TRoute { PopupMenu, Key };

class BrowserRandomTest : public testing::MainWindow {
 protected:
  // Three items learned at once as they are added (the root stays apart),
  // each with an HTML question and a plain answer.
  void Start(TProgram& p) {
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
    for (int i = 1; i <= 3; ++i) Items.push_back(AddItem(p, "Question " + std::to_string(i)));
    for (int32_t e : Items) ASSERT_TRUE(p.Db().IsMemorized(e)) << e;
  }
  int32_t AddItem(TProgram& p, const std::string& question) {
    p.Key(Qt::Key_A, Qt::AltModifier);
    TElWind& w = p.Window->Engine();
    EXPECT_TRUE(w.AddComponent(ctHTML, emPresentation, 0.5));
    EXPECT_TRUE(w.SetComponentText(w.GetComponentNo(), question));
    EXPECT_TRUE(w.AddComponent(ctText, emPresentation, 0.5));
    EXPECT_TRUE(w.SetComponentText(w.GetComponentNo(), "Answer"));
    w.ComponentData->SetAnswerOnly(w.GetComponentNo());
    w.SaveComponents();
    return w.ElementNo;
  }

  // Opens the browser from the View menu and runs the command as a person
  // does: a click on its entry in the grid's pop-up menu, or the key.
  static TBrowserForm* OpenBrowser(TProgram& p, const char* menu) {
    p.ClickMenu({"MIView", menu});
    TBrowserForm* browser = p.Main.Browsers().CurrentBrowser();
    if (browser == nullptr) return nullptr;
    browser->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(browser));
    return browser;
  }
  static void Run(TBrowserForm& browser, TBrowserCommand command, TRoute route) {
    QWidget* grid = browser.StringGrid1->viewport();
    switch (route) {
      case TRoute::Key:
        ASSERT_EQ(command, TBrowserCommand::RandomTest) << "Ctrl+F11 is the random test's";
        QTest::keyClick(browser.StringGrid1, Qt::Key_F11, Qt::ControlModifier);
        break;
      case TRoute::PopupMenu: {
        const QPoint at(20, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->mapToGlobal(at));
        QApplication::sendEvent(grid, &event);
        QMenu* menu = browser.PopupMenu1;
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QAction* action = browser.Action(command);
        ASSERT_TRUE(action->isEnabled());
        const QPoint entry = menu->actionGeometry(action).center();
        QTest::mouseMove(menu, entry);
        QTest::mouseClick(menu, Qt::LeftButton, {}, entry);
        break;
      }
    }
    QApplication::processEvents();
  }

  // Answers every element the element window shows until the run ends; the
  // elements shown, in turn.
  static std::vector<int32_t> AnswerToTheEnd(TProgram& p, int grade) {
    std::vector<int32_t> shown;
    for (int step = 0; p.Window->Engine().LearningMode != lnNone && step < 40; ++step) {
      const std::string page = p.Page();
      if (page == "Show Answer") {
        shown.push_back(p.Window->Engine().ElementNo);
        p.LearnKey(Qt::Key_Return);
      } else if (page == "Grade") {
        p.LearnKey(Qt::Key_0 + grade);
      } else if (page == "Next Repetition") {
        p.LearnKey(Qt::Key_Return);
      } else {
        ADD_FAILURE() << "the run stands on page " << page;
        break;
      }
    }
    return shown;
  }
  static std::vector<int> Repetitions(TDatabase& db, const std::vector<int32_t>& elements) {
    std::vector<int> reps;
    for (int32_t e : elements) reps.push_back(db.GetItemInfo(e).Repetitions);
    return reps;
  }

  std::vector<int32_t> Items;
};

TEST_F(BrowserRandomTest, TestsTheBrowsersSetByItsPopupMenuAndCtrlF11) {
  TProgram p(Settings(), Bus);
  Start(p);
  TDatabase& db = p.Db();
  TElWind& w = p.Window->Engine();
  const std::vector<int> reps = Repetitions(db, Items);
  for (TRoute route : {TRoute::PopupMenu, TRoute::Key}) {
    SCOPED_TRACE(route == TRoute::Key ? "Ctrl+F11" : "pop-up menu");
    TBrowserForm* form = OpenBrowser(p, "MIBrowseMemorized");
    ASSERT_NE(form, nullptr);
    const QPointer<TBrowserForm> browser(form);
    ASSERT_EQ(browser->Engine().ElementCount(), 3);
    Run(*browser, TBrowserCommand::RandomTest, route);

    // The browser is gone; the test holds its set and shows one of them.
    EXPECT_TRUE(browser.isNull());
    EXPECT_FALSE(p.Main.Browsers().IsOpen(bkMemorized));
    ASSERT_NE(db.LearningSet, nullptr);
    EXPECT_EQ(db.LearningSet->Kind, bkMemorized);
    EXPECT_EQ(db.LearningSetSize, 3);
    EXPECT_EQ(db.LearningSetTitle, "Memorized items");
    EXPECT_EQ(w.LearningMode, lnRandomTest);
    EXPECT_EQ(p.Page(), "Show Answer");
    EXPECT_EQ(db.LearningSet->Count(), 2) << "the element shown left the set";
    EXPECT_EQ(db.LearningSet->IndexOf(w.ElementNo), 0);
    EXPECT_TRUE(QTest::qWaitForWindowActive(p.Window.get())) << "the keys go to the test";

    // Each item once, graded and not stored; "OK" ends the run.
    const std::vector<int32_t> shown = AnswerToTheEnd(p, 2);
    EXPECT_EQ(std::set<int32_t>(shown.begin(), shown.end()), std::set<int32_t>(Items.begin(), Items.end()));
    EXPECT_EQ(shown.size(), Items.size());
    EXPECT_EQ(w.LearningMode, lnNone);
    ASSERT_FALSE(Box.Informations().empty());
    EXPECT_EQ(Box.Informations().back(), "OK");
    EXPECT_EQ(db.LearningSet, nullptr);
    EXPECT_EQ(Repetitions(db, Items), reps) << "a test stores no repetition";
  }
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(BrowserRandomTest, RandomLearningByThePopupMenuMemorizesThePendingItems) {
  TProgram p(Settings(), Bus);
  Start(p);
  TDatabase& db = p.Db();
  TElWind& w = p.Window->Engine();
  const int32_t pending = AddItem(p, "Question 4");
  ASSERT_TRUE(db.ResetElement(pending, 0));
  ASSERT_TRUE(db.IsPending(pending));
  const std::vector<int> reps = Repetitions(db, Items);

  const QPointer<TBrowserForm> browser(OpenBrowser(p, "MIBrowseItems"));
  ASSERT_FALSE(browser.isNull());
  ASSERT_EQ(browser->Engine().ElementCount(), 4);
  Run(*browser, TBrowserCommand::RandomLearning, TRoute::PopupMenu);
  EXPECT_TRUE(browser.isNull());
  EXPECT_FALSE(p.Main.Browsers().IsOpen(bkItems));
  ASSERT_NE(db.LearningSet, nullptr);
  EXPECT_EQ(db.LearningSetSize, 4);
  EXPECT_EQ(db.LearningSetTitle, "Items");
  EXPECT_EQ(w.LearningMode, lnRandomLearning);
  EXPECT_EQ(p.Page(), "Show Answer");

  // Only the pending item's repetition is stored: it is memorized now.
  const std::vector<int32_t> shown = AnswerToTheEnd(p, 4);
  EXPECT_EQ(shown.size(), 4u);
  EXPECT_EQ(Box.Informations().back(), "OK");
  EXPECT_TRUE(db.IsMemorized(pending));
  EXPECT_EQ(db.GetItemInfo(pending).Repetitions, 1);
  EXPECT_EQ(Repetitions(db, Items), reps);
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv
