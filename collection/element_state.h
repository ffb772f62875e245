#pragma once
// Globals of batch work over elements.
#include <cstdint>
#include <string>

#include "collection/item_info.h"

namespace kv {

// Set while a batch operation or a collection reset runs: element operations
// then post no UM_ElementChanged and ask no per-element questions.
extern bool BatchRunning;

// The running batch operation over a set of elements.
struct TSubsetOperationRecord {
  int32_t Counter1 = 0;    // elements changed (or found)
  int32_t Counter2 = 0;    // elements scanned
  double BlendWeight = 0;  // weight of the queue position in a blended ordinal
  std::string Title;       // text of numbered titles
};
extern TSubsetOperationRecord SubsetOperation;

// A record as a reset leaves it: pending, without repetitions, its last
// repetition day today.
void ClearRepetitionValues(TItemInfo& info, int32_t today);

// The category new elements and elements moved out of their category's
// branch are given (collection setting Append / Current category).
extern int32_t CurrentCategory;
// The position of the current tasklist (collection setting Append / Current
// tasklist).
extern int32_t CurrentTasklist;

}  // namespace kv
