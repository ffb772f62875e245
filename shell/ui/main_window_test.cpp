// The real main window, offscreen, driven by clicks and keys as a person
// would: the first start, a second collection, elements added through the
// Edit menu's shortcuts, the Learn menu, learning by keys in the element
// window, closing and starting again.
#include "shell/ui/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTimer>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "collection/consistency_check.h"
#include "foundation/errors.h"
#include "collection/element_names.h"
#include "contents/browser.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/params_form.h"
#include "contents/ui/path_list_form.h"
#include "element_window/ui/el_wind_form.h"
#include "platform/file_changes.h"
#include "platform/file_handle.h"
#include "platform/ini_file.h"
#include "registries/registry_factory.h"
#include "scheduling/pending_placement.h"
#include "scheduling/scheduling_install.h"
#include "foundation/ui/qt_message_bus.h"
#include "shell/collection_password.h"
#include "shell/shell_fixture.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/toolbar_dock.h"
#include "shell/ui/password_dialog.h"
#include "shell/ui/time_bar.h"
#include "testing/immutable_file.h"
#include "testing/refused_writes.h"
#include "testing/memorized_elements.h"
#include "testing/queue_values.h"
#include "testing/unreached_repetitions.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::MainWindow;
using testing::Screenshot;
using testing::TProgram;
using testing::TUpkeepTimer;

TEST_F(MainWindow, AWholeUseFromTheFirstStartToTheNextStart) {
  {
    TProgram p(Settings(), Bus);
    p.Start();
    // The first start made the default collection and shows it.
    ASSERT_TRUE(p.Db().CollectionOpen);
    EXPECT_TRUE(fs::is_regular_file(Folder.Path() / "program" / "systems" / "noname.Kno"));
    EXPECT_NE(p.Main.windowTitle().toStdString().find("noname"), std::string::npos);
    EXPECT_EQ(p.Window->Engine().ElementNo, 1);  // the root, shown first
    // A Beginner sees the File menu only.
    EXPECT_FALSE(p.Main.Menu("MIEdit")->menuAction()->isVisible());
    EXPECT_FALSE(p.Main.Menu("MILearn")->menuAction()->isVisible());

    p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
    EXPECT_EQ(UserLevel, ulMiddle);
    EXPECT_TRUE(p.Main.Menu("MIEdit")->menuAction()->isVisible());

    // A second collection through File : New collection.
    Files.Accept(Base("Spanish"));
    p.ClickMenu({"MIFile", "ActNew"});
    ASSERT_TRUE(p.Db().CollectionOpen);
    EXPECT_EQ(p.Db().CollectionPath, Base("Spanish"));
    EXPECT_EQ(p.Db().GetTitleText(1), "Spanish");
    EXPECT_EQ(p.Window->Engine().ElementNo, 1);

    // Three items and a topic by the Add new shortcuts; each item gets a
    // question and an answer shown at answer time.
    for (int i = 0; i < 3; ++i) {
      p.Key(Qt::Key_A, Qt::AltModifier);
      p.WriteQuestionAndAnswer("Question " + std::to_string(i + 1), "Answer " + std::to_string(i + 1));
    }
    p.Key(Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(p.Db().GetElementCount(), 5);
    // New items are memorized at once and wait in the final drill.
    for (int32_t e : {2, 3, 4}) EXPECT_TRUE(p.Db().IsItem(e) && p.Db().IsMemorized(e)) << e;
    EXPECT_TRUE(p.Db().IsTopic(5));
    EXPECT_EQ(p.Db().FinalDrillQueue->Count(), 3);
    EXPECT_EQ(p.Window->Engine().ElementNo, 5);  // the topic just added is shown
    p.Db().SetTitleText(2, "la casa");

    // The Learn menu offers the final drill; nothing is outstanding today.
    p.WithMenuOpen("MILearn", [&] {
      EXPECT_TRUE(p.Main.Action("MILearnAll")->isEnabled());
      EXPECT_TRUE(p.Main.Action("MILearnDrill")->isEnabled());
      EXPECT_FALSE(p.Main.Action("MILearnNew")->isEnabled());
      EXPECT_FALSE(p.Main.Action("MILearnOutstanding")->isEnabled());
    });
    p.ClickMenu({"MILearn", "MILearnAll"});
    Screenshot(p.Main, "main-window");
    Screenshot(*p.Window, "element-window");

    // The recent list holds the first collection.
    p.WithMenuOpen("MIFile", [&] {
      QAction* first = p.Main.Action("MI1");
      EXPECT_TRUE(first->isVisible());
      EXPECT_NE(first->text().toStdString().find("noname"), std::string::npos);
      EXPECT_FALSE(p.Main.Action("MI2")->isVisible());
    });
    EXPECT_TRUE(p.Close());
    EXPECT_EQ(p.Halts, 0);
  }
  // The next start opens the collection closed last, with its elements.
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  EXPECT_EQ(p.Db().CollectionPath, Base("Spanish"));
  EXPECT_EQ(UserLevel, ulMiddle);
  EXPECT_EQ(p.Db().GetElementCount(), 5);
  EXPECT_EQ(p.Db().DataRecord.MemorizedElements, 4);
  EXPECT_EQ(p.Db().GetTitleText(2), "la casa");
  EXPECT_TRUE(p.Db().IsTopic(5));
  // The next day the items are outstanding.
  Clock.AdvanceDays(3);
  p.Db().TodayCache = 0;
  p.Db().CountOutstanding(p.Db().OutstandingItems, p.Db().OutstandingTopics);
  p.WithMenuOpen("MILearn", [&] { EXPECT_TRUE(p.Main.Action("MILearnOutstanding")->isEnabled()); });
  // The three items learned by keys: the question, Enter shows the answer, a
  // digit grades, Enter stores the repetition and brings the next question.
  // The topic is read and passed on by Enter. The final drill follows.
  std::map<int32_t, std::vector<int>> typed;
  for (int32_t e : {2, 3, 4}) typed[e] = testing::StoredGrades(p.Db(), e);
  EXPECT_TRUE(p.Db().IsOutstanding(5));
  p.ClickMenu({"MILearn", "MISelectedStages", "MILearnOutstanding"});
  int drilled = 0;
  for (int step = 0; p.Window->Engine().LearningMode != lnNone; ++step) {
    ASSERT_LT(step, 8) << "learning does not end";
    const int32_t e = p.Window->Engine().ElementNo;
    if (e == 5) {
      ASSERT_EQ(p.Page(), "Next Repetition");
      p.LearnKey(Qt::Key_Return);
      continue;
    }
    ASSERT_TRUE(typed.count(e)) << e;
    ASSERT_EQ(p.Page(), "Show Answer");
    ASSERT_FALSE(p.Window->ComponentControl(2)->isVisible()) << "the answer waits";
    p.LearnKey(Qt::Key_Return);
    ASSERT_EQ(p.Page(), "Grade");
    ASSERT_TRUE(p.Window->ComponentControl(2)->isVisible());
    // Outstanding items are graded 3 to 5; one graded 3 comes back in the
    // final drill, where a 5 lets it go and nothing is stored.
    const bool stored = p.Window->Engine().LearningPhase != lsFinalDrill;
    if (!stored) ++drilled;
    const int grade = stored ? 3 + step % 3 : 5;
    p.LearnKey(Qt::Key_0 + grade);
    ASSERT_EQ(p.Page(), "Next Repetition");
    Screenshot(*p.Window, "element-window-graded");
    p.LearnKey(Qt::Key_Return);
    if (stored) typed[e].push_back(grade);
  }
  EXPECT_GT(drilled, 0);
  EXPECT_EQ(p.Page(), "Display");
  EXPECT_EQ(Box.Informations().back(), "Nothing more to learn");
  for (const auto& [element, grades] : typed) EXPECT_EQ(testing::StoredGrades(p.Db(), element), grades) << element;
  EXPECT_FALSE(p.Db().IsOutstanding(5));
  EXPECT_EQ(p.Db().GetOutstandingCount(true), 0);
  EXPECT_EQ(CheckCollectionConsistency(p.Db()), std::vector<std::string>{});
  p.WithMenuOpen("MIFile", [&] {
    EXPECT_NE(p.Main.Action("MI1")->text().toStdString().find("noname"), std::string::npos);
  });
  // Opening the first collection again from the recent list.
  p.ClickMenu({"MIFile", "MI1"});
  EXPECT_NE(p.Db().CollectionPath.find("noname"), std::string::npos);
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

// The main window's frame fits the screen at every level; the knowledge
// tree, the statistics and a browser, opened with no place stored, open
// within the screen's free area and never over the main window's menu; they
// stand below its whole strip, dock included, the tree too, which had its
// default place at Beginner, before the dock came with the level.
TEST_F(MainWindow, WindowsWithoutAStoredPlaceOpenOnTheScreenBelowTheMainStrip) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  const QRect area = p.Main.screen()->availableGeometry();
  EXPECT_TRUE(area.contains(p.Main.frameGeometry())) << "Beginner";
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  EXPECT_TRUE(area.contains(p.Main.frameGeometry())) << "Middle";
  struct Route {
    std::initializer_list<const char*> Menu;
    std::function<QWidget*()> Opened;
  };
  const Route routes[] = {
      {{"MIWindow", "MIOpenContents"}, [&]() -> QWidget* { return &p.Main.ContentsWindows().Contents(); }},
      {{"MITools", "MIStatistics"}, [&]() -> QWidget* { return QApplication::activeWindow(); }},
      {{"MIView", "MIBrowseAll"}, [&]() -> QWidget* { return p.Main.Browsers().Browser(bkElements); }},
  };
  std::vector<QWidget*> shown{p.Window.get()};
  for (const Route& route : routes) {
    const char* name = *(route.Menu.end() - 1);
    p.ClickMenu(route.Menu);
    QWidget* w = route.Opened();
    shown.push_back(w);
    ASSERT_NE(w, nullptr) << name;
    ASSERT_NE(w, &p.Main) << name;
    EXPECT_TRUE(w->isVisible()) << name;
    const QRect frame = w->frameGeometry();
    EXPECT_GT(frame.top(), p.Main.frameGeometry().bottom()) << name;
    EXPECT_TRUE(area.contains(frame)) << name;
  }
  if (const char* folder = std::getenv("KV_SCREENSHOTS")) {
    // The screen as the windows stand on it, the main strip on top.
    QImage screen(p.Main.screen()->geometry().size(), QImage::Format_RGB32);
    screen.fill(Qt::darkCyan);
    QPainter painter(&screen);
    shown.push_back(&p.Main);
    for (QWidget* w : shown)
      if (w != nullptr && w->isVisible()) painter.drawPixmap(w->geometry().topLeft(), w->grab());
    painter.end();
    screen.save(QString(folder) + "/windows_opened_without_a_stored_place.png");
  }
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, TheCollectionIsBrowsedFromTheViewMenuAndFollowedByItsWindows) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  EXPECT_FALSE(p.Main.Menu("MIView")->menuAction()->isVisible()) << "not for a Beginner";
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  for (int i = 0; i < 3; ++i) p.Key(Qt::Key_A, Qt::AltModifier);  // items 2, 3 and 4, memorized
  p.Key(Qt::Key_N, Qt::AltModifier);                               // topic 5
  ASSERT_EQ(p.Db().GetElementCount(), 5);
  TBrowserWindows& browsers = p.Main.Browsers();

  // Nothing is due today and nothing waits; the root alone is dismissed.
  p.WithMenuOpen("MIView", [&] {
    EXPECT_TRUE(p.Main.Action("MIBrowseAll")->isEnabled());
    EXPECT_FALSE(p.Main.Action("MIBrowseOutstanding")->isEnabled());
    EXPECT_FALSE(p.Main.Action("MIBrowsePending")->isEnabled());
    EXPECT_TRUE(p.Main.Action("MIBrowseMemorized")->isEnabled());
    EXPECT_TRUE(p.Main.Action("MIBrowseDismissed")->isEnabled());
    EXPECT_FALSE(p.Main.Action("MILast")->isEnabled());
    EXPECT_FALSE(p.Main.Menu("MIViewOther")->menuAction()->isVisible()) << "for professionals";
  });
  p.ClickMenu({"MIView", "MIBrowseAll"});
  ASSERT_TRUE(browsers.IsOpen(bkElements));
  EXPECT_TRUE(browsers.Browser(bkElements)->isVisible());
  EXPECT_EQ(browsers.Browser(bkElements)->Engine().ElementCount(), 5);
  p.WithMenuOpen("MIView", [&] { EXPECT_TRUE(p.Main.Action("MILast")->isEnabled()); });

  // Ten days on the items and the topic are due: the outstanding browser
  // replaces the browser of all elements.
  Clock.AdvanceDays(10);
  p.Db().TodayCache = 0;
  p.Db().CountOutstanding(p.Db().OutstandingItems, p.Db().OutstandingTopics);
  p.ClickMenu({"MIView", "MIBrowseOutstanding"});
  EXPECT_FALSE(browsers.IsOpen(bkElements));
  ASSERT_TRUE(browsers.IsOpen(bkOutstandingDays));
  TBrowser& outstanding = browsers.Browser(bkOutstandingDays)->Engine();
  EXPECT_EQ(outstanding.ElementCount(), 4) << "the three items and the topic";
  // The first workload day moved on to the first day with repetitions.
  const int32_t firstDay = p.Db().DataRecord.FirstWorkloadDay;
  int32_t items = 0, topics = 0;
  EXPECT_GT(p.Db().GetWorkload(firstDay, items, topics), 0) << firstDay;
  EXPECT_LE(firstDay, p.Db().GetToday());
  // An empty recent set is reported and its file goes.
  std::string subsets;
  ASSERT_TRUE(p.Db().GetSubsetsFolder(subsets));
  { std::ofstream(fs::path(subsets) / "learn.sub"); }
  p.ClickMenu({"MIView", "MIRecent", "MILearned"});
  EXPECT_FALSE(fs::exists(fs::path(subsets) / "learn.sub"));
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_EQ(Box.Informations().back(), "No elements found");
  EXPECT_TRUE(browsers.IsOpen(bkOutstandingDays));

  // "Go to element no" keeps asking until the number is an element's.
  Box.Input("9");
  Box.Input("#3.");
  p.Key(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(p.Window->Engine().ElementNo, 3);
  // Esc in the element window turns back to the open browser.
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : p.Window.get(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitForWindowActive(browsers.Browser(bkOutstandingDays)));

  // The tree and the element data show the element shown.
  p.ClickMenu({"MIWindow", "MIOpenContents"});
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  EXPECT_TRUE(tree.isVisible());
  EXPECT_EQ(tree.Engine().GetSelectedElement(), 3);
  p.ClickMenu({"MITools", "MIElementData"});
  TParamsForm& data = p.Main.ContentsWindows().Params();
  EXPECT_TRUE(data.isVisible());
  EXPECT_EQ(data.windowTitle().toStdString(), p.Db().ElementCaption(3));

  // A changed element is shown again in the element data and the browser.
  const int row = outstanding.Model().Items()->IndexOf(3) - 1;
  ASSERT_GE(row, 0);
  const int title = 2;  // "Title" in the default column order
  EXPECT_EQ(outstanding.Model().data(outstanding.Model().index(row, title)).toString().toStdString(),
            p.Db().GetTitleText(3));
  p.Db().SetTitleText(3, "la casa");
  ShellSeam->PostElementChanged(3);
  QApplication::processEvents();
  EXPECT_EQ(outstanding.Model().data(outstanding.Model().index(row, title)).toString(), "la casa");
  EXPECT_EQ(data.windowTitle().toStdString(), p.Db().ElementCaption(3));
  EXPECT_NE(data.windowTitle().toStdString().find("la casa"), std::string::npos);
  Screenshot(*browsers.Browser(bkOutstandingDays), "outstanding-browser");
  Screenshot(tree, "knowledge-tree");
  Screenshot(data, "element-data");

  // A change of level closes the browsers.
  p.ClickMenu({"MIFile", "MILevel", "ActBeginner"});
  EXPECT_EQ(browsers.OpenBrowserKinds(), 0u);

  // Window : Select : Tasklist (for professionals) drops the tasklist box down.
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Key(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
  auto* tasklists = p.Main.findChild<QComboBox*>("TaskCombo");
  ASSERT_NE(tasklists, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return tasklists->view()->isVisible(); }));
  tasklists->hidePopup();
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, DestroyedWithABrowserOpenTheWindowStillEndsTheSession) {
  {
    TProgram p(Settings(), Bus);
    p.Start();
    p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
    p.ClickMenu({"MIView", "MIBrowseAll"});
    ASSERT_TRUE(p.Main.Browsers().IsOpen(bkElements));
  }  // no close: the window goes as it would at a failed start
  TIniFile ini((Settings() / "kelvandor.ini").string());
  EXPECT_EQ(ini.ReadInteger("Kelvandor", "Level", -1), ulMiddle);
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
}

// Counts the layout requests posted to a widget.
class TLayoutRequests final : public QObject {
 public:
  int Count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) ++Count;
    return false;
  }
};

TEST_F(MainWindow, TheStopwatchTicksWithoutLayingOutTheTimeBarAgain) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TTimeBar* bar = p.Main.TimeBar();
  ASSERT_TRUE(p.Main.Dock()->BringToFront("Time"));
  auto* stopwatch = p.Main.findChild<QTimer*>("RepetitionTimer");
  ASSERT_TRUE(stopwatch);
  QApplication::processEvents();
  ASSERT_TRUE(bar->isVisible());
  QTest::mouseClick(bar->TimerButton, Qt::LeftButton);
  ASSERT_TRUE(bar->TimerButton->isChecked());
  QApplication::processEvents();
  const auto fits = [&] {
    const QLabel& d = *bar->TimerDisplay;
    return d.contentsRect().width() >= d.fontMetrics().horizontalAdvance(d.text());
  };
  TLayoutRequests requests;
  bar->installEventFilter(&requests);
  const QRect at = bar->TimerDisplay->geometry();
  // Ticks of one digit, of another, of a minute and more: each shows its
  // text whole, where the display was, with no layout of the bar.
  struct TTick {
    int64_t AdvanceMs;
    const char* Shown;
  };
  for (const TTick& tick : {TTick{111, " 00:00.111"}, TTick{1000, " 00:01.111"}, TTick{47'777, " 00:48.888"},
                            TTick{10'555'555, " 56:44.443"}}) {
    Clock.AdvanceMs(tick.AdvanceMs);
    QMetaObject::invokeMethod(stopwatch, "timeout", Qt::DirectConnection);
    QApplication::processEvents();
    EXPECT_EQ(bar->TimerDisplay->text(), tick.Shown);
    EXPECT_TRUE(fits()) << tick.Shown;
    EXPECT_EQ(bar->TimerDisplay->geometry(), at) << tick.Shown;
  }
  EXPECT_EQ(requests.Count, 0);
  bar->removeEventFilter(&requests);
  QTest::mouseClick(bar->TimerButton, Qt::LeftButton);
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
}

TEST_F(MainWindow, TheStopwatchRunsFromItsButtonAndTheDateFromThePicker) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  TTimeBar* bar = p.Main.TimeBar();
  const TDateTime start = Clock.Now();
  // The Time tab of the dock brings the bar to the front.
  ASSERT_TRUE(p.Main.Dock()->BringToFront("Time"));
  QApplication::processEvents();
  ASSERT_TRUE(bar->isVisible());
  // At rest at zero, the stopwatch has nothing to reset.
  EXPECT_FALSE(bar->ResetTimer->isEnabled());
  Screenshot(p.Main, "time-bar-at-rest");
  QTest::mouseClick(bar->TimerButton, Qt::LeftButton);
  EXPECT_TRUE(bar->TimerButton->isChecked());
  EXPECT_TRUE(bar->ResetTimer->isEnabled());
  Clock.AdvanceMs(4500);
  QTest::mouseClick(bar->TimerButton, Qt::LeftButton);
  EXPECT_FALSE(bar->TimerButton->isChecked());
  EXPECT_EQ(bar->TimerDisplay->text(), " 00:04.500");
  EXPECT_TRUE(bar->ResetTimer->isEnabled());
  QTest::mouseClick(bar->ResetTimer, Qt::LeftButton);
  EXPECT_EQ(bar->TimerDisplay->text(), " 00:00.000");
  EXPECT_FALSE(bar->ResetTimer->isEnabled());

  // The next day typed into the date picker moves the program's today.
  bar->DatePicker->setFocus();
  bar->DatePicker->setDate(bar->DatePicker->date().addDays(1));
  QTest::keyClick(bar->DatePicker, Qt::Key_Return);
  EXPECT_EQ(p.Main.Shell().LearningDate().OffsetDays(), 1);
  EXPECT_TRUE(bar->DatePicker->font().bold());
  EXPECT_EQ(Clock.Now(), start + 4.5 / 86400);  // the system's clock stands
  Screenshot(p.Main, "time-bar");
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, ThePasswordPromptKeepsAskingUntilTheTextIsRightOrCancelled) {
  int checks = 0;
  TPasswordDlg dialog("Enter collection password:", [&checks](const std::string& typed) {
    ++checks;
    return typed == "open sesame";
  });
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.PasswordEdit->echoMode(), QLineEdit::Password);
  QTest::keyClicks(dialog.PasswordEdit, "open");
  QTest::keyClick(dialog.PasswordEdit, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.PasswordEdit->text().isEmpty());  // nothing stays typed
  QTest::keyClicks(dialog.PasswordEdit, "open sesame");
  Screenshot(dialog, "password");
  QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(checks, 2);

  TPasswordDlg cancelled("", [](const std::string&) { return false; });
  cancelled.show();
  QTest::keyClicks(cancelled.PasswordEdit, "x");
  QTest::mouseClick(cancelled.CancelBtn, Qt::LeftButton);
  EXPECT_EQ(cancelled.result(), QDialog::Rejected);
  EXPECT_EQ(cancelled.PasswordCommand->text(), "Enter password:");
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST_F(MainWindow, NavigationKeysMoveTheElementWindowAndTheTreeFollows) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  for (int i = 0; i < 3; ++i) p.Key(Qt::Key_A, Qt::AltModifier);  // items 2, 3 and 4
  p.Key(Qt::Key_N, Qt::AltModifier);                               // topic 5, shown
  ASSERT_EQ(p.Db().GetElementCount(), 5);
  TElWind& w = p.Window->Engine();
  TDatabase& db = p.Db();
  const int32_t last = db.GetLastDescendant(1);
  p.Key(Qt::Key_C, Qt::AltModifier);  // the tree comes up on the shown element
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  ASSERT_TRUE(tree.isVisible());
  auto at = [&](int32_t element) {
    EXPECT_EQ(w.ElementNo, element);
    EXPECT_EQ(tree.Engine().GetSelectedElement(), element) << "the tree follows";
  };
  at(5);

  // The main window's hidden Jump group, key by key.
  struct TStep {
    const char* What;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    int32_t Shown;
  };
  const TStep steps[] = {
      {"first", Qt::Key_Home, Qt::AltModifier, 1},
      {"next in the tree", Qt::Key_PageDown, Qt::AltModifier, db.GetNextInTree(1)},
      {"last", Qt::Key_End, Qt::AltModifier, last},
      {"previous in the tree", Qt::Key_PageUp, Qt::AltModifier, db.GetPrevInTree(last)},
      {"back", Qt::Key_Left, Qt::AltModifier, last},
      {"back again", Qt::Key_Left, Qt::AltModifier, db.GetNextInTree(1)},
      {"ahead", Qt::Key_Right, Qt::AltModifier, last},
      {"parent", Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier, db.GetParent(last)},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.What);
    p.Key(s.Key, s.Modifiers);
    at(s.Shown);
  }

  // The element window's own shortcuts and buttons.
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  QTest::keyClick(p.Window.get(), Qt::Key_End, Qt::AltModifier);
  at(last);
  QTest::keyClick(p.Window.get(), Qt::Key_Up, Qt::ControlModifier);
  at(db.GetParent(last));
  QTest::keyClick(p.Window.get(), Qt::Key_Left, Qt::AltModifier);
  at(last);
  EXPECT_TRUE(p.Window->NavigationButton("ForwardButton")->isEnabled());
  QTest::mouseClick(p.Window->NavigationButton("HomeB"), Qt::LeftButton);
  at(1);
  QTest::mouseClick(p.Window->NavigationButton("BackButton"), Qt::LeftButton);
  at(last);

  // With the tree left behind, the Contents button brings it up on the
  // shown element.
  p.Window->NavigationButton("SynchButton")->click();  // off: the tree stays
  QTest::mouseClick(p.Window->NavigationButton("PElementB"), Qt::LeftButton);
  const int32_t shown = w.ElementNo;
  ASSERT_NE(shown, last);
  EXPECT_EQ(tree.Engine().GetSelectedElement(), last);
  tree.hide();
  QTest::mouseClick(p.Window->NavigationButton("ContentsButton"), Qt::LeftButton);
  EXPECT_TRUE(tree.isVisible());
  at(shown);

  // Alt+P: the ancestors of the shown element; a click on the root's line
  // shows the root and the list keeps the path.
  p.Key(Qt::Key_P, Qt::AltModifier);
  TPathListForm& ancestors = p.Main.ContentsWindows().PathList();
  ASSERT_TRUE(ancestors.isVisible());
  const int lines = ancestors.ListBox1->count();
  ASSERT_GE(lines, 2);
  EXPECT_EQ(ancestors.ListBox1->item(lines - 2)->data(Qt::UserRole).toInt(), shown);
  QListWidgetItem* root = ancestors.ListBox1->item(0);
  QTest::mouseClick(ancestors.ListBox1->viewport(), Qt::LeftButton, {},
                    ancestors.ListBox1->visualItemRect(root).center());
  EXPECT_EQ(w.ElementNo, 1);
  EXPECT_EQ(ancestors.ListBox1->count(), lines);

  // The element menu's "Go to" group and the Next button's menu, as they
  // open.
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  QMenu* menu = p.Window->ElementMenu();
  menu->popup(p.Window->mapToGlobal(QPoint(60, 80)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
  QAction* goTo = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == "Go to") goTo = a;
  ASSERT_NE(goTo, nullptr);
  EXPECT_TRUE(goTo->isVisible() && goTo->isEnabled());
  menu->setActiveAction(goTo);
  goTo->menu()->popup(menu->mapToGlobal(menu->actionGeometry(goTo).topRight()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return goTo->menu()->isVisible(); }));
  QStringList items;
  for (QAction* a : goTo->menu()->actions()) items << a->text() + " " + a->shortcut().toString();
  EXPECT_EQ(items.join("|").toStdString(),
            "Next\tPgDn |Previous \tPgUp |Next element Alt+PgDown|Previous element Alt+PgUp|First element Alt+Home|"
            "Last element Alt+End|Parent element Ctrl+Up|Back Alt+Left|Forward Alt+Right|&Ancestor Alt+P");
  Screenshot(*menu, "element-menu");
  Screenshot(*goTo->menu(), "element-menu-go-to");
  goTo->menu()->close();
  menu->close();
  QMenu* modes = p.Window->NextPopupMenu();
  modes->popup(p.Window->NavigationButton("NextButton")->mapToGlobal(QPoint(0, 24)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return modes->isVisible(); }));
  EXPECT_TRUE(modes->actions().at(w.NextMode)->isChecked());
  Screenshot(*modes, "next-modes");
  modes->close();
  Screenshot(ancestors, "ancestors");
  Screenshot(*p.Window, "element-window-navigation");
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

// A new item takes the text typed into its question as its title: in the
// element window's caption and in the knowledge tree that shows it.
TEST_F(MainWindow, ANewItemIsTitledByTheTextTypedIntoIt) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Key(Qt::Key_C, Qt::AltModifier);  // the tree comes up
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  ASSERT_TRUE(tree.isVisible());
  p.Key(Qt::Key_A, Qt::AltModifier);  // a new item, its texts in editing
  const int32_t e = p.Window->Engine().ElementNo;
  ASSERT_GT(e, 1);
  auto shownInTree = [&] {
    const TContentsNode* node = tree.Engine().Tree().Find(e);
    return node ? tree.Engine().Tree().Title(node) : std::string("(not in the tree)");
  };
  EXPECT_EQ(shownInTree(), "#" + std::to_string(e) + " (Item)");

  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  auto* question = dynamic_cast<QTextEdit*>(p.Window->ComponentControl(1));
  ASSERT_NE(question, nullptr);
  QTest::mouseClick(question->viewport(), Qt::LeftButton, {}, {5, 5});
  QTest::keyClicks(question, "Capital of Peru?");
  QTest::keyClick(p.Window.get(), Qt::Key_Escape);
  QTest::keyClick(p.Window.get(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(p.Window->windowTitle().toStdString(), "Capital of Peru?");
  EXPECT_EQ(shownInTree(), "Capital of Peru?");
  Screenshot(tree, "knowledge-tree-titled");
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, ElementsAddedWhileTheTreeIsOpenShowInIt) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
  // The tree does not follow the element window: what it shows comes from
  // the change messages alone.
  p.Window->NavigationButton("SynchButton")->click();
  ASSERT_FALSE(p.Window->NavigationButton("SynchButton")->isChecked());
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  QAbstractItemModel& model = *tree.Outline1->model();
  const QModelIndex root = model.index(0, 0);
  auto children = [&] {
    std::vector<int32_t> out;
    for (int row = 0; row < model.rowCount(root); ++row)
      out.push_back(model.index(row, 0, root).data(TContentsTree::ElementRole).toInt());
    return out;
  };
  ASSERT_EQ(model.rowCount(root), 0) << "the root's children were read at the opening";

  p.Key(Qt::Key_A, Qt::AltModifier);  // item 2, the root's first child
  p.ClickMenu({"MIWindow", "MIOpenContents"});
  ASSERT_TRUE(tree.isVisible());
  EXPECT_TRUE(model.hasChildren(root));
  tree.Outline1->expand(root);
  EXPECT_EQ(children(), (std::vector<int32_t>{2}));

  p.Key(Qt::Key_N, Qt::AltModifier);  // topic 3
  p.Key(Qt::Key_A, Qt::AltModifier);  // item 4
  ASSERT_EQ(p.Db().GetElementCount(), 4);
  EXPECT_EQ(children(), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_TRUE(tree.Outline1->visualRect(model.index(2, 0, root)).isValid()) << "the new node is on the screen";
  EXPECT_EQ(model.index(1, 0, root).data(TContentsTree::StateImageRole).toInt(),
            ElementStateIndex(esMemorized, etTopic));

  // Folded, the root still lists what is added meanwhile.
  tree.Outline1->collapse(root);
  p.Key(Qt::Key_A, Qt::AltModifier);  // item 5
  tree.Outline1->expand(root);
  EXPECT_EQ(children(), (std::vector<int32_t>{2, 3, 4, 5}));
  Screenshot(tree, "knowledge-tree-added");
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, BrowsersOpenOnTheScreenAndEscClosesThem) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  for (int i = 0; i < 2; ++i) p.Key(Qt::Key_A, Qt::AltModifier);
  TBrowserWindows& browsers = p.Main.Browsers();
  const QRect screen = p.Main.screen()->availableGeometry();
  struct TCase {
    const char* What;
    std::initializer_list<const char*> Menu;
    TBrowserKind Kind;
  };
  const TCase cases[] = {
      {"all elements", {"MIView", "MIBrowseAll"}, bkElements},
      {"history", {"MIView", "MIViewOther", "MIHistory"}, bkHistory},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    p.ClickMenu(c.Menu);
    ASSERT_TRUE(browsers.IsOpen(c.Kind));
    TBrowserForm& browser = *browsers.Browser(c.Kind);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    EXPECT_TRUE(screen.contains(browser.frameGeometry()))
        << browser.frameGeometry().x() << "," << browser.frameGeometry().y() << " "
        << browser.frameGeometry().width() << "x" << browser.frameGeometry().height() << " on " << screen.width()
        << "x" << screen.height();
    Screenshot(browser, c.Kind == bkHistory ? "history-browser" : "all-browser");
    browser.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browser));
    QTest::keyClick(browser.StringGrid1, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(browsers.IsOpen(c.Kind)) << "Esc closes the browser";
  }
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

// Alt+A on a collection whose element file refuses the addition. In the
// middle of a session with full access: one error says why, with the
// cause, the session writes nothing more, and the next opening sets right
// what the addition left. As the collection opens: it opens read-only, the
// command is not offered and the key does nothing. Either way the window
// stays on the element it showed, with no number of an element that was
// never made.
TEST_F(MainWindow, AnAdditionTheElementFileRefusesShowsNoNewElement) {
  {
    TProgram p(Settings(), Bus);
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    p.ClickMenu({"MIFile", "MILevel", "ActMiddle"});
    EXPECT_TRUE(p.Close());
  }
  const std::string elements = (Folder.Path() / "program/systems/noname/info/elinfo.dat").string();
  {
    TProgram p(Settings(), Bus);
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    ASSERT_EQ(CollectionAccess, amFullAccess);
    Box.Clear();
    {
      testing::TRefusedWrites refusal(elements);
      p.Key(Qt::Key_A, Qt::AltModifier);
    }
    EXPECT_EQ(p.Db().GetElementCount(), 1);
    EXPECT_EQ(p.Window->Engine().ElementNo, 1);
    ASSERT_EQ(Box.Texts().size(), 1u) << testing::JoinedLines(Box.Texts());
    ASSERT_EQ(Box.Errors().size(), 1u);
    EXPECT_NE(Box.Errors()[0].find("Operation not permitted"), std::string::npos) << Box.Errors()[0];
    EXPECT_EQ(Box.Errors()[0].find("Cannot read data"), std::string::npos) << Box.Errors()[0];
    EXPECT_TRUE(p.Close());
  }
  {
    // Nothing is left to repair.
    Box.Clear();
    TProgram p(Settings(), Bus);
    p.Start();
    EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
    EXPECT_TRUE(CheckCollectionConsistency(p.Db()).empty()) << testing::JoinedLines(CheckCollectionConsistency(p.Db()));
    EXPECT_EQ(p.Db().GetElementCount(), 1);
    EXPECT_TRUE(p.Close());
  }
  testing::TImmutableFile locked(elements);
  if (!locked.Set()) GTEST_SKIP() << "no immutable files here";
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  ASSERT_EQ(CollectionAccess, amReadOnly);
  Box.Clear();
  EXPECT_FALSE(p.Main.Action("MIAddItem")->isEnabled());
  p.Key(Qt::Key_A, Qt::AltModifier);
  EXPECT_EQ(p.Db().GetElementCount(), 1);
  EXPECT_EQ(p.Window->Engine().ElementNo, 1);
  // The opening's information said it all.
  EXPECT_TRUE(Box.Texts().empty()) << testing::JoinedLines(Box.Texts());
  EXPECT_TRUE(p.Close());
}

// A person's addition: Alt+A, the question typed, Tab, the answer typed,
// Escape, and the main window turned to, which saves the element; its
// component file refuses the write from the typing on, through the closing,
// or the whole medium is full from then on. The save stops at the element's
// slot (its template is not tried) and is told once, with its cause and that
// the changes wait in the window; the closing's save, refused again, says
// nothing new. On a full medium the first refused write stops the writes
// and says so; the texts typed after it are refused without a word more (no
// registry called damaged). The next opening finds the addition whole.
fs::path FullCollection;
void RefuseForWantOfRoom(const fs::path& file, TFileChange) {
  const std::string folder = FullCollection.string();
  if (file.string().starts_with(folder + "/") || file.string() == folder + ".Kno")
    throw TFileError("write", file, ENOSPC);
}

TEST_F(MainWindow, ATypedAdditionWhoseComponentFileRefusesIsToldOnce) {
  struct TCase {
    const char* Refused;  // a file of the collection, or every file: a full medium
    const char* Cause;
  };
  const TCase cases[] = {
      {"compon.dat", "compon.dat: Operation not permitted"},
      {nullptr, "No space left on device"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Refused ? c.Refused : "full medium");
    int32_t before = 0;
    {
      TProgram p(Settings(), Bus);
      p.Start();
      ASSERT_TRUE(p.Db().CollectionOpen);
      before = p.Db().GetElementCount();
      p.Key(Qt::Key_A, Qt::AltModifier);
      ASSERT_TRUE(p.Db().IsItem(p.Window->Engine().ElementNo));
      Box.Clear();
      std::optional<testing::TRefusedWrites> refusal;
      TFileChangeWatcher previous = nullptr;
      if (c.Refused) {
        refusal.emplace(c.Refused);
      } else {
        FullCollection = p.Db().CollectionPath;
        previous = WatchFileChanges(&RefuseForWantOfRoom);
      }
      const auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();
      };
      QTest::keyClicks(QApplication::focusWidget(), "Question");
      press(Qt::Key_Tab);
      QTest::keyClicks(QApplication::focusWidget(), "Answer");
      press(Qt::Key_Escape);
      p.Activate();
      EXPECT_EQ(Box.Texts().size(), 1u) << testing::JoinedLines(Box.Texts());
      ASSERT_EQ(Box.Errors().size(), 1u) << testing::JoinedLines(Box.Texts());
      EXPECT_NE(Box.Errors()[0].find(c.Cause), std::string::npos) << Box.Errors()[0];
      // On a full medium the visit's write comes first and says that nothing
      // more is written; the save after it is refused quietly.
      if (c.Refused)
        EXPECT_NE(Box.Errors()[0].find("The changes wait in the element window"), std::string::npos) << Box.Errors()[0];
      Box.Clear();
      EXPECT_TRUE(p.Close());
      EXPECT_TRUE(Box.Texts().empty()) << "at the closing: " << testing::JoinedLines(Box.Texts());
      if (!c.Refused) WatchFileChanges(previous);
    }
    Box.Clear();
    TProgram p(Settings(), Bus);
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
    EXPECT_EQ(CheckCollectionConsistency(p.Db()), std::vector<std::string>{});
    EXPECT_EQ(p.Db().GetElementCount(), before + 1);
    EXPECT_TRUE(p.Close());
    Box.Clear();
  }
}

// The pending-queue question of Forget, answered with the place offered.
class TOfferedPendingPlace final : public IPendingQueueDialog {
 public:
  bool Execute(TPendingPlacement&) override { return true; }
};

// Alt+A adds an item and gives it its first repetition at once; Ctrl+R
// forgets it. One of the files such a change writes refusing its write: the
// change stops there, told once with the cause, and the next opening leaves
// the collection whole: consistent (schedule, workload, retention, totals),
// no repetition that its element never took left in the history file for
// the repair to put back, and the element learned again as any.
TEST_F(MainWindow, ALearningChangeStoppedByARefusedWriteIsSetRightAtTheNextOpening) {
  struct TCase {
    const char* What;
    const char* Refused;
    bool Forget;  // of an item added before; else the addition itself
  };
  const TCase cases[] = {
      {"addition", "RepHist.dat", false},
      {"addition", "Ret.dat", false},
      {"addition", "workload.dat", false},
      {"forget", "workload.dat", true},
  };
  TOfferedPendingPlace place;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.What) + ", " + c.Refused + " refused");
    {
      TProgram p(Settings(), Bus);
      p.Start();
      ASSERT_TRUE(p.Db().CollectionOpen);
      if (c.Forget) {
        p.Key(Qt::Key_A, Qt::AltModifier);
        ASSERT_EQ(+p.Db().ReadItemInfo(p.Window->Engine().ElementNo).Status, esMemorized);
      }
      Box.Clear();
      {
        testing::TRefusedWrites refusal(c.Refused);
        if (c.Forget) {
          // Over the element window's own dialog, which it installs as it opens.
          TSeamGuard<IPendingQueueDialog> placeGuard(PendingQueueDialogSeam, &place);
          p.Key(Qt::Key_R, Qt::ControlModifier);
        } else {
          p.Key(Qt::Key_A, Qt::AltModifier);
        }
      }
      ASSERT_EQ(Box.Errors().size(), 1u) << testing::JoinedLines(Box.Texts());
      EXPECT_NE(Box.Errors()[0].find("Operation not permitted"), std::string::npos) << Box.Errors()[0];
      EXPECT_TRUE(p.Db().IsReadOnly());
      EXPECT_TRUE(p.Close());
    }
    Box.Clear();
    TProgram p(Settings(), Bus);
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    EXPECT_FALSE(p.Db().IsReadOnly());
    EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
    const std::vector<std::string> faults = CheckCollectionConsistency(p.Db());
    EXPECT_TRUE(faults.empty()) << testing::JoinedLines(faults);
    EXPECT_EQ(testing::UnreachedRepetitions(p.Db()), std::vector<int64_t>{});
    // Learned again as any: the addition whole this time.
    Box.Clear();
    p.Key(Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
    EXPECT_TRUE(CheckCollectionConsistency(p.Db()).empty()) << testing::JoinedLines(CheckCollectionConsistency(p.Db()));
    EXPECT_TRUE(p.Close());
  }
}

// The collection's upkeep (its periodic sync) runs shortly after a key that
// changed a file, once the key's work is done and drawn, not within it nor
// at a moment of its own, where a key coming meanwhile waited for the disk;
// nor after a key that changed nothing, where it held up the key that
// commits a moment later. Keys that never pause (a key held down) hold it
// off a few seconds at most. When nothing waits for it, no timer runs.
TEST_F(MainWindow, TheCollectionSyncsJustAfterAKeyThatChangedAFileAndNotWithinIt) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  TUpkeepTimer upkeep(p);
  ASSERT_TRUE(upkeep.Found());
  ASSERT_TRUE(upkeep.Settle(Clock)) << "the upkeep never ends after the start";
  p.Activate();
  for (int round = 0; round < 2; ++round) {
    // A sync due, of every file.
    p.Db().Sync.Reset();
    const uint64_t before = FileSyncsSoFar();
    QTest::keyClick(&p.Main, Qt::Key_A, Qt::AltModifier);  // a new item
    EXPECT_EQ(FileSyncsSoFar(), before) << "the key's work waits for no disk";
    ASSERT_TRUE(upkeep.Waiting()) << "the change woke no upkeep";
    upkeep.Fire();
    EXPECT_EQ(FileSyncsSoFar(), before) << "synced before the key's work was drawn";
    Clock.AdvanceMs(TUpkeepSchedule::AfterInputMs);
    upkeep.Fire();
    EXPECT_GT(FileSyncsSoFar(), before) << "round " << round;
    ASSERT_TRUE(upkeep.Settle(Clock)) << "round " << round;
  }
  {
    // Due again, but the key writes nothing: nothing wakes the upkeep.
    p.Db().Sync.Reset();
    const uint64_t before = FileSyncsSoFar();
    QTest::keyClick(&p.Main, Qt::Key_Shift);
    EXPECT_FALSE(upkeep.Waiting()) << "a key that changed nothing set the upkeep";
    Clock.AdvanceMs(60'000);
    upkeep.Fire();
    EXPECT_EQ(FileSyncsSoFar(), before) << "a sync after a key that changed nothing";
  }
  // A change, then keys every few tens of milliseconds.
  p.Db().Sync.Reset();
  const uint64_t before = FileSyncsSoFar();
  QTest::keyClick(&p.Main, Qt::Key_A, Qt::AltModifier);
  int64_t held = 0;
  while (FileSyncsSoFar() == before && held < TUpkeepSchedule::AtMostMs) {
    Clock.AdvanceMs(TUpkeepSchedule::AfterInputMs / 2);
    held += TUpkeepSchedule::AfterInputMs / 2;
    QTest::keyClick(&p.Main, Qt::Key_Shift);
    upkeep.Fire();
  }
  EXPECT_EQ(held, TUpkeepSchedule::AtMostMs) << "the upkeep ran while the keys came";
  EXPECT_GT(FileSyncsSoFar(), before) << "no sync while keys came without a pause";
  // Then nothing waits, and no timer runs while the program is left alone.
  EXPECT_TRUE(upkeep.Settle(Clock));
  const uint64_t changes = FileChangesSoFar();
  Clock.AdvanceMs(3'600'000);
  QCoreApplication::processEvents();
  EXPECT_FALSE(upkeep.Waiting());
  EXPECT_EQ(FileChangesSoFar(), changes);
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

// An element shown is recorded as visited in memory at once (Back goes to
// it), and in its file with the upkeep after the key: the file's rewrite
// held up the next element a person waited for. A visit the upkeep has not
// written yet is written as the next input arrives, before any command it
// starts: the upkeep also runs within a command's dialogs and progress,
// where the leftover write would change the collection in the middle of
// that command (of one the person then cancels, too).
TEST_F(MainWindow, AVisitReachesItsFileAfterTheKeyThatShowedTheElementOrAtTheNextInput) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.Activate();
  TUpkeepTimer upkeep(p);
  ASSERT_TRUE(upkeep.Found());
  const fs::path file = p.Db().CollectionFile("info\\history.sub");
  const auto lastVisitOnDisk = [&] {
    std::ifstream in(file, std::ios::binary);
    int32_t first = 0;
    in.read(reinterpret_cast<char*>(&first), sizeof first);
    return first;
  };
  enum class TThen { Upkeep, Key, Click };
  for (const TThen then : {TThen::Upkeep, TThen::Key, TThen::Click}) {
    QTest::keyClick(&p.Main, Qt::Key_A, Qt::AltModifier);  // a new item, shown
    const int32_t added = p.Window->Engine().ElementNo;
    ASSERT_GT(added, 1);
    EXPECT_EQ(p.Db().History->BackQueue.PeekFirst(), added);
    ASSERT_NE(lastVisitOnDisk(), added) << "the visit was written within the key";
    switch (then) {
      case TThen::Upkeep:
        Clock.AdvanceMs(TUpkeepSchedule::AfterInputMs);
        upkeep.Fire();
        EXPECT_EQ(lastVisitOnDisk(), added) << "not written by the upkeep after the key";
        break;
      case TThen::Key:
        QTest::keyClick(&p.Main, Qt::Key_Shift);
        EXPECT_EQ(lastVisitOnDisk(), added) << "not written as a key arrived";
        break;
      case TThen::Click:
        QTest::mouseClick(&p.Main, Qt::LeftButton, {}, QPoint(1, 1));
        EXPECT_EQ(lastVisitOnDisk(), added) << "not written as a click arrived";
        break;
    }
  }
  // Going back changes no file at once: the visit left to the upkeep wakes
  // it all the same, and it writes the history.
  ASSERT_TRUE(upkeep.Settle(Clock));
  QTest::keyClick(&p.Main, Qt::Key_Left, Qt::AltModifier);
  const std::vector<int32_t> back = testing::QueueValues(p.Db().History->BackQueue);
  EXPECT_NE(lastVisitOnDisk(), back.front()) << "the visit was written within the key";
  EXPECT_TRUE(upkeep.Waiting()) << "a visit left to the upkeep woke none";
  Clock.AdvanceMs(TUpkeepSchedule::AfterInputMs);
  upkeep.Fire();
  EXPECT_EQ(lastVisitOnDisk(), back.front()) << "not written by the upkeep after the key";
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

// A long operation's wait text is painted at once, while no timer runs in
// its middle: a command served there could free what the operation holds
// (a tasklist sorted for the task manager was freed under the sort).
TEST_F(MainWindow, AWaitTextRunsNoTimerInTheMiddleOfAnOperation) {
  TProgram p(Settings(), Bus);
  p.Start();
  bool fired = false;
  QTimer::singleShot(0, &p.Main, [&] { fired = true; });
  ShowWaitHint("Sorting");
  EXPECT_FALSE(fired);
  ShowWaitHint("");
  QTest::qWait(1);
  EXPECT_TRUE(fired);
  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv
