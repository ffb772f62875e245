// The sleep chart window driven through its paint box, keys and menus.
#include "analysis/ui/timeline_chart_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <cmath>

#include "analysis/circadian_approximation.h"
#include "analysis/timeline_fixture.h"
#include "collection/contents_services.h"
#include "testing/widget_input.h"

namespace kv {
namespace {

using testing::Block;

constexpr int32_t kDay = 9800;  // Oct 31, 2026

// Saves a picture of the window when KV_SCREENSHOTS names a folder.
void Screenshot(QWidget& w, const char* name) {
  if (const char* folder = std::getenv("KV_SCREENSHOTS")) w.grab().save(QString(folder) + "/" + name + ".png");
}

class TDateAnswer final : public TNoContents {
 public:
  TDateTime Answer = 0;
  bool AskForDate(TDateTime& date) override {
    Asked = date;
    date = Answer;
    return Answer != 0;
  }
  TDateTime Asked = 0;
};

class SleepChart : public testing::TimelineFixture {
 protected:
  void SetUp() override {
    TimelineFixture::SetUp();
    CircadianData.Clear();
    Timeline.FirstDay = kDay;
    Timeline.FileName = Path("time.tim");
  }
  void TearDown() override {
    form_.reset();
    CircadianData.Clear();
    TimelineFixture::TearDown();
  }
  void Open() {
    form_ = std::make_unique<TSleepForm>(Timeline);
    form_->show();
    form_->activateWindow();
    QApplication::setActiveWindow(form_.get());
    testing::ProcessEvents();
    Chart().TopDay = kDay;
    form_->PaintBox()->update();
    testing::ProcessEvents();
  }
  TTimelineChart& Chart() { return form_->Chart(); }
  QPoint At(int32_t day, double hour) {
    return {Chart().HourToX(hour), Chart().RowY(day) + Chart().RowHeight / 2};
  }
  void Click(int32_t day, double hour) {
    QTest::mouseClick(form_->PaintBox(), Qt::LeftButton, {}, At(day, hour));
    testing::ProcessEvents();
  }
  QColor Pixel(QPoint p) { return form_->PaintBox()->grab().toImage().pixelColor(p); }
  void Key(int key, Qt::KeyboardModifiers mods = {}) {
    QTest::keyClick(form_.get(), static_cast<Qt::Key>(key), mods);
    testing::ProcessEvents();
  }

  TDateAnswer dates;
  TSeamGuard<IContentsServices> datesGuard{ContentsSeam, &dates};
  testing::TScriptedFileDialogs files;
  std::unique_ptr<TSleepForm> form_;
};

TEST_F(SleepChart, ANightAcrossMidnightIsDrawnOnTwoRowsInTheColourOfItsMarks) {
  Timeline.GrowTo(kDay).push_back(Block(kDay + 23.0 / 24, kDay + 1 + 6.5 / 24));
  Open();
  const QColor silver(0xC0, 0xC0, 0xC0);
  // Right of 23:00 on its own row, left of 06:30 on the next; nothing between.
  EXPECT_EQ(Pixel(At(kDay, 23.5)), silver);
  EXPECT_EQ(Pixel(At(kDay + 1, 3)), silver);
  EXPECT_NE(Pixel(At(kDay + 1, 8)), silver);
  EXPECT_NE(Pixel(At(kDay, 12)), silver);
  Screenshot(*form_, "sleep_chart");

  // A click selects it (yellow); marks through the pop-up menu change its colour.
  Click(kDay + 1, 2);
  EXPECT_EQ(Chart().SelectedDay, kDay);
  EXPECT_EQ(Pixel(At(kDay, 23.5)), QColor(Qt::yellow));
  QAction* awakening = form_->Action(TChartCommand::ForcedAwakening);
  ASSERT_TRUE(form_->PopupMenu()->actions().contains(awakening));
  form_->RefreshCommands();
  EXPECT_TRUE(awakening->isChecked());
  box.Answer(mrYes, "Mark the selected block as terminated naturally?");
  awakening->trigger();
  box.Answer(mrYes, "Mark the selected block as initiated naturally?");
  form_->Action(TChartCommand::DelayedRetirement)->trigger();
  EXPECT_EQ(Timeline.Day(kDay)[0].Awakening, NaturalMark);
  EXPECT_EQ(Timeline.Day(kDay)[0].Retirement, NaturalMark);
  EXPECT_TRUE(Timeline.Modified);
  Chart().ClearSelection();
  form_->PaintBox()->update();
  EXPECT_EQ(Pixel(At(kDay, 23.5)), QColor(Qt::blue));
  // Forced awakening alone: aqua.
  box.Answer(mrYes);
  Click(kDay, 23.5);
  awakening->trigger();
  Chart().ClearSelection();
  EXPECT_EQ(Pixel(At(kDay, 23.5)), QColor(Qt::cyan));
}

TEST_F(SleepChart, TwoClicksAddABlockUnlessItIsLongOrConflicts) {
  Timeline.GrowTo(kDay + 3).push_back(Block(kDay + 3 + 2.0 / 24, kDay + 3 + 4.0 / 24));
  Open();
  Click(kDay, 22);
  EXPECT_TRUE(Chart().Adding);
  EXPECT_EQ(form_->PaintBox()->cursor().shape(), Qt::IBeamCursor);
  Click(kDay + 1, 6);
  ASSERT_EQ(Timeline.Day(kDay).size(), 1u);
  EXPECT_NEAR((Timeline.Day(kDay)[0].End - Timeline.Day(kDay)[0].Start) * 24, 8, 0.05);
  EXPECT_FALSE(Chart().Adding);

  struct Case {
    const char* name;
    int32_t day1;
    double hour1;
    int32_t day2;
    double hour2;
  } refused[] = {
      {"17 hours", kDay + 1, 8, kDay + 2, 1},
      {"the same spot", kDay + 1, 12, kDay + 1, 12},
      {"across a block of the next day", kDay + 2, 22, kDay + 3, 6},
      {"enclosing the start of a block", kDay + 1, 7, kDay, 21},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const int64_t before = Timeline.BlockCount();
    Click(c.day1, c.hour1);
    Click(c.day2, c.hour2);
    EXPECT_EQ(Timeline.BlockCount(), before);
    EXPECT_FALSE(Chart().Adding);
  }
  // Esc cancels an adding instead of closing the window.
  Click(kDay + 5, 10);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Chart().Adding);
  EXPECT_TRUE(form_->isVisible());
}

TEST_F(SleepChart, TabAndShiftTabWalkThroughTheBlocks) {
  Timeline.GrowTo(kDay).push_back(Block(kDay + 0.1, kDay + 0.2));
  Timeline.GrowTo(kDay + 2).push_back(Block(kDay + 2.1, kDay + 2.2));
  Timeline.GrowTo(kDay + 2).push_back(Block(kDay + 2.5, kDay + 2.6));
  Open();
  Key(Qt::Key_Tab);
  EXPECT_EQ(std::pair(Chart().SelectedDay, Chart().SelectedIndex), std::pair(kDay + 2, size_t{1}));
  Key(Qt::Key_Tab);  // past the last block: the first day's first
  EXPECT_EQ(std::pair(Chart().SelectedDay, Chart().SelectedIndex), std::pair(kDay, size_t{0}));
  Key(Qt::Key_Tab);
  EXPECT_EQ(std::pair(Chart().SelectedDay, Chart().SelectedIndex), std::pair(kDay + 2, size_t{0}));
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Chart().SelectedDay, kDay);
  Chart().ClearSelection();
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(std::pair(Chart().SelectedDay, Chart().SelectedIndex), std::pair(kDay, size_t{0}));

  // Del deletes the selected block after the question; the day stays.
  box.Answer(mrYes, "Delete selected block?");
  Key(Qt::Key_Delete);
  EXPECT_TRUE(Timeline.Day(kDay).empty());
  EXPECT_EQ(Chart().SelectedDay, 0);
  EXPECT_EQ(form_->ScrollBar()->maximum(), kDay + 2);
}

TEST_F(SleepChart, LabelsShowLengthAndShiftOnlyAfterApproximations) {
  // 23:15 to 07:30: fractions a single float holds exactly.
  Timeline.GrowTo(kDay).push_back(Block(kDay + 0.96875, kDay + 1.3125));
  Timeline.GrowTo(kDay + 1).push_back(Block(kDay + 1.96875, kDay + 2.3125));
  Open();
  EXPECT_EQ(Chart().DayLabel(kDay).substr(Chart().DayLabel(kDay).find(": ")), ": 7+0 min.");
  form_->Action(TChartCommand::Approximations)->trigger();
  EXPECT_FALSE(CircadianData.Empty());
  CircadianData.Days[kDay - 1].Shift = -0.05;
  CircadianData.Days[kDay].Shift = 0.05;
  EXPECT_NE(Chart().DayLabel(kDay).find("-3 min."), std::string::npos);
  EXPECT_NE(Chart().DayLabel(kDay + 1).find("+3 min."), std::string::npos);
  // Info mode shows the block data of the first block of the top row.
  form_->Action(TChartCommand::Info)->trigger();
  form_->PaintBox()->grab();
  const std::vector<std::string> panel = Chart().InfoPanel();
  ASSERT_GE(panel.size(), 5u);
  EXPECT_EQ(panel[3], "Block=[23:15 - 07:30]");
  EXPECT_EQ(panel[4], "Length=08:15");
  Screenshot(*form_, "sleep_chart_info");
}

TEST_F(SleepChart, AnHourFarOutsideTheDayIsDrawnAtMidnightWithoutAMessage) {
  Open();
  // Optimum hours far beyond any day, as a drift carried over years gives.
  TCircadianDay far;
  far.OptimumRetirement = 3000;
  far.OptimumArising = 5000;
  CircadianData.Days.assign(kDay + 1, far);
  CircadianData.FirstDay = kDay;
  CircadianData.TimelineVersion = Timeline.Version();
  form_->PaintBox()->grab();
  form_->PaintBox()->grab();
  EXPECT_TRUE(box.Shown().empty()) << testing::JoinedLines(box.Texts());
  EXPECT_EQ(Chart().HourToX(5000), TTimelineChart::Left);
}

// A drift carried over from an earlier computation can take an hour far
// outside the day: the command that computes says so once; the repaints
// that follow raise nothing.
TEST_F(SleepChart, AnHourOutOfRangeInTheComputationIsReportedOnceByTheCommand) {
  Timeline.GrowTo(kDay + 1);
  Open();
  TCircadianDay drifting;
  drifting.Shift = 48000;  // hours a day: 2000 days' worth
  CircadianData.Days.assign(kDay + 1, drifting);
  CircadianData.FirstDay = kDay;
  CircadianData.TimelineVersion = Timeline.Version();
  form_->Action(TChartCommand::Approximations)->trigger();
  testing::ProcessEvents();
  EXPECT_EQ(box.Errors(), std::vector<std::string>{"Wrong hour 1999"});
  form_->PaintBox()->grab();
  form_->PaintBox()->grab();
  EXPECT_EQ(box.Shown().size(), 1u) << testing::JoinedLines(box.Texts());
}

TEST_F(SleepChart, FileCommandsSaveSilentlyOpenAndGoToADay) {
  Timeline.GrowTo(kDay).push_back(Block(kDay + 0.1, kDay + 0.2));
  Timeline.Modified = true;
  Open();
  // New saves the changed timeline without a question first.
  QAction* newItem = testing::MenuPathItem(form_->MenuBar()->actions()[0]->menu(), {"New"});
  ASSERT_NE(newItem, nullptr);
  newItem->trigger();
  EXPECT_EQ(Read(Path("time.tim")), testing::BlockBytes({Block(kDay + 0.1, kDay + 0.2)}));
  EXPECT_EQ(Timeline.BlockCount(), 0);
  EXPECT_EQ(form_->windowTitle().toStdString(), "Sleep schedule [noname.tim]");

  // Save of the unnamed log asks for a name.
  files.Accept(Path("sleep/mine.txt"));
  std::filesystem::create_directories(folder.Path() / "sleep");
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(std::filesystem::exists(Path("sleep/mine.tim")));
  EXPECT_FALSE(Timeline.Modified);

  // Open reads another log and computes its approximation.
  Write(Path("other.tim"), testing::BlockBytes({Block(kDay + 40 + 23.0 / 24, kDay + 41 + 7.0 / 24)}));
  files.Accept(Path("other.tim"));
  Key(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(Timeline.BlockCount(), 1);
  EXPECT_FALSE(CircadianData.Empty());
  EXPECT_EQ(files.Requests().back().Filter, "Time block file|*.tim");

  dates.Answer = TimelineDateOf(kDay + 40);
  Key(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(Chart().TopDay, kDay + 40);
  EXPECT_EQ(form_->ScrollBar()->value(), kDay + 40);
  EXPECT_EQ(dates.Asked, TimelineDateOf(Timeline.FirstDay));  // the last page, no earlier than the first day

  form_->Action(TChartCommand::EMail)->trigger();
  ASSERT_FALSE(box.Informations().empty());
  EXPECT_EQ(box.Informations().back(), "This is not a sleep timeline. We are only interested in sleep research data");
}

}  // namespace
}  // namespace kv
