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
  if (CollectionAccess != amFullAccess) return;
  TBranchOptions options;
  if (NeedsBranchOptions(operation) && (view_ == nullptr || !view_->ShowBranchOptions(operation, options))) return;
  const int32_t top = GetSelectedElement();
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
  if (!operation) return;
  // Imposing takes each element's own template, whatever an earlier
  // command chose.
  if (*operation == boImposeTemplate) SubsetOperation.Template = 0;
  if (!AskOperationParameters(command, db_, GetSelectedElement())) return;
  BranchOperation(*operation);
}

}  // namespace kv
