#pragma once
// The rules of learning in the element window that need no window: which
// repetitions are only shown and graded, how a grade moves an item in the
// final drill, and the repetition counters of the collection record with the
// estimates that seed them.
#include <cstdint>

namespace kv {

struct TDataRecord;

// Grades: 0 Null .. 5 Bright; below 3 is a failure. The grade combo lists
// them from Bright down, so index = 5 - grade.
inline constexpr uint8_t PassingGrade = 3;
inline constexpr uint8_t DrillLeavingGrade = 4;
inline int GradeComboIndex(uint8_t grade) { return 5 - grade; }

// A repetition that is shown and graded but not stored: outside learning,
// in the final drill, in a random test or the test repetition cycle, and in
// random learning of an element that is not pending.
bool IsUnrecordedRepetition(uint8_t learningMode, uint8_t learningPhase, bool elementPending);

// The change of the final-drill queue a grade makes: a grade of 4 or more
// takes an item out, a lower one puts it in unless the drill is skipped.
int8_t DrillChange(uint8_t grade, bool inDrill, bool skipDrill);

// The change one repetition makes to the measured forgetting index average
// (percent over count repetitions): failed counts as one forgotten.
double ForgettingIndexChange(double averagePercent, int32_t count, bool failed);

// A response longer than a minute counts as one minute (days).
double CappedResponseTime(double days);

// The counters of a counted repetition on the collection record: average
// response time and its count, the repetition count (estimated first when
// it is still 0) and the total repetition time (estimated first when it is
// still 0 and more than 50 items are memorized). responseDays is capped.
void CountRepetitionOnRecord(TDataRecord& record, double responseDays);
// The total repetition time and count as the averages suggest them, at 15
// seconds a repetition.
void EstimateRepetitionTotals(TDataRecord& record);

}  // namespace kv
