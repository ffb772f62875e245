#pragma once
// One operation over a set of elements: a branch of the knowledge tree or a
// browser's set. The process menu's rows (contents_commands.h) name the
// operation; this file holds what each operation is called in its
// questions, which ones first ask the branch options, the parameters each
// asks, and the run over the set. The knowledge tree and the browser both
// run their process menus through it.
#include <cstdint>
#include <optional>
#include <string>

#include "collection/branch_operations.h"
#include "contents/contents_commands.h"

namespace kv {

class TDatabase;
class TQueue;

// The phrase the questions insert: "dismiss", "forget", ...; "-" for an
// operation without a name.
const char* BranchOperationName(uint8_t operation);
// The branch options dialog comes first (which part of the branch, with or
// without its top).
bool NeedsBranchOptions(uint8_t operation);
// The question before a branch run; empty for an operation that asks none.
std::string BranchConfirmation(uint8_t operation, bool allDescendants, const std::string& title);
// The question before a run over a browser's set; empty when none.
std::string BrowserConfirmation(uint8_t operation);

// The operation a process-menu command runs over the set; none for the
// commands that take the set elsewhere (learning, postponing, moving).
std::optional<TBranchOperation> CommandOperation(TContentsCommand command);

// Asks the parameters the command's operation needs and stores them in
// SubsetOperation; false when the user cancelled. selected: the element
// whose branch runs (its title fills the title question).
bool AskOperationParameters(TContentsCommand command, TDatabase& db, int32_t selected);

// Which elements of a branch a run takes.
struct TBranchOptions {
  bool IncludeTop = true;
  bool AllDescendants = true;  // false: the children only
};
// The branch of top as the options take it: descendants in tree order (or
// the children), then top when included, so that the top comes last.
void CollectBranchSet(TDatabase& db, int32_t top, const TBranchOptions& options, TQueue& set);

// Runs the operation over the set in order, behind a progress box that can
// be cancelled, and reports how many elements it changed. Deleted elements
// are passed over. The mercy rescheduling (reschedule) is the caller's.
void ProcessSubset(TDatabase& db, TQueue& set, TBranchOperation operation);
// The operation on one element; the counters of SubsetOperation follow.
void ProcessElement(TDatabase& db, int32_t element, TBranchOperation operation);

}  // namespace kv
