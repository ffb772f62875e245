// The process menu over a browser's set.
#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/element_state.h"
#include "contents/branch_operations.h"
#include "contents/browser.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/queue.h"

namespace kv {

void TBrowser::RunProcessCommand(TContentsCommand command) {
  if (command == TContentsCommand::Spread) {
    Spread();
    return;
  }
  if (command == TContentsCommand::MoveToBranch) {
    if (CollectionAccess != amFullAccess || model_.Items() == nullptr) return;
    TElementChoice choice;
    choice.Kind = TElementChoiceKind::MoveBrowserSet;
    choice.Caller = this;
    ContentsSeam->StartElementChoice(choice);
    return;
  }
  if (const std::optional<TBranchOperation> operation = CommandOperation(command))
    ProcessBrowserElements(command, *operation);
}

void TBrowser::ProcessBrowserElements(TContentsCommand command, TBranchOperation operation) {
  if (CollectionAccess != amFullAccess || model_.Items() == nullptr) return;
  // A title for the whole set starts empty: no element of it stands for
  // the rest.
  if (!AskOperationParameters(command, db_, 0)) return;
  TReleaseBlend release;  // a refused run leaves no subset behind
  const std::string question = BrowserConfirmation(operation);
  if (!question.empty() && AskYesNo(question) != mrYes) return;
  try {
    ProcessSubset(db_, model_.Items()->Elements, operation);
    RefreshGrid();
    ContentsSeam->UpdateCaption();
    if (operation == boMove) ContentsSeam->MakeVisible(SubsetOperation.MoveTarget, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot perform operation on the browser", e);
  }
}

void TBrowser::MoveBrowserElements(int32_t target, int32_t category) {
  SubsetOperation.MoveTarget = target;
  SubsetOperation.MoveCategory = category;
  ProcessBrowserElements(TContentsCommand::MoveToBranch, boMove);
}

void TBrowser::ElementChosen(TElementChoiceKind kind, int32_t element) {
  switch (kind) {
    case TElementChoiceKind::MoveBrowserSet: MoveBrowserElements(element, 0); return;
    case TElementChoiceKind::ComponentHyperlink: return;  // the element window's
  }
}

}  // namespace kv
