/*
 * Checks the priority formulas and the date rules against a clock fixed at noon, so that expected
 * values can be written as offsets from a known moment. Priorities are measured from noon, while
 * the date rules count from the start of the day. The scripted message box collects the errors,
 * which lets the tests tell a base returned silently from one returned after a complaint.
 */
#include "scheduling/task_priority.h"

#include <gtest/gtest.h>

#include <limits>

#include "foundation/clock.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

// Noon of a day, so that "today" (the date) and "now" differ.
constexpr TDateTime Today = 45000;
constexpr TDateTime Noon = Today + 0.5;

class TaskPriority : public ::testing::Test {
 protected:
  TFixedClock clock_{Noon};
  // Must come after clock_: members are built in order and destroyed in reverse, so the clock
  // exists as long as the guard does.
  TSeamGuard<IClock> guard_{ClockSeam, &clock_};
  testing::TScriptedMessageBox box_;
};

// Type None keeps the deadline function out, leaving division and limits. A time of 0 becomes
// 1/60, so a value of 10 gives 600; the largest value over the shortest time gives exactly the
// upper limit of 600,000.
TEST_F(TaskPriority, ValueTimeAndLimits) {
  struct Case {
    const char* what;
    double value, time;
    double priority, valueAfter, timeAfter;
  } cases[] = {
      {"value per time", 10, 2, 5, 10, 2},
      {"value 0 gives the top whatever the time", 0, 5, 600000, 0, 5},
      {"time 0 counts as a minute", 10, 0, 600, 10, 1.0 / 60},
      {"value above 10,000 is cut", 20000, 1, 10000, 10000, 1},
      {"priority above 600,000 is cut", 10000, 0.001, 600000, 10000, 1.0 / 60},
  };
  for (const auto& c : cases) {
    // Copies, because the function writes corrected numbers back through its references.
    double value = c.value, time = c.time;
    EXPECT_DOUBLE_EQ(ComputeTaskPriority(value, time, dtNone, 0, 0), c.priority) << c.what;
    EXPECT_DOUBLE_EQ(value, c.valueAfter) << c.what;
    EXPECT_DOUBLE_EQ(time, c.timeAfter) << c.what;
  }
}

// Offsets are relative to noon, so a negative deadline has passed. In the first case 10 days are
// left and the dates lie 6 apart, which gives 37.5 of a base of 100.
TEST_F(TaskPriority, DeadlineFunctions) {
  struct Case {
    const char* what;
    uint8_t type;
    double deadline, halfTime;  // days from now
    double fraction;            // of the base
  } cases[] = {
      {"standard now", dtStandard, 10, 4, 1 - 10.0 / 16},
      {"standard at the half-time", dtStandard, 6, 0, 0.5},
      {"standard at the deadline", dtStandard, 0, -6, 1},
      {"standard past the deadline", dtStandard, -3, -9, 1},
      {"post-date before the date", dtPostDate, 2, 0, 0},
      {"post-date at the date", dtPostDate, 0, 0, 1},
      {"post-decline before the deadline", dtPostDecline, 3, 13, 1},
      {"post-decline long before the deadline", dtPostDecline, 15, 20, 1},
      {"post-decline at the half-time", dtPostDecline, -10, 0, 0.5},
      {"post-decline after the half-time", dtPostDecline, -10, -5, 1 - 10.0 / 15},
      {"decline at the half-time", dtDecline, -2, 0, 0.5},
      {"unknown type", 5, 2, 1, 1},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(DeadlinePriority(c.type, 100, Noon + c.deadline, Noon + c.halfTime), 100 * c.fraction, 1e-9)
        << c.what;
  // The unknown type must keep the base without any message too.
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(TaskPriority, UnsetOrMisplacedDatesLeaveTheBase) {
  EXPECT_EQ(DeadlinePriority(dtStandard, 80, 0, 0), 80);
  EXPECT_EQ(DeadlinePriority(dtPostDecline, 80, 0, Noon + 5), 80);
  EXPECT_EQ(DeadlinePriority(dtStandard, 80, Noon + 5, Noon + 6), 80);
  EXPECT_EQ(DeadlinePriority(dtPostDecline, 80, Noon - 5, Noon - 6), 80);
  // Exactly two messages in this order: the unset deadlines above stay silent, and only the
  // half-times on the wrong side of the deadline are reported.
  EXPECT_EQ(box_.Errors(), (std::vector<std::string>{"Halftime exceeds the deadline", "Halftime preceeds the deadline"}));
  double value = 10, time = 1;
  // The base of 10 is switched off until tomorrow. The result of 0 must not be taken for a value
  // of 0, which would give the top priority.
  EXPECT_EQ(ComputeTaskPriority(value, time, dtPostDate, Noon + 1, 0), 0);
}

// NaN slips through both limits and fails the first finite check, so the deadline function is not
// reached and a single message appears.
TEST_F(TaskPriority, ADamagedValueIsAFailureOfThePriority) {
  double value = std::numeric_limits<double>::quiet_NaN(), time = 1;
  ComputeTaskPriority(value, time, dtStandard, Noon + 10, Noon + 4);
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Error computing priority\r\nInvalid floating point operation"});
}

// Each pair of dates is checked together with the returned flag. In the first decline case the
// half-time already fits, so clearing the deadline alone must set the flag; a half-time only half
// a day after a post-decline deadline moves out to a full day.
TEST_F(TaskPriority, AdjustingTheDatesToTheType) {
  struct Case {
    const char* what;
    uint8_t type;
    TDateTime deadline, halfTime;
    bool changed;
    TDateTime deadlineAfter, halfTimeAfter;
  } cases[] = {
      {"none clears both", dtNone, Today + 5, Today + 2, true, 0, 0},
      {"none with nothing set", dtNone, 0, 0, false, 0, 0},
      {"standard: half-time after the deadline", dtStandard, Today + 5, Today + 7, true, Today + 5, Today + 4},
      {"standard: half-time fits", dtStandard, Today + 5, Today + 3, false, Today + 5, Today + 3},
      {"post-date keeps no half-time", dtPostDate, Today + 5, Today + 3, true, Today + 5, 0},
      {"decline keeps no deadline", dtDecline, Today + 5, Today + 9, true, 0, Today + 9},
      {"decline: half-time from tomorrow", dtDecline, 0, Today, true, 0, Today + 1},
      {"post-decline: half-time after the deadline", dtPostDecline, Today + 5, Today + 5.5, true, Today + 5,
       Today + 6},
      {"post-decline: fits", dtPostDecline, Today + 5, Today + 8, false, Today + 5, Today + 8},
  };
  for (const auto& c : cases) {
    // Copies again, since both dates are changed in place.
    TDateTime deadline = c.deadline, halfTime = c.halfTime;
    EXPECT_EQ(AdjustDeadlineAndHalfTime(deadline, halfTime, c.type), c.changed) << c.what;
    EXPECT_EQ(deadline, c.deadlineAfter) << c.what;
    EXPECT_EQ(halfTime, c.halfTimeAfter) << c.what;
  }
}

// The starting 7 is a marker: it survives only for the types that get no proposal. Five days to a
// standard deadline halve to 2.5 and round to 2, and one day halves to 0.5 and rounds to 0, which
// is today.
TEST_F(TaskPriority, DefaultHalfTimes) {
  struct Case {
    const char* what;
    uint8_t type;
    TDateTime deadline, halfTimeBefore, halfTime;
  } cases[] = {
      {"standard: half way", dtStandard, Today + 10, 7, Today + 5},
      {"standard: deadline tomorrow gives today", dtStandard, Today + 1, 7, Today},
      {"standard: half way rounds to even", dtStandard, Today + 5, 7, Today + 2},
      {"post-date: none", dtPostDate, Today + 10, 7, 0},
      {"post-decline: twice as far", dtPostDecline, Today + 10, 7, Today + 20},
      {"post-decline: at least a day after", dtPostDecline, Today + 0.25, 7, Today + 1.25},
      {"decline: unchanged", dtDecline, Today + 10, 7, 7},
      {"none: unchanged", dtNone, Today + 10, 7, 7},
  };
  for (const auto& c : cases) {
    TDateTime halfTime = c.halfTimeBefore;
    DefaultHalfTime(halfTime, c.type, c.deadline);
    EXPECT_DOUBLE_EQ(halfTime, c.halfTime) << c.what;
  }
}

}  // namespace
}  // namespace kv
