#pragma once
// The workload calendar: one month as a panel of days (number, date, value)
// with its sum and average, by display mode: what the schedule holds (all
// elements, items, topics) or what was done (retention, repetitions, new
// items); the months a panel move may reach; the day-by-day export file;
// and the subset file of the elements repeated on a day.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/seam.h"

namespace kv {

class TDatabase;

enum TWorkloadMode : uint8_t { wmWorkload, wmItems, wmTopics, wmRetention, wmRepetitions, wmNewItems };
inline constexpr int WorkloadModeCount = 6;
inline constexpr std::array<const char*, WorkloadModeCount> WorkloadModeNames = {
    "Workload", "Items only", "Topics only", "Retention", "Repetitions", "New items"};
// The mode of a name; Workload for an unknown one.
TWorkloadMode WorkloadModeByName(const std::string& name);
inline bool ShowsSchedule(TWorkloadMode mode) { return mode <= wmTopics; }

// The date patterns of the box "Default", "Full", "Classic", "Weekday", "Simple".
struct TWorkloadDateFormat {
  const char* Name;
  const char* Pattern;
};
inline constexpr std::array<TWorkloadDateFormat, 5> WorkloadDateFormats = {{
    {"Default", "c, ddd"}, {"Full", "mmm dd, yyyy, ddd"}, {"Classic", "c"}, {"Weekday", " dd - ddd"}, {"Simple", " dd mmm"},
}};

struct TWorkloadDayRow {
  int32_t Day = 0;  // learning day number (may be 0 or below)
  std::string No, Date, Value;
  // The "No" cell's colour (red in the low byte) in the retention and
  // repetitions modes: the day's repetitions on the blue scale, its
  // retention on the green one; -1 elsewhere (the mode's own colour).
  int32_t NoColor = -1;
};
struct TWorkloadMonthPanel {
  std::string Header;  // "mmm yyyy"
  std::vector<TWorkloadDayRow> Days;  // 28 to 31
  std::string Sum, Average;
};
TWorkloadMonthPanel FillMonthPanel(TDatabase& db, int year, int month, TWorkloadMode mode, const std::string& dateFormat);

// One year of the monthly page: a row a month (the collection's month
// number, "yyyy mmm" and the month's figure), then "Annual", "Monthly" and
// "Daily".
struct TWorkloadMonthRow {
  int32_t Month = 0;  // collection month number (1 = the month of the first day)
  std::string No, Date, Value;
};
struct TWorkloadYearPanel {
  std::string Header;  // "yyyy"
  std::array<TWorkloadMonthRow, 12> Months;
  std::string Annual, Monthly, Daily;
};
TWorkloadYearPanel FillYearPanel(TDatabase& db, int year, TWorkloadMode mode);
// The first year a move of the monthly page by panels reaches: one panel a
// year; four panels (shown - 1) years, at least 2; within 1987..2050.
int MoveYearPanels(int firstYear, int panels, int panelsShown);

// A month with its year; months outside 1..12 carry into the year, and the
// year stays within 1987..2050.
struct TCalendarMonth {
  int Month = 1, Year = 2000;
  bool operator==(const TCalendarMonth&) const = default;
};
inline constexpr int FirstCalendarYear = 1987, LastCalendarYear = 2050;
TCalendarMonth MovedMonth(TCalendarMonth from, int months);
// Forward is refused from 2050 on, back before 1988: the month unchanged.
TCalendarMonth MovePanels(TCalendarMonth from, int panels, int panelsShown);

// Where a move of the daily selection lands: rows stay within the days
// (1..31); a column that is no value column goes to the value column of
// its panel (of the next one from a spacer); past the last panel the
// selection stays on it and the first month moves on by one, before the
// first one it moves back by one.
struct TDailySelection {
  int Row = 1, Column = 2;
  int MonthShift = 0;  // -1, 0 or +1
  bool operator==(const TDailySelection&) const = default;
};
TDailySelection MoveDailySelection(int row, int column, int panels);

// "dd-mmm-yyyy-<mode>.sub" with the English month, whatever the locale.
std::string DaySubsetFileName(TDatabase& db, int32_t day, TWorkloadMode mode);

// The lines of "Workload Data.txt" for the days 1 to today, CR LF after each;
// false when the user cancelled (nothing is written then).
bool WorkloadExportText(TDatabase& db, std::string& text);
// Asks for the file ("Workload Data.txt" in the reports folder), writes it
// and opens it; false when nothing was written.
bool ExportWorkload(TDatabase& db);

// What the calendar asks of the main window.
class IWorkloadHost {
 public:
  virtual ~IWorkloadHost() = default;
  virtual void BrowseDayRange(int32_t first, int32_t last, int kind) { (void)first, (void)last, (void)kind; }
  virtual void BrowseSubsetFile(const std::string& file) { (void)file; }
};
extern TSeam<IWorkloadHost> WorkloadHostSeam;

// The elements of a day for the browser: scheduled ones through the browser
// of a day range; repetitions looked back at (modes 3 to 5, days before the
// schedule or without scheduled elements) through the day's subset file in
// subsets\workl, built once. Refusals and empty days are reported.
void ViewDay(TDatabase& db, int32_t day, TWorkloadMode mode);

}  // namespace kv

namespace kv {

// The commands of the workload window: tool bar and local menu.
enum class TWorkloadCommand : uint8_t {
  Browse, Daily, Monthly, View, SwitchPages, Export, Home, End, Back4, Back, Ahead, Ahead4, NextMode, Refresh, Close
};
struct TWorkloadCommandRow {
  TWorkloadCommand Id;
  const char* Name;
  const char* Caption;
  const char* Shortcut;
  const char* Hint;
  bool InMenu;
};
inline constexpr std::array<TWorkloadCommandRow, 15> WorkloadCommands = {{
    {TWorkloadCommand::Browse, "MIBrowse", "&Browse repetitions", "", "Browse the elements of the selected day", true},
    {TWorkloadCommand::Daily, "MIDaily", "&Daily workload", "Alt+D", "Show the daily page", true},
    {TWorkloadCommand::Monthly, "MIMonthly", "&Monthly", "Alt+M", "Show the monthly page", true},
    {TWorkloadCommand::View, "MIView", "&View", "Return", "View the selected entry", true},
    {TWorkloadCommand::SwitchPages, "MISwitch", "&Switch panels", "Ctrl+Tab", "Switch between the daily and the monthly page",
     true},
    {TWorkloadCommand::Export, "ExportWorkload", "Export", "", "Save data in an Excel file", false},
    {TWorkloadCommand::Home, "Home", "Home", "Home", "Go to the beginning of the schedule", false},
    {TWorkloadCommand::End, "End_", "End", "End", "Go to the furthest scheduled element", false},
    {TWorkloadCommand::Back4, "Back4", "<<", "PgUp", "Move four panels back", false},
    {TWorkloadCommand::Back, "Back", "<", "", "Move one panel back", false},
    {TWorkloadCommand::Ahead, "Ahead", ">", "", "Move one panel forward", false},
    {TWorkloadCommand::Ahead4, "Ahead4", ">>", "PgDown", "Move four panels forward", false},
    {TWorkloadCommand::NextMode, "ChangeType", "Mode", "", "Change to the next display mode", false},
    {TWorkloadCommand::Refresh, "ToolButton13", "Refresh", "", "Fill the calendar again", false},
    {TWorkloadCommand::Close, "MIClose", "&Close", "Esc", "", true},
}};

}  // namespace kv
