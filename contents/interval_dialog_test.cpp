/*
 * Drives the dialog without a window: the tests type texts, press Enter or OK through its methods
 * and compare the public fields. The first two tests pass no database, so today comes from a fixed
 * clock; the third uses a scratch collection, whose today depends on the midnight shift.
 */
#include "contents/interval_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "collection/database.h"
#include "foundation/day_numbers.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

TEST(IntervalDialog, BoundsAndTypedIntervals) {
  // The half day is noon. The dates expected below are whole days, so the time must not leak into
  // them.
  TFixedClock clock(EncodeDate(2024, 3, 1) + 0.5);
  TSeamGuard<IClock> guard(ClockSeam, &clock);
  {
    // The preset 500 exceeds the upper bound and is brought down to 365 at construction.
    TIntervalDialog d(nullptr, 500, 1, 365);
    EXPECT_EQ(d.Interval(), 365);
    EXPECT_EQ(d.Caption, "Interval [1..365]");
    EXPECT_EQ(d.IntervalText, "365");
    EXPECT_EQ(d.DateText, EnglishDateText(EncodeDate(2024, 3, 1) + 365));
    EXPECT_EQ(d.CalendarMin, EncodeDate(2024, 3, 2));
  }
  {
    // The bounds are cut to 10000 days either side first, then the interval is clamped to the new
    // lower one.
    TIntervalDialog d(nullptr, -20000, -20000, 20000);
    EXPECT_EQ(d.Caption, "Interval [-10000..10000]");
    EXPECT_EQ(d.Interval(), -10000);
  }
  // The start value is 30, so 30 shows an entry that was ignored. A comma works as a decimal
  // point, 12.5 goes to the even neighbour 12, and 999 and -4 end at the bounds.
  struct Case {
    const char* typed;
    int32_t interval;
  } cases[] = {{"12.6", 13}, {"12,4", 12}, {"12.5", 12}, {"abc", 30}, {"", 30}, {"999", 365}, {"-4", 1}};
  for (const auto& c : cases) {
    TIntervalDialog d(nullptr, 30, 1, 365);
    d.EditInterval(c.typed);
    EXPECT_FALSE(d.IntervalEnter()) << c.typed;  // applied, not closed
    EXPECT_EQ(d.Interval(), c.interval) << c.typed;
    EXPECT_EQ(d.IntervalText, std::to_string(c.interval)) << c.typed;
    EXPECT_EQ(d.CalendarDate, Date() + c.interval) << c.typed;
    EXPECT_TRUE(d.IntervalEnter()) << c.typed;  // the second Enter closes
  }
  TIntervalDialog d(nullptr, 30, 1, 365);
  d.EditInterval("40");
  // OK without Enter must still take over the typed number.
  d.Ok();
  EXPECT_EQ(d.Interval(), 40);
}

TEST(IntervalDialog, ReversedAndImpossibleBounds) {
  TFixedClock clock(EncodeDate(2024, 3, 1) + 0.5);
  TSeamGuard<IClock> guard(ClockSeam, &clock);
  TIntervalDialog reversed(nullptr, 50, 365, 1);
  EXPECT_EQ(reversed.Caption, "Interval [1..365]");
  EXPECT_EQ(reversed.Interval(), 50);
  reversed.EditInterval("900");
  reversed.IntervalEnter();
  // The swapped bounds hold for later edits as well, not just for the preset.
  EXPECT_EQ(reversed.Interval(), 365);
  // Bounds wholly outside the dialog's range leave nothing to choose.
  EXPECT_THROW(TIntervalDialog(nullptr, 0, 20000, 30000), std::invalid_argument);
  EXPECT_THROW(TIntervalDialog(nullptr, 0, -30000, -20000), std::invalid_argument);
  // A date that is no number is today.
  EXPECT_EQ(TIntervalDialog::ForDate(nullptr, std::nan("")).Interval(), 0);
  // Infinity, unlike NaN, has a direction and ends at the upper limit.
  EXPECT_EQ(TIntervalDialog::ForDate(nullptr, HUGE_VAL).Interval(), 10000);
}

// The dialog measures from the collection's today, which the midnight shift
// keeps on the previous day until 3 o'clock.
TEST(IntervalDialog, DatesCountFromTheCollectionsToday) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());  // on 1 March 2024
  // The shift is shared by the whole program and is put back on the last line, so nothing in
  // between may leave the test early.
  const uint8_t shift = MidnightShift;
  MidnightShift = 3;
  // Two in the morning, an hour before the shifted day begins, so the collection still counts 29
  // February.
  s.Clock.Set(EncodeDate(2024, 3, 1) + 2.0 / 24);
  // Clears the remembered day, so that today is worked out anew from the changed clock and shift.
  s.Db.TodayCache = 0;
  s.Db.DataRecord.FirstDay -= 10;  // the collection is older than today
  const TDateTime yesterday = EncodeDate(2024, 2, 29);
  {
    TIntervalDialog d(&s.Db, 1, 1, 10);
    EXPECT_EQ(d.Today(), yesterday);
    EXPECT_EQ(d.ChosenDate(), EncodeDate(2024, 3, 1));
  }
  {
    // The time of day is dropped before subtracting: 1 March less 29 February leaves 1.
    TIntervalDialog d = TIntervalDialog::ForDate(&s.Db, EncodeDate(2024, 3, 1) + 0.9);
    EXPECT_EQ(d.Interval(), 1);
    EXPECT_EQ(d.Caption, "Interval [-10000..10000]");
    EXPECT_EQ(d.CalendarMin, yesterday - 10000);
    EXPECT_EQ(d.CalendarMax, yesterday + 10000);
    d.EditDate("Mar 10, 2024");
    EXPECT_FALSE(d.DateEnter());
    // 1 March is one day after today, so 10 March is ten.
    EXPECT_EQ(d.Interval(), 10);
    EXPECT_EQ(d.IntervalText, "10");
    EXPECT_TRUE(d.DateEnter());
    d.CalendarClick(EncodeDate(2024, 2, 1));
    // From 29 February back to 1 February is 28 days; negative intervals are allowed here.
    EXPECT_EQ(d.Interval(), -28);
    EXPECT_EQ(d.DateText, "Feb 01, 2024");
    // The click is held at CalendarMax, 10000 days ahead.
    d.CalendarClick(yesterday + 20000);  // beyond what the calendar takes
    EXPECT_EQ(d.Interval(), 10000);
  }
  {
    TIntervalDialog d = TIntervalDialog::ForDate(&s.Db, yesterday - 30000);
    EXPECT_EQ(d.Interval(), -10000);
  }
  {
    // A typed date outside the caller's bounds is held within them.
    TIntervalDialog d(&s.Db, 5, 1, 30);
    d.EditDate("Dec 24, 2025");
    d.DateEnter();
    // The date lies more than a year ahead, so the interval stops at the upper bound of 30.
    EXPECT_EQ(d.Interval(), 30);
  }
  MidnightShift = shift;
}

}  // namespace
}  // namespace kv
