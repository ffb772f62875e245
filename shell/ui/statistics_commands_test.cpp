// The statistics window, the workload calendar and the learning simulation
// as a person reaches them: the Tools menu, Ctrl+W, the statistics window's
// own menu, the grid's cells and the dialogs' buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "collection/database.h"
#include "foundation/collection_access.h"
#include "scheduling/ui/simulation_dialog.h"
#include "scheduling/ui/statistics_window.h"
#include "scheduling/ui/workload_window.h"
#include "shell/ui/main_window_fixture.h"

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
}

TEST_F(MainWindow, WorkloadCalendarFromTheKeyAndTheStatisticsMenu) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Key(Qt::Key_W, Qt::ControlModifier);
  TWorkloadForm* w = TWorkloadForm::Instance();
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
