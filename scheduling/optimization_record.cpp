/*
 * Converts between factors and the categories that index the learned matrices, fills and mends the
 * record, and manages its two copies. Where a conversion catches an exception, it shows a message
 * and returns a fixed fallback. The state must first be bound by AllocateOptimizationRecord;
 * changes to the working copy are then either committed by UpdateOptimizationRecord or dropped by
 * SetTemporaryOptimizationRecord.
 */
#include "scheduling/optimization_record.h"

#include <cmath>
#include <stdexcept>

#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/rounding.h"
#include "scheduling/matrix_learning.h"

namespace kv {

void TOptimizationRecord::OutOfRange() { throw std::out_of_range("Range check error"); }

int OptimizationRecordSize() { return OptimizationRecordBytes; }

// The repetition count is taken as the true one: 9 recalls out of 7 repetitions become 7. Each
// corrected cell adds one to the result, so a second call returns 0.
int MendOptimizationCounts(TOptimizationRecord& record) {
  int mended = 0;
  for (int c = 0; c < 20; ++c)
    for (int n = 0; n < 20; ++n) {
      for (int u = 0; u < 20; ++u) {
        uint8_t& recalls = record.RecallCounts[c][n][u];
        if (recalls > record.RepetitionCounts[c][n][u]) {
          recalls = record.RepetitionCounts[c][n][u];
          ++mended;
        }
      }
      if (record.Cases[c][n] > MaxCaseCount) {
        record.Cases[c][n] = MaxCaseCount;
        ++mended;
      }
    }
  for (uint16_t& cases : record.DFactorCases)
    if (cases > MaxCaseCount) {
      cases = MaxCaseCount;
      ++mended;
    }
  return mended;
}

std::vector<TRecordRun> ChangedOptimizationCells(const TOptimizationRecord& before, const TOptimizationRecord& after) {
  return ChangedCells(&before, &after, OptimizationRecordFields);
}

// Written as a decimal fraction so that whole A-Factors (category 7 is 3.0)
// come out whole where they are truncated.
double ItemCategoryAFactor(int c) { return (12 + 3 * (c - 1)) / 10.0; }

// The middle of a range whose bounds grow with the cube of the category. Category 20 runs from
// 4.4395 to 5.01 and gives 4.72475.
double TopicCategoryAFactor(int c) {
  const double lo = std::pow(c - 1, 3) / 2000 + 1.01;
  const double hi = std::pow(c, 3) / 2000 + 1.01;
  return (lo + hi) / 2;
}

double CategoryToAFactor(int c, int kind) {
  try {
    return CheckedFinite(kind == ItemKind ? ItemCategoryAFactor(c) : TopicCategoryAFactor(c));
  } catch (const std::exception&) {
    ShowError("Cannot convert A-Factor category value");
    return 0;
  }
}

int ItemAFactorCategory(double afactor) {
  try {
    // The small addition keeps a value that rounding left just below a step out of the category
    // beneath. 3.0 gives 1.8 / 0.3 = 6 steps, so category 7; anything from 6.9 on ends at 20.
    const double a = ClampReal(afactor + 0.000001, 1.2, 10);
    const int64_t c = TruncToward0((a - 1.2) / 0.3) + 1;
    return c > 20 ? 20 : static_cast<int>(c);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot compute item A-Factor category", e);
    return 10;
  }
}

int TopicAFactorCategory(double afactor) {
  try {
    // NaN compares false with 1.01 and would slip past the lower bound, so it is refused first and
    // leads to the fallback 10.
    if (std::isnan(afactor)) throw std::domain_error("Invalid floating point operation");
    const double x = afactor < 1.01 ? 1.01 : afactor;
    int64_t c = RoundHalfEven(PowerClamped((x - 1.01) * 2000, 1.0 / 3) + 1);
    if (c == 0) c = 1;
    if (c > 20) c = 20;
    return static_cast<int>(c);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot compute topic A-Factor category", e);
    return 10;
  }
}

int AFactorToCategory(int kind, double afactor) {
  return kind == ItemKind ? ItemAFactorCategory(afactor) : TopicAFactorCategory(afactor);
}

double UFactorFromCategory(int c, int n, int u) {
  try {
    if (n == 1) return u;
    // The A-Factor is cut to a whole number: category 7 (3.0) gives steps of 0.15 and so values
    // from 1.15 to 4.0, while category 6 (2.7) counts as 2 and gives steps of 0.1.
    const double t = static_cast<double>(TruncToward0(ItemCategoryAFactor(c))) / 20;
    return 1 + u * t;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot convert U-Factor category", e);
    return 2;
  }
}

int UFactorCategory(int c, int n, double ufactor) {
  try {
    const double lo = UFactorFromCategory(c, n, 1);
    const double hi = UFactorFromCategory(c, n, 20);
    // Values outside the range land on category 1 or 20. Inside it the categories are 19 equal
    // steps apart: for c = 7 and n = 2, a U-Factor of 2.5 gives 1.35 / 2.85 x 19 = 9, plus 1 is
    // category 10.
    const double x = ClampReal(ufactor, lo, hi);
    const int64_t cat = RoundHalfEven(CheckedDivide(x - lo, hi - lo) * 19) + 1;
    return cat > 20 ? 20 : static_cast<int>(cat);
  } catch (const std::exception&) {
    ShowError("Cannot compute U-Factor");
    return 1;
  }
}

double TheoreticalOFactor(int c, int n) {
  try {
    const double af = ItemCategoryAFactor(c);
    if (n == 1) return ExpClamped(0.91 - 0.057 * (c - 1));
    if (n == 2) return af;
    return (af - 1.2) * PowerClamped(n - 1, -1) + 1.2;
  } catch (const std::exception&) {
    ShowError("Cannot compute theoretical O-Factor");
    return 1.2;
  }
}

namespace {
// Start grades of the forgetting-index classes 1..18.
constexpr double StartFIGrades[18] = {4.8, 4.7, 4.6, 4.5,  4.4, 4.3,  4.2,  4.1,  4.05,
                                      3.95, 3.9, 3.8, 3.74, 3.65, 3.55, 3.48, 3.39, 3.3};
}  // namespace

void CreateOptimizationRecord(TOptimizationRecord& record) {
  try {
    for (int c = 1; c <= 20; ++c)
      for (int n = 1; n <= 20; ++n) {
        record.SetCaseCount(c, n, 0);
        // Stored in thousandths, so 2.1 becomes 2100; the largest start value, 6.9, becomes 6900
        // and fits 16 bits.
        const auto v = CheckedNarrow<uint16_t>(RoundHalfEven(1000 * TheoreticalOFactor(c, n)));
        record.SetRF(c, n, v);
        record.SetOF(c, n, v);
      }
    std::memset(record.RecallCounts, 0, sizeof record.RecallCounts);
    std::memset(record.RepetitionCounts, 0, sizeof record.RepetitionCounts);
    for (int c = 1; c <= 20; ++c) {
      record.SetFirstGrade(c, FirstGradeFromAFactor(ItemCategoryAFactor(c), -0.67, 2.4));
      record.SetFirstGradeCaseCount(c, 1);
    }
    for (int k = 1; k <= 18; ++k) {
      record.SetFIGrade(k, StartFIGrades[k - 1]);
      record.SetFIGradeCaseCount(k, 1);
    }
    // D-Factors exist from category 2 on; index 1 would throw. The value 10,000 stands for a
    // factor of 1.
    for (int c = 2; c <= 20; ++c) {
      record.SetDFactor(c, 10000);
      record.SetDFactorCaseCount(c, 1);
    }
  } catch (const std::exception&) {
    ShowError("Cannot create optimization record");
  }
}

// ---- TOptimizationState ----------------------------------------------------

TOptimizationState::TOptimizationState() = default;
TOptimizationState::~TOptimizationState() = default;

// Binds the caller's record without owning it, so that record must outlive the binding. A second
// call before FreeOptimizationRecord is refused and changes nothing.
void TOptimizationState::AllocateOptimizationRecord(TOptimizationRecord* committed) {
  if (committed_ || working_) {
    ShowError("Optimization memory already allocated");
    return;
  }
  try {
    if (!committed) throw std::invalid_argument("No optimization record");
    committed_ = committed;
    working_ = std::make_unique<TOptimizationRecord>();
    SetTemporaryOptimizationRecord();
  } catch (const std::exception&) {
    // Both pointers are undone, so a failed call leaves the state unbound and allocation can be
    // tried again.
    committed_ = nullptr;
    working_.reset();
    ShowError("Cannot allocation optimization memory");
  }
}

// Changes not yet committed are lost here. The committed record is only unbound, not freed.
void TOptimizationState::FreeOptimizationRecord() {
  if (!Allocated()) {
    ShowError("Optimization memory must be allocated before calling FreeOptimizationRecord");
    return;
  }
  working_.reset();
  committed_ = nullptr;
  dirty_ = false;
}

// Overwrites the bound record in memory and writes no file. With nothing bound, the accessor's
// exception becomes a message and the dirty mark stays as it was.
void TOptimizationState::UpdateOptimizationRecord() {
  try {
    std::memcpy(&Committed(), &Working(), sizeof(TOptimizationRecord));
    dirty_ = false;
  } catch (const std::exception&) {
    ShowError("Cannot update optimization record");
  }
}

void TOptimizationState::SetTemporaryOptimizationRecord() {
  try {
    std::memcpy(&Working(), &Committed(), sizeof(TOptimizationRecord));
    dirty_ = false;
  } catch (const std::exception&) {
    ShowError("Cannot set temporary optimization record");
  }
}

TOptimizationRecord& TOptimizationState::Committed() const {
  if (!committed_) throw std::logic_error("Optimization record not allocated");
  return *committed_;
}

TOptimizationRecord& TOptimizationState::Working() const {
  if (!working_) throw std::logic_error("Optimization record not allocated");
  return *working_;
}

}  // namespace kv
