/*
 * Learning figures are summed one element at a time into a batch record, and the finished record
 * is then turned into a text report. CollectElementStatistics only adds, so the record has to
 * start from zero and take in the whole set before SubsetStatisticsText divides its sums by its
 * counts. Shares of the whole collection come from the totals in the database's data record, read
 * when the text is built. SubsetStatisticsReport builds that text and shows it.
 */
#include "collection/subset_statistics.h"

#include <cstdio>

#include "collection/database.h"
#include "collection/element_state.h"
#include "foundation/clock.h"
#include "foundation/conversions.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "collection/scheduling_services.h"

namespace kv {

// Works from the general to the narrow: type and status counts first, then sums by type, then
// figures for memorized elements, and last the repetition history of memorized items. The early
// returns depend on this order, so a figure meant for every element must stand above them.
void CollectElementStatistics(TDatabase& db, int32_t element, const TItemInfo& info, TSubsetOperationRecord& s) {
  switch (info.ElementType) {
    case etItem: ++s.ItemCount; break;
    case etTopic: ++s.TopicCount; break;
    case etTask: ++s.TaskCount; break;
    default: break;
  }
  switch (info.Status) {
    case esMemorized: ++s.MemorizedCount; break;
    case esPending: ++s.PendingCount; break;
    case esDismissed: ++s.DismissedCount; break;
    default: break;
  }
  // Tasks are counted above but add nothing to these sums.
  if (info.ElementType == etItem) {
    s.ItemPostponeSum += info.Postpones;
    // The A-Factor is held in thousandths: 1200 adds 1.2.
    s.ItemAFactorSum += info.AFactor / 1000.0;
    s.ItemIntervalSum += info.Interval;
    s.ItemRepetitionSum += info.Repetitions;
  } else if (info.ElementType == etTopic) {
    s.TopicPostponeSum += info.Postpones;
    s.TopicAFactorSum += info.AFactor / 1000.0;
    s.TopicIntervalSum += info.Interval;
    s.TopicRepetitionSum += info.Repetitions;
  }
  // An element without component data has no texts to count.
  if (info.ComponentPosition >= 0) {
    // Both sizes start at 0 and both are added, whatever the element's type.
    int64_t itemSize = 0, topicSize = 0;
    db.GetElementTextSizes(element, info.ElementType, itemSize, topicSize);
    s.ItemTextSize += itemSize;
    s.TopicTextSize += topicSize;
  }
  // Burden, forgetting index and history figures cover memorized elements only.
  if (info.Status != esMemorized) return;
  // An interval of 0 carries no burden.
  if (info.Interval != 0) (info.ElementType == etItem ? s.ItemBurdenSum : s.TopicBurdenSum) += 1.0 / info.Interval;
  if (info.ElementType != etItem) return;
  ++s.MemorizedItemCount;
  // An index of 0 means the element has none of its own, and the collection's default counts
  // instead.
  s.RequestedFISum += info.ForgettingIndex != 0 ? info.ForgettingIndex : db.DataRecord.DefaultForgettingIndex;
  int32_t graded = 0;
  // A value still at -1 after the call means there is no such outcome; 0 is a real outcome and
  // must be counted.
  double first = -1, last = -1;
  const double retention = db.RepetitionHistory().InspectElementHistory(element, graded, first, last);
  if (graded > 0) {
    // Multiplying by the count weighs each item by its graded repetitions: 4 at 0.75 add 3 passes
    // and 1 at 0 adds none, so together they give 3 of 5, not the mean of the two rates.
    s.PassSum += graded * retention;
    s.GradedCount += graded;
  }
  if (first >= 0) {
    ++s.FirstReviewCount;
    s.FirstReviewPassSum += first;
  }
  if (last >= 0) {
    ++s.LastOutcomeCount;
    s.LastPassSum += last;
  }
}

namespace {

// A number with at most `decimals` decimals, trailing zeros dropped ("0.###").
std::string Decimals(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  std::string s = text;
  // Without a decimal point the zeros belong to the number: "10" must not become "1".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A tiny negative value such as -0.0001 is printed as "-0.000" and stripped to "-0", which is
  // shown as "0".
  return s == "-0" ? "0" : s;
}

// Keeps trailing zeros, unlike Decimals: 50 gives "50.00".
std::string Fixed2(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// part / whole x 100 with two decimals and "%", or "-" with nothing to divide by.
std::string Share(double part, double whole) { return whole != 0 ? Fixed2(part / whole * 100) + "%" : "-"; }

// A sum of 10 over 4 gives "2.5"; a count of 0 gives "-".
std::string Average(double sum, int32_t count) { return count != 0 ? Decimals(sum / count, 3) : "-"; }

std::string Percent(double v) { return Decimals(v, 2) + "%"; }

}  // namespace

// Changes neither the record nor its sums, so it can be called again on the same record. Every
// division is guarded by its own count or total, because an empty set or an empty collection is
// valid input.
std::string SubsetStatisticsText(TDatabase& db, const TSubsetOperationRecord& s) {
  const TDataRecord& d = db.DataRecord;
  std::string r;
  auto line = [&r](const std::string& text) { r += text + "\r\n"; };
  line("SUBSET STATISTICS (" + FormatDateTime("mmm dd, yyyy", Now()) + ")");
  line(db.CollectionPath);
  line("");
  // The first count is widened so that the sum is made in 64 bits and cannot overflow.
  line("Elements: " + std::to_string(int64_t{s.ItemCount} + s.TopicCount + s.TaskCount));
  line("Items: " + std::to_string(s.ItemCount));
  line("Topics: " + std::to_string(s.TopicCount));
  if (s.TaskCount > 0) line("Tasks: " + std::to_string(s.TaskCount));
  line("Memorized: " + std::to_string(s.MemorizedCount));
  if (s.PendingCount > 0) line("Pending: " + std::to_string(s.PendingCount));
  if (s.DismissedCount > 0) line("Dismissed: " + std::to_string(s.DismissedCount));
  line("");
  line("Items: " + Share(s.ItemCount, d.TotalItems) + " of all items");
  // The whole is the collection's elements less its items.
  line("Topics: " + Share(s.TopicCount, static_cast<double>(d.TotalElements) - d.TotalItems) + " of all topics");
  // With nothing memorized in the collection the share is given as 100.00%, not "-".
  line("Memorized: " + (d.MemorizedElements < 1 ? Fixed2(100) + "%" : Share(s.MemorizedCount, d.MemorizedElements)) +
       " of all memorized");
  const double itemBurden = Real48ToDouble(d.ItemBurden), topicBurden = Real48ToDouble(d.TopicBurden);
  const double burden = s.ItemBurdenSum + s.TopicBurdenSum;
  // The bracketed share is left out when the collection's burden is practically zero, so only the
  // absolute figure remains.
  auto burdenShare = [](double part, double whole) {
    return whole > 0.0001 ? " (" + Decimals(part / whole * 100, 2) + "%)" : std::string();
  };
  line("Burden: " + Decimals(burden, 3) + " elements/day" + burdenShare(burden, itemBurden + topicBurden));
  line("Item Burden: " + Decimals(s.ItemBurdenSum, 3) + " items/day" + burdenShare(s.ItemBurdenSum, itemBurden));
  line("Topic Burden: " + Decimals(s.TopicBurdenSum, 3) + " topic/day" + burdenShare(s.TopicBurdenSum, topicBurden));
  line("Item Repetitions: " + Average(s.ItemRepetitionSum, s.ItemCount));
  line("Topic Repetitions: " + Average(s.TopicRepetitionSum, s.TopicCount));
  line("Item Interval: " + Average(s.ItemIntervalSum, s.ItemCount));
  line("Topic Interval: " + Average(s.TopicIntervalSum, s.TopicCount));
  line("Item A-Factor: " + Average(s.ItemAFactorSum, s.ItemCount));
  line("Topic A-Factor: " + Average(s.TopicAFactorSum, s.TopicCount));
  if (s.ItemCount > 0) line("Average item postpones: " + Average(s.ItemPostponeSum, s.ItemCount));
  if (s.TopicCount > 0) line("Average topic postpones: " + Average(s.TopicPostponeSum, s.TopicCount));
  line("Total postpones: " + Decimals(s.ItemPostponeSum, 0) + " + " + Decimals(s.TopicPostponeSum, 0));
  line("");
  // Each figure keeps its "-" unless its own count below is nonzero, so one may be missing while
  // the others are shown.
  std::string requested = "-", measured = "-", retention = "-", first = "-", last = "-";
  if (s.MemorizedItemCount != 0) {
    requested = Percent(s.RequestedFISum / s.MemorizedItemCount);
    // Without a graded repetition there is no measured index.
    if (s.GradedCount != 0) {
      // The index is the percentage of failures: 45 passes in 50 graded repetitions give 100 - 90
      // = 10.
      const double fi = 100 - s.PassSum / s.GradedCount * 100;
      measured = Percent(fi);
      // The service is given the index in percent, not as a fraction.
      retention = Percent(SchedulingServicesSeam->RetentionFromForgettingIndex(fi));
    }
    if (s.FirstReviewCount != 0) first = Percent(100 - s.FirstReviewPassSum / s.FirstReviewCount * 100);
    if (s.LastOutcomeCount != 0) last = Percent(100 - s.LastPassSum / s.LastOutcomeCount * 100);
  }
  line("Requested forgetting index: " + requested);
  line("Measured forgetting index: " + measured);
  line("First repetition f. index: " + first);
  line("Last repetition f. index: " + last);
  line("Forgetting index cases: " + std::to_string(s.GradedCount));
  line("RETENTION: " + retention);
  line("");
  line("Item text size: " + FormatByteSize(static_cast<uint64_t>(s.ItemTextSize)));
  line("Topic text size: " + FormatByteSize(static_cast<uint64_t>(s.TopicTextSize)));
  // The last line is added directly and so ends without CR LF.
  r += "Total text size: " + FormatByteSize(static_cast<uint64_t>(s.ItemTextSize + s.TopicTextSize));
  return r;
}

// A failure while building or showing the text is reported as an error message and does not reach
// the caller.
void SubsetStatisticsReport(TDatabase& db, const TSubsetOperationRecord& s) {
  try {
    ShowInformation(SubsetStatisticsText(db, s));
  } catch (const std::exception& e) {
    ShowExceptionError("Error reporting subset statistics", e);
  }
}

}  // namespace kv
