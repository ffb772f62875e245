#pragma once
// The state of the running batch operation over a set of elements. The
// counters are what branch deletion and the element operations share; the
// parameters and statistics of the batch operations join them here.
#include <cstdint>

namespace kv {

struct TSubsetOperationRecord {
  int32_t ChangedCount = 0;  // elements changed or found by the operation
  int32_t ScannedCount = 0;  // non-deleted elements processed so far
};

extern TSubsetOperationRecord SubsetOperation;

}  // namespace kv
