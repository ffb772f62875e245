#pragma once
// Globals of batch work over elements.
#include <cstdint>
#include <memory>
#include <string>

#include "collection/item_info.h"
#include "foundation/queue.h"

namespace kv {

// Set while a batch operation or a collection reset runs: element operations
// then post no UM_ElementChanged and ask no per-element questions.
extern bool BatchRunning;

// ResetElement's pendingPosition when the caller puts the element into the
// pending queue itself (0: the end of the queue, unless it is there already).
inline constexpr int32_t QueuedByCaller = -1;

// The running batch operation over a set of elements: its parameters, its
// counters and the learning statistics it collects.
struct TSubsetOperationRecord {
  int32_t ChangedCount = 0;  // elements changed (or found)
  int32_t ScannedCount = 0;  // non-deleted elements processed so far
  int32_t RangeLow = 0, RangeHigh = 0;  // ordinal range of the ordinal operations
  int32_t ForgettingIndex = 0;          // to set
  double AFactorValue = 0;              // topic A-Factor to set
  double AFactorFactor = 0;             // factor for topic A-Factors
  double Ordinal = 0;                   // to set, or the last computed
  double OrdinalStep = 0;               // step of spread ordinals
  double ItemBurdenSum = 0;             // 1/interval over memorized items
  double TopicBurdenSum = 0;            // 1/interval over the other memorized elements
  double BlendWeight = 0;               // weight of the queue position in a blended ordinal
  int32_t ItemCount = 0, TopicCount = 0, TaskCount = 0;
  int32_t MemorizedCount = 0, PendingCount = 0, DismissedCount = 0;
  int32_t MemorizedItemCount = 0;
  int32_t Template = 0;      // template member to apply
  int32_t MoveTarget = 0;    // target element of a move
  int32_t MoveCategory = 0;  // category given to moved elements; 0 = keep
  std::string TitleText;     // text of numbered titles
  std::string BlendFile;     // subset of the ordinal blending
  uint16_t ProgressStep = 0; // elements between two progress updates
  std::unique_ptr<TQueue> BlendQueue;  // the subset loaded from BlendFile
  // Learning statistics of the memorized items.
  int32_t GradedCount = 0;       // graded repetitions in their histories
  int32_t FirstReviewCount = 0;  // items whose first review is known
  int32_t LastOutcomeCount = 0;  // items whose last outcome is known
  double PassSum = 0;            // graded repetitions x retention
  double FirstReviewPassSum = 0, LastPassSum = 0;  // 1 passed, 0 failed
  double RequestedFISum = 0;
  double ItemPostponeSum = 0, TopicPostponeSum = 0;
  double ItemRepetitionSum = 0, TopicRepetitionSum = 0;
  double ItemIntervalSum = 0, TopicIntervalSum = 0;
  double ItemAFactorSum = 0, TopicAFactorSum = 0;
  int64_t ItemTextSize = 0, TopicTextSize = 0;  // bytes
};
extern TSubsetOperationRecord SubsetOperation;

// A record as a reset leaves it: pending, without repetitions, its last
// repetition day today.
void ClearRepetitionValues(TItemInfo& info, int32_t today);
// The record keeps values of repetitions (a memorized element, or one
// dismissed or damaged after repetitions): memorizing starts it anew.
inline bool HasRepetitionValues(const TItemInfo& info) { return info.Repetitions > 0 || info.Lapses > 0; }

// The category new elements and elements moved out of their category's
// branch are given (collection setting Append / Current category).
extern int32_t CurrentCategory;

}  // namespace kv
