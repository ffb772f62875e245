#pragma once
// One operation over a set of elements: a branch of the knowledge tree or a
// browser's set. The process menu's rows (contents_commands.h) name the
// operation; this file holds which ones first ask the branch options, the
// questions before a run, the parameters each asks and the branch as the
// options take it. The run over the set is the collection's
// (collection/set_operations.h). The knowledge tree and the browser both
// run their process menus through it.
#include <cstdint>
#include <optional>
#include <string>

#include "collection/branch_operations.h"
#include "collection/set_operations.h"
#include "contents/contents_commands.h"

namespace kv {

class TDatabase;
class TQueue;

// The branch options dialog comes first (which part of the branch, with or
// without its top).
bool NeedsBranchOptions(TBranchOperation operation);
// The question before a branch run; empty for an operation that asks none.
std::string BranchConfirmation(TBranchOperation operation, bool allDescendants, const std::string& title);
// The question before a run over a browser's set; empty when none.
std::string BrowserConfirmation(TBranchOperation operation);

// The operation a process-menu command runs over the set; none for the
// commands that take the set elsewhere (learning, postponing, moving).
std::optional<TBranchOperation> CommandOperation(TContentsCommand command);

// Asks the parameters the command's operation needs and stores them in
// SubsetOperation; false when the user cancelled. selected: the element
// whose branch runs (its title fills the title question; 0 for none).
// Blending loads the chosen subset into SubsetOperation.BlendQueue, which
// the run frees; a caller that stops before the run frees it itself.
bool AskOperationParameters(TContentsCommand command, TDatabase& db, int32_t selected);

// Frees the subset to blend with when it goes out of scope: the run over
// the set frees it itself, a run that stops before does so through this.
struct TReleaseBlend {
  ~TReleaseBlend();
};

// A subset file to write, named by the user in the collection's subsets
// folder ("Noname.sub" offered); an existing one is overwritten only when
// the user agrees. Empty when cancelled.
std::string AskSubsetFileName(TDatabase& db);

// Which elements of a branch a run takes.
struct TBranchOptions {
  bool IncludeTop = true;
  bool AllDescendants = true;  // false: the children only
};
// The branch of top as the options take it: descendants in tree order (or
// the children), then top when included, so that the top comes last.
void CollectBranchSet(TDatabase& db, int32_t top, const TBranchOptions& options, TQueue& set);

}  // namespace kv
