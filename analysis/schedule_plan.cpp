/*
 * Keeps the schedule grid's cells and converts between the texts a user or a plan line gives and
 * the numbers stored beside them. Times are hours counted from the midnight before row 1's start,
 * so a start earlier than row 1's belongs to the next day and is held with 24 added.
 * ParseActivityLine and FormatActivityLine carry a row from and to its plan line. When several
 * rows are parsed, row 1 must come first and the others downwards, because row 1 sets Start and a
 * fixed row is placed after the previous fixed one.
 */
#include "analysis/schedule_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <stdexcept>

#include "analysis/plan_texts.h"
#include "foundation/clock.h"
#include "foundation/conversions.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/number_format.h"

namespace kv {

namespace {

// In the order of TPlanColumn, whose values index this table.
constexpr const char* kHeaders[PlanColumnCount] = {"F",     "R",      "L",        "Start",  "Activity",
                                                   "Length", "ActLen", "ActShift", "Total",  "OptLen",
                                                   "OptStart", "OptShift", "Marg",   "Delay", "%"};

// The flag group at the end of a line: " [" + flags + ",]". Only such a
// trailing group is read as flags, so a text holding " [" keeps it.
const std::regex& FlagGroup() {
  // Compiled once, on first use. " [R,]" captures "R" and " [,]" captures nothing, while "
  // [chapter 2]" does not match for want of the comma.
  static const std::regex group(R"( \[([A-Za-z]*),\]$)");
  return group;
}


// "7:30" as 7.5 hours; false when the hours are not a number.
bool HoursMinutes(const std::string& text, double& hours) {
  // Without a colon, npos makes substr take the whole text, so "7" is 7 hours. Minutes that cannot
  // be read count as 0.
  const size_t colon = text.find(':');
  if (!ReadNumber(TrimmedOf(text.substr(0, colon), " "), hours)) return false;
  double minutes = 0;
  if (colon != std::string::npos && !ReadNumber(TrimmedOf(text.substr(colon + 1), " "), minutes)) minutes = 0;
  hours += minutes / 60;
  return true;
}

int32_t Thousandths(double value) {
  // The limits are tested before the cast, since converting a double outside the range of int32_t
  // is undefined.
  const double v = std::round(value * 1000);
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483647.0) return -2147483647;
  return static_cast<int32_t>(v);
}

std::string WithDecimals(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s = buf;
  // -0.04 with one decimal prints as "-0.0" and becomes "0.0"; "-0.5" contains another digit and
  // keeps its sign.
  if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);  // no "-0"
  return s;
}

}  // namespace

const char* PlanColumnHeader(TPlanColumn column) { return kHeaders[column]; }

// With 6 flexible and 2 rigid hours, 5 available give (5 - 2) / 6 = 0.5 for the flexible rows.
// With 2 flexible and 6 rigid, 4 available cannot hold the rigid ones, so all are scaled by 4 / 8
// = 0.5. Rigid rows alone are stretched to fill the time, and without any requested hours there is
// nothing to scale, hence mode 2.
TFit FitFactor(double flexible, double rigid, double available) {
  if (available < rigid) return {1, available / (rigid + flexible)};
  if (flexible > 0) return {0, (available - rigid) / flexible};
  if (rigid > 0) return {1, available / rigid};
  return {2, 0};
}

TSchedulePlan::TSchedulePlan() { Clear(); }

void TSchedulePlan::SetRowCount(int count) {
  // Row 0 and row 1 remain whatever the count. The headers are written again because a grid grown
  // from nothing has a blank row 0.
  rows_.resize(static_cast<size_t>(std::max(count, 2)));
  for (int c = 0; c < PlanColumnCount; ++c) rows_[0][c].Text = kHeaders[c];
}

TPlanCell& TSchedulePlan::Cell(TPlanColumn column, int row) {
  // Writing past the end grows the grid, which can move the rows in memory: a cell reference taken
  // earlier may no longer be valid.
  if (row >= RowCount()) SetRowCount(row + 1);
  return rows_.at(static_cast<size_t>(row))[column];
}

const TPlanCell& TSchedulePlan::Cell(TPlanColumn column, int row) const {
  // Reading past the end yields this shared blank cell and leaves the grid's size alone.
  static const TPlanCell empty;
  return row < RowCount() ? rows_[static_cast<size_t>(row)][column] : empty;
}

void TSchedulePlan::ClearRow(int row) {
  if (row >= 1 && row < RowCount()) rows_[static_cast<size_t>(row)] = {};
}

void TSchedulePlan::Clear() {
  // Emptied first, because SetRowCount keeps the contents of rows it already has. Length,
  // HoursText and Modified stay as they were.
  rows_.clear();
  SetRowCount(2);
  Start = 0;
  Last = 1;
}

void TSchedulePlan::InsertRow(int row) {
  // Adds a spare row at the end, which pop_back removes after the insertion, so no filled row is
  // lost. Three rows with an insertion at 1 become four, then five, then four again.
  SetRowCount(std::max(RowCount(), row) + 1);
  rows_.insert(rows_.begin() + row, std::array<TPlanCell, PlanColumnCount>{});
  rows_.pop_back();
}

void TSchedulePlan::DeleteRow(int row) {
  if (row < 1 || row >= RowCount()) return;
  rows_.erase(rows_.begin() + row);
  // The blank row at the end keeps the row count unchanged.
  rows_.emplace_back();
}

void TSchedulePlan::MoveRow(int from, int to) {
  if (from < 1 || from >= RowCount() || to < 1 || to >= RowCount() || from == to) return;
  // Copied before the erase. As the row is taken out first, `to` is its index in the finished
  // grid: moving 2 to 4 brings rows 3 and 4 up to 2 and 3.
  auto row = rows_[static_cast<size_t>(from)];
  rows_.erase(rows_.begin() + from);
  rows_.insert(rows_.begin() + to, row);
}

bool TSchedulePlan::Used(int row) const {
  // Row 1 is used even without a text, since Fixed holds for it.
  return !TrimmedOf(Text(pcActivity, row), " ").empty() || (row < RowCount() && Fixed(row));
}

void TSchedulePlan::SetLength(double hours) { Length = std::clamp(hours, 0.3, 28.0); }

void TSchedulePlan::WriteTimeCell(TPlanColumn column, int row, bool ask, double x) {
  // 1/120 hour is half a minute, a tolerance for times rounded slightly below Start. With Start 7,
  // a time of 6.995 stays and 6.9 becomes 30.9.
  if (row > 1 && x + 1.0 / 120 < Start) x += 24;
  if (row > 1 && ask && x > Start + Length) {
    Modified = true;
    // One question adds at most 6 hours. With Start 7 and Length 16 the end is 23, so a time of 25
    // asks for a total of 18; any answer but yes moves the time back to 23.
    const double d = std::min(6.0, x - (Start + Length));
    if (AskYesNo("Increase total time to " + FormatFloat("0.###", Length + d) + "?") == mrYes) {
      SetLength(Length + d);
      HoursText = FormatFloat("0.#", Length);
    } else {
      x = Start + Length;
    }
  }
  TPlanCell& cell = Cell(column, row);
  cell.Text = FormatHoursMinutes(x);
  cell.Value = Thousandths(x);
}

void TSchedulePlan::WriteMinutesCell(TPlanColumn column, int row, int decimals, double value) {
  TPlanCell& cell = Cell(column, row);
  cell.Text = WithDecimals(value, decimals);
  cell.Value = Thousandths(value);
}

void TSchedulePlan::WriteHoursCell(TPlanColumn column, int row, double hours) {
  TPlanCell& cell = Cell(column, row);
  cell.Text = FormatHoursMinutes(hours);
  cell.Value = Thousandths(hours);
}

double TSchedulePlan::ReadStartTime(TPlanColumn column, int row) {
  double v = Cell(column, row).Value / 1000.0;
  // A value stored before Start moved later can now lie ahead of it. It is carried to the next day
  // and written back, so that the cell agrees with the result.
  if (row > 1 && v + 1.0 / 120 < Start) {
    v += 24;
    WriteTimeCell(column, row, false, v);
  }
  return v;
}

double TSchedulePlan::TypedStart(int row, const std::string& text) {
  double t = 0;
  if (!HoursMinutes(text, t)) return Start;
  if (t < 0) {
    t = 0;
    WriteTimeCell(pcStart, row, false, 0);
  }
  if (row != 1 && t + 1.0 / 120 < Start) t += 24;
  return t;
}

double TSchedulePlan::TypedLength(const std::string& typed) {
  // Takes the stretch from the first to the last digit, so "about 45 min" reads as 45 and a
  // leading minus is ignored. No digit at all gives 0; any other result is at least 0.1.
  const size_t b = typed.find_first_of("0123456789");
  if (b == std::string::npos) return 0;
  const std::string text = typed.substr(b, typed.find_last_of("0123456789") - b + 1);
  double minutes = 0;
  if (!ReadNumber(text, minutes)) {
    ShowError("Wrong value: " + text);
    minutes = 60;
  }
  return std::max(minutes, 0.1);
}

std::string TSchedulePlan::FormatActivityLine(int row) const {
  if (!Used(row)) return {};
  // The length is rounded to whole minutes. A fixed row whose start cell is empty is written with
  // "-" and so comes back as not fixed, unless it is row 1.
  std::string line = std::to_string(std::lround(Requested(row))) + " " + (Fixed(row) && !Text(pcStart, row).empty() ? Text(pcStart, row) : "-");
  const std::string text = TrimmedOf(Text(pcActivity, row));
  if (!text.empty()) line += " " + text;
  if (Rigid(row))
    line += " [R,]";
  else if (std::regex_search(line, FlagGroup()))
    line += " [,]";  // the text's own ending must not be read as flags
  return line;
}

void TSchedulePlan::ParseActivityLine(const std::string& input, int row, double& previousStart) {
  std::string line = input;
  std::smatch flags;
  bool rigid = false;
  // The flag group is cut off before the words are taken, or it would end up in the activity text.
  // A group other than exactly "R" is removed too and leaves the row flexible.
  if (std::regex_search(line, flags, FlagGroup())) {
    rigid = flags[1] == "R";
    line.erase(static_cast<size_t>(flags.position(0)));
  }
  SetRigid(row, rigid);
  // Takes the next word off the line with the one blank after it; further blanks stay in front of
  // the rest.
  auto word = [&line] {
    const size_t b = line.find_first_not_of(' ');
    if (b == std::string::npos) return line = {}, std::string();
    const size_t e = line.find(' ', b);
    std::string w = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
    line = e == std::string::npos ? std::string() : line.substr(e + 1);
    return w;
  };
  const std::string length = word();
  double minutes = 0;
  // A length that is not a number becomes 10 minutes, so "abc - Walk" still yields a row.
  if (ReadNumber(length, minutes))
    Cell(pcLength, row) = {length, Thousandths(minutes)};
  else
    Cell(pcLength, row) = {"10", 10000};
  const std::string start = word();
  if (start.empty() || start == "-") {
    // For row 1 SetFixed writes "F" even here, and Start keeps its value.
    SetFixed(row, false);
  } else {
    SetFixed(row, true);
    SetText(pcStart, row, start);
    double t = 0;
    // A start is a time of day: an hour past the day (a damaged "305") is
    // read as no time, or the rows after it would move on each reading.
    if (!HoursMinutes(start, t) || !(t >= 0 && t < 24)) t = row == 1 ? 0 : previousStart;
    // Later rows move on by whole days until they no longer precede the previous fixed start:
    // 01:30 after 07:00 becomes 25.5, and a following 02:00 becomes 26.
    if (row == 1)
      Start = t;
    else
      while (t < previousStart) t += 24;
    previousStart = t;
    WriteTimeCell(pcStart, row, false, t);
  }
  SetText(pcActivity, row, line);
}

std::string DailyActivityLine(const std::string& line, TDateTime day) {
  std::string result = line;
  const size_t form = line.find("{#");
  if (form != std::string::npos) {
    // length, start, then the form
    const size_t afterLength = line.find(' ');
    const size_t afterStart = afterLength == std::string::npos ? std::string::npos : line.find(' ', afterLength + 1);
    const std::string start = afterLength == std::string::npos ? "-" : line.substr(afterLength + 1, afterStart - afterLength - 1);
    const size_t close = line.find('}', form);
    // The four characters skipped are the form's opening, such as "{#R:". If the closing brace is
    // absent, the body runs to the end of the line.
    std::string body = line.substr(form + 4, close == std::string::npos ? std::string::npos : close - form - 4);
    const bool byDay = line.compare(form, 3, "{#D") == 0;
    std::vector<std::string> choices;
    size_t from = 0;
    // At most seven choices are kept, and empty ones between bars are passed over.
    while (choices.size() < 7 && from <= body.size()) {
      const size_t bar = body.find('|', from);
      std::string sub = TrimmedOf(body.substr(from, bar == std::string::npos ? std::string::npos : bar - from), " |}");
      if (!sub.empty()) choices.push_back(sub);
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    // A form without any choice stays as it is.
    if (!choices.empty()) {
      // Monday counts as 0 and Sunday as 6. With three choices Tuesday takes the second, and
      // Thursday, 3 % 3 = 0, starts again with the first.
      const int monday0 = (DayOfWeek(day) + 5) % 7;
      const std::string& chosen = byDay ? choices[static_cast<size_t>(monday0) % choices.size()]
                                        : choices[Random(static_cast<uint32_t>(choices.size()))];
      const size_t blank = chosen.find(' ');
      const std::string minutes = chosen.substr(0, blank);
      const std::string name = blank == std::string::npos ? std::string() : TrimmedOf(chosen.substr(blank + 1), " ");
      // The choice brings its own minutes and name, and the start comes from the template: "60
      // 08:00 {#D: 20 Reading | 30 Writing}" becomes "30 08:00 Writing" on a Tuesday.
      result = minutes + " " + start + (name.empty() ? "" : " " + name);
      // The rigid flag of the template line goes with the form.
      if (std::regex_search(line, FlagGroup())) result += line.substr(line.rfind(" ["));
    }
  }
  std::smatch flags;
  if (std::regex_search(result, flags, FlagGroup())) {
    // R is taken out of the group; other letters stay in it, and a group left empty is dropped.
    std::string rest = flags[1];
    std::erase(rest, 'R');
    result.erase(static_cast<size_t>(flags.position(0)));
    if (!rest.empty()) result += " [" + rest + ",]";
  }
  return result;
}

}  // namespace kv
