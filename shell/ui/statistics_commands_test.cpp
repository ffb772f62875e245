// The statistics window, the workload calendar and the learning simulation
// as a person reaches them: the Tools menu, Ctrl+W, the statistics window's
// own menu, the grid's cells and the dialogs' buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "collection/database.h"
#include "collection/repetition_commit.h"
#include "foundation/collection_access.h"
#include "foundation/day_numbers.h"
#include "scheduling/ui/simulation_dialog.h"
#include "scheduling/ui/statistics_window.h"
#include "scheduling/ui/workload_window.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/status_windows.h"
#include "shell/ui/time_bar.h"
#include "shell/ui/toolbar_dock.h"
#include "testing/recording_desktop.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::Screenshot;
using testing::TProgram;

// Types into a value cell of the statistics window and presses Enter.
void TypeIntoRow(TStatsForm& stats, const char* name, const char* text) {
  QTableWidget* grid = stats.StringGrid1;
  int row = -1;
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, 0)->text() == name) row = r;
  ASSERT_GE(row, 0) << name;
  // The last edit brought the element window to the front.
  stats.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&stats));
  grid->setFocus();
  grid->setCurrentCell(row, 1);
  QTest::keyClick(grid, Qt::Key_F2);
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, grid) << "the cell is edited";
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
}

TEST_F(MainWindow, StatisticsWindowShowsAndStoresItsValues) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.ClickMenu({"MITools", "MIStatistics"});
  TStatsForm* stats = p.Main.StatisticsWindow();
  ASSERT_TRUE(stats && stats->isVisible());
  EXPECT_EQ(stats->windowTitle(), "Statistics");
  EXPECT_EQ(stats->ValueOf("Total").toStdString(), std::to_string(p.Db().DataRecord.TotalElements) + " el.");
  EXPECT_FALSE(stats->ValueOf("Date").isEmpty());
  Screenshot(*stats, "statistics_window");

  TypeIntoRow(*stats, "Rep count", "12,345,678");
  const int32_t count = p.Db().DataRecord.RepetitionCount;
  EXPECT_EQ(count, 10'000'000);
  EXPECT_EQ(stats->ValueOf("Rep count"), "10,000,000");
  TypeIntoRow(*stats, "Measured FI", "7.5");
  EXPECT_EQ(stats->ValueOf("Measured FI").left(6), "7.50% ");
  // Read only: the typed value is refused and the stored one shown again.
  {
    TAccessModeGuard access(amReadOnly);
    TypeIntoRow(*stats, "Measured FI", "50");
  }
  EXPECT_EQ(stats->ValueOf("Measured FI").left(6), "7.50% ");
  ASSERT_FALSE(Box.Errors().empty());
  EXPECT_EQ(Box.Errors().back().rfind("Cannot change Measured FI", 0), 0u);
  TypeIntoRow(*stats, "Pending", "3");
  EXPECT_EQ(Box.Informations().back(), "Pending entry cannot be modified");

  // A row dragged to the top is still filled by its name.
  stats->StringGrid1->verticalHeader()->moveSection(stats->VisualRowOf("Alarm"), 0);
  p.Db().DataRecord.TotalElements += 1;
  stats->UpdateStatistics();
  EXPECT_EQ(stats->ValueOf("Total").toStdString(), std::to_string(p.Db().DataRecord.TotalElements) + " el.");
  EXPECT_EQ(stats->ValueOf("Alarm"), "-");

  // The report through the window's menu, in the order shown.
  const std::string report = (Folder.Path() / "stats.txt").string();
  Files.Accept(report);
  stats->Command(TStatsCommand::Report)->trigger();
  std::ifstream in(report, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(text.rfind("COLLECTION STATISTICS\r\nCollection       ", 0), 0u);
  EXPECT_NE(text.find("\r\nAlarm            -\r\nDate "), std::string::npos) << text;
  EXPECT_NE(text.find("Rep count        10,000,000\r\n"), std::string::npos);
  stats->close();
  EXPECT_FALSE(stats->isVisible());
  EXPECT_EQ(p.Main.StatisticsWindow(), stats) << "closing only hides it";

  // Hidden, it reads its rows when it shows again (here as a layout that
  // holds it shows it), with what changed meanwhile.
  p.Db().DataRecord.TotalElements += 1;
  stats->UpdateStatistics();
  stats->show();
  ASSERT_TRUE(stats->isVisible());
  const auto cell = [&](const char* name) {
    for (int r = 0; r < stats->StringGrid1->rowCount(); ++r)
      if (stats->StringGrid1->item(r, 0)->text() == name) return stats->StringGrid1->item(r, 1)->text().toStdString();
    return std::string();
  };
  EXPECT_EQ(cell("Total"), std::to_string(p.Db().DataRecord.TotalElements) + " el.");
}

// The tool bar's Warrior and Help: the windows arranged in the Warrior
// layout, kept under its name, and the shipped page on statistics.
TEST_F(MainWindow, StatisticsWindowsWarriorAndHelpButtons) {
  testing::TRecordingDesktop desktop;
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  const std::string pages = testing::InstallShippedHelp();
  p.ClickMenu({"MITools", "MIStatistics"});
  TStatsForm* stats = p.Main.StatisticsWindow();
  ASSERT_TRUE(stats && stats->isVisible());
  const auto click = [&](TStatsCommand id) {
    QWidget* button = stats->ToolBar1->widgetForAction(stats->Command(id));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  };
  stats->move(400, 300);
  click(TStatsCommand::Warrior);
  EXPECT_EQ(p.Main.LayoutHistory().Peek(), "Warrior");
  const std::vector<std::string> layouts = p.Main.LayoutNames();
  EXPECT_NE(std::find(layouts.begin(), layouts.end(), "Warrior"), layouts.end()) << "kept under its name";
  EXPECT_EQ(stats->x(), 0) << "the statistics window stands at the left edge";
  Screenshot(*stats, "statistics_window_toolbar");
  click(TStatsCommand::Help);
  EXPECT_EQ(desktop.Opened, std::vector<std::string>{pages + "statistics.htm"});
}

// The workload window as Ctrl+W opens it at the professional level.
TWorkloadForm* OpenWorkload(TProgram& p) {
  p.Start();
  EXPECT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Key(Qt::Key_W, Qt::ControlModifier);
  return TWorkloadForm::Instance();
}

TEST_F(MainWindow, WorkloadCalendarFromTheKeyAndTheStatisticsMenu) {
  TProgram p(Settings(), Bus);
  TWorkloadForm* w = OpenWorkload(p);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_GE(w->Panels(), 2);
  const TCalendarMonth start = w->FirstMonth();
  EXPECT_EQ(w->SelectedDay(), p.Db().GetToday()) << "today is selected";
  Screenshot(*w, "workload_window");
  w->Command(TWorkloadCommand::Ahead)->trigger();
  EXPECT_EQ(w->FirstMonth(), MovedMonth(start, 1));
  w->Command(TWorkloadCommand::Back)->trigger();
  w->Command(TWorkloadCommand::Back)->trigger();
  EXPECT_EQ(w->FirstMonth(), MovedMonth(start, -1));
  w->Command(TWorkloadCommand::NextMode)->trigger();
  EXPECT_EQ(w->Mode(), wmItems);
  EXPECT_EQ(w->TypeCombo->currentText(), "Items only");
  w->FormatCombo->setCurrentText("Weekday");
  EXPECT_EQ(p.Main.Shell().Workload.DateFormat, " dd - ddd");
  const std::string file = (Folder.Path() / "Workload Data.txt").string();
  Files.Accept(file);
  w->Command(TWorkloadCommand::Export)->trigger();
  ASSERT_FALSE(Files.Requests().empty());
  EXPECT_TRUE(std::filesystem::exists(file));
  w->Command(TWorkloadCommand::Close)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(TWorkloadForm::Instance(), nullptr) << "closing frees it";
  EXPECT_EQ(p.Db().CollectionIni->ReadString("Workload", "Mode", ""), "Items only");

  // Again from the statistics window's menu: in the mode it was left in.
  p.ClickMenu({"MITools", "MIStatistics"});
  p.Main.StatisticsWindow()->Command(TStatsCommand::Workload)->trigger();
  ASSERT_NE(TWorkloadForm::Instance(), nullptr);
  EXPECT_EQ(TWorkloadForm::Instance()->Mode(), wmItems);
  TWorkloadForm::Instance()->close();
}

// A key on a grid of the workload window, where the keyboard focus is.
void WorkloadKey(TWorkloadForm& w, QTableWidget* grid, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  grid->setFocus();
  QTest::keyClick(grid, key, modifiers);
  QApplication::processEvents();
}

TEST_F(MainWindow, WorkloadMonthlyPageAndItsMoves) {
  TProgram p(Settings(), Bus);
  TWorkloadForm* w = OpenWorkload(p);
  ASSERT_NE(w, nullptr);
  w->resize(900, 900);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  int year, month, day;
  DecodeDate(p.Db().DayToDate(p.Db().GetToday()), year, month, day);

  // Alt+M: the year of the selected day, a panel a year, the months' figures.
  WorkloadKey(*w, w->StringGrid1, Qt::Key_M, Qt::AltModifier);
  ASSERT_TRUE(w->MonthlyShown());
  EXPECT_EQ(w->FirstYear(), year);
  EXPECT_EQ(w->YearPanelRows(), 2) << "a tall window holds two rows of years";
  const int across = w->YearPanelsAcross();
  ASSERT_GE(across, 2);
  QTableWidget* g = w->StringGrid2;
  ASSERT_EQ(g->columnCount(), across * 4);
  const TWorkloadYearPanel first = FillYearPanel(p.Db(), year, wmWorkload);
  const TWorkloadYearPanel second = FillYearPanel(p.Db(), year + 1, wmWorkload);
  EXPECT_EQ(g->item(0, 1)->text().toStdString(), first.Header);
  EXPECT_EQ(g->item(0, 5)->text().toStdString(), second.Header);
  for (int m = 0; m < 12; ++m) {
    EXPECT_EQ(g->item(m + 1, 0)->text().toStdString(), first.Months[size_t(m)].No) << m;
    EXPECT_EQ(g->item(m + 1, 2)->text().toStdString(), first.Months[size_t(m)].Value) << m;
  }
  EXPECT_EQ(g->item(13, 1)->text(), "Annual");
  EXPECT_EQ(g->item(13, 2)->text().toStdString(), first.Annual);
  EXPECT_EQ(g->item(15, 2)->text().toStdString(), first.Daily);
  EXPECT_EQ(g->item(16, 1), nullptr);
  EXPECT_EQ(g->item(17, 1)->text().toStdString(),
            FillYearPanel(p.Db(), year + across, wmWorkload).Months[0].Date)
      << "the second row of years has no header";
  Screenshot(*w, "workload_monthly");

  // Sideways a panel at a time; past the right edge the years scroll by one.
  g->setCurrentCell(3, 2);
  EXPECT_EQ(g->currentColumn(), 2);
  for (int k = 1; k < across; ++k) WorkloadKey(*w, g, Qt::Key_Right);
  EXPECT_EQ(g->currentColumn(), across * 4 - 2);
  EXPECT_EQ(w->FirstYear(), year);
  WorkloadKey(*w, g, Qt::Key_Right);
  EXPECT_EQ(w->FirstYear(), year + 1);
  EXPECT_EQ(g->currentColumn(), across * 4 - 2);
  g->setCurrentCell(5, 1);
  EXPECT_EQ(g->currentColumn(), 2) << "only value cells are selected";
  WorkloadKey(*w, g, Qt::Key_Left);
  EXPECT_EQ(w->FirstYear(), year);
  WorkloadKey(*w, g, Qt::Key_PageDown);
  EXPECT_EQ(w->FirstYear(), MoveYearPanels(year, 4, across * 2));
  WorkloadKey(*w, g, Qt::Key_PageUp);
  EXPECT_EQ(w->FirstYear(), year);
  // Mode and page: the monthly page follows the mode.
  w->Command(TWorkloadCommand::NextMode)->trigger();
  EXPECT_EQ(g->item(13, 2)->text().toStdString(), FillYearPanel(p.Db(), year, wmItems).Annual);

  // Enter: the selected month (May) begins the daily page.
  g->setCurrentCell(5, 2);
  WorkloadKey(*w, g, Qt::Key_Return);
  EXPECT_FALSE(w->MonthlyShown());
  EXPECT_EQ(w->FirstMonth(), (TCalendarMonth{5, year}));
  // Ctrl+Tab switches the pages: back at the year of the selected day.
  WorkloadKey(*w, w->StringGrid1, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_TRUE(w->MonthlyShown());
  EXPECT_EQ(w->FirstYear(), year);
  WorkloadKey(*w, g, Qt::Key_D, Qt::AltModifier);
  EXPECT_FALSE(w->MonthlyShown());
  w->Command(TWorkloadCommand::Close)->trigger();
  QApplication::processEvents();
}

TEST_F(MainWindow, WorkloadDailySelectionScrollsAtTheEdges) {
  TProgram p(Settings(), Bus);
  TWorkloadForm* w = OpenWorkload(p);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QTableWidget* g = w->StringGrid1;
  const int panels = w->Panels();
  ASSERT_GE(panels, 2);
  const TCalendarMonth start = w->FirstMonth();
  w->FocusDay(p.Db().DateToDay(start.Year, start.Month, 10));
  ASSERT_EQ(g->currentColumn(), 2);
  for (int k = 1; k < panels; ++k) WorkloadKey(*w, g, Qt::Key_Right);
  EXPECT_EQ(g->currentColumn(), panels * 4 - 2);
  EXPECT_EQ(w->FirstMonth(), start);
  // Past the last panel: the selection stays there and the months move on.
  WorkloadKey(*w, g, Qt::Key_Right);
  EXPECT_EQ(w->FirstMonth(), MovedMonth(start, 1));
  EXPECT_EQ(g->currentColumn(), panels * 4 - 2);
  EXPECT_EQ(g->currentRow(), 10);
  const TCalendarMonth last = MovedMonth(start, panels);
  EXPECT_EQ(w->SelectedDay(), p.Db().DateToDay(last.Year, last.Month, 10));
  for (int k = 1; k < panels; ++k) WorkloadKey(*w, g, Qt::Key_Left);
  EXPECT_EQ(g->currentColumn(), 2);
  // Before the first panel they move back.
  WorkloadKey(*w, g, Qt::Key_Left);
  WorkloadKey(*w, g, Qt::Key_Left);
  EXPECT_EQ(w->FirstMonth(), MovedMonth(start, -1));
  EXPECT_EQ(g->currentColumn(), 2);
  // Rows stay on the days: the header and SUM rows are not reached.
  for (int k = 0; k < 12; ++k) WorkloadKey(*w, g, Qt::Key_Up);
  EXPECT_EQ(g->currentRow(), 1);
  for (int k = 0; k < 40; ++k) WorkloadKey(*w, g, Qt::Key_Down);
  EXPECT_EQ(g->currentRow(), 31);
  // A press on the number of a day selects its value.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(4, 4)).center());
  EXPECT_EQ(g->currentRow(), 4);
  EXPECT_EQ(g->currentColumn(), 6);
  EXPECT_EQ(g->columnViewportPosition(0), 0) << "the first panel stays whole";
  Screenshot(*w, "workload_daily_scrolled");
  w->Command(TWorkloadCommand::Close)->trigger();
  QApplication::processEvents();
}

TEST_F(MainWindow, StatusBarCountersAndTheDaysMaximum) {
  TProgram p(Settings(), Bus);
  p.Start();
  TDatabase& db = p.Db();
  ASSERT_TRUE(db.CollectionOpen);
  auto* memorized = p.Main.findChild<QLabel*>("MemorizedLabel");
  auto* outstanding = p.Main.findChild<QLabel*>("OutstandingLabel");
  ASSERT_TRUE(memorized && outstanding);
  const int64_t m = db.DataRecord.MemorizedElements;
  const int64_t pending = db.PendingQueue->Count();
  const int32_t drill = db.FinalDrillQueue ? db.FinalDrillQueue->Count() : 0;
  MaxOutstanding = 0;
  db.OutstandingItems = 0;
  db.OutstandingTopics = 0;
  p.Main.UpdateStatistics();
  EXPECT_EQ(memorized->text().toStdString(), std::to_string(m) + "/" + std::to_string(m + pending));
  if (drill == 0) {
    EXPECT_EQ(outstanding->text(), "0") << "nothing due all day";
  }
  db.OutstandingItems = 3;
  db.OutstandingTopics = 1;
  p.Main.UpdateStatistics();
  EXPECT_EQ(MaxOutstanding, 4 + drill) << "the day's maximum rises";
  const std::string drillText = drill > 0 ? "+" + std::to_string(drill) : "";
  EXPECT_EQ(outstanding->text().toStdString(), "(3+1" + drillText + ")/" + std::to_string(4 + drill));
  db.OutstandingItems = 1;
  p.Main.UpdateStatistics();
  EXPECT_EQ(MaxOutstanding, 4 + drill) << "and does not fall";
  EXPECT_EQ(outstanding->text().toStdString(), "(1+1" + drillText + ")/" + std::to_string(4 + drill));
  // A new element graded and not yet stored counts already.
  db.GradingPreview.NewElements = 1;
  db.GradingPreview.PendingCorrection = -1;
  p.Main.UpdateStatistics();
  EXPECT_EQ(memorized->text().toStdString(), std::to_string(m + 1) + "/" + std::to_string(m + pending));
  EXPECT_EQ(outstanding->text().toStdString(), "(1+1" + drillText + ")/" + std::to_string(5 + drill));
  db.GradingPreview = TGradingPreview{};
  Screenshot(p.Main, "main_window_status_counters");
}

// Counts the times a widget is drawn.
class TPaintCount final : public QObject {
 public:
  explicit TPaintCount(QWidget* widget) { widget->installEventFilter(this); }
  int Count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Count;
    return false;
  }
};

// The date timer's second: the figures a grade changed show at once in the
// statistics window and the status bar; each second shows the time and the
// statistics' time rows (while a question is timed, at a tick of the
// stopwatch, the date timer sleeping), and draws the outstanding bar again
// only when its counts changed.
TEST_F(MainWindow, EachSecondShowsTheTimeAndAGradeItsFiguresDrawingOnlyWhatChanged) {
  TProgram p(Settings(), Bus);
  p.Start();
  TDatabase& db = p.Db();
  ASSERT_TRUE(db.CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  for (int i = 0; i < 2; ++i) {
    p.Key(Qt::Key_A, Qt::AltModifier);
    p.WriteQuestionAndAnswer("Question " + std::to_string(i + 1), "Answer " + std::to_string(i + 1));
  }
  Clock.AdvanceDays(3);
  db.TodayCache = 0;
  db.CountOutstanding(db.OutstandingItems, db.OutstandingTopics);
  p.ClickMenu({"MITools", "MIStatistics"});
  TStatsForm* stats = p.Main.StatisticsWindow();
  ASSERT_TRUE(stats && stats->isVisible());
  ASSERT_TRUE(p.Main.Dock()->BringToFront("Time"));
  // Window > Status bar, until the status bar window shows.
  if (!p.Main.StatusBarWindow()->isVisible()) p.ClickMenu({"MIWindow", "MIStatusBar"});
  TTimeBar* bar = p.Main.TimeBar();
  TOutstandingBarView* outstandingBar = p.Main.StatusBarWindow()->OutstandingBar;
  auto* outstanding = p.Main.findChild<QLabel*>("OutstandingLabel");
  auto* timer = p.Main.findChild<QTimer*>("DatePickerTimer");
  auto* stopwatch = p.Main.findChild<QTimer*>("RepetitionTimer");
  ASSERT_TRUE(outstanding && timer && stopwatch);
  QApplication::processEvents();
  ASSERT_TRUE(bar->isVisible() && outstandingBar->isVisible());
  const auto fire = [&](QTimer* t) {
    QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection);
    QApplication::processEvents();
  };
  const auto second = [&] {
    Clock.AdvanceMs(1000);
    fire(timer);
  };

  // A grade by keys: the figures show it without waiting for a second.
  const int32_t repetitions = db.DataRecord.RepetitionCount;
  const QString outstandingRow = stats->ValueOf("Outstanding"), outstandingText = outstanding->text();
  p.ClickMenu({"MILearn", "MISelectedStages", "MILearnOutstanding"});
  ASSERT_EQ(p.Page(), "Show Answer");
  p.LearnKey(Qt::Key_Return);
  ASSERT_EQ(p.Page(), "Grade");
  p.LearnKey(Qt::Key_4);
  ASSERT_EQ(p.Page(), "Next Repetition");
  p.LearnKey(Qt::Key_Return);
  const int32_t counted = db.DataRecord.RepetitionCount;
  ASSERT_GT(counted, repetitions);
  ASSERT_LT(counted, 1000) << "shown without separators";
  const auto cell = [&](const char* name) {
    for (int r = 0; r < stats->StringGrid1->rowCount(); ++r)
      if (stats->StringGrid1->item(r, 0)->text() == name) return stats->StringGrid1->item(r, 1)->text();
    return QString();
  };
  EXPECT_EQ(cell("Rep count").toStdString(), std::to_string(counted));
  EXPECT_NE(cell("Outstanding"), outstandingRow);
  EXPECT_NE(outstanding->text(), outstandingText);

  // The next question is timed: the stopwatch's ticks bring the seconds,
  // and the date timer sleeps until the stopwatch stops.
  ASSERT_EQ(p.Page(), "Show Answer");
  ASSERT_TRUE(stopwatch->isActive());
  EXPECT_FALSE(timer->isActive());
  const QTime timed = bar->TimePicker->time();
  const QString timedRow = cell("Time");
  Clock.AdvanceMs(1000);
  fire(stopwatch);
  EXPECT_EQ(bar->TimePicker->time(), timed.addSecs(1));
  EXPECT_NE(cell("Time"), timedRow);
  p.LearnKey(Qt::Key_Return);
  ASSERT_EQ(p.Page(), "Grade");
  EXPECT_FALSE(stopwatch->isActive());
  EXPECT_TRUE(timer->isActive());

  // Seconds with nothing changed: the time moves on, in the time bar and
  // the statistics' time row, and the rest is not drawn again.
  second();
  const QString timeRow = cell("Time");
  const QTime shownTime = bar->TimePicker->time();
  const QDate shownDate = bar->DatePicker->date();
  TPaintCount barPaints(outstandingBar), timePaints(bar->TimePicker);
  Clock.AdvanceMs(59'000);
  second();
  second();
  EXPECT_EQ(bar->TimePicker->time(), shownTime.addSecs(61));
  EXPECT_GT(timePaints.Count, 0);
  EXPECT_NE(cell("Time"), timeRow) << "the session's time goes on";
  EXPECT_EQ(bar->DatePicker->date(), shownDate);
  EXPECT_EQ(barPaints.Count, 0) << "the outstanding counts did not change";
  // A count changed: the bar is drawn again at the next second.
  db.OutstandingItems += 1;
  second();
  EXPECT_GT(barPaints.Count, 0);
  db.OutstandingItems -= 1;
  EXPECT_TRUE(p.Close());
}

TEST_F(MainWindow, SimulationRunsStopsAndResumes) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  bool modal = false;
  int stoppedAt = -1, afterStop = -1, resumedTo = -1;
  std::vector<std::string> informations;
  QTimer look;
  look.setInterval(10);
  int phase = 0;
  QObject::connect(&look, &QTimer::timeout, [&] {
    TSimDlg* d = SimDlg;
    if (!d || !d->isVisible()) return;
    switch (phase) {
      case 0:
        modal = QApplication::activeModalWidget() == d;
        Screenshot(*d, "simulation_idle");
        d->RepsPerDayEdit->setText("4");
        QTest::mouseClick(d->Start, Qt::LeftButton);
        informations = Box.Informations();
        d->RepsPerDayEdit->setText("20");
        QTest::mouseClick(d->Start, Qt::LeftButton);
        phase = 1;
        break;
      case 1:
        if (d->Run().K < 30) return;
        QTest::mouseClick(d->Stop, Qt::LeftButton);
        stoppedAt = d->Run().K;
        phase = 2;
        break;
      case 2:
        afterStop = d->Run().K;
        d->UpdateLabels();
        Screenshot(*d, "simulation_stopped");
        QTest::mouseClick(d->Resume, Qt::LeftButton);
        phase = 3;
        break;
      case 3:
        if (d->Run().K < stoppedAt + 10) return;
        resumedTo = d->Run().K;
        QTest::mouseClick(d->Close, Qt::LeftButton);
        phase = 4;
        break;
    }
  });
  look.start();
  p.ClickMenu({"MITools", "MIStatisticsMenu", "MISimulation"});
  EXPECT_TRUE(modal);
  EXPECT_EQ(informations, std::vector<std::string>{"Wrong value of planned repetitions per day [5..500]"});
  EXPECT_GE(stoppedAt, 30);
  EXPECT_EQ(afterStop, stoppedAt) << "no day after Stop";
  EXPECT_GT(resumedTo, stoppedAt) << "Resume goes on from there";
  EXPECT_EQ(SimDlg, nullptr) << "closed and freed";
}

}  // namespace
}  // namespace kv
