// The analysis window as the program offers it: the Tools menu, its key,
// the statistics window's button, the refresh after a repetition and the
// closing of the collection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "analysis/ui/analysis_window.h"
#include "collection/database.h"
#include "element_window/element_window_host.h"
#include "scheduling/algorithm.h"
#include "scheduling/ui/statistics_window.h"
#include "shell/ui/main_window_fixture.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::Screenshot;
using testing::TProgram;

void FreeClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST_F(MainWindow, AnalysisOpensFromTheToolsMenuTheKeyAndTheStatisticsWindow) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.ClickMenu({"MITools", "MIAnalysis"});
  TAnalysisDlg* w = TAnalysisDlg::Instance();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_EQ(w->windowTitle(), "Analysis");
  Screenshot(*w, "analysis_window");
  p.Key(Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(TAnalysisDlg::Instance(), w) << "the open window comes to the front";

  // After a repetition the element window has the shown page rebuilt.
  w->Notebook->setCurrentIndex(apMatrices);
  w->MatrixTabSet->setCurrentIndex(1);
  Algorithm.State().Committed().SetRF(4, 6, 3456);
  ElementWindowHostSeam->RefreshAnalysisAndWorkload();
  EXPECT_EQ(w->StringGrid1->item(5, 3)->text(), "3.46");

  w->close();
  FreeClosedWindows();
  ASSERT_EQ(TAnalysisDlg::Instance(), nullptr);
  p.ClickMenu({"MITools", "MIStatistics"});
  TStatsForm* stats = p.Main.StatisticsWindow();
  ASSERT_TRUE(stats->Command(TStatsCommand::Analysis)->isEnabled());
  stats->Command(TStatsCommand::Analysis)->trigger();
  ASSERT_NE(TAnalysisDlg::Instance(), nullptr);
  EXPECT_EQ(TAnalysisDlg::Instance()->Page(), apMatrices) << "the page of the last closing";

  // Closing the collection closes the window with it.
  p.Main.Shell().Collections().CloseCollection();
  FreeClosedWindows();
  EXPECT_EQ(TAnalysisDlg::Instance(), nullptr);
  EXPECT_FALSE(p.Main.Action("MIAnalysis")->isEnabled());
}

}  // namespace
}  // namespace kv
