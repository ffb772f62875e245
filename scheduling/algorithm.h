#pragma once
// The repetition-spacing algorithm of the open collection: the committed and
// working optimization record, the computation of a repetition on the working
// copy and the commit that makes it final.
#include <cstdint>
#include <string>

#include "collection/repetition_data.h"
#include "scheduling/computation_faults.h"
#include "scheduling/optimization_record.h"

namespace kv {

// U-Factors are kept within 1..60.
inline constexpr double MaxUFactor = 60;

// The steps below report nothing: each returns its value (a fallback when it
// failed) with the causes, and the operation that runs them reports once.

// Interpolated O-Factor of a row at a fractional repetition number (x >= 1).
TComputed<double> EstimatedOF(const TOptimizationRecord& record, int row, double x);
// The O-Factor reduced for a repetition made before its interval ran out;
// spaced becomes the used interval after the spacing effect.
TComputed<double> SpacingEffect(int32_t interval, int32_t used, int32_t& spaced, double ofactor);
// A randomly dispersed interval, at least 1 (draws come from RandomReal()).
TComputed<double> ComputeDispersedInterval(double interval, double spread);
// The same as an operation of its own: a failure is reported.
double DisperseInterval(double interval, double spread);
// Recomputes the next repetition and the U-Factor after a plug-in replaced
// the new interval.
void AdjustOptimizationDataForPlugIn(TRepetitionData& rd);

class TAlgorithm {
 public:
  TOptimizationState& State() { return state_; }
  const TOptimizationState& State() const { return state_; }

  // Binding and the copies (see TOptimizationState).
  void AllocateOptimizationRecord(TOptimizationRecord* committed) { state_.AllocateOptimizationRecord(committed); }
  void FreeOptimizationRecord() { state_.FreeOptimizationRecord(); }

  // The whole computation of one graded repetition, on the working copy.
  // Whatever fails in its steps is reported in one message at its end.
  void GetRepetitionData(TRepetitionData& rd);
  // Makes the computed repetition final: the working copy becomes the
  // committed record and the record's new values its current ones.
  void CommitRepetitionData(TRepetitionData& rd);

  // Steps of the computation, public for the element-data window and tests.
  // Each returns the causes of its failure and reports nothing.
  TComputed<double> IntervalRepetitionCategory(const TRepetitionData& rd);
  TComputationFaults RecordFactorChange(TRepetitionData& rd, bool after);
  TComputed<double> ExpectedForgettingIndex(const TRepetitionData& rd);
  TComputationFaults NormalizeGrade(TRepetitionData& rd);
  TComputed<double> GradeFromForgettingIndex(double a, double b, double forgettingIndex);
  TComputed<double> ForgettingIndexFromGrade(double a, double b, double grade);
  TComputed<double> ComputeNewAFactor(const TRepetitionData& rd);
  TComputed<double> EstimateNewAFactor(const TRepetitionData& rd);
  TComputed<double> AFactorFromFirstGrade(double grade);
  TComputed<uint16_t> ComputeNewInterval(TRepetitionData& rd);
  TComputed<double> ComputeNewUFactor(TRepetitionData& rd);

  // Services on the committed record.
  double TypicalInterval(int n, double afactor);
  // Services on the working record.
  int FirstOptimumInterval(double spread);

 private:
  TOptimizationState state_;
};

// The algorithm of the open collection.
extern TAlgorithm Algorithm;

}  // namespace kv
