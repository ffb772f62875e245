#pragma once
// Small computations of the algorithm that other parts of the program call:
// ordinals and A-Factors of new elements, topic A-Factor changes, counts of
// future repetitions, interval classes, retention and learning speed.
// TypicalInterval and FirstOptimumInterval are members of TAlgorithm, as they
// read its records.
#include <cstdint>

#include "scheduling/optimization_record.h"

namespace kv {

double ComputeNewOrdinal(int32_t totalElements, int32_t siblings, double base);
double AFactorFromTextLength(int64_t length);
double NewExtractAFactor(int64_t length, double parentAFactor);
void AdjustTopicAFactorForIntervalChange(double& afactor, int32_t oldInterval, int32_t newInterval, bool flag);
// M is the committed record whose OF matrix is read.
int FutureReps(int n, const TOptimizationRecord& m, double forgettingIndex, double afactor, int32_t interval);
int FutureReviews(int32_t interval, double afactor);
int IntervalCategory(double interval);
double RetentionFromForgettingIndex(double forgettingIndex);
double LearningSpeed(double memorizedItems, double learningDays, double dailyRepetitionTime);
double LapseWeightedLoad(double memorizedItems, double averageRepetitions, double averageLapses);

}  // namespace kv
