/*
 * Runs one branch operation over a browser's whole set, passing through access check, parameter
 * dialog and confirmation before ProcessSubset, then refreshes the grid and the contents caption.
 */
#include "contents/browser_process.h"

#include <string>

#include "collection/contents_services.h"
#include "collection/element_sets.h"
#include "collection/element_state.h"
#include "collection/set_operations.h"
#include "contents/branch_parameters.h"
#include "contents/browser.h"
#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"

namespace kv {

void ProcessBrowserElements(TBrowser& browser, TDatabase& db, TBranchOperation operation, bool askParameter) {
  TItems* items = browser.Model().Items();
  if (items == nullptr || CollectionAccess != amFullAccess) return;
  try {
    if (askParameter && !AskBranchParameters(db, 0, operation)) return;
    // The order of the TBranchOperation values matters: those before boCollectStatistics need a
    // yes, the rest run at once.
    if (operation < boCollectStatistics &&
        AskYesNo("Do you want to " + BranchOperationName(operation) + " all browser elements") != mrYes) {
      // Refusal also discards the blend queue, so it does not outlast the cancelled run.
      SubsetOperation.BlendQueue.reset();
      return;
    }
    ProcessSubset(db, items->Elements, operation);
    browser.RefreshGrid();
    ContentsSeam->UpdateCaption();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot perform operation on the browser", e);
  }
}

}  // namespace kv
