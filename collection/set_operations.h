#pragma once
// One operation run over a set of elements of the open collection: a branch
// of the knowledge tree or a browsed set. The parameters the operation reads
// (ordinal, range, template, move target ...) are left by the caller in
// SubsetOperation (element_state.h); the counters are reset by each run.
#include <cstdint>
#include <string>

#include "collection/branch_operations.h"

namespace kv {

class TDatabase;
class TQueue;

// The phrase the questions and progress titles insert ("dismiss", "move" ...);
// "-" for a code without one. The batch's caption table (batch_operation.h),
// as a string for the windows' questions.
std::string BranchOperationName(TBranchOperation operation);

// Runs the operation over every element of the set in order and reports its
// counters ("There are no elements to process" for an empty set). Spreading
// ordinals asks its range first. Access is checked before the first element.
// Rescheduling is not run here: the windows hand the set to the mercy
// rescheduling window. A failure is reported as "Error processing an element
// subset"; the batch flag and the progress box end with the run on every path.
void ProcessSubset(TDatabase& db, TQueue& set, TBranchOperation operation);

// One element of the set (index from 1): a deleted element is passed over
// and not counted; a failure is reported and the walk may go on.
void ProcessElement(TDatabase& db, int32_t index, int32_t element, TBranchOperation operation);

}  // namespace kv
