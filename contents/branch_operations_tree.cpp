// The process menu on the knowledge tree: an operation over the selected
// element's branch.
#include "collection/database.h"
#include "collection/element_state.h"
#include "contents/branch_operations.h"
#include "contents/contents.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/queue.h"

namespace kv {

void TContents::BranchOperation(TBranchOperation operation) {
  // A subset to blend with belongs to this run: stopped before it, the run
  // frees it here.
  TReleaseBlend release;
  const int32_t top = GetSelectedElement();
  if (CollectionAccess != amFullAccess || top == 0) return;
  TBranchOptions options;
  if (NeedsBranchOptions(operation) && (view_ == nullptr || !view_->ShowBranchOptions(operation, options))) return;
  try {
    const std::string question = BranchConfirmation(operation, options.AllDescendants, db_.GetTitleText(top));
    if (!question.empty() && AskYesNo(question) != mrYes) return;
    // Titles, types and images of the branch may change: its nodes are read
    // again when shown.
    UnrestoreNode(top);
    TQueue set("", false);
    CollectBranchSet(db_, top, options, set);
    ProcessSubset(db_, set, operation);
    MakeVisible(top, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot perform operation on a branch", e);
  }
}

void TContents::RunProcessCommand(TContentsCommand command) {
  const std::optional<TBranchOperation> operation = CommandOperation(command);
  if (!operation || CollectionAccess != amFullAccess || GetSelectedElement() == 0) return;
  if (!AskOperationParameters(command, db_, GetSelectedElement())) return;
  BranchOperation(*operation);
}

}  // namespace kv
