// The repetition timeline in the running program: repetitions recorded
// through the element window's host, the chart opened from Tools > Timeline,
// and the timeline saved with the collection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "analysis/timeline.h"
#include "analysis/ui/planner_window.h"
#include "analysis/ui/timeline_chart_window.h"
#include "collection/database.h"
#include "element_window/element_window_host.h"
#include "shell/ui/main_window_fixture.h"

namespace kv {
namespace {

using testing::MainWindow;
using testing::TProgram;

TEST_F(MainWindow, TimelineShowsTheRepetitionsAndSavesThemWithTheCollection) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  // The Tools menu is offered from the professional level on.
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  const std::string file = p.Db().CollectionFile("stats\\time.tim");
  // A repetition, as the element window reports it.
  ElementWindowHostSeam->RecordActivityTime();
  int64_t shown = -1;
  std::string title;
  ASSERT_TRUE(testing::WithModalDialog<TSleepForm>([&] { p.ClickMenu({"MITools", "MITime"}); },
                                                   [&](TSleepForm& chart) {
                                                     title = chart.windowTitle().toStdString();
                                                     shown = Timeline.BlockCount();
                                                     testing::Screenshot(chart, "repetition-timeline");
                                                   }));
  EXPECT_EQ(title, "Repetition timeline");
  EXPECT_EQ(shown, 1);  // the open block was closed before the chart showed
  // Closing the chart saved the timeline into the collection's file.
  EXPECT_EQ(std::filesystem::file_size(file), sizeof(TTimelineBlock));
  EXPECT_FALSE(Timeline.Modified);

  // Another repetition is saved when the collection closes.
  Clock.AdvanceDays(0.1);
  ElementWindowHostSeam->RecordActivityTime();
  p.Db().CloseCollection();
  EXPECT_EQ(std::filesystem::file_size(file), 2 * sizeof(TTimelineBlock));
  EXPECT_EQ(Box.Errors(), std::vector<std::string>{});
}

TEST_F(MainWindow, PlanOpensThePlannerOnTheLastUsedPlan) {
  TProgram p(Settings(), Bus);
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.ClickMenu({"MITools", "MIPlan"});
  ASSERT_NE(PlanDlg(), nullptr);
  EXPECT_TRUE(PlanDlg()->isVisible());
  EXPECT_EQ(PlanDlg()->Planner().ListName, "Default schedule");
  testing::Screenshot(*PlanDlg(), "planner-program");
  // The planner's alarm is the main window's.
  PlanDlg()->Planner().Row = 1;
  Box.Input("3");
  PlanDlg()->Action(TPlanCommand::AlarmSet)->trigger();
  EXPECT_GT(p.Main.Shell().Alarm().AlarmTime, 0);
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_EQ(Box.Informations().back().rfind("Alarm set to go off in 3:00 min.", 0), 0u);
  PlanDlg()->close();
  QApplication::processEvents();
  EXPECT_EQ(PlanDlg(), nullptr);
}

}  // namespace
}  // namespace kv
