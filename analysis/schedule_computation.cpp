// Fitting the activities into the schedule's time (see schedule_plan.h).
#include <algorithm>
#include <cmath>
#include <exception>

#include "analysis/schedule_plan.h"
#include "foundation/errors.h"
#include "foundation/number_format.h"

namespace kv {

// Prepares the rows for fitting: sets Start from a fixed first row, finds Last, clears computed
// starts and trims spaces around the activities. Fixed starts are held between the first row's
// start and the end; with a day from 7 to 23, a start of 25.5 becomes 23.
void TSchedulePlan::VerifyFixedTimes() {
  Last = 1;
  double first = 0;
  for (int i = 1; i < RowCount(); ++i) {
    if (Fixed(i)) {
      SetFixed(i, true);
      const double f = ReadStartTime(pcStart, i);
      if (i == 1) first = f, Start = f;
      if (f > Start + Length) WriteTimeCell(pcStart, i, false, Start + Length);
      if (f < first) WriteTimeCell(pcStart, i, false, first);
    } else {
      Cell(pcStart, i) = {};
    }
    std::string& text = Cell(pcActivity, i).Text;
    const size_t b = text.find_first_not_of(' ');
    text = b == std::string::npos ? std::string() : text.substr(b, text.find_last_not_of(' ') - b + 1);
    if (Used(i)) Last = i;
  }
  // The row after the last activity holds the end of the schedule, which the last segment then
  // runs up to.
  if (!Fixed(Last + 1)) WriteTimeCell(pcStart, Last + 1, false, Start + Length);
}

// Fits rows a to b - 1 between the starts of a and b. With 120 and 240 minutes requested between
// 07:00 and 12:00, 300 minutes must serve for 360, so the factor is 5/6 and the rows get 100 and
// 200.
void TSchedulePlan::UpdateSchedule(int a, int b) {
  if (a == b) {
    ShowError("Last=First in UpdateSchedule");
    return;
  }
  const double ta = ReadStartTime(pcStart, a);
  double tb = ReadStartTime(pcStart, b);
  if (b == Last && !Fixed(b)) tb = Start + Length;
  double rigid = 0, flexible = 0;
  for (int q = a; q < b; ++q)
    if (!Skipped(q)) (Rigid(q) ? rigid : flexible) += Requested(q) / 60;
  double available = tb - ta;
  // A negative span crosses midnight: from 23 to 1 is -22, which becomes 2 hours.
  if (available < 0) available += 24;
  const TFit fit = FitFactor(flexible, rigid, available);
  for (int q = a; q < b; ++q) {
    double minutes = 0;
    if (!Skipped(q)) {
      // Mode 0 scales only the flexible rows and mode 1 the rigid ones too, so with a factor of
      // 0.5 a rigid 300 becomes 150. Otherwise the requested lengths are ignored and the time is
      // divided evenly.
      switch (fit.Mode) {
        case 0: minutes = Rigid(q) ? Requested(q) : Requested(q) * fit.Factor; break;
        case 1: minutes = Requested(q) * fit.Factor; break;
        default: minutes = available * 60 / (b - a); break;
      }
    }
    WriteMinutesCell(pcActLen, q, 0, minutes);
  }
  double t = ta;
  for (int q = a; q < b; ++q) {
    WriteTimeCell(pcStart, q, false, t);
    // Adds the length read back from the cell, so the starts agree with what the grid holds.
    t += Number(pcActLen, q) / 60;
  }
  if (b == Last && !Fixed(Last + 1)) WriteTimeCell(pcStart, Last + 1, false, Start + Length);
}

// Lays out the same requests as one segment over the whole length, ignoring fixed times, and
// compares the fitted rows with that. It reads pcStart and pcActLen, so the fitting has to come
// first.
void TSchedulePlan::UpdateOptimumColumns() {
  double rigid = 0, flexible = 0;
  for (int r = 1; r <= Last; ++r) {
    if (!Skipped(r)) (Rigid(r) ? rigid : flexible) += Requested(r) / 60;
    WriteHoursCell(pcTotal, r, rigid + flexible);
  }
  const TFit fit = FitFactor(flexible, rigid, Length);
  for (int r = 1; r <= Last; ++r) {
    double minutes = 0;
    if (!Skipped(r)) {
      switch (fit.Mode) {
        case 0: minutes = Rigid(r) ? Requested(r) : Requested(r) * fit.Factor; break;
        case 1: minutes = Requested(r) * fit.Factor; break;
        default: minutes = Length * 60 / Last; break;
      }
    }
    WriteMinutesCell(pcOptLen, r, 0, minutes);
    // A tenth of the optimum, but at least 2 and at most 10 minutes: 60 gives 6, 300 gives 10.
    WriteMinutesCell(pcMarg, r, 0, std::clamp(minutes * 0.1, 2.0, 10.0));
  }
  double optimum = Start, actual = Start;
  // Each row's shift is written before its own length is added, so it covers the rows above. The
  // extra step writes the end row.
  for (int r = 1; r <= Last + 1; ++r) {
    WriteTimeCell(pcOptStart, r, false, optimum);
    WriteHoursCell(pcOptShift, r, optimum - Start);
    WriteHoursCell(pcActShift, r, actual - Start);
    optimum += Number(pcOptLen, r) / 60;
    actual += Number(pcActLen, r) / 60;
    // Positive when the row starts later than its optimum: 13:30 against 12:00 is 90. Below one
    // minute it counts as none, and below ten it keeps one decimal.
    double delay = (ReadStartTime(pcStart, r) - ReadStartTime(pcOptStart, r)) * 60;
    if (std::fabs(delay) < 1) delay = 0;
    WriteMinutesCell(pcDelay, r, delay != 0 && std::fabs(delay) < 10 ? 1 : 0, delay);
  }
  for (int r = 1; r <= Last; ++r) {
    const double p = Number(pcOptLen, r), q = Number(pcActLen, r);
    // Avoids dividing by an optimum near zero: such a row is 0 % if it got no time either, else
    // 999 %.
    const double percent = p <= 0.1 ? (q <= 0.1 ? 0 : 999) : q / p * 100;
    if (percent >= 999) {
      WriteMinutesCell(pcPercent, r, 0, 999);
      // Replaces the text only; the cell's value stays 999, so sorting by number still works.
      SetText(pcPercent, r, ">999");
    } else {
      WriteMinutesCell(pcPercent, r, 0, percent);
    }
  }
}

// An error while verifying is shown and the fitting goes on with the rows as they stand.
void TSchedulePlan::Recompute(bool markModified) {
  if (markModified) Modified = true;
  try {
    VerifyFixedTimes();
  } catch (const std::exception& e) {
    ShowExceptionError("Error verifying fixed times", e);
  }
  // Walks from one fixed row to the next, the last segment ending at Last + 1. Fixed rows 1 and 3
  // with Last = 3 give the segments 1 to 3 and 3 to 4.
  for (int a = 1;;) {
    int b = a;
    while (b < RowCount() && !Fixed(b)) ++b;
    if (b >= RowCount()) b = a;
    int e = b + 1;
    while (e < RowCount() && !Fixed(e)) ++e;
    if (e >= RowCount()) e = std::max(b, Last + 1);
    if (e == b) break;
    UpdateSchedule(b, e);
    a = e;
    if (a > Last) break;
  }
  // One spare row below the last activity carries the schedule's end.
  SetRowCount(Last + 2);
  UpdateOptimumColumns();
}

// Ends the schedule at the start of the given row, moved to now first when a time is passed; a
// null pointer keeps the start already in the cell.
void TSchedulePlan::Terminate(int row, const double* now) {
  if (now) {
    double t = *now;
    // A time more than 30 seconds (1/120 hour) before Start is taken as past midnight: with Start
    // at 22, 1.5 becomes 25.5.
    if (row > 1 && t + 1.0 / 120 < Start) t += 24;
    WriteTimeCell(pcStart, row, true, t);
  }
  const double t = ReadStartTime(pcStart, row);
  // A start of 0 ends the call before the length or any later row is changed.
  if (t == 0) return;
  SetFixed(row, true);
  double length = 0;
  for (int r = 2; r <= row; ++r) {
    double step = ReadStartTime(pcStart, r) - ReadStartTime(pcStart, r - 1);
    // Adds a day when a start is lower than the one above it, so the length stays right across
    // midnight.
    if (step < 0) step += 24;
    length += step;
  }
  SetLength(length);
  HoursText = FormatFloat("0.##", Length);
  // Later rows are all fixed at the new end, which leaves them no time when the plan is fitted
  // again.
  for (int r = row + 1; r <= Last; ++r) {
    WriteTimeCell(pcStart, r, false, t);
    SetFixed(r, true);
  }
  Recompute(true);
}

}  // namespace kv
