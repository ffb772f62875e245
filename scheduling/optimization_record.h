#pragma once
// The learned data of the repetition-spacing algorithm: one fixed-size record,
// stored whole in info/kv8opt.dat, and the categories by which its matrices
// are indexed. Indices in the accessors are 1-based as in the matrices'
// definition; an index out of range throws std::out_of_range.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "collection/changed_cells.h"
#include "foundation/codecs.h"

namespace kv {

#pragma pack(push, 1)
struct TOptimizationRecord {
  uint16_t OFMatrix[20][20];       // O-Factor x 1000; column 1: first interval in days x 1000
  uint16_t RFactorMatrix[20][20];  // measured R-Factors x 1000
  uint16_t Cases[20][20];          // repetitions that updated the cell, at most 60,000
  uint16_t DFactors[19];           // categories 2..20, D-Factor x 10,000
  uint16_t DFactorCases[19];
  uint8_t RecallCounts[20][20][20];      // [c][n][u], passed repetitions
  uint8_t RepetitionCounts[20][20][20];  // [c][n][u], all repetitions
  TReal48 FirstGrades[20];
  uint16_t FirstGradeCases[20];
  TReal48 FIGrades[30];
  uint16_t FIGradeCases[30];

  uint16_t OF(int r, int n) const { return OFMatrix[Row(r)][Row(n)]; }
  void SetOF(int r, int n, uint16_t v) { OFMatrix[Row(r)][Row(n)] = v; }
  uint16_t RF(int r, int n) const { return RFactorMatrix[Row(r)][Row(n)]; }
  void SetRF(int r, int n, uint16_t v) { RFactorMatrix[Row(r)][Row(n)] = v; }
  uint16_t CaseCount(int r, int n) const { return Cases[Row(r)][Row(n)]; }
  void SetCaseCount(int r, int n, uint16_t v) { Cases[Row(r)][Row(n)] = v; }
  uint16_t DFactor(int c) const { return DFactors[Cat(c)]; }
  void SetDFactor(int c, uint16_t v) { DFactors[Cat(c)] = v; }
  uint16_t DFactorCaseCount(int c) const { return DFactorCases[Cat(c)]; }
  void SetDFactorCaseCount(int c, uint16_t v) { DFactorCases[Cat(c)] = v; }
  uint8_t Recalls(int c, int n, int u) const { return RecallCounts[Row(c)][Row(n)][Row(u)]; }
  void SetRecalls(int c, int n, int u, uint8_t v) { RecallCounts[Row(c)][Row(n)][Row(u)] = v; }
  uint8_t Repetitions(int c, int n, int u) const { return RepetitionCounts[Row(c)][Row(n)][Row(u)]; }
  void SetRepetitions(int c, int n, int u, uint8_t v) { RepetitionCounts[Row(c)][Row(n)][Row(u)] = v; }
  double FirstGrade(int c) const { return Real48ToDouble(FirstGrades[Row(c)]); }
  void SetFirstGrade(int c, double v) { FirstGrades[Row(c)] = DoubleToReal48(v); }
  uint16_t FirstGradeCaseCount(int c) const { return FirstGradeCases[Row(c)]; }
  void SetFirstGradeCaseCount(int c, uint16_t v) { FirstGradeCases[Row(c)] = v; }
  double FIGrade(int k) const { return Real48ToDouble(FIGrades[Class(k)]); }
  void SetFIGrade(int k, double v) { FIGrades[Class(k)] = DoubleToReal48(v); }
  uint16_t FIGradeCaseCount(int k) const { return FIGradeCases[Class(k)]; }
  void SetFIGradeCaseCount(int k, uint16_t v) { FIGradeCases[Class(k)] = v; }

 private:
  static int Checked(int i, int lo, int hi) {
    if (i < lo || i > hi) OutOfRange();
    return i;
  }
  [[noreturn]] static void OutOfRange();
  static int Row(int i) { return Checked(i, 1, 20) - 1; }
  static int Cat(int c) { return Checked(c, 2, 20) - 2; }
  static int Class(int k) { return Checked(k, 1, 30) - 1; }
};
#pragma pack(pop)

static_assert(sizeof(TOptimizationRecord) == 18876, "the record is stored whole in kv8opt.dat");
static_assert(offsetof(TOptimizationRecord, DFactors) == 2400);
static_assert(offsetof(TOptimizationRecord, RecallCounts) == 2476);
static_assert(offsetof(TOptimizationRecord, RepetitionCounts) == 10476);
static_assert(offsetof(TOptimizationRecord, FirstGrades) == 18476);
static_assert(offsetof(TOptimizationRecord, FirstGradeCases) == 18596);
static_assert(offsetof(TOptimizationRecord, FIGrades) == 18636);
static_assert(offsetof(TOptimizationRecord, FIGradeCases) == 18816);

inline constexpr int OptimizationRecordBytes = 18876;

// The record's cells field by field, as a repetition changes them: a file
// that holds an earlier record is brought up to date by writing the changed
// cells alone.
inline constexpr TRecordField OptimizationRecordFields[] = {
    {offsetof(TOptimizationRecord, OFMatrix), 2, 400},
    {offsetof(TOptimizationRecord, RFactorMatrix), 2, 400},
    {offsetof(TOptimizationRecord, Cases), 2, 400},
    {offsetof(TOptimizationRecord, DFactors), 2, 19},
    {offsetof(TOptimizationRecord, DFactorCases), 2, 19},
    {offsetof(TOptimizationRecord, RecallCounts), 1, 8000},
    {offsetof(TOptimizationRecord, RepetitionCounts), 1, 8000},
    {offsetof(TOptimizationRecord, FirstGrades), sizeof(TReal48), 20},
    {offsetof(TOptimizationRecord, FirstGradeCases), 2, 20},
    {offsetof(TOptimizationRecord, FIGrades), sizeof(TReal48), 30},
    {offsetof(TOptimizationRecord, FIGradeCases), 2, 30},
};
// The fields cover the record without a gap: no byte of it goes unwritten.
constexpr bool FieldsTileRecord() {
  uint32_t at = 0;
  for (const TRecordField& f : OptimizationRecordFields) {
    if (f.Offset != at) return false;
    at += f.CellSize * f.Count;
  }
  return at == sizeof(TOptimizationRecord);
}
static_assert(FieldsTileRecord());

// The runs of cells in which two records differ, in the order of the record.
std::vector<TRecordRun> ChangedOptimizationCells(const TOptimizationRecord& before, const TOptimizationRecord& after);
int OptimizationRecordSize();

// Counts in the record stop here.
inline constexpr uint16_t MaxCaseCount = 60000;

// Counts that contradict each other (a cell counting more recalls than
// repetitions, a case count past its limit) set to the largest they can
// hold; the cells so mended.
int MendOptimizationCounts(TOptimizationRecord& record);

// ---- Categories ------------------------------------------------------------
inline constexpr int ItemKind = 1;

double ItemCategoryAFactor(int c);
double TopicCategoryAFactor(int c);
double CategoryToAFactor(int c, int kind);
int ItemAFactorCategory(double afactor);
int TopicAFactorCategory(double afactor);
int AFactorToCategory(int kind, double afactor);
double UFactorFromCategory(int c, int n, int u);
int UFactorCategory(int c, int n, double ufactor);
double TheoreticalOFactor(int c, int n);

// Fills the record with the start values of a collection that has learned
// nothing yet.
void CreateOptimizationRecord(TOptimizationRecord& record);

// ---- The committed and the working copy -----------------------------------
// The collection object owns the committed record; the algorithm binds it and
// computes on its own working copy. Dirty is set while the working copy holds
// changes of a repetition that has not been committed.
class TOptimizationState {
 public:
  TOptimizationState();
  ~TOptimizationState();
  TOptimizationState(const TOptimizationState&) = delete;
  TOptimizationState& operator=(const TOptimizationState&) = delete;

  void AllocateOptimizationRecord(TOptimizationRecord* committed);
  void FreeOptimizationRecord();
  void UpdateOptimizationRecord();
  void SetTemporaryOptimizationRecord();

  bool Allocated() const { return committed_ && working_; }
  bool Dirty() const { return dirty_; }
  void SetDirty(bool dirty) { dirty_ = dirty; }
  // Throw std::logic_error while nothing is bound.
  TOptimizationRecord& Committed() const;
  TOptimizationRecord& Working() const;

 private:
  TOptimizationRecord* committed_ = nullptr;
  std::unique_ptr<TOptimizationRecord> working_;
  bool dirty_ = false;
};

}  // namespace kv
