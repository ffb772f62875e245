/*
 * Checks the conversions between day numbers, dates and texts against worked values, mostly as
 * tables run through one loop that prints the failing input. The fixture holds what the results
 * depend on: a clock fixed at 15 June 2004, 10:30, for the parts taken from today, a US English
 * default locale for month names, and a scripted message box that collects the reports. A test can
 * therefore expect both the fallback value and the exact report, or that no box was shown.
 */
#include "foundation/day_numbers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "foundation/clock.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class DayNumbers : public ::testing::Test {
 protected:
  // clock_ is declared before clockGuard_, so it exists when its address is handed over and
  // outlives the guard; keep that order.
  DayNumbers() : clockGuard_(ClockSeam, &clock_) { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  // The default locale belongs to the whole process, so it is set back here, also after the test
  // that switches to German.
  ~DayNumbers() override { QLocale::setDefault(QLocale::system()); }
  TFixedClock clock_{EncodeDate(2004, 6, 15) + EncodeTime(10, 30, 0, 0)};
  TSeamGuard<IClock> clockGuard_;
  testing::TScriptedMessageBox box_;
};

TEST_F(DayNumbers, DayNumbersCountFromNineteenEighty) {
  EXPECT_EQ(DateTimeToDay(EncodeDate(1980, 1, 1)), 0);
  // The time of day is dropped, not rounded: 23:59 on 2 January is still day 1.
  EXPECT_EQ(DateTimeToDay(EncodeDate(1980, 1, 2) + EncodeTime(23, 59, 0, 0)), 1);
  EXPECT_EQ(DateTimeToDay(EncodeDate(2159, 6, 6)), 65535);
  EXPECT_EQ(DayToDateTime(0), EncodeDate(1980, 1, 1));
  // 1980 is a leap year, so 1 January 1981 is day 366.
  EXPECT_EQ(DayToDateTime(366), EncodeDate(1981, 1, 1));
  EXPECT_THROW(DateTimeToDay(EncodeDate(1979, 12, 31)), std::range_error);
  EXPECT_THROW(DateTimeToDay(EncodeDate(2159, 6, 7)), std::range_error);
}

TEST_F(DayNumbers, DMYToDatePlacesOnlyShortYearsInTheCentury) {
  // 86 and 87 are the two sides of the century window: 2086 and 1987. 1950 lies outside it and
  // stays, as it is written in full.
  struct Case {
    const char* text;
    int y, m, d;
  } cases[] = {
      {"5.3.01", 2001, 3, 5},   {"5.3.2001", 2001, 3, 5}, {"5.3.99", 1999, 3, 5},
      {"5.3.1950", 1950, 3, 5}, {"5.3.86", 2086, 3, 5},   {"5.3.87", 1987, 3, 5},
      {"29.2.2004", 2004, 2, 29},
  };
  for (const auto& c : cases) EXPECT_EQ(DMYToDate(c.text), EncodeDate(c.y, c.m, c.d)) << c.text;
  EXPECT_TRUE(box_.Shown().empty());
}

TEST_F(DayNumbers, DMYToDateReportsWrongParts) {
  // A day of 0 or a month of 13 is reported but still gives a date, with 1 in its place. A text
  // that makes no date gives the clock's moment, 10:30 included.
  EXPECT_EQ(DMYToDate("0.5.2004"), EncodeDate(2004, 5, 1));
  EXPECT_EQ(DMYToDate("3.13.2004"), EncodeDate(2004, 1, 3));
  EXPECT_EQ(DMYToDate("31.2.2004"), clock_.Now());
  EXPECT_EQ(DMYToDate("a.b.c"), clock_.Now());
  EXPECT_EQ(DMYToDate("5/3/2004"), clock_.Now());
  EXPECT_THAT(box_.Errors(), ElementsAre("Wrong day: 0.5.2004", "Wrong month: 3.13.2004",
                                         HasSubstr("Cannot convert date: 31.2.2004"),
                                         HasSubstr("Cannot convert date: a.b.c"),
                                         HasSubstr("Cannot convert date: 5/3/2004")));
}

TEST_F(DayNumbers, FindYearInText) {
  struct Case {
    std::string text;
    int year;
  } cases[] = {
      {"in 1995 and 2003", 2003},  // a 20xx year is looked for first at each step
      {"20ab 1995", 1995},
      {"2099 1999", 1999},
      {"x2x2010", 2010},
      {"no year 12345", 0},
      {"", 0},
      {std::string(300, 'x') + " 2004", 2004},  // beyond 255 characters
  };
  for (const auto& c : cases) EXPECT_EQ(FindYearInText(c.text), c.year) << c.text;
}

TEST_F(DayNumbers, ExtractDateFromTextFillsMissingPartsFromToday) {
  // "dec 2001" takes its day, 15, from the fixed clock. The expected dates have no time, so the
  // clock's 10:30 must not come through.
  struct Case {
    const char* text;
    int y, m, d;
  } cases[] = {
      {"Posted Mar 5, 2002", 2002, 3, 5},
      {"31 FEB 2003", 2003, 2, 28},     // beyond the month: its last day
      {"sometime in 1985", 2004, 6, 19},  // 1985 is no year here; its 19 is the highest day in it
      {"nothing", 2004, 6, 15},
      {"dec 2001", 2001, 12, 15},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractDateFromText(c.text), EncodeDate(c.y, c.m, c.d)) << c.text;
}

// Dates written for files carry English month names and read back under any
// locale.
TEST_F(DayNumbers, EnglishDatesReadBackUnderAnotherLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // If both locales wrote March alike, the checks below would prove nothing, so the test stops
  // here.
  ASSERT_NE(MonthShortName(3), "Mar");
  const TDateTime date = EncodeDate(2003, 3, 7);
  EXPECT_EQ(EnglishDateText(date), "Mar 07, 2003");
  EXPECT_EQ(ExtractDateFromText(EnglishDateText(date)), date);
  EXPECT_EQ(ExtractDateFromText(MonthShortName(5) + " 24, 2002"), EncodeDate(2002, 5, 24));  // the locale's own names too
  EXPECT_EQ(EnglishMonthShortName(13), "");
}

TEST_F(DayNumbers, Formats) {
  EXPECT_EQ(MonthShortName(3), "Mar");
  // Built from local time and turned into a file time, so that 9:07 is expected in whatever time
  // zone the test runs.
  const QDateTime local(QDate(2004, 3, 5), QTime(9, 7));
  const auto sys = std::chrono::sys_seconds(std::chrono::seconds(local.toSecsSinceEpoch()));
  EXPECT_EQ(FileDateToText(std::chrono::file_clock::from_sys(sys)), "Mar 5, 2004, 9:07");

  // 3783 seconds are 3600 + 180 + 3. A tenth of a second short of two days rounds up to "2d 0
  // sec.".
  struct Rep {
    double days;
    const char* text;
  } reps[] = {
      {1.5, "1d 12h 0m 0s"}, {7 / 86400.0, "7 sec."}, {252 / 86400.0, "4m 12sec"}, {3783 / 86400.0, "1h 3m 3s"},
      {0, "0 sec."},         {2 - 0.1 / 86400, "2d 0 sec."},
      // Damaged times: nothing known, and no box.
      {std::nan(""), "0"}, {HUGE_VAL, "0"}, {-HUGE_VAL, "0"}, {1e300, "0"},
  };
  for (const auto& r : reps) EXPECT_EQ(FormatRepetitionTime(r.days), r.text) << r.days;
  EXPECT_TRUE(box_.Shown().empty());

  // 23.999 hours are 1439.94 minutes, which round to 1440 and wrap to "00:00"; 25.5 loses a whole
  // day in the same way.
  struct Hm {
    double hours;
    const char* text;
  } hms[] = {{23.999, "00:00"}, {7.5, "07:30"}, {0, "00:00"}, {12.25, "12:15"}, {25.5, "01:30"}};
  for (const auto& h : hms) EXPECT_EQ(FormatHoursMinutes(h.hours), h.text) << h.hours;

  // Years count 365 days and the rest runs from 1 to 365: 730 is one year and 365 days, and the
  // second year is full only at 731.
  struct Iv {
    uint16_t days;
    const char* text;
  } ivs[] = {{365, "365"}, {400, "400 (1 y. 35 d.)"}, {730, "730 (1 y. 365 d.)"}, {731, "731 (2 y. 1 d.)"}};
  for (const auto& i : ivs) EXPECT_EQ(FormatIntervalDays(i.days), i.text) << i.days;
}

}  // namespace
}  // namespace kv
