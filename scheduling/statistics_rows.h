#pragma once
// The rows of the statistics window: the 34 figures of the open collection
// by name, their hints, the values the window shows (with the effect of a
// graded repetition that is not stored yet), the five values the learner
// may correct, and the "COLLECTION STATISTICS" text of reports. A row is
// always found by its name, never by its place, so any order works.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/codecs.h"
#include "foundation/seam.h"

namespace kv {

class TDatabase;

enum class TStatisticsRow : uint8_t {
  Date, FirstDay, Day, Total, ItemsTopics, Memorized, MemorizedItems, MemorizedTopics, MemorizedPerDay,
  Pending, Dismissed, Outstanding, Retention, MeasuredFI, AverageFI, Burden, BurdenChange, Workload,
  Subset, Alarm, Time, AvgTime, TotalTime, Lapses, Speed, Cost, DailyCost, Interval, Repetitions,
  RepCount, LastRep, NextRep, Completion, AFactor,
};

struct TStatisticsRowInfo {
  TStatisticsRow Row;
  const char* Name;  // at most 16 characters
  const char* Hint;  // "" where the row has no description
};

// In the default order of the window.
extern const std::array<TStatisticsRowInfo, 34> StatisticsRows;
inline constexpr const char* StatisticsWindowHint =
    "Statistics window displays most important parameters of the learning process";

std::optional<TStatisticsRow> StatisticsRowByName(std::string_view name);
const TStatisticsRowInfo& StatisticsRowInfo(TStatisticsRow row);

// What the window needs of the main window: the plan alarm, and the windows
// and files it opens.
class IStatisticsHost {
 public:
  virtual ~IStatisticsHost() = default;
  virtual TDateTime AlarmTime() { return 0; }  // 0: no alarm
  // minutes 0 clears the alarm.
  virtual void SetAlarm(double minutes) { (void)minutes; }
  virtual void ShowWorkload() {}
  virtual void ShowAnalysis() {}
  // The built-in "Warrior" layout, kept under its name as the main window's
  // Warrior layout keeps it.
  virtual void ApplyWarriorLayout() {}
  virtual void BringElementWindowToFront() {}
  // The status bar's two counters.
  virtual void ShowStatusCounters(const std::string& memorized, const std::string& outstanding) {
    (void)memorized, (void)outstanding;
  }
};
extern TSeam<IStatisticsHost> StatisticsHostSeam;

// The window the collection refreshes after its counts change.
class IStatisticsWindow {
 public:
  virtual ~IStatisticsWindow() = default;
  virtual void UpdateStatistics() {}
};
extern TSeam<IStatisticsWindow> StatisticsWindowSeam;

// The value cell of a row. The time rows ("Date", "Alarm", "Time") come
// from TimeStatisticValue; here they give "".
std::string StatisticValue(TDatabase& db, TStatisticsRow row);
// "Date", "Alarm" and "Time" at the moment now. "Time" moves the session's
// start when the clock went back or the session seems to last too long.
std::string TimeStatisticValue(TDatabase& db, TStatisticsRow row, TDateTime now);

// The status bar's counters: memorized "/" memorized + pending, and
// "(" the outstanding text ")/" the day's maximum (or "0" while that is 0),
// both with the graded repetition not yet stored. The day's maximum rises
// to what is outstanding now (final drill included) when that is more.
struct TStatusCounters {
  std::string Memorized, Outstanding;
};
TStatusCounters UpdateStatusCounters(TDatabase& db);

// What an edit of a value cell did.
enum class TStatisticEditResult : uint8_t {
  Stored,      // the clamped value is in the collection (or the alarm)
  NotANumber,  // the old value stays
  Refused,     // the row cannot be changed, or the collection not written (reported)
};
struct TStatisticEdit {
  TStatisticEditResult Result = TStatisticEditResult::Refused;
  double Value = 0;  // clamped
};
// Commas are dropped, the number is clamped to the row's range and stored:
// "Average FI" 3..20 (the default forgetting index), "Total time" 0..365
// days, "Rep count" 0..10,000,000, "Measured FI" 0..100 (the collection's
// measured forgetting index), "Alarm" 0..1440 minutes from now. Writes
// check the access first.
TStatisticEdit EditStatistic(TDatabase& db, TStatisticsRow row, const std::string& text);

// "COLLECTION STATISTICS", the collection, then one line a row (name padded
// to 17) in the order given with the values given, then the registries'
// counts and the forgetting-index cases.
std::string CollectionStatisticsText(TDatabase& db, const std::vector<std::pair<std::string, std::string>>& rows);
// The rows in the default order with their values now.
std::vector<std::pair<std::string, std::string>> CurrentStatistics(TDatabase& db, TDateTime now);
// Asks for a text file (the collection's name, "_" and the date
// "mmm_dd_yyyy" proposed in the last report folder), writes the text and
// opens it; false when nothing was written.
bool SaveStatisticsToFile(TDatabase& db, const std::string& text);

}  // namespace kv
