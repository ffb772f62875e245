// The Time toolbar's engine with a fixed clock: the repetition stopwatch,
// the learning date and the plan alarm.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "foundation/message_box.h"
#include "platform/ini_file.h"
#include "shell/learning_date.h"
#include "shell/plan_alarm.h"
#include "shell/repetition_stopwatch.h"
#include "shell/shell_fixture.h"

namespace kv {
namespace {

using testing::TShellFixture;

TEST(Stopwatch, EachQuestionAddsItsTimeUpToOneMinute) {
  TFixedClock clock(EncodeDate(2024, 3, 1));
  TSeamGuard<IClock> guard(ClockSeam, &clock);
  TRepetitionStopwatch watch;
  double repetitionTime = 0.25 / 1440;  // a quarter minute so far today

  watch.Start(false, repetitionTime);
  clock.AdvanceMs(10 * 60 * 1000);  // a question left open for ten minutes
  watch.Start(false, repetitionTime);  // already running: nothing
  watch.Stop(repetitionTime);
  EXPECT_DOUBLE_EQ(watch.LastResponseTime(), OneMinute);
  EXPECT_DOUBLE_EQ(repetitionTime, 1.25 / 1440);

  watch.Start(false, repetitionTime);
  clock.AdvanceMs(12345);
  EXPECT_EQ(watch.DisplayText(), " 01:27.345");  // the day's time runs on in the display
  watch.Stop(repetitionTime);
  EXPECT_NEAR(watch.LastResponseTime() * 86400, 12.345, 1e-6);
  watch.Stop(repetitionTime);  // stopped: nothing
  EXPECT_NEAR(repetitionTime * 86400, 75 + 12.345, 1e-6);

  // Started by hand, keeping its own count (0 here): nothing is taken away.
  TRepetitionStopwatch manual;
  manual.Start(true, repetitionTime);
  clock.AdvanceMs(5000);
  manual.Stop(repetitionTime);
  EXPECT_EQ(manual.LastResponseTime(), 0);
  EXPECT_NEAR(repetitionTime * 86400, 75 + 12.345, 1e-6);
}

TEST(Stopwatch, TheShellCountsQuestionsIntoTheCollectionsDay) {
  TShellFixture f;
  ASSERT_TRUE(f.Start());
  f.Shell->StartStopwatch(false);
  EXPECT_TRUE(f.View.StopwatchRunning);
  f.Clock.AdvanceMs(4000);
  f.Shell->StopStopwatch();
  EXPECT_FALSE(f.View.StopwatchRunning);
  EXPECT_NEAR(f.Db().Settings.DayRepTime * 86400, 4, 1e-6);
  EXPECT_NEAR(f.Shell->LastResponseTime() * 86400, 4, 1e-6);
  // A question still timed when the collection closes is counted too.
  f.Shell->StartStopwatch(false);
  f.Clock.AdvanceMs(3000);
  ASSERT_TRUE(f.Restart());
  EXPECT_NEAR(f.Db().Settings.DayRepTime * 86400, 7, 1e-6);
}

class LearningDate : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(F.Start()); }
  // Picks the system's date plus days.
  TDatePick Pick(double days) { return F.Shell->PickDate(F.Clock.Now() + days); }
  TShellFixture F;
};

TEST_F(LearningDate, TomorrowMovesTheProgramsTodayAndRecountsWithoutTouchingTheClock) {
  const int32_t item = F.AddMemorizedItem(1);
  ASSERT_EQ(F.Db().GetOutstandingCount(false), 0);
  const TDateTime system = F.Clock.Now();
  EXPECT_EQ(Pick(0), TDatePick::Unchanged);
  EXPECT_EQ(Pick(1), TDatePick::Moved);
  EXPECT_EQ(F.Clock.Now(), system);  // the system's clock stands
  EXPECT_EQ(F.Shell->LearningDate().OffsetDays(), 1);
  EXPECT_DOUBLE_EQ(Now(), system + 1);  // the program's today moved
  EXPECT_EQ(F.Db().GetOutstandingCount(false), 1);
  EXPECT_TRUE(F.Db().IsOutstanding(item));
  EXPECT_EQ(Pick(0), TDatePick::Moved);  // back to the system's date
  EXPECT_EQ(F.Shell->LearningDate().OffsetDays(), 0);
  EXPECT_EQ(F.Db().GetOutstandingCount(false), 0);
}

TEST_F(LearningDate, ADateBeforeTheFirstDayOnlyWarnsOnceSomethingIsMemorized) {
  // Nothing memorized: the collection's first day follows the learning date.
  EXPECT_EQ(Pick(3), TDatePick::Moved);
  EXPECT_EQ(F.Db().DayToDate(1), std::floor(Now()));
  F.AddMemorizedItem(5);
  EXPECT_EQ(Pick(1), TDatePick::Refused);  // two days before the new first day
  EXPECT_EQ(F.Shell->LearningDate().OffsetDays(), 3);
  ASSERT_FALSE(F.Box.Informations().empty());
  EXPECT_EQ(F.Box.Informations().back().rfind("Wrong date: ", 0), 0u);
  EXPECT_NE(F.Box.Informations().back().find("\r\nLearning started on "), std::string::npos);
}

class Alarm : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(F.Start()); }
  TPlanAlarm& A() { return F.Shell->Alarm(); }
  std::string Sound(const char* name) {
    const std::string file = F.Folder / name;
    TTempFolder::Write(file, "RIFF");
    return file;
  }
  TShellFixture F;
};

TEST_F(Alarm, AnAlarmSurvivesARestartAndFiresOnTime) {
  A().SetAlarm(30);
  EXPECT_EQ(F.View.AlarmTimers.back(), 30 * 60 * 1000);
  EXPECT_DOUBLE_EQ(F.Shell->Program().Ini().ReadFloat("Alarm", "Time", 0), F.Clock.Now() + 30.0 / 1440);

  // Restarted ten minutes later: the closing asks, then twenty minutes remain.
  F.Clock.AdvanceMs(10 * 60 * 1000);
  F.Box.Answer(mrNo, "Stop the alarm timer?");
  EXPECT_FALSE(F.Shell->CloseQuery());
  F.Box.Answer(mrYes, "Time remaining: 00:20:00");
  ASSERT_TRUE(F.Restart());
  EXPECT_NEAR(F.View.AlarmTimers.back(), 20 * 60 * 1000, 1);
}

TEST_F(Alarm, AnAlarmRingsByTheClockWhateverTheLearningDate) {
  F.AddMemorizedItem(5);  // the collection's first day stays today
  ASSERT_EQ(F.Shell->PickDate(F.Clock.Now() + 1), TDatePick::Moved);
  A().SetAlarm(30);
  EXPECT_DOUBLE_EQ(F.Shell->Program().Ini().ReadFloat("Alarm", "Time", 0), F.Clock.Now() + 30.0 / 1440);
  // Ten minutes later the learning date is back on the system's.
  F.Clock.AdvanceMs(10 * 60 * 1000);
  ASSERT_EQ(F.Shell->PickDate(F.Clock.Now()), TDatePick::Moved);
  F.Box.Answer(mrYes, "Time remaining: 00:20:00");
  ASSERT_TRUE(F.Restart());
  EXPECT_NEAR(F.View.AlarmTimers.back(), 20 * 60 * 1000, 1);
}

TEST_F(Alarm, AnAlarmDueWhileTheProgramWasClosedSoundsAtOnce) {
  A().SoundFile = Sound("ring.wav");  // kept in the settings with the alarm
  A().SetAlarm(30);
  F.Box.Answer(mrYes, "Stop the alarm timer?");
  EXPECT_TRUE(F.Shell->CloseQuery());
  F.Shell.reset();
  F.Clock.AdvanceMs(40 * 60 * 1000);
  F.Box.Input("0");  // the question after the sound: stop
  ASSERT_TRUE(F.Start());
  EXPECT_EQ(F.View.Played, (std::vector<std::string>{F.Folder / "ring.wav"}));
  EXPECT_FALSE(A().Set());
}

TEST_F(Alarm, TheAnswerSetsTheNextAlarmAndCancelMeansOneMinute) {
  A().SoundFile = Sound("chosen.mp3");
  A().SetAlarm(1);
  F.Box.Input("5");
  A().RaiseAlarm();
  EXPECT_EQ(F.View.Played.back(), A().SoundFile);
  EXPECT_EQ(F.View.AlarmTimers.back(), 5 * 60 * 1000);
  F.Box.Input("", false);  // cancelled
  A().RaiseAlarm();
  EXPECT_EQ(F.View.AlarmTimers.back(), 60 * 1000);
  F.Box.Input("0");
  A().RaiseAlarm();
  EXPECT_FALSE(A().Set());
  EXPECT_EQ(F.Shell->Program().Ini().ReadFloat("Alarm", "Time", -1), 0);
}

TEST_F(Alarm, WithoutAnySoundFileItBeepsAndSaysSo) {
  A().SoundFile = (F.Folder / "gone.mp3");
  A().FallbackSounds = {F.Folder / "a.wav", F.Folder / "b.wav"};
  A().SetAlarm(1);
  A().RaiseAlarm();
  EXPECT_EQ(F.View.Calls.back(), "beep");
  EXPECT_FALSE(A().Set());
  EXPECT_EQ(A().SoundFile, F.Folder / "b.wav");  // the last one tried
  EXPECT_EQ(F.Box.Informations().back(),
            "Alarm!\r\nCannot find alarm MP3 file\r\nUse Tools : Plan : Alarm : Choose MP3");
}

}  // namespace
}  // namespace kv
