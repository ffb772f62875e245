#pragma once
// The planner's three HTML reports of the current plan: the schedule, the
// activities that took more or less time than planned, and the total time
// per kind of activity. Written in UTF-8 (and said so in the page); the
// activity texts are escaped.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/codecs.h"

namespace kv {

class TSchedulePlan;

struct TActivityTotal {
  std::string Key;
  int32_t Minutes = 0;
  std::string Entries;  // the list items of the rows that count for the key
};

// The minutes of each kind of activity: the number the text names after its
// first word (or after a single letter), else the fitted length.
std::vector<TActivityTotal> CollectTotals(const TSchedulePlan& plan);

// name: the plan's name as the list box shows it.
std::vector<std::string> ScheduleReport(const TSchedulePlan& plan, const std::string& name);
std::vector<std::string> DelaysReport(const TSchedulePlan& plan, const std::string& name, TDateTime now);
std::vector<std::string> TotalsReport(const TSchedulePlan& plan, const std::string& name);

// The lines, each ended by CR LF, replacing the file. Throws TFileError.
void WriteReport(const std::string& path, const std::vector<std::string>& lines);

}  // namespace kv
