/*
 * Drives the watch with a fixed clock put in ClockSeam, so that time passes only when a test
 * advances it and the texts can be compared exactly. The tests cover clock jumps, the order of
 * Start, Stop, Resume and Reset, and periods past 24 hours; the last checks the two formatters
 * alone.
 */
#include "foundation/stop_watch.h"

#include <gtest/gtest.h>

#include "foundation/clock.h"

namespace kv {
namespace {

constexpr double kHour = 1.0 / 24;
constexpr double kMinute = kHour / 60;
constexpr double kSecond = kMinute / 60;

class StopWatchTest : public ::testing::Test {
 protected:
  // 23:59 on 31 Mar 2024, so that the clock may pass midnight or jump.
  TFixedClock clock_{EncodeDate(2024, 3, 31) + EncodeTime(23, 59, 0, 0)};
  // Declared after clock_, so the clock is built before its address is taken and destroyed after
  // the guard.
  TSeamGuard<IClock> guard_{ClockSeam, &clock_};
};

TEST_F(StopWatchTest, MeasuresAcrossMidnightAndClockJumps) {
  TStopWatch w;
  EXPECT_FALSE(w.Running());
  EXPECT_EQ(w.Elapsed(), 0);
  w.Start();
  EXPECT_EQ(w.ElapsedText(), "00:00:00");  // at the moment of Start: not a day
  clock_.AdvanceMs(2 * 60 * 1000);         // past midnight
  EXPECT_EQ(w.ElapsedText(), "00:02:00");
  // Setting the clock moves the date and time but not the tick: the text goes from two minutes to
  // three by the AdvanceMs alone.
  clock_.Set(clock_.Now() - kHour);  // daylight-saving switch back
  clock_.AdvanceMs(60 * 1000);
  EXPECT_EQ(w.ElapsedText(), "00:03:00");
  clock_.Set(clock_.Now() + 3);  // the user sets the date forward
  EXPECT_EQ(w.ElapsedText(), "00:03:00");
}

TEST_F(StopWatchTest, StopResumeAndStart) {
  TStopWatch w;
  w.Start();
  clock_.AdvanceMs(5000);
  w.Stop();
  clock_.AdvanceMs(60000);  // not counted while stopped
  EXPECT_EQ(w.ElapsedClockText(), "00:00:05.000");
  // Begins a new period at the current tick, so the stopped minute stays out: 5000 + 1500 ms.
  w.Resume();
  clock_.AdvanceMs(1500);
  EXPECT_EQ(w.ElapsedClockText(), "00:00:06.500");
  w.Start();
  clock_.AdvanceMs(250);
  EXPECT_EQ(w.ElapsedClockText(), "00:00:00.250");
  w.Reset();
  EXPECT_FALSE(w.Running());
  EXPECT_EQ(w.Elapsed(), 0);
  w.SetElapsed(kHour);
  EXPECT_EQ(w.ElapsedText(), "01:00:00");
}

TEST_F(StopWatchTest, PeriodsOfADayOrMoreAreMeasuredWhole) {
  TStopWatch w;
  w.Start();
  clock_.AdvanceMs(int64_t{25} * 3600 * 1000);
  EXPECT_EQ(w.ElapsedText(), "25:00:00");
  EXPECT_EQ(w.ElapsedClockText(), "25:00:00.000");
}

TEST(FormatDaysTest, Texts) {
  const struct {
    double days;
    const char* hours;
    const char* clock;
  } cases[] = {
      {0, "00:00:00", "00:00:00.000"},
      {kHour + 2 * kMinute + 3 * kSecond, "01:02:03", "01:02:03.000"},
      {kHour + 2 * kMinute + 3.045 * kSecond, "01:02:03", "01:02:03.045"},
      {59.9994 * kSecond, "00:00:59", "00:00:59.999"},
      {25 * kHour, "25:00:00", "25:00:00.000"},
      {1000 * kHour + 59 * kMinute, "1000:59:00", "1000:59:00.000"},
      {-kHour, "00:00:00", "00:00:00.000"},
  };
  // The hours' two digits are a minimum width, so 1000 hours print in full.
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDaysAsHours(c.days), c.hours) << c.days;
    EXPECT_EQ(FormatDaysAsClock(c.days), c.clock) << c.days;
  }
}

}  // namespace
}  // namespace kv
