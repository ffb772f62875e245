#pragma once
// The daily schedule as the planner's grid holds it: row 0 the column
// headers, rows 1 and below one activity each; every cell a text and an
// integer value (numbers times 1000, times of day as hours times 1000).
// After every change the activities are fitted into the time available:
// fixed rows keep their starts and cut the day into segments, whose rows
// share the segment's time in proportion to their requested lengths, rigid
// rows keeping theirs while the time allows; a second layout without fixed
// times gives the optimum lengths and starts the delays are measured from.
//
// An activity travels to and from a plan file as one line: the length in
// minutes, the start ("-" when not fixed), the text, and " [R,]" for a
// rigid row.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/codecs.h"

namespace kv {

enum TPlanColumn : uint8_t {
  pcFixed,
  pcRigid,
  pcL,
  pcStart,
  pcActivity,
  pcLength,
  pcActLen,
  pcActShift,
  pcTotal,
  pcOptLen,
  pcOptStart,
  pcOptShift,
  pcMarg,
  pcDelay,
  pcPercent,
};
inline constexpr int PlanColumnCount = 15;
const char* PlanColumnHeader(TPlanColumn column);

struct TPlanCell {
  std::string Text;
  int32_t Value = 0;
};

// How a segment's time is shared: 0 the flexible rows take what the rigid
// ones leave, 1 every row is scaled, 2 the time is divided evenly.
struct TFit {
  int Mode = 0;
  double Factor = 0;
};
TFit FitFactor(double flexibleHours, double rigidHours, double availableHours);

inline constexpr const char* SkippedPrefix = "#Skipped: ";
inline constexpr double DefaultScheduleLength = 16;

class TSchedulePlan {
 public:
  TSchedulePlan();

  // --- the grid ---
  int RowCount() const { return static_cast<int>(rows_.size()); }  // with row 0
  void SetRowCount(int count);
  TPlanCell& Cell(TPlanColumn column, int row);
  const TPlanCell& Cell(TPlanColumn column, int row) const;
  const std::string& Text(TPlanColumn column, int row) const { return Cell(column, row).Text; }
  void SetText(TPlanColumn column, int row, std::string text) { Cell(column, row).Text = std::move(text); }
  // The value of a number cell in its unit (minutes, hours).
  double Number(TPlanColumn column, int row) const { return Cell(column, row).Value / 1000.0; }
  void ClearRow(int row);
  // Rows 1 and below emptied, two left, the schedule starting at 0.
  void Clear();
  // A new empty row at `row`, the rows from it moved down.
  void InsertRow(int row);
  // The rows after `row` moved up, the last one emptied.
  void DeleteRow(int row);
  // The row at from moved to to, the rows between shifted.
  void MoveRow(int from, int to);

  bool Fixed(int row) const { return row == 1 || Text(pcFixed, row) == "F"; }
  void SetFixed(int row, bool fixed) { SetText(pcFixed, row, fixed || row == 1 ? "F" : "-"); }
  bool Rigid(int row) const { return Text(pcRigid, row) == "R"; }
  void SetRigid(int row, bool rigid) { SetText(pcRigid, row, rigid ? "R" : "-"); }
  bool Skipped(int row) const { return Text(pcActivity, row).find(SkippedPrefix) != std::string::npos; }
  bool Used(int row) const;

  // --- schedule values ---
  double Start = 0;                       // hours; the start of row 1
  double Length = DefaultScheduleLength;  // hours, 0.3..28
  std::string HoursText = "16";           // the hours box
  bool Modified = false;
  int Last = 1;                           // the last used row
  void SetLength(double hours);

  // --- cells ---
  // A time of day (a start before the schedule's start is on the next day);
  // with ask, a time beyond the end offers to lengthen the schedule.
  void WriteTimeCell(TPlanColumn column, int row, bool ask, double hours);
  void WriteMinutesCell(TPlanColumn column, int row, int decimals, double value);
  // A span of hours (totals and shifts).
  void WriteHoursCell(TPlanColumn column, int row, double hours);
  double ReadStartTime(TPlanColumn column, int row);
  // A start typed as hours and minutes into a row.
  double TypedStart(int row, const std::string& text);
  // A length typed in minutes; a wrong text is reported and counts as 60.
  static double TypedLength(const std::string& text);

  // --- computation ---
  void Recompute(bool markModified);
  // Ends the schedule at the row: its start (now, when given) becomes the
  // end, and the rows after it get no time.
  void Terminate(int row, const double* now);

  // --- plan lines ---
  std::string FormatActivityLine(int row) const;
  void ParseActivityLine(const std::string& line, int row, double& previousStart);

 private:
  void VerifyFixedTimes();
  void UpdateSchedule(int a, int b);
  void UpdateOptimumColumns();
  double Requested(int row) const { return Number(pcLength, row); }

  std::vector<std::array<TPlanCell, PlanColumnCount>> rows_;
};

// The concrete line of a day: a rotation resolved (a sub-activity at random,
// or the one of the day's weekday for a by-day form), the rigid flag dropped.
std::string DailyActivityLine(const std::string& line, TDateTime day);

}  // namespace kv
