/*
 * Converts between dates, day counts from DayZero and texts, and formats times and intervals for
 * display. The functions that read a date from text find its parts, check or complete them and
 * join them with EncodeDate; on failure they show an error and return the current date instead of
 * throwing. DateTimeToDay does throw, so its callers must be ready for a value out of range. Month
 * and weekday names follow the default locale, except in the English functions.
 */
#include "foundation/day_numbers.h"

#include <QDateTime>
#include <QLocale>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "foundation/clock.h"
#include "foundation/errors.h"
#include "foundation/rounding.h"
#include "foundation/text_utils.h"

namespace kv {

// Both sides are cut to whole days before the subtraction, so the time of day has no effect. The
// range test is written as a negation so that NaN, which fails every comparison, is refused too.
TDayNumber DateTimeToDay(TDateTime date) {
  const double days = std::trunc(date) - std::trunc(DayZero);
  if (!(days >= 0 && days <= 65535)) throw std::range_error("Range check error");
  return static_cast<TDayNumber>(days);
}

TDateTime DayToDateTime(TDayNumber day) { return DayZero + day; }

namespace {
// A whole decimal number with optional surrounding blanks (as StrToInt reads).
int ReadInt(std::string_view s) {
  std::string t(s);
  TrimCharSet(t, MakeCharSet(" "), true, true);
  size_t used = 0;
  int v = 0;
  try {
    v = std::stoi(t, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stoi stops quietly at the first character it can't read, so "12a" is caught by comparing used
  // with the length. Empty text needs its own test, because there both are 0.
  if (t.empty() || used != t.size()) throw std::invalid_argument("'" + t + "' is not a valid integer value");
  return v;
}

size_t DigitCount(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += std::isdigit(static_cast<unsigned char>(c)) ? 1 : 0;
  return n;
}
}  // namespace

// Everything after the second dot is the year, so a further dot makes the reading fail. A day or
// month out of range is reported and replaced by 1; any other failure returns Now(), time of day
// included. The century depends on the digits written: "5.3.86" is 2086 and "5.3.87" is 1987,
// while "0087" stays year 87.
TDateTime DMYToDate(std::string_view text) {
  try {
    const size_t p1 = text.find('.');
    const size_t p2 = p1 == std::string_view::npos ? p1 : text.find('.', p1 + 1);
    if (p2 == std::string_view::npos) throw std::invalid_argument("day, month and year expected");
    int day = ReadInt(text.substr(0, p1));
    int month = ReadInt(text.substr(p1 + 1, p2 - p1 - 1));
    const std::string_view yearText = text.substr(p2 + 1);
    int year = ReadInt(yearText);
    if (day < 1 || day > 31) {
      ShowError("Wrong day: " + std::string(text));
      day = 1;
    }
    if (month < 1 || month > 12) {
      ShowError("Wrong month: " + std::string(text));
      month = 1;
    }
    // Only a short year is placed in the century: 87-99 are 19xx, 0-86 20xx.
    if (DigitCount(yearText) <= 2) year += year < 87 ? 2000 : 1900;
    return EncodeDate(year, month, day);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot convert date: " + std::string(text), e);
    return Now();
  }
}

// Returns 0 when no year is found. The nearest "20" is tried before the nearest "19", so "1999
// 2005" gives 2005. After two misses the search resumes one character past the earlier match.
int FindYearInText(std::string_view text) {
  auto yearAt = [&](size_t p, int lo, int hi) {
    if (p == std::string_view::npos || p + 4 > text.size()) return 0;
    if (!std::isdigit(static_cast<unsigned char>(text[p + 2])) ||
        !std::isdigit(static_cast<unsigned char>(text[p + 3])))
      return 0;
    // The first two characters are known to be digits, since p comes from a search for "20" or
    // "19".
    const int y = (text[p] - '0') * 1000 + (text[p + 1] - '0') * 100 + (text[p + 2] - '0') * 10 + (text[p + 3] - '0');
    return y >= lo && y <= hi ? y : 0;
  };
  size_t from = 0;
  while (from < text.size()) {
    const size_t p20 = text.find("20", from);
    if (int y = yearAt(p20, 2000, 2098)) return y;
    const size_t p19 = text.find("19", from);
    if (int y = yearAt(p19, 1900, 1999)) return y;
    if (p20 == std::string_view::npos && p19 == std::string_view::npos) break;
    from = std::min(p20, p19) + 1;
  }
  return 0;
}

// Field letters work in either case, and n stands for minutes because m is the month. 5 March
// 2024, 7:04 with "d.m.yyyy h:nn" gives "5.3.2024 7:04". Quoted text is copied as it is; without a
// closing quote it runs to the end.
std::string FormatDateTime(std::string_view format, TDateTime dt) {
  int y, mo, d, h, mi, sec, ms;
  DecodeDate(dt, y, mo, d);
  DecodeTime(dt, h, mi, sec, ms);
  auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  auto count = [&](size_t i, char c) {
    size_t n = 0;
    while (i + n < format.size() && (format[i + n] | 0x20) == c) ++n;
    return n;
  };
  std::string out;
  for (size_t i = 0; i < format.size();) {
    const char c = static_cast<char>(format[i] | 0x20);
    size_t n = 1;
    if (format[i] == '"') {
      const size_t close = format.find('"', i + 1);
      const size_t end = close == std::string_view::npos ? format.size() : close;
      out.append(format.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    if (c == 'c') {
      const QDate date(y, mo, d);
      out += WideToAnsi(QLocale().toString(date, QLocale::ShortFormat).toStdU16String());
      if (h != 0 || mi != 0 || sec != 0) out += " " + std::to_string(h) + ":" + two(mi) + ":" + two(sec);
    } else if (c == 'd') {
      n = count(i, 'd');
      if (n >= 3) {
        n = 3;
        out += WideToAnsi(QLocale().dayName(QDate(y, mo, d).dayOfWeek(), QLocale::ShortFormat).toStdU16String());
      } else {
        out += n == 2 ? two(d) : std::to_string(d);
      }
    } else if (c == 'm') {
      // A run is cut at three letters and the surplus starts a new field.
      n = std::min<size_t>(count(i, 'm'), 3);
      out += n == 3 ? MonthShortName(mo) : n == 2 ? two(mo) : std::to_string(mo);
    } else if (c == 'y') {
      n = count(i, 'y');
      out += n >= 4 ? std::to_string(y) : two(y % 100);
    } else if (c == 'h') {
      n = std::min<size_t>(count(i, 'h'), 2);
      out += n == 2 ? two(h) : std::to_string(h);
    } else if (c == 'n') {
      n = std::min<size_t>(count(i, 'n'), 2);
      out += two(mi);
    } else if (c == 's') {
      n = std::min<size_t>(count(i, 's'), 2);
      out += two(sec);
    } else {
      out += format[i];
    }
    i += n;
  }
  return out;
}

std::string MonthShortName(int month) {
  return WideToAnsi(QLocale().monthName(month, QLocale::ShortFormat).toStdU16String());
}

std::string EnglishMonthShortName(int month) {
  static const char* const names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? names[month - 1] : std::string();
}

std::string EnglishDateText(TDateTime date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  char day[4];
  std::snprintf(day, sizeof day, "%02d", d);
  return EnglishMonthShortName(m) + " " + day + ", " + std::to_string(y);
}

// Parts not found in the text keep today's values. "Mar 5, 2024" loses its year, then its month
// name, and the 5 left over is the day.
TDateTime ExtractDateFromText(std::string_view text) {
  int year, month, day;
  DecodeDate(Date(), year, month, day);
  try {
    std::string t(text);
    const int y = FindYearInText(t);
    if (y >= 1991 && y <= 2098) {
      year = y;
      // Removed so that its digits aren't taken for the day: 2024 would give 24.
      ReplaceAll(t, std::to_string(y), "");
    }
    // The locale's month names, then the English ones that dates written
    // for files use whatever the locale.
    bool found = false;
    for (int pass = 0; pass < 2 && !found; ++pass) {
      for (int m = 1; m <= 12; ++m) {
        const std::string name = pass == 0 ? MonthShortName(m) : EnglishMonthShortName(m);
        const size_t at = FindIgnoreCase(t, name);
        if (at != std::string::npos) {
          month = m;
          t.erase(at, name.size());
          found = true;
          break;
        }
      }
    }
    // Counts down so that 15 is found before the 5 or the 1 inside it.
    for (int d = 31; d >= 1; --d) {
      if (t.find(std::to_string(d)) != std::string::npos) {
        day = d;
        break;
      }
    }
    // The day may be today's and too large for the month found: "Apr 2024" read on the 31st gives
    // 30 April.
    day = std::min(day, DaysInMonth(year, month));
    return EncodeDate(year, month, day);
  } catch (const std::exception&) {
    ShowError("Error extracting date");
    return Date();
  }
}

std::string FileDateToText(std::filesystem::file_time_type fileDate) {
  // The file clock may have another epoch than Unix time, which fromSecsSinceEpoch expects; that
  // call then yields local time.
  const auto sys = std::chrono::file_clock::to_sys(fileDate);
  const qint64 secs = std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
  const QDateTime local = QDateTime::fromSecsSinceEpoch(secs);
  const QDate d = local.date();
  const QTime t = local.time();
  char minutes[4];
  std::snprintf(minutes, sizeof minutes, "%02d", t.minute());
  return MonthShortName(d.month()) + " " + std::to_string(d.day()) + ", " + std::to_string(d.year()) + ", " +
         std::to_string(t.hour()) + ":" + minutes;
}

std::string FormatRepetitionTime(double days) {
  std::string text = "0";
  // A time that is no number or beyond any day count comes from damaged
  // data: it shows as nothing known, without a box (rows of statistics
  // are formatted while they are painted).
  if (!(std::fabs(days) < 1e15)) return text;
  try {
    // The bound above keeps the day count within int64_t. 1.5 splits into 1 day and 43200 seconds,
    // shown as "1d 12h 0m 0s".
    int64_t d = TruncToward0(days);
    int64_t secs = RoundHalfEven((days - double(d)) * 86400.0);
    if (secs >= 86400) {  // rounding reached the next day
      ++d;
      secs -= 86400;
    }
    const std::string s = std::to_string(secs % 60);
    if (secs >= 3600)
      text = std::to_string(secs / 3600) + "h " + std::to_string(secs % 3600 / 60) + "m " + s + "s";
    else if (secs < 60)
      text = s + " sec.";
    else
      text = std::to_string(secs / 60) + "m " + s + "sec";
    if (d > 0) text = std::to_string(d) + "d " + text;
  } catch (const std::exception& e) {
    ShowExceptionError("Error formatting repetition time", e);
  }
  return text;
}

// 7.5 gives "07:30". 23.995 rounds to 60 minutes, which carries to hour 24 and shows as "00:00".
// Only one day is taken off, so 50 gives "50 - 24", that is "26:00".
std::string FormatHoursMinutes(double hours) {
  int64_t h = TruncToward0(hours);
  int64_t m = RoundHalfEven((hours - double(h)) * 60.0);
  if (m >= 60) {
    ++h;
    m -= 60;
  }
  if (h >= 24) h -= 24;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld", static_cast<long long>(h), static_cast<long long>(m));
  return buf;
}

std::string FormatIntervalDays(uint16_t days) {
  std::string s = std::to_string(days);
  if (days <= 365) return s;
  const int64_t years = TruncToward0(days / 365.25);
  // The years are rounded back to whole days: 1000 days hold 2 years, 730.5 rounds to the even
  // 730, and 270 days remain. The rest can't go below 0, as years was cut down.
  const int64_t rest = days - RoundHalfEven(double(years) * 365.25);
  return s + " (" + std::to_string(years) + " y. " + std::to_string(rest) + " d.)";
}

}  // namespace kv
