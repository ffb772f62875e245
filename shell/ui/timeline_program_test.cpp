// The repetition timeline in the running program: repetitions recorded
// through the element window's host, the chart opened from Tools > Timeline,
// its file commands, and the timeline saved with the collection (never when
// the collection is read-only).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>

#include "analysis/circadian_approximation.h"
#include "analysis/timeline.h"
#include "analysis/ui/planner_window.h"
#include "analysis/ui/timeline_chart_window.h"
#include "collection/database.h"
#include "element_window/element_window_host.h"
#include "platform/ini_file.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/immutable_file.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

using testing::MainWindow;
using testing::TProgram;

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The .tim records of blocks, each [start, end] as timeline values.
std::string TimBytes(const std::vector<std::pair<double, double>>& blocks) {
  std::string bytes;
  for (const auto& [start, end] : blocks) {
    TTimelineBlock b;
    b.Start = static_cast<float>(start);
    b.End = static_cast<float>(end);
    bytes.append(reinterpret_cast<const char*>(&b), sizeof b);
  }
  return bytes;
}

// A command of the chart's File menu, as the user clicks it.
void ChartFileCommand(TSleepForm& chart, const char* caption) {
  QAction* item = testing::MenuPathItem(chart.MenuBar()->actions()[0]->menu(), {caption});
  ASSERT_NE(item, nullptr) << caption;
  item->trigger();
  QApplication::processEvents();
}

// The program on its collection at the level that offers Tools > Timeline.
void StartProfessional(TProgram& p) {
  p.Start();
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
}

// The chart from Tools > Timeline: act runs while it is up, then it is
// closed as Esc closes it. False when it never came.
bool WithChart(TProgram& p, const std::function<void(TSleepForm&)>& act) {
  return testing::WithModalDialog<TSleepForm>([&] { p.ClickMenu({"MITools", "MITime"}); }, act);
}

// The program's working folder for the scope of a test.
class TWorkingFolder {
 public:
  explicit TWorkingFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::create_directories(folder);
    fs::current_path(folder);
  }
  ~TWorkingFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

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

TEST_F(MainWindow, TimelineSaveAsKeepsTheSessionsBlocksInTheCollection) {
  TProgram p(Settings(), Bus);
  StartProfessional(p);
  const std::string own = p.Db().CollectionFile("stats\\time.tim");
  // A repetition of this session: its block is in memory only.
  ElementWindowHostSeam->RecordActivityTime();
  const std::string copy = Base("copy.tim");
  Files.Accept(copy);
  ASSERT_TRUE(WithChart(p, [&](TSleepForm& chart) {
    ChartFileCommand(chart, "Save As");
    EXPECT_EQ(chart.windowTitle().toStdString(), "Sleep schedule [" + copy + "]");
  }));
  // The chart closed on the copy: the collection's timeline came back from
  // its file with the session's block.
  EXPECT_EQ(Timeline.FileName, own);
  EXPECT_EQ(Timeline.BlockCount(), 1);
  EXPECT_EQ(fs::file_size(copy), sizeof(TTimelineBlock));
  EXPECT_EQ(FileBytes(own), FileBytes(copy));
  EXPECT_EQ(Box.Errors(), std::vector<std::string>{});
}

// A save of the collection's timeline that fails keeps the session's block:
// Save As stops, and the chart closes on the collection's timeline only when
// the user lets the unsaved block go.
TEST_F(MainWindow, TimelineSaveAsThatCannotSaveTheCollectionsFileKeepsItsBlocks) {
  TProgram p(Settings(), Bus);
  StartProfessional(p);
  const std::string own = p.Db().CollectionFile("stats\\time.tim");
  if (!fs::exists(own)) std::ofstream(own, std::ios::binary).flush();
  // The copy kept before the file is replaced cannot be written.
  fs::create_directories(fs::path(own).replace_extension(".~ti"));
  ElementWindowHostSeam->RecordActivityTime();
  const std::string copy = Base("copy.tim");
  const std::string question = "The sleep data was not saved:\r\n" + own + "\r\n\r\nGo on without saving it? No keeps it in the chart.";
  Files.Accept(copy);
  bool stayed = false;
  ASSERT_TRUE(WithChart(p, [&](TSleepForm& chart) {
    Box.Answer(mrNo, question);
    ChartFileCommand(chart, "Save As");
    EXPECT_EQ(chart.windowTitle().toStdString(), "Repetition timeline") << "the chart stays on the collection's timeline";
    // Closing tries again; No keeps the chart open, Yes lets it close.
    Box.Answer(mrNo, question);
    chart.reject();
    stayed = chart.isVisible();
    Box.Answer(mrYes, question);
    chart.reject();
  }));
  EXPECT_TRUE(stayed);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(Timeline.FileName, own);
  EXPECT_EQ(Timeline.BlockCount(), 1) << "the session's block is kept for the next save";
}

TEST_F(MainWindow, ANewTimelineIsSavedOnlyUnderANameTheUserGives) {
  TWorkingFolder cwd(Folder.Path() / "cwd");
  TProgram p(Settings(), Bus);
  StartProfessional(p);
  const std::string own = p.Db().CollectionFile("stats\\time.tim");
  ElementWindowHostSeam->RecordActivityTime();
  const std::string named = Base("new.tim");
  bool stayedOpen = false, closed = false;
  ASSERT_TRUE(WithChart(p, [&](TSleepForm& chart) {
    // New first saves the collection's timeline.
    ChartFileCommand(chart, "New");
    EXPECT_EQ(fs::file_size(own), sizeof(TTimelineBlock));
    // Closing asks about the new log; Cancel stays.
    Box.Answer(mrCancel, "Save sleep data\r\nFile=noname.tim");
    chart.reject();
    stayedOpen = chart.isVisible();
    // Yes asks for its name.
    Box.Answer(mrYes, "Save sleep data\r\nFile=noname.tim");
    Files.Accept(named);
    chart.reject();
    closed = !chart.isVisible();
  }));
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(fs::exists(named));
  EXPECT_FALSE(fs::exists(fs::current_path() / "noname.tim"));
  EXPECT_EQ(Timeline.FileName, own);
  EXPECT_EQ(Timeline.BlockCount(), 1);

  // No: the new log is dropped and nothing is written.
  ASSERT_TRUE(WithChart(p, [&](TSleepForm& chart) {
    ChartFileCommand(chart, "New");
    Box.Answer(mrNo, "Save sleep data\r\nFile=noname.tim");
    chart.reject();
    closed = !chart.isVisible();
  }));
  EXPECT_TRUE(closed);
  EXPECT_TRUE(fs::is_empty(fs::current_path()));
  EXPECT_EQ(Timeline.BlockCount(), 1);
  EXPECT_EQ(Box.PendingAnswers(), 0u);
  EXPECT_EQ(Box.Errors(), std::vector<std::string>{});
}

TEST_F(MainWindow, ASleepLogsApproximationIsNotDrawnOverTheCollectionsTimeline) {
  TProgram p(Settings(), Bus);
  StartProfessional(p);
  // Three weeks of nights in 2001, each an hour later than the one before.
  std::vector<std::pair<double, double>> nights;
  const int32_t first = TimelineDayOf(EncodeDate(2001, 3, 1));
  for (int d = 0; d < 21; ++d) {
    const double start = first + d + (22.0 + d) / 24;
    nights.emplace_back(start, start + 8.0 / 24);
  }
  const fs::path log = Folder.Path() / "drift.tim";
  WriteBytes(log, TimBytes(nights));
  Files.Accept(log.string());
  double extrapolated = 0;
  ASSERT_TRUE(WithChart(p, [&](TSleepForm& chart) {
    ChartFileCommand(chart, "Open");
    extrapolated = OptimumHoursOfDay(TimelineDayOf(Now())).second;
  }));
  // Carried over the 25 years to today, the log's drift is far beyond any
  // hour of the day.
  ASSERT_GT(std::fabs(extrapolated), 1000);

  // The collection's timeline is shown without the log's lines and labels,
  // and nothing is reported from its painting.
  std::string label;
  ASSERT_TRUE(WithChart(p, [&](TSleepForm& chart) {
    chart.PaintBox()->grab();
    label = chart.Chart().DayLabel(TimelineDayOf(Now()));
    testing::Screenshot(chart, "timeline-after-sleep-log");
  }));
  EXPECT_TRUE(CircadianData.Empty());
  EXPECT_EQ(label.substr(label.find(": ")), ": 7+0 min.");
  EXPECT_EQ(Box.Errors(), std::vector<std::string>{});
  CircadianData.Clear();
}

TEST_F(MainWindow, AReadOnlyCollectionsTimelineIsReadAsItIsAndNeverWritten) {
  struct Case {
    const char* name;
    bool protectKno;  // read-only by its write-protected .kno, else by its access mode
  } cases[] = {{"read-only access", false}, {"write-protected collection file", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string kno, settings;
    fs::path tim;
    {
      TProgram p(Settings(), Bus);
      p.Start();
      ASSERT_TRUE(p.Db().CollectionOpen);
      kno = p.Db().KnoPath();
      tim = p.Db().CollectionFile("stats\\time.tim");
      settings = p.Db().CollectionFile("collection.ini");
      ASSERT_TRUE(p.Close());
    }
    {
      TIniFile ini(settings);
      ini.WriteInteger("Access", "Mode", c.protectKno ? amFullAccess : amReadOnly);
      ini.WriteInteger("Access", "Level", ulProfessional);  // Tools > Timeline
      ini.UpdateFile();
    }
    const double today = TimelineDayOf(Now());
    const std::string original = TimBytes({{today + 0.4, today + 0.45}});
    if (fs::exists(tim)) fs::permissions(tim, fs::perms::owner_write, fs::perm_options::add);
    WriteBytes(tim, original);
    fs::remove(fs::path(tim).replace_extension(".~ti"));
    fs::permissions(tim, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    testing::TImmutableFile protectedKno(kno);
    if (c.protectKno && !protectedKno.Set()) {
      std::cout << "no write-protected files here: " << c.name << " left out\n";
      continue;
    }
    Box.Clear();
    TProgram p(Settings(), Bus);
    p.Main.StartUp({kno});
    QApplication::processEvents();
    ASSERT_TRUE(p.Db().CollectionOpen);
    ASSERT_TRUE(p.Db().IsReadOnly());
    // Read as it is: no question about its protection, which stays.
    EXPECT_EQ(Timeline.BlockCount(), 1);
    for (const std::string& text : Box.Texts()) EXPECT_EQ(text.find("read-only protection"), std::string::npos) << text;
    EXPECT_EQ(fs::status(tim).permissions() & fs::perms::owner_write, fs::perms::none);

    // The chart's Save and its closing write nothing into the collection.
    ASSERT_TRUE(WithChart(p, [&](TSleepForm& chart) {
      Timeline.Modified = true;
      ChartFileCommand(chart, "Save");
    }));
    EXPECT_EQ(FileBytes(tim), original);
    EXPECT_FALSE(fs::exists(fs::path(tim).replace_extension(".~ti")));
    // Refused at Save, and again at the closing.
    const std::vector<std::string> informations = Box.Informations();
    EXPECT_EQ(std::count_if(informations.begin(), informations.end(),
                            [](const std::string& text) {
                              return text.rfind("The timeline is not saved: the collection is open read-only.", 0) == 0;
                            }),
              2);
    EXPECT_EQ(Box.Errors(), std::vector<std::string>{});
    ASSERT_TRUE(p.Close());
    EXPECT_EQ(FileBytes(tim), original);
    fs::permissions(tim, fs::perms::owner_write, fs::perm_options::add);
  }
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
