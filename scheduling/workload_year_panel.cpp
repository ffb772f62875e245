// The monthly page of the workload calendar: a year as a panel of months.
#include <algorithm>
#include <cstdio>

#include "collection/collection_statistics.h"
#include "collection/database.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/number_format.h"
#include "scheduling/workload_calendar.h"

namespace kv {

namespace {

// A format with a single conversion may leave b out, since printf ignores surplus arguments. Both
// values are doubles, so the format may hold floating conversions only. Text beyond 63 characters
// is cut.
std::string Printed(const char* format, double a, double b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// What a year adds up over its months.
struct TYearSums {
  double Sum = 0;  // modes 0 to 2: the months' values, rounded
  // The divisors of the panel's monthly and daily averages.
  int32_t MonthsWithData = 0, Days = 0;
  double Graded = 0, All = 0, NewItems = 0, RetentionSum = 0, BackRetentionSum = 0;
};

// Returns the month's cell and adds the month to the year's sums in the same call, so each month
// must pass through here exactly once before the totals are formed.
std::string MonthCell(TDatabase& db, int year, int month, TWorkloadMode mode, TYearSums& sums) {
  if (ShowsSchedule(mode)) {
    int32_t items = 0, topics = 0, days = 0;
    const int32_t all = db.GetMonthlyWorkload(year, month, items, topics, days);
    const int32_t value = mode == wmWorkload ? all : mode == wmItems ? items : topics;
    sums.Sum += value;
    // Only months with a value count towards the averages, so empty months do not pull them down.
    if (value > 0) {
      ++sums.MonthsWithData;
      sums.Days += days;
    }
    // The cell divides by all days of the calendar month, while the year's daily figure divides by
    // the days the database reported. A value of 62 in January shows 62 / 31 = 2.
    return FormatFloat("0.#", static_cast<double>(value) / DaysInMonth(year, month));
  }
  TMonthlyRetention r;
  const int32_t days = db.GetMonthlyRetention(year, month, r);
  // Held as a double so that the divisions below keep their fractions.
  const double c = r.Graded;
  sums.Days += days;
  sums.Graded += c;
  sums.All += r.All;
  sums.NewItems += r.NewItems;
  sums.RetentionSum += r.RetentionSum;
  sums.BackRetentionSum += r.BackRetentionSum;
  if (r.All > 0) ++sums.MonthsWithData;
  switch (mode) {
    case wmRetention: {
      // Without graded repetitions there is nothing to divide by.
      if (c == 0) return "-";
      // A negative sum stands for an unknown retention and shows as a question mark. A sum of 18
      // over 20 graded repetitions shows 90.
      const std::string forward = r.RetentionSum < 0 ? "?" : FormatFloat("0.#", r.RetentionSum / c * 100);
      const std::string back = r.BackRetentionSum < 0 ? "?" : FormatFloat("0.#", r.BackRetentionSum / c * 100);
      return forward + "->" + back;
    }
    case wmRepetitions:
      if (days == 0) return "-";
      // Graded repetitions a day, then the remaining ones: 60 graded of 90 in 30 days give 2+1,
      // padded to four places on either side of the plus.
      return Printed("%4.0f+%-4.0f", c / days, (r.All - c) / days);
    case wmNewItems: return days == 0 ? "-" : Printed("%4.0f", static_cast<double>(r.NewItems) / days);
    case wmWorkload:
    case wmItems:
    case wmTopics: break;
  }
  return {};
}

}  // namespace

TWorkloadYearPanel FillYearPanel(TDatabase& db, int year, TWorkloadMode mode) {
  TWorkloadYearPanel panel;
  panel.Header = FormatDateTime("yyyy", EncodeDate(year, 1, 1));
  TYearSums sums;
  for (int month = 1; month <= 12; ++month) {
    TWorkloadMonthRow& row = panel.Months[size_t(month - 1)];
    row.Month = db.GetMonthNumber(year, month);
    // A month numbered below 1 gets no number in its row.
    if (row.Month >= 1) row.No = std::to_string(row.Month) + ".";
    // Date and value are guarded separately, so a failure in one is reported and the other cell
    // and the later months are still filled.
    try {
      row.Date = FormatDateTime("yyyy mmm", EncodeDate(year, month, 1));
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot set month date cell string", e);
    }
    try {
      row.Value = MonthCell(db, year, month, mode, sums);
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot set monthly repetitions grid cell", e);
    }
  }
  // An average over nothing is shown as 0 instead of dividing by zero.
  const auto per = [](double value, double count, const char* picture) {
    return count == 0 ? std::string("0") : FormatFloat(picture, value / count);
  };
  switch (mode) {
    case wmWorkload:
    case wmItems:
    case wmTopics:
      panel.Annual = FormatFloat("0", sums.Sum);
      // Divides by the months that had data, not by 12: 30 repetitions spread over two months give
      // 15.
      panel.Monthly = per(sums.Sum, sums.MonthsWithData, "0.#");
      panel.Daily = per(sums.Sum, sums.Days, "0.#");
      break;
    case wmRetention:
      panel.Annual = panel.Monthly = "N/A";
      // Dividing the summed retention by all graded repetitions weighs each month by its size: 9
      // of 10 and 60 of 90 give 69, not the mean of the two percentages.
      panel.Daily = sums.Days == 0 || sums.Graded == 0
                        ? std::string("N/A")
                        : FormatFloat("0.#", sums.RetentionSum / sums.Graded * 100) + "->" +
                              FormatFloat("0.#", sums.BackRetentionSum / sums.Graded * 100);
      break;
    case wmRepetitions:
      panel.Annual = FormatFloat("0", sums.All);
      panel.Monthly = per(sums.All, sums.MonthsWithData, "0.#");
      // The three figures are rounded separately and need not add up: 14 graded of 28 in 10 days
      // show 1+1=3.
      panel.Daily = sums.Days == 0 ? std::string("0")
                                   : FormatFloat("0", sums.Graded / sums.Days) + "+" +
                                         FormatFloat("0", (sums.All - sums.Graded) / sums.Days) + "=" +
                                         FormatFloat("0", sums.All / sums.Days);
      break;
    case wmNewItems:
      panel.Annual = FormatFloat("0", sums.NewItems);
      panel.Monthly = per(sums.NewItems, sums.MonthsWithData, "0.#");
      panel.Daily = per(sums.NewItems, sums.Days, "0.#");
      break;
  }
  return panel;
}

// Only the sign of panels and whether it is a single step matter. A larger move goes by one panel
// less than is shown, so that one year stays in view, but by at least two: from 2020 with four
// panels shown it goes to 2023.
int MoveYearPanels(int firstYear, int panels, int panelsShown) {
  const int step = std::abs(panels) == 1 ? 1 : std::max(2, panelsShown - 1);
  return std::clamp(firstYear + (panels > 0 ? step : -step), FirstCalendarYear, LastCalendarYear);
}

// Each panel takes four columns, and the selection may rest only on the columns 2, 6, 10 and so
// on. Needs at least one panel, as std::clamp requires a lower bound that is not above the upper
// one.
TDailySelection MoveDailySelection(int row, int column, int panels) {
  TDailySelection s;
  s.Row = std::clamp(row, 1, 31);
  const int lastValue = 4 * panels - 2;
  // With three panels the last value column is 10. Column 11 becomes 7 with a shift of one month,
  // and the rounding below takes it back to 10, now showing the next month.
  if (column > lastValue) {
    s.Column = column - 4;
    s.MonthShift = 1;
  } else if (column <= 1) {
    s.Column = column + 4;
    s.MonthShift = -1;
  } else {
    s.Column = column;
  }
  // Moves a column between two value columns to the one on its right: 3, 4 and 5 all become 6.
  if (s.Column % 4 != 2) s.Column = (s.Column + 1) / 4 * 4 + 2;
  s.Column = std::clamp(s.Column, 2, lastValue);
  return s;
}

}  // namespace kv
