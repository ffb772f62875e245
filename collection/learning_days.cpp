// Learning days of the collection: conversions between learning days, dates
// and month numbers, and the date texts of messages.
#include <cmath>
#include <stdexcept>

#include "collection/database.h"
#include "collection/future_statistics.h"
#include "foundation/clock.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/rounding.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/ini_file.h"

namespace kv {

// Path of the collection whose future statistics were last kept by an answer other than Yes;
// TrimFutureUseStatistics compares it with CollectionPath so as not to ask again.
std::string FutureStatisticsKeptFor;

namespace {
}  // namespace

// Flooring drops the time of day, and the added 1 makes the first day number 1: with FirstDay 100,
// a moment 102.5 days after DayZero falls on day 3. A failed conversion is reported and gives 1.
int32_t TDatabase::WordDate(TDateTime x) {
  try {
    double days = std::floor(x) - std::floor(DayZero) - DataRecord.FirstDay + 1;
    // Must come before the cast, since converting a NaN or a value beyond int32_t is undefined
    // behaviour.
    if (!std::isfinite(days) || std::fabs(days) > 2147483647.0) throw std::range_error("date out of range");
    return static_cast<int32_t>(days);
  } catch (const std::exception&) {
    std::string text;
    // The value that failed above may be one that cannot be formatted as a date either; the
    // message then shows the plain number.
    try {
      text = FormatDateTime("c", x);
    } catch (const std::exception&) {
      text = std::to_string(x);
    }
    ShowError("Wrong date conversion at WordDate: " + text);
    return 1;
  }
}

void ReadMidnightShift() {
  TIniFile* ini = ShellSeam->ProgramSettings();
  const long long shift = ini ? ini->ReadInteger("Learning", "Midnight shift", 0) : 0;
  // Checked at full width, before the narrowing to uint8_t, where 259 would turn into a
  // valid-looking 3.
  if (shift < 0 || shift > 16) {
    ShowError("Midnight shift out of range (0-16 hours): " + std::to_string(shift) + "\r\nNo shift is used");
    MidnightShift = 0;
    return;
  }
  MidnightShift = static_cast<uint8_t>(shift);
}

TDateTime TDatabase::DayToDate(int32_t day) { return DayZero + DataRecord.FirstDay + day - 1; }

// A cached 0 means not yet computed, which is why a computed day 0 is stored as 1. Whoever changes
// FirstDay or needs a new day must set TodayCache to 0 first. The catch branch leaves the cache
// unset, so the next call tries again.
int32_t TDatabase::GetToday() {
  if (TodayCache != 0) return TodayCache;
  try {
    int32_t today = WordDate(Now() - MidnightShift / 24.0);
    TodayCache = today == 0 ? 1 : today;
    return TodayCache;
  } catch (const std::exception& e) {
    ShowExceptionError("Error determining today's date", e);
    return 1;
  }
}

int32_t TDatabase::DateToDay(int year, int month, int day) {
  return DateTimeToDay(EncodeDate(year, month, day)) - DataRecord.FirstDay + 1;
}

uint16_t TDatabase::DateToValidDay(int year, int month, int day) {
  return static_cast<uint16_t>(std::max(DateToDay(year, month, day), 1));
}

uint16_t TDatabase::DateTimeToLearningDay(TDateTime x) {
  const double day = std::floor(x) - DayToDate(1) + 1;
  // Written as a negated range test so that NaN, which fails each comparison, is refused too. Day
  // 0, the day before the first, still passes.
  if (!(day >= 0 && day <= 65535)) throw std::range_error("Range check error");
  return static_cast<uint16_t>(RoundHalfEven(day));
}

uint16_t TDatabase::TextToLearningDay(const std::string& text) {
  return DateTimeToLearningDay(ExtractDateFromText(text));
}

void TDatabase::DecodeDay(int32_t day, int& year, int& month, int& dayOfMonth) {
  DecodeDate(DayToDate(day), year, month, dayOfMonth);
}

void TDatabase::MonthNumberToDate(int32_t monthNumber, int& month, int& year) {
  try {
    int d;
    DecodeDay(1, year, month, d);
    // Month number 1 is the month of the first day. For a first day in December 2023, number 2
    // gives 12 + 2 - 1 = 13, which folds into January 2024. The sum is 64-bit so that a large
    // month number cannot overflow it.
    int64_t m = static_cast<int64_t>(month) + monthNumber - 1;
    // Whole years at once: the result is the same as taking 12 off at a time.
    if (m > 12) {
      // The 1 taken off keeps December in its own year: 24 gives one year and month 12, not two
      // years and month 0.
      const int64_t years = (m - 1) / 12;
      m -= years * 12;
      year += static_cast<int>(years);
    }
    month = static_cast<int>(m);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot convert month number to date", e);
  }
}

int32_t TDatabase::GetMonthNumber(int year, int month) {
  try {
    int y0, m0, d0;
    DecodeDay(1, y0, m0, d0);
    if (year < y0) return 0;
    if (year == y0) return month >= m0 ? month - m0 + 1 : 0;
    // Months of the first year, then whole years between, then the months of this year: from
    // December 2023 to February 2025 that is 1 + 12 + 2 = 15.
    return month + (13 - m0) + (year - y0 - 1) * 12;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine the month number", e);
    return 0;
  }
}

std::string TDatabase::DayToString(int32_t day) {
  try {
    return FormatDateTime("c", DayToDate(day));
  } catch (const std::exception& e) {
    ShowExceptionError("Wrong repetition day " + Num(day), e);
    return "-";
  }
}

std::string TDatabase::GetTodayText() {
  int h, m, s, ms;
  DecodeTime(Now(), h, m, s, ms);
  // Before the midnight shift the previous learning day still runs.
  return FormatDateTime(h < MidnightShift ? "\"Night\" c (ddd)" : "c (ddd)", DayToDate(GetToday()));
}

std::string TDatabase::GetWorkloadText(int32_t firstOffset, int32_t lastOffset) {
  try {
    const int32_t today = GetToday();
    std::string text;
    // A 64-bit counter keeps the offsets from overflowing and lets the loop end even when the last
    // day is the largest int32_t.
    for (int64_t d = int64_t(today) + firstOffset; d <= int64_t(today) + lastOffset; ++d) {
      if (d < 1) continue;
      int32_t items = 0, topics = 0;
      GetWorkload(static_cast<int32_t>(d), items, topics);
      text += Num(d) + ". " + FormatDateTime("mmm d, yyyy", DayToDate(static_cast<int32_t>(d))) + ": " + Num(items) +
              "-" + Num(topics) + "\r\n";
    }
    TrimCharSet(text, MakeCharSet(" \r\n"), true, true);
    return text;
  } catch (const std::exception&) {
    return "Error collecting workload data";
  }
}

void TDatabase::TrimFutureUseStatistics(TQueue& statistics, const std::string& name, int32_t today) {
  (void)name;  // the question names the collection, not the statistic
  // One value beyond today is tolerated: with today 10, a count of 11 is left alone, while 12
  // leads to the question and, once confirmed, a cut to 10.
  if (statistics.Count() < int64_t(today) + 2) return;
  if (!FutureStatisticsConfirmed) {
    if (FutureStatisticsKeptFor == CollectionPath) return;
    const int answer = AskYesNoCancel(
        "This collection has already been opened with a later date!\r\n"
        "Do you want to delete use statistics from future dates?\r\nCollection: " +
        CollectionName + "\r\nToday: " + FormatDateTime("c (ddd)", DayToDate(today)) +
        "\r\nOpened on: " + FormatDateTime("c (ddd)", DayToDate(statistics.Count())));
    // Cancel counts as a refusal, and nothing is cut.
    if (answer != mrYes) {
      FutureStatisticsKeptFor = CollectionPath;
      return;
    }
    FutureStatisticsConfirmed = true;
  }
  statistics.SetCount(today);
}

}  // namespace kv
