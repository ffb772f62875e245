#pragma once
// The views of the analysis window, built from the committed optimization
// record and the .kno record into the window's graphs and matrix grid. Each
// builder fills its target completely, so a view never shows what the one
// before left. The fitting steps do not report: their causes come back to
// the window, which reports them once.
#include <array>
#include <cstdint>
#include <string>

#include "scheduling/computation_faults.h"

namespace kv {

class TGraph;
class TGraph3D;
struct TDataRecord;
struct TOptimizationRecord;

// ---- the matrices page -----------------------------------------------------
enum class TMatrixView : uint8_t { OFMatrix, RFMatrix, Cases, Intervals, DFactors };
// Which matrix the user has edited and not yet saved.
enum TPendingMatrixEdit : uint8_t { meRFactors = 1, meCases = 2, meNone = 6 };

// The 20 by 20 value cells, [repetition n - 1][category c - 1] as the grid
// shows them (category c in column c, repetition n in row n).
using TMatrixTexts = std::array<std::array<std::string, 20>, 20>;

TMatrixTexts MatrixView(const TOptimizationRecord& record, TMatrixView view);
// Only the cases matrix is edited in the grid.
bool MatrixEditable(TMatrixView view);
// The pending edit that typing into the view starts; meNone where none.
TPendingMatrixEdit EditOfView(TMatrixView view);
// Days below 31, else months ("2.5m"), else years ("12y"); "-" from 40 years.
std::string IntervalText(double days);
// Stores every cell that holds a number into the record, held within its
// range, then re-estimates the O-Factor matrix. Nothing unless an edit is
// pending.
TComputationFaults SaveMatrixEdits(TOptimizationRecord& record, TPendingMatrixEdit edit, const TMatrixTexts& cells);

// ---- the graphs, approximations and 3-D graphs pages ----------------------
enum class TFitGraph : uint8_t { FirstGrade, GradeVsForgettingIndex, DFactor, FirstInterval };
enum class TSurface : uint8_t { RFactors, OFactors, Cases };

TComputationFaults BuildFitGraph(const TOptimizationRecord& record, TFitGraph view, TGraph& graph);
// The R-Factors of one A-Factor category against the model; re-estimates
// and stores the category's D-Factor.
TComputationFaults BuildApproximation(TOptimizationRecord& record, int category, TGraph& graph);
void BuildSurface(const TOptimizationRecord& record, TSurface view, TGraph3D& graph);

// ---- the forgetting curves and distributions pages -------------------------
enum class TDistribution : uint8_t { Intervals, AFactors, Repetitions, Lapses };
// The element kind of the distributions.
enum TViewFilter : uint8_t { vfAllElements = 0, vfItemsOnly = 1, vfTopicsOnly = 2 };

// Row: lapses + 1 for repetition 1, else the A-Factor category.
TComputationFaults BuildForgettingCurve(const TOptimizationRecord& record, int row, int repetition, TGraph& graph);
TComputationFaults BuildForgettingSurface(const TOptimizationRecord& record, int category, TGraph3D& graph);
void BuildDistribution(const TDataRecord& data, TDistribution view, TViewFilter filter, TGraph& graph);

// Number texts of the views: fixed decimals, and the "0.###" form.
std::string FixedText(double v, int decimals);
std::string ShortText(double v);

}  // namespace kv
