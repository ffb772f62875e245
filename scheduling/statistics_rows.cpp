/*
 * Turns the collection's record, settings and grading preview into the texts of the statistics
 * window, the status bar and the report. StatisticValue works out the rows that do not depend on
 * the moment passed in, TimeStatisticValue the three that do, and CurrentStatistics picks between
 * them; CollectionStatisticsText lays out such pairs and SaveStatisticsToFile writes the text.
 * Some calls change state: UpdateStatusCounters can raise the day's maximum, TimeStatisticValue
 * can move the session's start, and EditStatistic stores a new value in the collection.
 */
#include "scheduling/statistics_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "collection/collection_statistics.h"
#include "collection/contents_services.h"
#include "collection/database.h"
#include "foundation/clock.h"
#include "collection/element_names.h"
#include "collection/element_sets.h"
#include "collection/repetition_commit.h"
#include "foundation/day_numbers.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/number_format.h"
#include "foundation/rounding.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "scheduling/algorithm_services.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

// The seams start out with these do-nothing objects, so a call made before a real host or window
// is installed has no effect, and the alarm time reads 0.
IStatisticsHost noStatisticsHost;
IStatisticsWindow noStatisticsWindow;

using R = TStatisticsRow;

// Learning modes in which the subset row shows no subset (random learning, random test).
constexpr uint8_t RandomLearningMode = 6, RandomTestMode = 7;
// Sixty hours. The "Time" row takes a longer session as a sign of a wrong clock and starts the
// session again.
constexpr double LongestSession = 2.5;  // days

// Shows a fixed number of decimals: with 2 the picture is "0.00", so 9.5 reads "9.50"; with 0 the
// picture has no point at all.
std::string Fixed(double value, int decimals) {
  std::string picture = "0";
  if (decimals > 0) picture += "." + std::string(static_cast<size_t>(decimals), '0');
  std::string text = FormatFloat(picture, value);
  // A value that rounds to zero shows no sign.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

// "0.000" and "0.00000" read "0".
std::string ZeroAsZero(std::string text) {
  // A minus sign is not in the set, so "-0.50000" passes unchanged, as does "0.250".
  return text.find_first_not_of("0.") == std::string::npos ? std::string("0") : text;
}

double Real(const TReal48& r) { return Real48ToDouble(r); }

// Later steps overwrite earlier ones: the learning set's count gives way to "Branch" or "Subset",
// and that to the three counts. If a step throws, the error is reported and the text reached so
// far is returned.
std::string SubsetText(TDatabase& db) {
  std::string text = "-";
  try {
    if (db.LearningSet) {
      const int32_t left = db.LearningSet->Count();
      text = Num(left) + "/" + Num(db.LearningSetSize) + " el.";
    }
    const uint8_t mode = ElementWindowSeam->LearningMode();
    if (mode != RandomLearningMode && mode != RandomTestMode && SubsetLearning.RepetitionQueue)
      text = SubsetLearning.BranchRoot != 0 ? "Branch" : "Subset";
    if (db.IsSubsetLearning()) {
      const TGradingPreview& p = db.GradingPreview;
      // The counts are memorized items, other memorized elements and pending ones. A graded new
      // topic has NewElements 1, MemorizedItemsCorrection 0 and PendingCorrection -1, so the
      // middle count gains one and the last loses one.
      text = Num(int64_t{SubsetLearning.RepItemCounter} + p.MemorizedItemsCorrection) + "+" +
             Num(int64_t{SubsetLearning.RepOtherCounter} + (p.NewElements - p.MemorizedItemsCorrection)) + "+" +
             Num(int64_t{SubsetLearning.NewQueue->Count()} + p.PendingCorrection) + " (" + SubsetLearning.Title + ")";
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error displaying subset learning statistics", e);
  }
  return text;
}

std::string DateOfDay(TDatabase& db, double day) {
  // An average day is a fraction, so it is rounded to a whole day first: 410.375 gives day 410.
  // Results outside 1..65535, such as the 0 of an empty average, read "-".
  const double rounded = RoundHalfEven(day);
  if (rounded < 1 || rounded > 65535) return "-";
  return db.DayToString(static_cast<int32_t>(rounded));
}

}  // namespace

TSeam<IStatisticsHost> StatisticsHostSeam(&noStatisticsHost);
TSeam<IStatisticsWindow> StatisticsWindowSeam(&noStatisticsWindow);

// The size is written out by hand and must grow with the enum. A size above the number of entries
// would leave a null Name at the end, which the search by name would then compare.
const std::array<TStatisticsRowInfo, 34> StatisticsRows = {{
    {R::Date, "Date", "Current date"},
    {R::FirstDay, "First day", "First day of the learning process"},
    {R::Day, "Day", "Number of days in the learning process"},
    {R::Total, "Total", "Number of elements in the collection"},
    {R::ItemsTopics, "Items+Topics", "Number of items plus the number of topics (and tasks) in the collection"},
    {R::Memorized, "Memorized", "Number of elements in the learning process and their proportion among all elements"},
    {R::MemorizedItems, "Memorized items", "Number of memorized items and their proportion among memorized elements"},
    {R::MemorizedTopics, "Memorized topics", "Number of memorized topics (and tasks) in the collection"},
    {R::MemorizedPerDay, "Memorized/Day", "Average number of items memorized per day of learning"},
    {R::Pending, "Pending", "Number of items that have not yet been memorized"},
    {R::Dismissed, "Dismissed", "Number of elements that will not enter the learning process"},
    {R::Outstanding, "Outstanding", "Items and topics scheduled for repetition (plus final drill if any)"},
    {R::Retention, "Retention", "Proportion of memorized material that is actually remembered"},
    {R::MeasuredFI, "Measured FI",
     "Proportion of items not remembered at repetitions (measured forgetting index) and today's forgetting index"},
    {R::AverageFI, "Average FI",
     "Average requested forgetting index for memorized items (and the default forgetting index)"},
    {R::Burden, "Burden", "Estimated average number of item and topic repetitions per day"},
    {R::BurdenChange, "Burden +/-", "Today's change in the estimated average number of repetitions per day"},
    {R::Workload, "Workload", "Average time spent on responding to item questions per day"},
    {R::Subset, "Subset", "Number of memorized items, memorized topics, and pending elements in subset learning"},
    {R::Alarm, "Alarm", "Time of the next schedule alarm"},
    {R::Time, "Time", "Time spent on answering questions and working with this collection today"},
    {R::AvgTime, "Avg time", "Average time spent on responding to a question"},
    {R::TotalTime, "Total time", "Total time spent on repetitions"},
    {R::Lapses, "Lapses", "Average number of repetition failures per memorized item (and number of today's lapses)"},
    {R::Speed, "Speed", "Rough estimation of the acquisition rate in items per year per minute"},
    {R::Cost, "Cost", "Total time cost of memorizing a single item"},
    {R::DailyCost, "Daily cost", "Daily working time divided by the average number of new items memorized daily"},
    {R::Interval, "Interval", "Average current interval for memorized items"},
    {R::Repetitions, "Repetitions", "Average number of repetitions per memorized item"},
    {R::RepCount, "Rep count", "Total number of repetitions made in the present collection"},
    {R::LastRep, "Last Rep", "Average date of the last repetition for memorized items"},
    {R::NextRep, "Next Rep", "Average date of the next repetition for memorized items"},
    {R::Completion, "Completion", "Date of expected memorizing the current material at the current speed"},
    {R::AFactor, "A-Factor", "Average A-Factor among memorized items"},
}};

// Matches the whole name, case included. An unknown name gives an empty optional, which the caller
// must check before using it.
std::optional<TStatisticsRow> StatisticsRowByName(std::string_view name) {
  for (const TStatisticsRowInfo& r : StatisticsRows)
    if (name == r.Name) return r.Row;
  return std::nullopt;
}

const TStatisticsRowInfo& StatisticsRowInfo(TStatisticsRow row) {
  for (const TStatisticsRowInfo& r : StatisticsRows)
    if (r.Row == row) return r;
  // The table covers each enumerator, so this serves a value from outside the enum; a reference
  // has to refer to something.
  return StatisticsRows[0];
}

// Figures used by several rows are worked out once before the switch, with the preview added, so
// that the rows agree with each other. The sums stay in locals; the record itself is not
// corrected.
std::string StatisticValue(TDatabase& db, TStatisticsRow row) {
  const TDataRecord& d = db.DataRecord;
  const TGradingPreview& p = db.GradingPreview;
  const int64_t memorized = d.MemorizedElements;
  // Two counts are kept apart: memorized is the stored one, m includes the preview. The item and
  // topic rows use the stored count for both parts of their share, so the two parts belong to the
  // same state.
  const int64_t m = memorized + p.NewElements;
  // A collection without a pending queue counts as having none pending.
  const int64_t pending = (db.PendingQueue ? db.PendingQueue->Count() : 0) + int64_t{p.PendingCorrection};
  const int64_t mi = d.MemorizedItems;
  const double miCorrected = static_cast<double>(mi) + p.MemorizedItemsCorrection;
  const double today = db.GetToday();
  const double itemBurden = Real(d.ItemBurden) + p.ItemBurdenChange;
  const double topicBurden = Real(d.TopicBurden) + p.TopicBurdenChange;
  const double responseTime = Real(d.AverageResponseTime);
  // Seconds per item times items per day, turned into a fraction of a day: 8 s x 3.25 = 26 s, or
  // 26/86400. FormatRepetitionTime gets its times in days.
  const double workload = responseTime / 3600 / 24 * itemBurden;
  const double measuredFI = Real(d.MeasuredForgettingIndex) + db.PreviewFIChange;
  // The flags count the graded repetition in both day totals: 8 repetitions and 2 lapses become 9
  // and 2 after a pass, 9 and 3 after a lapse.
  const int64_t repetitionsToday = int64_t{db.Settings.DayRepetitions} + p.RepetitionFlag;
  const int64_t lapsesToday = int64_t{db.Settings.DayLapses} + p.LapseFlag;
  switch (row) {
    case R::Date:
    case R::Alarm:
    case R::Time: return {};
    case R::FirstDay: return FormatDateTime("c", DayToDateTime(d.FirstDay));
    case R::Day: {
      const int64_t n = db.GetToday();
      if (n <= 365) return Num(n);
      // Day 400 gives 400 / 365.25 = 1.09, cut to 1 year; the rest is 400 - 365.25 = 34.75,
      // rounded to 35 days.
      const int64_t years = static_cast<int64_t>(n / 365.25);
      return Num(n) + " (" + Num(years) + " y. " + Num(static_cast<int64_t>(std::round(n - years * 365.25))) +
             " d.)";
    }
    case R::Total: return Num(d.TotalElements) + " el.";
    case R::ItemsTopics: return Num(d.TotalItems) + "+" + Num(int64_t{d.TotalElements} - d.TotalItems) + " el.";
    case R::Memorized: {
      // Dismissed elements are left out of the base: 5 memorized and 2 pending give 5/7 = 71.4%.
      // The test keeps an empty base from being divided by.
      const std::string share = m + pending > 0 ? Fixed(static_cast<double>(m) / (m + pending) * 100, 1) : "0";
      return Num(m) + " el. (" + share + "%)";
    }
    case R::MemorizedItems: {
      std::string text = Num(mi) + " it.";
      // With nothing memorized the share is left out, since it would divide by zero. The picture
      // "0.#" drops a zero decimal: 80%, not 80.0%.
      if (memorized > 0) text += " (" + FormatFloat("0.#", static_cast<double>(mi) / memorized * 100) + "%)";
      return text;
    }
    case R::MemorizedTopics: {
      std::string text = Num(memorized - mi) + " t.";
      if (memorized > 0)
        text += " (" + FormatFloat("0.#", static_cast<double>(memorized - mi) / memorized * 100) + "%)";
      return text;
    }
    case R::MemorizedPerDay: return Fixed(miCorrected / today, 4) + " it/day";
    case R::Pending: return Num(pending) + " el.";
    // What is neither pending nor memorized: 10 - 2 - 5 = 3. A graded new element moves from
    // pending to m, so this figure does not change.
    case R::Dismissed: return Num(int64_t{d.TotalElements} - pending - m) + " el.";
    case R::Outstanding: return GetOutstandingText(db) + " el.";
    case R::AverageFI:
      return Fixed(Real(d.AverageForgettingIndex), 2) + "% (" + Num(d.DefaultForgettingIndex) + "%)";
    case R::MeasuredFI: {
      std::string text = Fixed(measuredFI, 2) + "% ";
      // The bracket holds today's own index, 2 lapses in 8 repetitions = 25.0%. On a day without
      // repetitions it is left out, and the text ends in the blank after the percent sign.
      if (repetitionsToday > 0)
        text += "(" + Fixed(static_cast<double>(lapsesToday) / repetitionsToday * 100, 1) + "%)";
      return text;
    }
    case R::Retention: return Fixed(RetentionFromForgettingIndex(measuredFI), 2) + "%";
    case R::Burden: return ZeroAsZero(Fixed(itemBurden, 3)) + "+" + ZeroAsZero(Fixed(topicBurden, 3));
    case R::BurdenChange: {
      const std::string items = ZeroAsZero(Fixed(itemBurden - db.Settings.StartItemBurden, 5));
      const std::string topics = ZeroAsZero(Fixed(topicBurden - db.Settings.StartTopicBurden, 5));
      // A falling topic burden brings its own minus sign, which then takes the place of the "+":
      // items up by 0.25 and topics down by 0.5 read "0.25000-0.50000".
      const std::string text = topics.find('-') == std::string::npos ? items + "+" + topics : items + topics;
      return text == "0+0" ? "No change" : text;
    }
    case R::Workload: return FormatRepetitionTime(workload);
    case R::Speed: {
      // The item count passed here is the stored one, while the workload already includes the
      // preview's burden. Results below 1 read "N/A".
      const double speed = LearningSpeed(static_cast<double>(mi), today, workload);
      return speed < 1 ? "N/A" : Fixed(speed, 0) + " it/ann/min";
    }
    case R::Cost:
      // TotalTime is in days: 0.01 x 24 x 60 = 14.4 minutes, shared by 4 items, is 3.600. The test
      // on miCorrected also keeps zero out of the divisor.
      if (miCorrected > 0 && d.TotalTime > 0) return Fixed(d.TotalTime / miCorrected * 24 * 60, 3) + " min/it.";
      return "N/A";
    case R::DailyCost:
      // Minutes of work a day over items memorized a day: 8 x 3.25 / 60 = 0.4333, divided by 4 /
      // 400 = 0.01, is 43.333.
      if (miCorrected > 0) return Fixed((responseTime * itemBurden / 60) / (miCorrected / today), 3) + " min/it.";
      return "N/A";
    case R::Repetitions: return Fixed(Real(d.AverageRepetitions), 3) + " reps.";
    case R::Lapses: return Fixed(Real(d.AverageLapses) + p.AverageLapsesChange, 3) + " (" + Num(lapsesToday) + ")";
    case R::Interval: return Fixed(Real(d.AverageInterval), 3) + " days";
    case R::Completion: {
      // The period is in days from now, and a negative one means that the end is not reached.
      // Rounding the sum to a whole number leaves a date without a time of day: 200 days from
      // 10:00 on 1 March 2024 give 17 September.
      const double c = ComputeCompletionPeriod(db);
      if (c < 0) return "never";
      if (c < 1) return "today";
      return FormatDateTime("c", static_cast<double>(RoundHalfEven(Now() + c)));
    }
    case R::AFactor: return Fixed(Real(d.AverageAFactor), 4);
    case R::LastRep: return DateOfDay(db, Real(d.AverageLastRepetition));
    // The average next date is the average last one plus the average interval: 390.25 + 20.125 =
    // 410.375, shown as the date of day 410.
    case R::NextRep: return DateOfDay(db, Real(d.AverageLastRepetition) + Real(d.AverageInterval));
    case R::TotalTime: return d.TotalTime == 0 ? "N/A" : FormatRepetitionTime(d.TotalTime);
    case R::AvgTime: return Fixed(responseTime, 3) + " sec.";
    case R::RepCount: return FormatFloat("###,###,###,##0", d.RepetitionCount);
    case R::Subset: return SubsetText(db);
  }
  // Each enumerator returns in the switch, so this is reached for a value from outside the enum.
  return {};
}

// More than a reader of the collection: it also raises the shared MaxOutstanding, so the order of
// calls over a day affects later results.
TStatusCounters UpdateStatusCounters(TDatabase& db) {
  const TGradingPreview& p = db.GradingPreview;
  TStatusCounters c;
  const int64_t m = int64_t{db.DataRecord.MemorizedElements} + p.NewElements;
  const int64_t pending = (db.PendingQueue ? db.PendingQueue->Count() : 0) + int64_t{p.PendingCorrection};
  c.Memorized = Num(m) + "/" + Num(m + pending);
  const int64_t outstanding = int64_t{db.GetOutstandingCount(true)} +
                              (db.FinalDrillQueue ? db.FinalDrillQueue->Count() : 0) + p.DrillCorrection;
  // The sum is made in 64 bits, and the upper bound keeps the cast from changing the value; a
  // larger sum leaves the maximum as it was.
  if (outstanding > MaxOutstanding && outstanding <= INT32_MAX) MaxOutstanding = static_cast<int32_t>(outstanding);
  // A new element adds to the day's total once it is stored.
  const int64_t maximum = int64_t{MaxOutstanding} + p.NewElements;
  // With 3 items and 1 topic outstanding, no drill and no higher maximum earlier, this reads
  // "(3+1)/4".
  c.Outstanding = maximum != 0 ? "(" + GetOutstandingText(db) + ")/" + Num(maximum) : "0";
  return c;
}

std::string TimeStatisticValue(TDatabase& db, TStatisticsRow row, TDateTime now) {
  try {
    switch (row) {
      case R::Date: return db.GetTodayText();
      case R::Alarm: {
        const TDateTime alarm = StatisticsHostSeam->AlarmTime();
        if (alarm <= 0) return "-";
        // An alarm already past shows 00:00:00 left instead of a negative time; its own time of
        // day follows in the bracket.
        return FormatDateTime("hh:nn:ss", std::max(0.0, alarm - now)) + " (" + FormatDateTime("hh:nn:ss", alarm) + ")";
      }
      case R::Time: {
        TCollectionSettings& s = db.Settings;
        // The start must not lie after now, or the session would get a negative length. Moving it
        // means the warning appears once and the next call measures from here.
        if (now < s.OpeningTime) {
          s.OpeningTime = now;
          return "Warning! Date has been changed back!";
        }
        if (now - s.OpeningTime > LongestSession) {
          // The length is kept before the start is moved, because the warning quotes it.
          const double span = now - s.OpeningTime;
          s.OpeningTime = now;
          return "Warning! Check your date setting!\r\nThis session is reported as lasting " +
                 FormatRepetitionTime(span);
        }
        // Repetition time first; the bracket adds the running session to the DayTime already
        // collected.
        return FormatRepetitionTime(s.DayRepTime) + " (" + FormatRepetitionTime(now - s.OpeningTime + s.DayTime) +
               ")";
      }
      default: return {};
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating time statistics", e);
    return {};
  }
}

// Works in a fixed order: find the row's range, read the number, clamp it, then set the alarm or
// write the collection. A row without a range is refused before its text is looked at.
TStatisticEdit EditStatistic(TDatabase& db, TStatisticsRow row, const std::string& text) {
  const std::string name = StatisticsRowInfo(row).Name;
  struct TRange {
    double Low, High;
  };
  TRange range{};
  switch (row) {
    case R::AverageFI: range = {3, 20}; break;
    case R::TotalTime: range = {0, 365}; break;
    case R::RepCount: range = {0, 10'000'000}; break;
    case R::Alarm: range = {0, 1440}; break;
    case R::MeasuredFI: range = {0, 100}; break;
    default:
      ShowInformation(name + " entry cannot be modified");
      return {};
  }
  std::string digits;
  // A comma counts as a thousands separator wherever it stands: "12,345" is 12345, and "2,5" is
  // 25, not two and a half.
  for (char c : text)
    if (c != ',') digits += c;
  // Leading and trailing blanks are no part of the number.
  const size_t first = digits.find_first_not_of(' ');
  const size_t last = digits.find_last_not_of(' ');
  digits = first == std::string::npos ? std::string() : digits.substr(first, last - first + 1);
  char* end = nullptr;
  const double read = digits.empty() ? 0 : std::strtod(digits.c_str(), &end);
  // The number must reach to the end of the text, so "12x" is turned down. strtod also accepts
  // "inf" and "nan", which the last test stops; a NaN would pass through the clamp unchanged.
  // Empty text is tested first, because end is still null then.
  if (digits.empty() || end != digits.c_str() + digits.size() || !std::isfinite(read))
    return {TStatisticEditResult::NotANumber, 0};
  const double value = std::clamp(read, range.Low, range.High);
  // The alarm is no part of the collection, so it is set without a check of the write access and
  // works on a read-only collection too.
  if (row == R::Alarm) {
    StatisticsHostSeam->SetAlarm(value);
    return {TStatisticEditResult::Stored, value};
  }
  try {
    // Comes before the record is touched: when it throws, the old value stays and the edit is
    // reported as refused.
    db.CheckWriteAccess(TWriteKind::Learning);
    TDataRecord& d = db.DataRecord;
    switch (row) {
      // The row shows the average, but the edit stores the default index, as a whole number. The
      // clamps made above keep this value within a uint8_t and the repetition count within an
      // int32_t.
      case R::AverageFI: d.DefaultForgettingIndex = static_cast<uint8_t>(RoundHalfEven(value)); break;
      case R::TotalTime: d.TotalTime = value; break;
      case R::RepCount: d.RepetitionCount = static_cast<int32_t>(RoundHalfEven(value)); break;
      // Measured FI alone gets here: the first switch lets five rows through, and the alarm has
      // returned already.
      default: d.MeasuredForgettingIndex = DoubleToReal48(value); break;
    }
    db.WriteKnoFile(false);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot change " + name, e);
    return {TStatisticEditResult::Refused, value};
  }
  return {TStatisticEditResult::Stored, value};
}

std::vector<std::pair<std::string, std::string>> CurrentStatistics(TDatabase& db, TDateTime now) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const TStatisticsRowInfo& r : StatisticsRows) {
    // These three need the moment passed in; StatisticValue would give an empty text for them.
    const bool timed = r.Row == R::Date || r.Row == R::Alarm || r.Row == R::Time;
    rows.emplace_back(r.Name, timed ? TimeStatisticValue(db, r.Row, now) : StatisticValue(db, r.Row));
  }
  return rows;
}

std::string CollectionStatisticsText(TDatabase& db, const std::vector<std::pair<std::string, std::string>>& rows) {
  const auto padded = [](std::string name) {
    // "Total" gets 12 blanks, so values start in the same column. A name of 17 characters or more
    // is not cut, and its value follows at once.
    if (name.size() < 17) name.resize(17, ' ');
    return name;
  };
  std::string text = "COLLECTION STATISTICS";
  // If a figure cannot be read, the error is reported and the lines gathered so far are still
  // returned.
  try {
    text += "\r\n" + padded("Collection") + db.CollectionPath;
    for (const auto& [name, value] : rows) text += "\r\n" + padded(name) + value;
    const TCollectionRegistries& r = db.Registries;
    // A registry that is not there counts as 0 entries; the lexicon is treated the same way.
    text += "\r\n" + padded("Text Registry") + Num(r.TextRegistry ? r.TextRegistry->IndexCount() : 0) + " entries";
    text += "\r\n" + padded("Lexicon") + Num(r.LexiconRegistry ? r.LexiconRegistry->IndexCount() : 0) + " words";
    text += "\r\n" + padded("FI Cases") + Num(db.DataRecord.MeasuredForgettingIndexCount);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot collect statistics data", e);
  }
  return text;
}

bool SaveStatisticsToFile(TDatabase& db, const std::string& text) {
  const std::string folder = db.ReportPath.empty() ? std::filesystem::path(db.CollectionPath).parent_path().string()
                                                   : db.ReportPath;
  const std::string proposed =
      db.CollectionName + "_" + FormatDateTime("mmm_dd_yyyy", Now());
  std::string file;
  ShellSeam->AskTextFileName(folder, proposed, file);
  // Without a chosen name nothing is written and the remembered folder stays.
  if (file.empty()) return false;
  try {
    const std::filesystem::path chosen(file);
    // Remembered before the question about overwriting, so the next report starts in this folder
    // even if the answer is no.
    db.ReportPath = chosen.parent_path().string();
    std::filesystem::create_directories(chosen.parent_path());
    // Another report of the same day is not lost unasked.
    if (!ConfirmOverwrite(file)) return false;
    // Binary mode keeps the "\r\n" in the text as they are; text mode on Windows would add another
    // "\r" to each.
    std::ofstream out(chosen, std::ios::binary | std::ios::trunc);
    out << text << "\r\n";
    // Buffered text may not reach the disk until the file is closed, so the stream is tested after
    // this and not before. Closing also comes before the file is opened for the user below.
    out.close();
    if (!out) throw std::runtime_error("The file could not be written");
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write statistics to a file", e);
    return false;
  }
  ShowFinishedFile(file);
  return true;
}

}  // namespace kv
