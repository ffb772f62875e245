/*
 * Tests the learning-day conversions, the date and workload texts, the outstanding count and the
 * trimming of future statistics on a scratch collection. The fixture fixes the first day, and
 * tests move either the clock or FirstDay to get the today they need. Because GetToday caches its
 * result, they set TodayCache to 0 after such a move, except where the caching itself is checked.
 * MidnightShift and the future-statistics answers are globals, so tests that change them put them
 * back at the end.
 */
#include <gtest/gtest.h>

#include "collection/future_statistics.h"
#include "collection/workload_guard.h"
#include "foundation/day_numbers.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

using testing::TScratchCollection;

// A collection whose first day is 15 December 2023, opened at noon of
// 1 March 2024 with one memorized element (so the first day stays).
class LearningDays : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.Open());
    s.Db.DataRecord.FirstDay = DateTimeToDay(EncodeDate(2023, 12, 15));
    s.Db.DataRecord.MemorizedElements = 1;
    // Drops any day computed before FirstDay was replaced above.
    s.Db.TodayCache = 0;
  }
  TScratchCollection s;
};

TEST_F(LearningDays, DaysDatesAndMonthNumbers) {
  auto& db = s.Db;
  EXPECT_EQ(db.GetToday(), 78);  // 17 days of December, 31 of January, 29 of February, 1 March
  EXPECT_EQ(db.DayToDate(1), EncodeDate(2023, 12, 15));
  EXPECT_EQ(db.DateToDay(2023, 12, 15), 1);
  // The 1st lies 14 days before the 15th, which is day 1, so 1 - 14 = -13; DateToValidDay raises
  // the same date to 1.
  EXPECT_EQ(db.DateToDay(2023, 12, 1), -13);
  EXPECT_EQ(db.DateToValidDay(2023, 12, 1), 1);
  // December 15 to 31 fill days 1 to 17, so January 1 is day 18, and the 0.75 of a day is dropped.
  EXPECT_EQ(db.DateTimeToLearningDay(EncodeDate(2024, 1, 1) + 0.75), 18);
  EXPECT_THROW(db.DateTimeToLearningDay(EncodeDate(2023, 1, 1)), std::range_error);
  int y, m, d;
  db.DecodeDay(18, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240101);
  struct {
    int Year, Month, Number;
  } months[] = {{2023, 12, 1}, {2024, 1, 2}, {2024, 12, 13}, {2025, 2, 15}, {2023, 11, 0}, {2022, 12, 0}};
  for (auto& c : months) {
    EXPECT_EQ(db.GetMonthNumber(c.Year, c.Month), c.Number) << c.Year << "/" << c.Month;
    // Number 0 stands for any month before the first one, so it has no single month to convert
    // back to.
    if (c.Number == 0) continue;
    db.MonthNumberToDate(c.Number, m, y);
    EXPECT_EQ(y * 100 + m, c.Year * 100 + c.Month) << c.Number;
  }
}

TEST_F(LearningDays, TodayFollowsTheMidnightShiftAndStaysCached) {
  auto& db = s.Db;
  MidnightShift = 3;
  s.Clock.Set(EncodeDate(2024, 3, 2) + 2.0 / 24);  // 02:00: still the learning day of 1 March
  db.TodayCache = 0;
  EXPECT_EQ(db.GetToday(), 78);
  EXPECT_EQ(db.GetTodayText(), FormatDateTime("\"Night\" c (ddd)", EncodeDate(2024, 3, 1)));
  EXPECT_EQ(db.GetTodayText().rfind("Night ", 0), 0u);
  s.Clock.Set(EncodeDate(2024, 3, 2) + 4.0 / 24);
  EXPECT_EQ(db.GetToday(), 78) << "cached until the record is read again";
  // The prefix depends on the clock's hour, not on the cached day, so it is gone at 04:00 although
  // the day is still 78.
  EXPECT_EQ(db.GetTodayText().rfind("Night", 0), std::string::npos);
  MidnightShift = 0;
  // A first day after today: negative, never 0.
  db.DataRecord.FirstDay = DateTimeToDay(EncodeDate(2024, 3, 10));
  db.TodayCache = 0;
  // The clock stands at 2 March: 2 - 10 + 1 = -7. With a first day of 3 March the sum is 0, which
  // GetToday turns into 1.
  EXPECT_EQ(db.GetToday(), -7);
  db.DataRecord.FirstDay = DateTimeToDay(EncodeDate(2024, 3, 3));
  db.TodayCache = 0;
  EXPECT_EQ(db.GetToday(), 1) << "day 0 counts as 1";
}

TEST_F(LearningDays, DateTextsUseTheProgramsFormats) {
  auto& db = s.Db;
  EXPECT_EQ(db.DayToString(1), FormatDateTime("c", EncodeDate(2023, 12, 15)));
  EXPECT_EQ(FormatDateTime("mmm d, yyyy", EncodeDate(2024, 3, 5)), MonthShortName(3) + " 5, 2024");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", EncodeDate(2024, 3, 5) + 0.5), "2024-03-05 12:00");
  EXPECT_EQ(db.GetLastWorkloadDay(), 1) << "an empty schedule";
  {
    // Day d has d items and one topic scheduled, up to today; two empty days follow.
    TWorkloadGuard workload(db);
    for (int32_t d = 1; d <= 80; ++d) {
      const TWorkloadRecord w{static_cast<uint16_t>(d <= 78 ? d : 0), static_cast<uint16_t>(d <= 78 ? 1 : 0), 0};
      // Records are numbered from 0 and days from 1, so day d is record d - 1.
      db.WorkloadFile.Write(d - 1, w);
    }
  }
  EXPECT_EQ(db.GetLastWorkloadDay(), 78);
  const std::string line77 = "77. " + FormatDateTime("mmm d, yyyy", db.DayToDate(77)) + ": 77-1";
  const std::string line78 = "78. " + FormatDateTime("mmm d, yyyy", db.DayToDate(78)) + ": 78-1";
  EXPECT_EQ(db.GetWorkloadText(-1, 0), line77 + "\r\n" + line78);
  // With today at 78 the offsets span days -22 to 1, of which only day 1 is listed.
  EXPECT_EQ(db.GetWorkloadText(-100, -77), "1. " + FormatDateTime("mmm d, yyyy", db.DayToDate(1)) + ": 1-1")
      << "days below 1 are left out";
}

// The outstanding count sums the schedule from its first day with work to
// today, over a schedule read in blocks: ranges across block ends, a first
// day below 1, a today beyond the schedule's end, a first day after today.
TEST_F(LearningDays, OutstandingCountSumsTheScheduleFromItsFirstDayToToday) {
  auto& db = s.Db;
  constexpr int32_t kDays = 1000;
  {
    TWorkloadGuard workload(db);
    for (int32_t d = 1; d <= kDays; ++d)
      db.WorkloadFile.Write(d - 1, TWorkloadRecord{static_cast<uint16_t>(d % 5), static_cast<uint16_t>(d % 3 == 0), 0});
  }
  // Sums the same pattern day by day as a reference, clamped to the days that exist; a first day
  // after the last gives zeros.
  const auto expected = [&](int32_t first, int32_t last) {
    int32_t items = 0, topics = 0;
    for (int32_t d = std::max(first, 1); d <= std::min(last, kDays); ++d) {
      items += d % 5;
      topics += d % 3 == 0;
    }
    return std::pair{items, topics};
  };
  const struct {
    int32_t First, Today;
  } cases[] = {{1, 900}, {500, 1000}, {0, 513}, {700, 1100}, {600, 599}, {1000, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.First) + " to " + std::to_string(c.Today));
    // Moves the first day rather than the clock: for a today of 900 it lies 899 days before 1
    // March 2024, making that date day 900.
    db.DataRecord.FirstDay = DateTimeToDay(EncodeDate(2024, 3, 1)) - (c.Today - 1);
    db.TodayCache = 0;
    ASSERT_EQ(db.GetToday(), c.Today);
    db.DataRecord.FirstWorkloadDay = static_cast<uint16_t>(c.First);
    // Starting at -1 shows that both counts are written even when the sum is empty, as for 600 to
    // 599.
    int32_t items = -1, topics = -1;
    const int32_t total = db.CountOutstanding(items, topics);
    EXPECT_EQ(std::pair(items, topics), expected(c.First, c.Today));
    EXPECT_EQ(total, items + topics);
  }
  EXPECT_TRUE(s.Box.Errors().empty()) << testing::JoinedLines(s.Box.Errors());
}

TEST_F(LearningDays, FutureUseStatisticsAreCutOnlyAfterConsentOncePerRun) {
  auto& db = s.Db;
  FutureStatisticsConfirmed = false;
  TQueue stats("", false);
  // 11 is the largest count accepted for day 10; the 12 set below is the smallest that brings up
  // the question.
  stats.SetCount(11);  // t + 1 values with t = 10
  db.TrimFutureUseStatistics(stats, "Repetitions", 10);
  EXPECT_EQ(stats.Count(), 11) << "no question, nothing cut";
  stats.SetCount(12);
  s.Box.Answer(mrNo, "This collection has already been opened with a later date!");
  db.TrimFutureUseStatistics(stats, "Repetitions", 10);
  EXPECT_EQ(stats.Count(), 12);
  db.TrimFutureUseStatistics(stats, "Time", 10);  // kept: not asked again
  EXPECT_EQ(stats.Count(), 12);
  // No answer is left over, so the question was asked, and asked once; the second call had no
  // answer prepared for it.
  EXPECT_EQ(s.Box.PendingAnswers(), 0u);
  FutureStatisticsKeptFor.clear();  // another run
  // The later date in the question comes from the count of values, here 12, and not from a stored
  // date.
  s.Box.Answer(mrYes, "Opened on: " + FormatDateTime("c (ddd)", db.DayToDate(12)));
  db.TrimFutureUseStatistics(stats, "Repetitions", 10);
  EXPECT_EQ(stats.Count(), 10);
  stats.SetCount(15);
  db.TrimFutureUseStatistics(stats, "Time", 10);  // confirmed: no second question
  EXPECT_EQ(stats.Count(), 10);
  EXPECT_EQ(s.Box.PendingAnswers(), 0u);
  // Both globals outlive the fixture, and a leftover consent would let a later test cut statistics
  // without the question.
  FutureStatisticsConfirmed = false;
  FutureStatisticsKeptFor.clear();
}

}  // namespace
}  // namespace kv
