/*
 * Loads a plan file into a TSchedulePlan and writes one back. Reading brings the bytes to UTF-8,
 * collects the activities by number, and only then parses them into rows, since a start depends on
 * the fixed rows above it; the recomputation comes last. Writing builds the whole text in memory
 * before the file is replaced.
 */
#include "analysis/schedule_plan_file.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "analysis/plan_texts.h"
#include "analysis/schedule_plan.h"
#include "foundation/conversions.h"
#include "platform/atomic_replace.h"
#include "platform/codepage.h"
#include "platform/file_handle.h"

namespace kv {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) { return TrimmedOf(s, " \t"); }

}  // namespace

void ReadPlanFile(const std::string& path, TSchedulePlan& plan) {
  TFileHandle file = TFileHandle::Open(path, TOpenMode::Read);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  if (!bytes.empty()) file.ReadAt(0, bytes.data(), bytes.size());
  file.Close();
  // The byte order mark must go first, or the opening section line would not begin with "[".
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  if (!IsValidUtf8(bytes)) bytes = Cp1252ToUtf8(bytes);

  // Profile-file reading: sections and keys without regard to case, the
  // first of a repeated key holds.
  std::string section, hours = "16";
  bool hoursSeen = false;
  std::map<long long, std::string> activities;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // If the closing bracket is absent, the count becomes huge and the rest of the line is the
      // name.
      section = Lower(Trim(line.substr(1, line.find(']') - 1)));
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Lower(Trim(line.substr(0, eq)));
    const std::string value = Trim(line.substr(eq + 1));
    if (section == "length" && key == "hours" && !hoursSeen) {
      hours = value;
      hoursSeen = true;
    } else if (section == "schedule" && key.rfind("activity", 0) == 0 && key.size() > 8 && key.size() < 18 &&
               std::all_of(key.begin() + 8, key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      // The key check allows at most nine digits, which stoll can hold. The map sorts by number,
      // so 10 follows 9, and emplace ignores a repeated number.
      activities.emplace(std::stoll(key.substr(8)), value);
    }
  }

  plan.HoursText = hours;
  double length = DefaultScheduleLength;
  // HoursText keeps the text as found even when it is no number; Length then falls back to the
  // default.
  plan.SetLength(ReadNumber(hours, length) ? length : DefaultScheduleLength);
  int row = 1;
  double previous = 0;
  for (const auto& [number, line] : activities) {
    if (line.empty()) continue;
    // Rows are numbered afresh: activities 1, 3 and 7 fill rows 1, 2 and 3.
    plan.ParseActivityLine(line, row++, previous);
  }
  plan.SetRowCount(row + 1);
  plan.Recompute(false);
  plan.Modified = false;
}

void WritePlanFile(const std::string& path, const TSchedulePlan& plan, bool daily, TDateTime day) {
  std::string text = "[Length]\r\nHours=" + plan.HoursText + "\r\n[Schedule]\r\n";
  for (int row = 1; row < plan.RowCount(); ++row) {
    std::string line = plan.FormatActivityLine(row);
    if (daily) line = DailyActivityLine(line, day);
    // A line break inside a text would end the entry early and leave its remainder as a line of
    // its own.
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    if (!line.empty()) text += "Activity" + std::to_string(row) + "=" + line + "\r\n";
  }
  ReplaceFile(path, text);
}

}  // namespace kv
