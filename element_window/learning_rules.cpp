/*
 * Decides whether a repetition is recorded and how a grade moves the drill, and updates counters
 * in a TDataRecord the caller owns. CountRepetitionOnRecord caps the response time, folds it into
 * the average, then seeds empty totals from the record's averages, through
 * EstimateRepetitionTotals for the time. Estimated counts pass through EstimatedCount, so wild
 * averages cannot overflow the integer.
 */
#include "element_window/learning_rules.h"

#include <algorithm>
#include <climits>

#include "collection/data_record.h"
#include "foundation/rounding.h"

namespace kv {

namespace {
constexpr double OneMinute = 1.0 / 1440;
constexpr double RepetitionsPerDay = 5760;  // 15 seconds each
constexpr int32_t EstimateAboveMemorized = 50;

// An estimated count: whatever damaged averages or totals give, it stays a
// count (0 for what is not a number).
int32_t EstimatedCount(double x) {
  // Written as a negated comparison because NaN fails x > 0 too and so ends as 0.
  if (!(x > 0)) return 0;
  if (x >= INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(RoundHalfEven(x));
}
}  // namespace

bool IsUnrecordedRepetition(uint8_t learningMode, uint8_t learningPhase, bool elementPending) {
  if (learningMode == 0 || learningPhase == 3) return true;
  if (learningMode == 7 || learningMode == 8) return true;
  return learningMode == 6 && !elementPending;
}

int8_t DrillChange(uint8_t grade, bool inDrill, bool skipDrill) {
  if (grade >= DrillLeavingGrade) return inDrill ? -1 : 0;
  return !skipDrill && !inDrill ? 1 : 0;
}

double ForgettingIndexChange(double averagePercent, int32_t count, bool failed) {
  const double n = std::max(count, 0);
  // With 10 percent over 9 repetitions, a failure gives (0.9 + 1) * 100 / 10 = 19, a change of 9.
  return (averagePercent / 100 * n + (failed ? 1 : 0)) * 100 / (n + 1) - averagePercent;
}

double CappedResponseTime(double days) { return std::clamp(days, 0.0, OneMinute); }

void EstimateRepetitionTotals(TDataRecord& r) {
  const double repetitions = Real48ToDouble(r.AverageRepetitions);
  const double lapses = Real48ToDouble(r.AverageLapses);
  r.TotalTime = (lapses * repetitions / 2 + repetitions) * r.MemorizedItems / RepetitionsPerDay;
  r.RepetitionCount = EstimatedCount(r.TotalTime * RepetitionsPerDay);
}

void CountRepetitionOnRecord(TDataRecord& r, double responseDays) {
  const double days = CappedResponseTime(responseDays);
  const double average = Real48ToDouble(r.AverageResponseTime);
  r.AverageResponseTime =
      DoubleToReal48((average * r.ResponseTimeCount + days * 86400) / (r.ResponseTimeCount + 1.0));
  // Raised only after the average above, which weights the old mean by the old count.
  r.ResponseTimeCount = CountUpToLimit(r.ResponseTimeCount);
  if (r.RepetitionCount == 0 && r.MemorizedItems >= 1) {
    const double repetitions = Real48ToDouble(r.AverageRepetitions);
    const double lapses = Real48ToDouble(r.AverageLapses);
    r.RepetitionCount = EstimatedCount((repetitions + repetitions / 2 * lapses) * r.MemorizedItems);
  }
  r.RepetitionCount = ChangedCount(r.RepetitionCount, 1);
  // Replaces the count just raised as well: 51 items with averages 5 and 2 end at 510, not 511.
  if (r.TotalTime == 0 && r.MemorizedItems > EstimateAboveMemorized) EstimateRepetitionTotals(r);
  r.TotalTime += days;
}

}  // namespace kv
