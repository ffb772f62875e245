#pragma once
// How every graded repetition teaches the algorithm: the recall counters and
// R-Factors of the repetition's cell, the re-estimation of the whole OF matrix
// from the R-Factors, the grade statistics and the regressions under them.
#include <cstdint>

#include "collection/repetition_data.h"
#include "scheduling/computation_faults.h"
#include "scheduling/optimization_record.h"

namespace kv {

inline constexpr int MaxRegressionPoints = 1000;

// The steps below report nothing: each returns the causes of its failure
// (none when it succeeded), and the operation that runs them reports once.

// Weighted least-squares line; each point counts round(W) + 1 times. Leaves
// slope and intercept as preset when the data admit no line.
TComputationFaults LinearRegression(const double* x, const double* y, const double* w, int n, double& slope,
                                    double& intercept);
// Least-squares slope of a line through (0, y0); 0 when no point has weight.
TComputationFaults FixedPointRegression(const double* x, const double* y, const double* w, int n, double& slope,
                                        double y0);

// The matrix cell of a repetition: (lapses + 1, 1) for a first repetition,
// else (item category of the A-Factor, round(repetitions category)).
void RepetitionCell(const TRepetitionData& rd, int& row, int& column);

TComputationFaults UpdateRFactorMatrix(TOptimizationRecord& record, const TRepetitionData& rd);
TComputed<double> ComputeForgettingCurveDecay(const TOptimizationRecord& record, int row, int column);
TComputationFaults ReestimateOFMatrix(TOptimizationRecord& record);
TComputationFaults ApproximateFirstInterval(const TOptimizationRecord& record, double& slope, double& intercept);
TComputationFaults ApproximateFirstIntervalVector(TOptimizationRecord& record);
TComputationFaults ComputeDFactor(TOptimizationRecord& record, int category);
TComputationFaults ComputeAllDFactors(TOptimizationRecord& record);
TComputationFaults ComputeOFMatrixAB(const TOptimizationRecord& record, double& slope, double& intercept);
// Keeps a D-Factor line's slope within -0.5..0.5, turning it about its value
// at A-Factor 3.6.
void LimitDFactorLine(double& slope, double& intercept);
double EvaluateDFactorLine(double slope, double intercept, double afactor);
TComputationFaults ComputeNewOFMatrix(TOptimizationRecord& record, double slope, double intercept);

void RecordGradeForForgettingIndex(TOptimizationRecord& record, int grade, double forgettingIndex);
void RecordFirstGrade(TOptimizationRecord& record, const TRepetitionData& rd);

// Fits of the grade statistics (grade = e^(A*FI + B); first grade =
// 5.2 - e^(B + A*AF)), made on the committed record.
TComputationFaults FitGradeVsForgettingIndex(const TOptimizationRecord& record, double& a, double& b);
TComputationFaults FitFirstGradeVsAFactor(const TOptimizationRecord& record, double& a, double& b);
double FirstGradeFromAFactor(double afactor, double slope, double intercept);

}  // namespace kv
