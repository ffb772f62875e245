/*
 * Keeps the learning figures of a collection in step with its elements: counts, burdens, averages
 * and distributions in the data record, and daily use statistics in files. When a memorized
 * element joins, leaves or changes, its record comes in with a delta of +1 or -1; the counts move
 * first, then the averages that divide by them, then the distribution bins. A second path works
 * the same figures out afresh from a full list of records, so both must treat items and topics
 * alike. The other functions read these figures to estimate completion, delay, the burden of a
 * branch and the totals of a month.
 */
#include "collection/collection_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/element_state.h"
#include "collection/file_guard.h"
#include "collection/subset_statistics.h"
#include "collection/workload_guard.h"
#include "foundation/conversions.h"
#include "foundation/cursor.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/rounding.h"
#include "collection/scheduling_services.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

// Adds delta to one bin. A bin that would fall below 0 is reported (the
// fault, with the category where one is given) and kept; a bin stays at
// 65535 (the stored width) when it is full. The message is made only when
// it is shown: every repetition changes eight bins.
void ChangeBin(uint16_t& bin, int8_t delta, const char* fault, int category = 0) {
  if (delta < 0 && bin == 0) {
    ShowError(category > 0 ? fault + Num(category) : std::string(fault));
    return;
  }
  // The sum is made in 32 bits, so a full bin gives 65536 and is held at 65535 instead of wrapping
  // round to 0.
  const int32_t v = int32_t{bin} + delta;
  bin = static_cast<uint16_t>(std::clamp(v, 0, 65535));
}

// Guards the bin - 1 indexing of the callers: a category outside the range throws before an array
// is touched.
void CheckBin(int bin, int low, int high, const char* what) {
  if (bin < low || bin > high) throw std::range_error(std::string(what) + " category " + Num(bin) + " out of range");
}

// The one value a use statistic records today.
int32_t StatisticValue(double v) {
  const int64_t r = RoundHalfEven(v);
  // The range is checked before the cast, which would otherwise turn a value too large into an
  // unrelated number.
  if (r < INT32_MIN || r > INT32_MAX) throw std::range_error("Use statistic out of range");
  return static_cast<int32_t>(r);
}

}  // namespace

// ---- distributions -------------------------------------------------------------------

void UpdateAFactorDistribution(TDataRecord& record, double aFactor, int8_t delta, uint8_t type) {
  // Factors start at 1.0, but 0.001, which is a stored factor of 1 divided by 1000, is let through
  // as well. Written as a negation, the test also refuses a NaN, for which every comparison is
  // false.
  if (!(aFactor >= 1.0 || aFactor == 0.001)) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", aFactor);
    ShowError(std::string("Wrong AFactor in UpdateAFActorDistribution: ") + text);
    return;
  }
  try {
    // The first argument is 1 for items and 0 for topics; the two kinds also have separate bins.
    const int bin = SchedulingServicesSeam->AFactorToCategory(type == etItem ? 1 : 0, aFactor);
    CheckBin(bin, 1, 20, "A-Factor");
    uint16_t* bins = type == etItem ? record.ItemAFactorDistribution : record.TopicAFactorDistribution;
    uint16_t count = bins[bin - 1];
    ChangeBin(count, delta, "Wrong A-Factor distribution in category #", bin);
    bins[bin - 1] = count;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot update A-Factor distribution", e);
  }
}

// Unlike the A-Factor update, this catches nothing: a category out of range goes to the caller as
// an exception.
void UpdateIntervalDistribution(TDataRecord& record, int32_t interval, int8_t delta, uint8_t type) {
  const int bin = SchedulingServicesSeam->IntervalCategory(interval);
  CheckBin(bin, 1, 13, "Interval");
  uint16_t* bins = type == etItem ? record.ItemIntervalDistribution : record.TopicIntervalDistribution;
  uint16_t count = bins[bin - 1];
  ChangeBin(count, delta, "Wrong interval distribution");
  bins[bin - 1] = count;
}

void UpdateRepetitionsDistribution(TDataRecord& record, int32_t repetitions, int8_t delta, uint8_t type) {
  // The last bin holds 20 and more repetitions, so 27 counts in bin 20. The low end is not raised:
  // 0 repetitions are refused by the check below.
  const int bin = std::min(repetitions, 20);
  CheckBin(bin, 1, 20, "Repetition");
  uint16_t* bins = type == etItem ? record.ItemRepetitionsDistribution : record.TopicRepetitionsDistribution;
  uint16_t count = bins[bin - 1];
  ChangeBin(count, delta, "Wrong repetition distribution for category #", bin);
  bins[bin - 1] = count;
}

void UpdateLapsesDistribution(TDataRecord& record, int32_t lapses, int8_t delta) {
  // These bins count from 0, since no lapses is a common and valid case: bin 0 is none and bin 14
  // is 14 or more. Every count is brought into that range, so no check is needed.
  const int bin = std::clamp(lapses, 0, 14);
  uint16_t count = record.LapsesDistribution[bin];
  ChangeBin(count, delta, "Wrong lapses distribution");
  record.LapsesDistribution[bin] = count;
}

// Applies one element to its distributions. To change an element, call this with -1 and its old
// record and then +1 and the new one; other values in between would take the element out of the
// wrong bins.
void UpdateDistributions(TDataRecord& record, const TItemInfo& info, int8_t delta) {
  const uint8_t type = info.ElementType;
  // The record keeps the factor in thousandths, so 3000 means 3.0.
  UpdateAFactorDistribution(record, info.AFactor / 1000.0, delta, type);
  UpdateIntervalDistribution(record, info.Interval, delta, type);
  UpdateRepetitionsDistribution(record, info.Repetitions, delta, type);
  if (type == etItem) UpdateLapsesDistribution(record, info.Lapses, delta);
}

TElementTotals CountElementTotals(const std::vector<TItemInfo>& records) {
  TElementTotals t;
  // The list is indexed by element number, and numbers start at 1, so entry 0 is passed over.
  for (size_t e = 1; e < records.size(); ++e) {
    const TItemInfo& r = records[e];
    if (r.Status == esDeleted) continue;
    const bool item = r.ElementType == etItem;
    ++t.Elements;
    t.Items += item;
    // Pending and dismissed elements count in the totals but add nothing to the memorized counts
    // or the burdens.
    if (r.Status != esMemorized) continue;
    ++t.Memorized;
    t.MemorizedItems += item;
    (item ? t.ItemBurden : t.TopicBurden) += TDatabase::GetBurdenChange(0, r.Interval);
  }
  return t;
}

// Replaces the averages and all the distributions, whatever they held before. The bins are cleared
// first because the loop only adds to them. The counts and burdens are not touched;
// CountElementTotals gives those. Entry 0 of the list is read here too, so it must not be marked
// memorized.
void DeriveLearningAverages(const std::vector<TItemInfo>& records, TDataRecord& record) {
  double n = 0, repetitions = 0, interval = 0, last = 0, lapses = 0, aFactor = 0, forgetting = 0;
  for (auto [bins, size] : {std::pair{record.ItemAFactorDistribution, sizeof record.ItemAFactorDistribution},
                            {record.TopicAFactorDistribution, sizeof record.TopicAFactorDistribution},
                            {record.ItemIntervalDistribution, sizeof record.ItemIntervalDistribution},
                            {record.TopicIntervalDistribution, sizeof record.TopicIntervalDistribution},
                            {record.ItemRepetitionsDistribution, sizeof record.ItemRepetitionsDistribution},
                            {record.TopicRepetitionsDistribution, sizeof record.TopicRepetitionsDistribution},
                            {record.LapsesDistribution, sizeof record.LapsesDistribution}})
    std::memset(bins, 0, size);
  for (const TItemInfo& r : records) {
    if (r.Status != esMemorized) continue;
    const bool item = r.ElementType == etItem;
    ++n;
    repetitions += r.Repetitions;
    interval += r.Interval;
    last += r.LastRepetition;
    lapses += item ? r.Lapses : 0;
    // A topic enters the averages with fixed values: factor 3.0, no lapses and forgetting index
    // 10. UpdateLearningParameters uses the same ones; if they differed, the averages kept step by
    // step would drift from those derived here.
    aFactor += item ? r.AFactor / 1000.0 : 3.0;
    // An index of 0 in an item means that it follows the collection's default.
    forgetting += !item ? 10 : r.ForgettingIndex != 0 ? r.ForgettingIndex : record.DefaultForgettingIndex;
    UpdateDistributions(record, r, +1);
  }
  // With nothing memorized each average is 0 rather than a division by zero.
  auto mean = [n](double sum) { return DoubleToReal48(n == 0 ? 0 : sum / n); };
  record.AverageRepetitions = mean(repetitions);
  record.AverageInterval = mean(interval);
  record.AverageLastRepetition = mean(last);
  record.AverageLapses = mean(lapses);
  record.AverageAFactor = mean(aFactor);
  record.AverageForgettingIndex = mean(forgetting);
}

void TDatabase::UpdateDistributions(const TItemInfo& info, int8_t delta) {
  try {
    // The namespace must be named: inside the class the plain name finds this method, not the free
    // function.
    kv::UpdateDistributions(DataRecord, info, delta);
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating distributions", e);
  }
}

// ---- totals and averages -----------------------------------------------------------------

void TDatabase::ChangeAverage(TReal48& average, int8_t delta, double value) {
  // The memorized count must already include the change. Adding 9 to an average of 5 over three
  // elements finds n = 4 and gives (3 * 5 + 9) / 4 = 6. Taking the 9 out again finds n = 3 and
  // gives (4 * 6 - 9) / 3 = 5. The formulas fit a change of exactly one element.
  try {
    const double n = DataRecord.MemorizedElements;
    const double x = Real48ToDouble(average);
    double result;
    // The last element has just gone, so there is nothing left to divide by.
    if (n == 0) result = 0;
    else if (delta < 1) result = ((n + 1) * x - value) / n;
    else result = ((n - 1) * x + value) / n;
    average = DoubleToReal48(CheckedFinite(result));
  } catch (const std::exception& e) {
    ShowExceptionError("Error changing averages", e);
  }
}

// Adds a memorized element to the learning figures or takes it out; a record of any other status
// is ignored. For removal the record must still hold the values it was added with, or the averages
// and bins keep a remainder.
void TDatabase::UpdateLearningParameters(const TItemInfo& info, int8_t delta, TDayCount day) {
  if (info.Status != esMemorized) return;
  try {
    const bool item = info.ElementType == etItem;
    // Both new counts are worked out in 64 bits and checked before either is stored, so a refused
    // change leaves the record as it was.
    const int64_t memorized = int64_t{DataRecord.MemorizedElements} + delta;
    const int64_t items = int64_t{DataRecord.MemorizedItems} + (item ? delta : 0);
    if (memorized < 0 || items < 0 || memorized > INT32_MAX || items > INT32_MAX)
      throw std::overflow_error("Memorized count out of range");
    // Stored before the calls of ChangeAverage below, which read this count as the number after
    // the change.
    DataRecord.MemorizedElements = static_cast<int32_t>(memorized);
    DataRecord.MemorizedItems = static_cast<int32_t>(items);
    // The burden: 1/interval of every memorized element, items and topics apart.
    const double change = delta >= 0 ? GetBurdenChange(0, info.Interval) : GetBurdenChange(info.Interval, 0);
    TReal48& burden = item ? DataRecord.ItemBurden : DataRecord.TopicBurden;
    burden = DoubleToReal48(Real48ToDouble(burden) + change);
    ChangeAverage(DataRecord.AverageRepetitions, delta, info.Repetitions);
    ChangeAverage(DataRecord.AverageInterval, delta, info.Interval);
    ChangeAverage(DataRecord.AverageLastRepetition, delta, info.LastRepetition);
    if (item) {
      ChangeAverage(DataRecord.AverageLapses, delta, info.Lapses);
      ChangeAverage(DataRecord.AverageAFactor, delta, info.AFactor / 1000.0);
      ChangeAverage(DataRecord.AverageForgettingIndex, delta,
                    info.ForgettingIndex != 0 ? info.ForgettingIndex : DataRecord.DefaultForgettingIndex);
    } else {
      ChangeAverage(DataRecord.AverageLapses, delta, 0);
      ChangeAverage(DataRecord.AverageAFactor, delta, 3.0);
      ChangeAverage(DataRecord.AverageForgettingIndex, delta, 10);
    }
    UpdateDistributions(info, delta);
    // Burdens and averages are fractions that are added and subtracted many times, and rounding
    // can leave a little less than 0 where nothing should remain.
    ResetNegativeValue("Item Burden", DataRecord.ItemBurden);
    ResetNegativeValue("Topic Burden", DataRecord.TopicBurden);
    ResetNegativeValue("Lapses", DataRecord.AverageLapses);
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating learning parameters", e);
    return;
  }
  // Out of the catch: a refused write of the day stops the change this is
  // a step of.
  if (day == TDayCount::Update) UpdateWorkloadCounts(info, delta);
}

// ---- figures of the windows ----------------------------------------------------------------

double ComputeForgettingIndexChange(TDatabase& db, bool recalled) {
  // Gives the change that one more repetition would make to the measured index, without storing
  // it. With 10 percent over 9 repetitions, a failure gives (0.9 + 1) * 100 / 10 = 19, a change of
  // +9; a recall gives 9, a change of -1. Dividing by n + 1 also covers the first repetition.
  try {
    const double f = Real48ToDouble(db.DataRecord.MeasuredForgettingIndex);
    const double n = db.DataRecord.MeasuredForgettingIndexCount;
    const double failed = recalled ? 0 : 1;
    return (f / 100 * n + failed) * 100 / (n + 1) - f;
  } catch (const std::exception& e) {
    ShowExceptionError("Error computing change of the forgetting index", e);
    return 0;
  }
}

// Tells how far an average moves when one memorized element goes from a to b while the count
// stays: from 4 to 9 among 10 elements is 0.5.
double GetMemorizedAverageChange(TDatabase& db, uint16_t a, uint16_t b) {
  const int32_t n = db.DataRecord.MemorizedElements;
  return n == 0 ? 0 : (static_cast<double>(b) - a) / n;
}

// Estimates the days needed to learn the pending queue at the average pace so far. With 300 items
// memorized by day 100 the pace is 3 a day, so 60 pending elements take 20 days. Without any pace
// the result is -1 when elements wait and 0 when none do.
double ComputeCompletionPeriod(TDatabase& db) {
  try {
    const int32_t pending = db.PendingQueue ? db.PendingQueue->Count() : 0;
    const double rate = CheckedDivide(
        static_cast<double>(db.DataRecord.MemorizedItems) + db.GradingPreview.MemorizedItemsCorrection, db.GetToday());
    if (rate != 0) return pending / rate;
    return pending > 0 ? -1 : 0;
  } catch (const std::exception& e) {
    ShowExceptionError("Error computing the completion period", e);
    return 0;
  }
}

// Compares the item's last interval factor with the optimal one for its category and repetition.
// On an error it returns 1.0 and leaves retention as the caller set it, so the caller should give
// it a value first.
double TDatabase::GetItemDelayRatio(const TItemInfo& info, double& retention) {
  double result = 1.0;
  try {
    // The matrix ends at 20 repetitions, so later ones use its last column; 0 is refused by the
    // check below.
    const int r = std::min<int>(info.Repetitions, 20);
    const int c = SchedulingServicesSeam->AFactorToCategory(1, info.AFactor / 1000.0);
    CheckBin(c, 1, 20, "A-Factor");
    CheckBin(r, 1, 20, "Repetition");
    // The optimal-factor matrix opens the optimization record: 20 x 20
    // 16-bit values, row by row.
    const size_t at = (static_cast<size_t>(c - 1) * 20 + static_cast<size_t>(r - 1)) * 2;
    // Checks that both bytes are there before they are read. Category 3 with repetition 5 lies at
    // (2 * 20 + 4) * 2 = 88, so the record needs at least 90 bytes.
    if (OptimizationData.size() < at + 2) throw std::out_of_range("No optimization record");
    uint16_t optimal;
    // Copied rather than read through a pointer, since a byte buffer need not be aligned for
    // 16-bit values.
    std::memcpy(&optimal, OptimizationData.data() + at, 2);
    result = CheckedDivide(info.UFactor, optimal);
    // This is 0.9 raised to the ratio: an item on time stands at 0.9, and one at twice the optimal
    // factor at 0.81.
    retention = std::exp(std::log(0.9) * result);
  } catch (const std::exception& e) {
    char af[32];
    std::snprintf(af, sizeof af, "%.3f", info.AFactor / 1000.0);
    // Trailing zeros are cut for the message: 1.250 becomes 1.25, and 3.000 becomes 3 once the
    // point goes too.
    std::string a = af;
    while (a.back() == '0') a.pop_back();
    if (a.back() == '.') a.pop_back();
    ShowExceptionError("Error computing item delay\r\nRepetitions: " + Num(info.Repetitions) + "\r\nAFactor: " + a, e);
  }
  return result;
}

double TDatabase::GetBranchBurden(int32_t element) {
  // The root covers the whole collection, whose burdens are already kept as totals, so no walk is
  // made.
  if (element == 1)
    return Real48ToDouble(DataRecord.ItemBurden) + Real48ToDouble(DataRecord.TopicBurden);
  try {
    TWaitCursor wait;
    TSubsetOperationRecord& s = SubsetOperation;
    // The sums live in the database's shared subset record, which CollectElementStatistics adds
    // to. They are cleared first, and whatever an earlier subset operation left in them is lost.
    s.ItemBurdenSum = s.TopicBurdenSum = 0;
    s.ChangedCount = s.ScannedCount = 0;
    s.ProgressStep = 100;
    TQueue branch("", false);
    CollectDescendants(element, branch);
    std::unique_ptr<TProgressBox> box;
    // A short branch is done without a progress box, and so cannot be cancelled.
    if (branch.Count() > 200) {
      box = std::make_unique<TProgressBox>();
      box->Start("Computing Burden for: " + GetTitleText(element), branch.Count());
    }
    TElementInfoGuard info(*this);
    bool opened = false;
    // Opened once for the whole walk. The small object below closes it on every way out, including
    // a cancel and an exception.
    OpenRepHist(opened);
    struct TClose {
      TDatabase& Db;
      bool Opened;
      ~TClose() { Db.CloseRepHist(Opened); }
    } close{*this, opened};
    for (int32_t i = 1; i <= branch.Count(); ++i) {
      if (box && i % s.ProgressStep == 0) {
        box->ShowDone(i);
        // After a cancel the sum of the elements scanned so far is returned, not 0.
        if (box->Break()) break;
      }
      const int32_t e = branch.GetItem(i);
      const TItemInfo r = ReadItemInfo(e);
      if (r.Status == esDeleted) continue;
      ++s.ScannedCount;
      CollectElementStatistics(*this, e, r, s);
    }
    return s.ItemBurdenSum + s.TopicBurdenSum;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot compute burden for node " + ElementCaption(element), e);
    return 0;
  }
}

int32_t TDatabase::GetMonthlyWorkload(int year, int month, int32_t& items, int32_t& topics, int32_t& days) {
  items = topics = days = 0;
  int32_t total = 0;
  try {
    const int32_t first = DateToDay(year, month, 1);
    days = DaysInMonth(year, month);
    TWorkloadGuard workload(*this);
    // Days before the collection's first are left out, while days still gives the full month. If a
    // month of 30 days starts at day -9, the loop runs from 1 to 20.
    for (int32_t day = std::max(first, 1); day < first + days; ++day) {
      int32_t i = 0, t = 0;
      const int32_t n = GetWorkload(day, i, t);
      if (n <= 0) continue;
      total += n;
      items += i;
      topics += t;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get monthly workload for " + Num(month) + "." + Num(year), e);
  }
  return total;
}

int32_t TDatabase::GetMonthlyRetention(int year, int month, TMonthlyRetention& retention) {
  retention = TMonthlyRetention{};
  try {
    const int32_t first = DateToDay(year, month, 1);
    if (first < 1) return 0;
    // The current month is read up to today only. If it starts at day 31 and today is 45, 15 days
    // are read and returned; a month still to come returns 0.
    const int32_t last = std::min(first + DaysInMonth(year, month) - 1, GetToday());
    ISchedulingServices& scheduling = *SchedulingServicesSeam;
    for (int32_t day = first; day <= last; ++day) {
      double r = 0, back = 0;
      int32_t graded = 0, all = 0, backGraded = 0, backAll = 0;
      scheduling.GetRetentionOfDay(false, day, r, graded, all);
      scheduling.GetRetentionOfDay(true, day, back, backGraded, backAll);
      // The larger of the two counts is taken, not their sum, so a day found in both files is
      // counted once.
      const int32_t g = std::max(graded, backGraded);
      // A file that graded nothing that day adds nothing (its retention is a
      // marker below 0, not a share).
      if (r >= 0) retention.RetentionSum += g * r;
      // Each day weighs as much as its grades. Ten at 0.9 and thirty at 0.7 add up to 9 + 21 = 30,
      // which over 40 graded is 0.75, where a plain mean of the days would say 0.8.
      if (back >= 0) retention.BackRetentionSum += g * back;
      retention.Graded += g;
      retention.All += std::max(all, backAll);
      retention.NewItems += scheduling.GetNewItemsOfDay(day);
    }
    return std::max(last - first + 1, 0);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get monthly retention for " + Num(month) + "." + Num(year), e);
    return 0;
  }
}

// ---- use statistics ------------------------------------------------------------------------

void TDatabase::FillUseStatisticsGap(TQueue& queue, int32_t today, int32_t recorded) {
  // The days between the last recorded one and today take its value.
  try {
    // An empty statistic has no earlier value to carry forward.
    if (recorded < 1) return;
    const int32_t w = queue.GetItem(recorded);
    // Stops before today, whose own value is already in the queue: recorded on day 5 with today 9,
    // days 6, 7 and 8 are filled.
    for (int32_t day = recorded + 1; day < today; ++day) queue.SetItem(day, w);
  } catch (const std::exception& e) {
    ShowExceptionError("Error filling out uninitialized use statistics", e);
  }
}

// A statistic holds one value per day, at the position of the day number, so its length is the
// last day recorded. If today is 100, a file of length 100 or 101 is left unread, one of 102 or
// more goes on to be trimmed, and a shorter one gets its value for today.
void TDatabase::RecordUseStatistic(const std::string& name, int32_t value) {
  const std::string file = CollectionFile("stats\\" + name + ".dat");
  const int32_t today = GetToday();
  // Recorded today already, and nothing after tomorrow to trim: the file
  // is not read (every opening asks this of every statistic).
  if (const int32_t stored = TQueue::StoredCount(file);
      today >= 1 && stored >= today && int64_t{stored} < int64_t{today} + 2)
    return;
  TQueue queue(file, true);
  if (today < 1) return;
  TrimFutureUseStatistics(queue, name, today);
  // A statistic grows up to today, the gap since it was last recorded filled
  // with its last value. Today years past both its end and the last day the
  // schedule ever held is no pause in learning but a first day gone wrong:
  // the statistic is left as it is rather than grown over years that never
  // were. A collection learned on has scheduled near today, so a statistic
  // lost from it is recorded anew.
  int64_t scheduled = 0;  // the file is never shortened
  {
    TWorkloadGuard workload(*this);
    scheduled = WorkloadFile.RecordCount();
  }
  // The schedule's length vouches for the date when the statistic itself is short or lost.
  const int64_t known = std::max<int64_t>(queue.Count(), scheduled);
  if (today - known > UseStatisticsLongestGap) return;
  // Recorded today already, whatever the value (0 too): nothing is written.
  const int32_t recorded = queue.Count();
  if (recorded >= today) return;
  // Today's value goes in first, and the gap is then filled from the length noted before this
  // line; a length read afterwards would show no gap.
  queue.SetItem(today, value);
  FillUseStatisticsGap(queue, today, recorded);
  queue.SaveIfAuto();
}

void TDatabase::UpdateUseStatistics() {
  if (IsReadOnly()) return;
  try {
    std::string folder = CollectionFile("stats");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The schedule held open for every statistic, which each asks its length.
    TWorkloadGuard workload(*this);
    const TDataRecord& d = DataRecord;
    const double itemBurden = Real48ToDouble(d.ItemBurden), topicBurden = Real48ToDouble(d.TopicBurden);
    int32_t items = 0, topics = 0;
    // A negative result would mean no workload for this purpose, so it is recorded as 0.
    const int32_t scheduled = std::max(GetWorkload(GetToday(), items, topics), 0);
    items = std::max(items, 0);
    // The order must match UseStatisticNames, as value and name are paired by index. Fractions are
    // kept in thousandths, so a burden of 12.3456 is stored as 12346. Where a total stands beside
    // its items, the larger is taken, so the total is never below its part. All values are worked
    // out before the first is recorded: one out of range stops them all.
    const int32_t values[] = {
        StatisticValue(Real48ToDouble(d.MeasuredForgettingIndex) * 1000),
        StatisticValue((itemBurden + topicBurden) * 1000),
        StatisticValue(itemBurden * 1000),
        StatisticValue(topicBurden * 1000),
        std::max(scheduled, items),
        items,
        std::max(d.MemorizedElements, d.MemorizedItems),
        d.MemorizedItems,
        std::max(d.TotalElements, d.TotalItems),
        d.TotalItems,
    };
    for (size_t i = 0; i < std::size(values); ++i) RecordUseStatistic(UseStatisticNames[i], values[i]);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot update use statistics", e);
  }
}

// ---- text sizes ------------------------------------------------------------------------------

void TDatabase::GetElementTextSizes(int32_t element, uint8_t type, int64_t& itemSize, int64_t& topicSize) {
  // Both sizes are cleared first, so an early return or an error gives zeros. The type argument,
  // not the element's own type, decides which of the two receives the size.
  itemSize = topicSize = 0;
  try {
    if (element < 1 || element > GetElementCount() || !ComponentData) return;
    const TItemInfo r = ReadItemInfo(element);
    // Without component data there is no text to count.
    if (r.Status == esDeleted || r.ComponentPosition < 0) return;
    // A separate reader is used, so that the shared component data keeps the element it has
    // loaded.
    TComponentData own(ComponentData->Database);
    if (!own.LoadElement(element) || own.ComponentNo == 0) return;
    (type == etItem ? itemSize : topicSize) = own.GetTextsSize();
  } catch (const std::exception& e) {
    ShowExceptionError("Error computing element texts sizes", e);
  }
}

}  // namespace kv
