/*
 * Turns the learning record and the schedule into month panels, an export text and a way to open
 * the elements of one day. The month panel asks the database for scheduled counts in the first
 * three modes and reads the daily retention figures in the others, adding up totals while it makes
 * the rows. The export walks the same daily figures from day 1 to today and writes a file only
 * after the whole text exists. Viewing a day hands either a day range or a stored subset file to
 * the host behind the seam. Exceptions while filling cells, writing the export or building a
 * subset are reported here, not passed on.
 */
#include "scheduling/workload_calendar.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/scale_colors.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/number_format.h"
#include "foundation/progress_box.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "scheduling/retention.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

// Stands in the seam until a real host is set; its inherited methods do nothing, so calls through
// the seam need no null check.
IWorkloadHost noWorkloadHost;

// What was done on a day: Ret.dat, BackRet.dat and the new items.
struct TDayDone {
  // Retention as a fraction, multiplied by 100 for display. It means something only where the
  // matching G or Gb is above 0.
  double R = 0, Rb = 0;
  // T includes G, so T - G is the remainder shown after the plus sign; Tb and Gb relate the same
  // way.
  int32_t G = 0, T = 0, Gb = 0, Tb = 0, N = 0;
};

TDayDone ReadDayDone(int32_t day) {
  TDayDone d;
  GetRetentionOfDay(false, day, d.R, d.G, d.T);
  GetRetentionOfDay(true, day, d.Rb, d.Gb, d.Tb);
  d.N = GetNewItemsOfDay(day);
  return d;
}

std::string Fixed2(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  // snprintf follows the C locale, which keeps the point.
  return text;
}

}  // namespace

TSeam<IWorkloadHost> WorkloadHostSeam(&noWorkloadHost);

TWorkloadMode WorkloadModeByName(const std::string& name) {
  // The index found becomes the enum value, so the names must stay in the order of TWorkloadMode.
  // The match is exact, including case.
  for (size_t m = 0; m < WorkloadModeNames.size(); ++m)
    if (name == WorkloadModeNames[m]) return static_cast<TWorkloadMode>(m);
  return wmWorkload;
}

TWorkloadMonthPanel FillMonthPanel(TDatabase& db, int year, int month, TWorkloadMode mode,
                                   const std::string& dateFormat) {
  TWorkloadMonthPanel panel;
  panel.Header = FormatDateTime("mmm yyyy", EncodeDate(year, month, 1));
  const int length = DaysInMonth(year, month);
  const int32_t firstWorkload = db.DataRecord.FirstWorkloadDay;
  const int32_t today = db.GetToday();
  // Counted is the divisor of the averages: days from the first workload day on in the schedule
  // modes, days 1 to today in the others.
  int64_t sum = 0, counted = 0;
  double retentionSum = 0, backRetentionSum = 0;
  int64_t g = 0, t = 0, gb = 0, tb = 0, n = 0;
  for (int dayOfMonth = 1; dayOfMonth <= length; ++dayOfMonth) {
    TWorkloadDayRow row;
    row.Day = db.DateToDay(year, month, dayOfMonth);
    const int32_t d = row.Day;
    if (d > 0) row.No = Num(d) + ".";
    // Has its own try block so that a failing date pattern still leaves the row its value.
    try {
      row.Date = FormatDateTime(dateFormat, EncodeDate(year, month, dayOfMonth));
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot set date cell string", e);
    }
    try {
      if (ShowsSchedule(mode)) {
        int32_t items = 0, topics = 0;
        // The -1 marks days before the schedule begins, which show a dash and stay out of the
        // average. An empty first workload day also shows a dash but is counted.
        const int32_t all = d >= firstWorkload && d > 0 ? db.GetWorkload(d, items, topics) : -1;
        if (d >= firstWorkload && d > 0) ++counted;
        if (all < 0 || (d == firstWorkload && all == 0)) {
          row.Value = "-";
        } else {
          const int32_t shown = mode == wmWorkload ? items + topics : mode == wmItems ? items : topics;
          row.Value = Num(shown);
          sum += shown;
        }
      } else if (d > 0) {
        const TDayDone done = ReadDayDone(d);
        if (d <= today) ++counted;
        // Weighted by the graded count: one recall at 1.0 and one at 0.0 on another day give 1 /
        // 2, shown as 50. Days with G of 0 add nothing, whatever R holds.
        retentionSum += done.G * done.R;
        backRetentionSum += done.Gb * done.Rb;
        g += done.G, t += done.T, gb += done.Gb, tb += done.Tb, n += done.N;
        switch (mode) {
          case wmRetention:
            row.NoColor = ScaleColor(TColorScale::Blue, done.T, 10, 200);
            row.Value = "-";
            if (done.G > 0) row.Value = FormatFloat("0.#", done.R * 100);
            // Appends to the dash when only backward data exists, giving "-->100".
            if (done.Gb > 0) row.Value += "->" + FormatFloat("0.#", done.Rb * 100);
            break;
          case wmRepetitions:
            // Half of each fraction times 100 is their mean in percent: 1 and 1 reach 100, the top
            // of the scale, while 1 and 0 give 50, below its start at 70.
            row.NoColor = ScaleColor(TColorScale::Green, (done.R + done.Rb) * 50, 70, 100);
            // Takes the larger of the forward and backward counts instead of adding them, so a day
            // with only backward data still shows, as "1+0" for Gb = Tb = 1.
            row.Value = done.T == 0 && done.Tb == 0
                            ? "-"
                            : Num(std::max(done.G, done.Gb)) + "+" + Num(std::max(done.T - done.G, done.Tb - done.Gb));
            break;
          default: row.Value = Num(done.N); break;
        }
      }
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot set repetitions grid cell", e);
    }
    panel.Days.push_back(std::move(row));
  }
  // A month without counted days yields "0" instead of dividing by zero. Otherwise 3 elements over
  // 31 days give 0.097, shown as 0.1.
  const auto per = [&](double value, const char* picture) {
    return counted == 0 ? std::string("0") : FormatFloat(picture, value / static_cast<double>(counted));
  };
  switch (mode) {
    case wmWorkload:
    case wmItems:
    case wmTopics:
      panel.Sum = Num(sum);
      panel.Average = per(static_cast<double>(sum), "0.#");
      break;
    case wmRetention: {
      panel.Sum = "N/A";
      const std::string forward = g > 0 ? FormatFloat("0.#", retentionSum / g * 100) : "-";
      const std::string back = gb > 0 ? FormatFloat("0.#", backRetentionSum / gb * 100) : "-";
      panel.Average = g > 0 && gb > 0 ? forward + "+" + back : gb > 0 ? back : forward;
      break;
    }
    case wmRepetitions:
      panel.Sum = Num(g) + "+" + Num(t - g);
      panel.Average = counted == 0 ? "0" : per(static_cast<double>(std::max(g, gb)), "0") + "+" +
                                              per(static_cast<double>(std::max(t - g, tb - gb)), "0");
      break;
    case wmNewItems:
      panel.Sum = Num(n);
      panel.Average = per(static_cast<double>(n), "0");
      break;
  }
  return panel;
}

TCalendarMonth MovedMonth(TCalendarMonth from, int months) {
  // Counts months from year 0 with January as 0, so years carry by plain division: December 2023
  // is 24287, one more is 24288, which is January 2024. The clamp also keeps the index positive
  // for the remainder.
  int index = from.Year * 12 + (from.Month - 1) + months;
  index = std::clamp(index, FirstCalendarYear * 12, LastCalendarYear * 12 + 11);
  return {index % 12 + 1, index / 12};
}

TCalendarMonth MovePanels(TCalendarMonth from, int panels, int panelsShown) {
  if (panels > 0 && from.Year >= LastCalendarYear) return from;
  if (panels < 0 && from.Year < FirstCalendarYear + 1) return from;
  // Any size other than 1 is a page move, whatever the number. It keeps one month in view: with
  // three panels shown, March moves by 2 to May, the former last panel.
  const int step = std::abs(panels) == 1 ? 1 : std::max(1, panelsShown - 1);
  return MovedMonth(from, panels > 0 ? step : -step);
}

// ViewDay finds an existing file by this name, so the name must not change with the locale and
// must tell the modes apart.
std::string DaySubsetFileName(TDatabase& db, int32_t day, TWorkloadMode mode) {
  int year, month, dayOfMonth;
  DecodeDate(db.DayToDate(day), year, month, dayOfMonth);
  char text[64];
  std::snprintf(text, sizeof text, "%02d-%s-%04d-%d.sub", dayOfMonth, EnglishMonthShortName(month).c_str(), year,
                static_cast<int>(mode));
  return text;
}

// After a cancel the text holds the lines made so far, so callers must go by the result.
// Cancelling is checked every 300 days only.
bool WorkloadExportText(TDatabase& db, std::string& text) {
  text = "Day, Date, Retention, BackRetention, Items, Topics, BackItems, BackTopics, NewItems\r\n";
  const int32_t today = db.GetToday();
  TProgressBox box(false);
  box.Start("Exporting workload data", today);
  for (int32_t d = 1; d <= today; ++d) {
    if (d % 300 == 0) {
      box.ShowDone(d);
      if (box.Break()) return false;
    }
    const TDayDone done = ReadDayDone(d);
    // The cells must keep the order of the heading line. Each one, the last included, is followed
    // by a comma and a space.
    for (const std::string& cell :
         {Num(d), FormatDateTime("c", db.DayToDate(d)), Fixed2(done.R * 100), Fixed2(done.Rb * 100), Num(done.G),
          Num(done.T - done.G), Num(done.Gb), Num(done.Tb - done.Gb), Num(done.N)})
      text += cell + ", ";
    text += "\r\n";
  }
  return true;
}

bool ExportWorkload(TDatabase& db) {
  std::string folder;
  if (!db.GetReportsFolder(folder)) return false;
  std::string file;
  ShellSeam->AskTextFileName(folder, "Workload Data.txt", file);
  if (file.empty()) return false;
  std::string text;
  // Built before the file is opened, because opening truncates it: a cancel leaves an existing
  // file as it was.
  if (!WorkloadExportText(db, text)) return false;
  try {
    // Binary mode keeps the CR LF pairs as they are; text mode on Windows would add a second CR.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so the check after it also catches a write that fails only at
    // the end, as well as a failed open.
    out.close();
    if (!out) throw std::runtime_error("The file could not be written");
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write " + file, e);
    return false;
  }
  ShowFinishedFile(file);
  return true;
}

void ViewDay(TDatabase& db, int32_t day, TWorkloadMode mode) {
  if (day <= 0) {
    ShowInformation("Date outside the learning process: " + FormatDateTime("mmm d, yyyy", db.DayToDate(day)));
    return;
  }
  int32_t items = 0, topics = 0;
  // The order matters: the database is asked for the workload only in a schedule mode and from the
  // first workload day on.
  const bool lookBack = !ShowsSchedule(mode) || day < db.DataRecord.FirstWorkloadDay ||
                        db.GetWorkload(day, items, topics) < 1;
  if (!lookBack) {
    WorkloadHostSeam->BrowseDayRange(day, day, static_cast<int>(mode));
    return;
  }
  if (day > db.GetToday()) {
    ShowInformation("No elements found on " + FormatDateTime("mmm d, yyyy", db.DayToDate(day)));
    return;
  }
  // Write access comes first, so a refusal throws before any folder or file is created and ends as
  // a reported error.
  try {
    // A subset file is learning data: learn-only access may write it.
    db.CheckWriteAccess(TWriteKind::Learning);
    std::string subsets;
    if (!db.GetSubsetsFolder(subsets)) return;
    const std::filesystem::path folder = std::filesystem::path(subsets) / "workl";
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".tmp") std::filesystem::remove(entry.path());
    std::string file = (folder / DaySubsetFileName(db, day, mode)).string();
    if (!std::filesystem::exists(file)) CollectRepetitionsOfDay(day, file, static_cast<int>(mode));
    WorkloadHostSeam->BrowseSubsetFile(file);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot browse the repetitions of the day", e);
  }
}

}  // namespace kv
