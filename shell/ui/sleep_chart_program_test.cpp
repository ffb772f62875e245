// The sleep chart run on its own, as its desktop entry starts it: the
// program started with the sleep-chart option through the start-up routine
// of main(), offscreen. It opens no collection, keeps a sleep log of the
// user's in the sleep folder, saves it only after asking, and keeps its
// window, the log shown and the user's name for the next start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <functional>

#include "analysis/circadian_approximation.h"
#include "analysis/timeline.h"
#include "analysis/ui/timeline_chart_window.h"
#include "collection/database.h"
#include "foundation/desktop_integration.h"
#include "foundation/system_info.h"
#include "platform/ini_file.h"
#include "shell/ui/main_window_fixture.h"
#include "shell/ui/start_up.h"
#include "testing/recording_mail.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::MainWindow;
using testing::WhenModalDialog;

class SleepChartProgram : public MainWindow {
 protected:
  SleepChartProgram() { Reset(); }
  ~SleepChartProgram() override { Reset(); }
  static void Reset() {
    Timeline = TTimeline{};
    CircadianData.Clear();
  }
  // The program started as the desktop entry starts it; act runs on the
  // chart once it stands and closes it. False when no chart came.
  bool Run(const std::vector<std::string>& args, const std::function<void(TSleepForm&)>& act) {
    bool seen = false;
    WhenModalDialog<TSleepForm>([&](TSleepForm& chart) {
      seen = true;
      act(chart);
    });
    EXPECT_EQ(StartProgram(args), 0);
    QApplication::processEvents();
    return seen;
  }
  // Two clicks on the chart: a block from the hour of one day to the hour
  // of the next.
  static void AddNight(TSleepForm& chart, int32_t day, double from, double to) {
    TTimelineChart& c = chart.Chart();
    const auto at = [&](int32_t d, double hour) { return QPoint(c.HourToX(hour), c.RowY(d) + c.RowHeight / 2); };
    QTest::mouseClick(chart.PaintBox(), Qt::LeftButton, {}, at(day, from));
    QTest::mouseClick(chart.PaintBox(), Qt::LeftButton, {}, at(day + 1, to));
    QApplication::processEvents();
  }
  static void Escape(TSleepForm& chart) {
    QTest::keyClick(&chart, Qt::Key_Escape);
    QApplication::processEvents();
  }
  fs::path SleepFolder() const { return Folder.Path() / "program" / "sleep"; }
  fs::path SettingsFile() const { return Folder.Path() / "program" / "bin" / "sleepchart.ini"; }
};

// E-mail hands the log shown, saved as the chart shows it, to the mail
// program as an attachment; the user names the addressee there.
TEST_F(SleepChartProgram, EMailHandsTheSleepLogToTheMailProgram) {
  const std::string user = GetComputerNameText() + "-" + GetWindowsUserName();
  const fs::path log = SleepFolder() / (user + ".tim");
  const int32_t today = TimelineDayOf(Date());
  testing::TRecordingMail mail;
  ASSERT_TRUE(Run({SleepChartOption}, [&](TSleepForm& chart) {
    QAction* email = chart.Action(TChartCommand::EMail);
    ASSERT_TRUE(email->isVisible() && email->isEnabled());
    AddNight(chart, today, 23, 6.5);
    email->trigger();
    Escape(chart);
  }));
  ASSERT_EQ(mail.Runs.size(), 1u) << testing::JoinedLines(Box.Texts());
  EXPECT_EQ(mail.Attachments(), std::vector<std::string>{log.string()});
  EXPECT_EQ(mail.Option("--subject"), "Sleep log " + log.filename().string());
  EXPECT_EQ(TTempFolder::Read(log).size(), sizeof(TTimelineBlock)) << "the night added went with it";
  EXPECT_TRUE(Box.Texts().empty()) << testing::JoinedLines(Box.Texts());
}

TEST_F(SleepChartProgram, TheChartAloneKeepsTheUsersSleepLogAndItsWindowAcrossStarts) {
  const std::string user = GetComputerNameText() + "-" + GetWindowsUserName();
  const fs::path log = SleepFolder() / (user + ".tim");
  const int32_t today = TimelineDayOf(Date());
  // The first start: an empty log of the user's, saved when the user says so.
  Box.Answer(mrYes, "Save sleep data\r\nFile=" + log.string());
  ASSERT_TRUE(Run({SleepChartOption}, [&](TSleepForm& chart) {
    EXPECT_EQ(Database, nullptr) << "no collection object, no collection";
    EXPECT_EQ(chart.windowTitle().toStdString(), "Sleep schedule [" + log.string() + "]");
    EXPECT_EQ(chart.Pages()->tabText(0), "Sleep log");
    EXPECT_TRUE(fs::is_directory(SleepFolder()));
    AddNight(chart, today, 23, 6.5);
    ASSERT_EQ(Timeline.Day(today).size(), 1u);
    chart.resize(900, 700);
    testing::Screenshot(chart, "sleep_chart_alone");
    Escape(chart);
    EXPECT_FALSE(chart.isVisible());
  }));
  EXPECT_EQ(TTempFolder::Read(log).size(), sizeof(TTimelineBlock));
  {
    TIniFile ini(SettingsFile().string());
    EXPECT_EQ(ini.ReadString("Name", "User", ""), user);
    EXPECT_EQ(ini.ReadString("Path", "Sleep data", ""), log.string());
    EXPECT_EQ(ini.ReadInteger("State", "Width", 0), 900);
    EXPECT_EQ(ini.ReadInteger("State", "Height", 0), 700);
    EXPECT_EQ(ini.ReadInteger("State", "Top day", 0), today);
  }
  EXPECT_TRUE(fs::exists(UserDataFolder() + "/applications/kelvandor-sleep-chart.desktop"));
  EXPECT_NE(TTempFolder::Read(UserDataFolder() + "/mime/packages/kelvandor-sleep-log.xml").find("*.tim"),
            std::string::npos);

  // The next start shows the log and the window as they were left, under
  // the name the user gave itself; unchanged, it closes without a question.
  {
    TIniFile ini(SettingsFile().string());
    ini.WriteString("Name", "User", "Ann");
  }
  Reset();
  ASSERT_TRUE(Run({SleepChartOption}, [&](TSleepForm& chart) {
    EXPECT_EQ(Timeline.FileName, log.string());
    EXPECT_EQ(Timeline.Day(today).size(), 1u);
    EXPECT_EQ(chart.size(), QSize(900, 700));
    EXPECT_EQ(chart.Chart().TopDay, today);
    Escape(chart);
    EXPECT_FALSE(chart.isVisible());
  }));
  EXPECT_EQ(Box.Shown().size(), 1u) << "only the first save asked";
  EXPECT_EQ(TIniFile(SettingsFile().string()).ReadString("Name", "User", ""), "Ann");

  // A log opened from the file manager: Cancel keeps the chart open, No
  // lets the change go; the log shown is the one remembered.
  const fs::path other = Folder.Path() / "logs" / "night.tim";
  TTempFolder::Write(other, TTempFolder::Read(log));
  Reset();
  Box.Answer(mrCancel, "Save sleep data\r\nFile=" + other.string());
  Box.Answer(mrNo, "Save sleep data");
  ASSERT_TRUE(Run({SleepChartOption, other.string()}, [&](TSleepForm& chart) {
    EXPECT_EQ(chart.windowTitle().toStdString(), "Sleep schedule [" + other.string() + "]");
    AddNight(chart, today + 1, 22, 5);
    ASSERT_EQ(Timeline.Day(today + 1).size(), 1u);
    Escape(chart);
    EXPECT_TRUE(chart.isVisible()) << "cancelled";
    Escape(chart);
    EXPECT_FALSE(chart.isVisible());
  }));
  EXPECT_EQ(TTempFolder::Read(other), TTempFolder::Read(log)) << "not saved";
  EXPECT_EQ(TIniFile(SettingsFile().string()).ReadString("Path", "Sleep data", ""), other.string());
  EXPECT_TRUE(Box.Errors().empty()) << testing::JoinedLines(Box.Errors());
}

}  // namespace
}  // namespace kv
