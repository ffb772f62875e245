#pragma once
// Day numbers (days since DayZero, 1 January 1980) and the date and time
// texts of the program.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/codecs.h"

namespace kv {

// Whole days of the date minus whole days of DayZero. Throws std::range_error
// for a date outside 0..65535 days; the caller's handler reports it.
TDayNumber DateTimeToDay(TDateTime date);
TDateTime DayToDateTime(TDayNumber day);

// "d.m.y"; a one- or two-digit year is 1987-2086. Wrong texts are reported and
// give the current moment.
TDateTime DMYToDate(std::string_view text);
// A date found in free text (a month by its locale or English short name);
// missing parts are today's.
TDateTime ExtractDateFromText(std::string_view text);
// The first year 2000-2098 or 1900-1999 written in the text; 0 when none.
int FindYearInText(std::string_view text);

// A date and time in a format of the program's texts: "c" (the locale's
// short date, then the time unless it is midnight), "ddd" (short day name),
// "mmm" (short month name), "d", "dd", "m", "mm", "yy", "yyyy", "h", "hh",
// "nn", "ss"; text in double quotes is copied; other characters stay.
std::string FormatDateTime(std::string_view format, TDateTime dt);

// The locale's short name of month 1-12.
std::string MonthShortName(int month);
// "Jan" .. "Dec" whatever the locale; "" outside 1-12.
std::string EnglishMonthShortName(int month);
// "mmm dd, yyyy" with the English month name ("Mar 05, 2024"): the form of
// dates that are read back from texts and files.
std::string EnglishDateText(TDateTime date);
// "mmm d, yyyy, h:mm" of a file time, in local time.
std::string FileDateToText(std::filesystem::file_time_type fileDate);
// "1d 12h 0m 0s", "4m 12sec", "7 sec." of a duration in days.
std::string FormatRepetitionTime(double days);
// "hh:mm" of hours.
std::string FormatHoursMinutes(double hours);
// "400 (1 y. 35 d.)"
std::string FormatIntervalDays(uint16_t days);

}  // namespace kv
