// The process menu's operations on the selected branch: the parameter each
// asks, the confirmation, the run over the branch; and the arrangement of a
// branch in folders.
#include "contents/contents_branch_run.h"

#include <algorithm>
#include <string>

#include "collection/database.h"
#include "collection/element_folders.h"
#include "collection/element_state.h"
#include "collection/set_operations.h"
#include "contents/branch_parameters.h"
#include "contents/contents.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/queue.h"
#include "foundation/rounding.h"

namespace kv {

void ProcessBranch(TContents& contents, TDatabase& db, TBranchOperation operation) {
  const int32_t top = contents.GetSelectedElement();
  if (top == 0 || CollectionAccess != amFullAccess) return;
  try {
    if (!AskBranchParameters(db, top, operation)) return;
    RunBranchOperation(contents, db, top, operation);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot perform operation on a branch", e);
  }
}

void RunBranchOperation(TContents& contents, TDatabase& db, int32_t top, TBranchOperation operation) {
  try {
    // Statistics change nothing and run unasked.
    if (operation != boCollectStatistics &&
        AskYesNo("Do you want to " + BranchOperationName(operation) + " all descendants of \"" +
                 db.GetTitleText(top) + "\"") != mrYes) {
      SubsetOperation.BlendQueue.reset();
      return;
    }
    // Titles, types and images of the branch may change: its nodes are
    // loaded again when shown.
    contents.UnrestoreNode(top);
    TQueue branch("", false);
    // The branch comes in tree order from its top; the top goes last.
    db.CollectDescendants(top, branch);
    branch.Remove(top);
    branch.Add(top, true);
    ProcessSubset(db, branch, operation);
    contents.MakeVisible(top, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot perform operation on a branch", e);
  }
}

void ArrangeFolders(TContents& contents, TDatabase& db, bool regroup) {
  const int32_t top = contents.GetSelectedElement();
  if (top == 0) return;
  try {
    if (db.GetDescendantCount(top) <= 5) {
      ShowInformation("Nothing to arrange\r\n" + db.ElementCaption(top));
      return;
    }
    const int32_t limit = ChildrenLimit(db);
    int32_t size = std::max<int32_t>(static_cast<int32_t>(RoundHalfEven(0.7 * limit)), 5);
    if (!GetIntValue("Number of children per folder: " + db.GetTitleText(top), size, 5, limit)) return;
    ArrangeInFolders(db, top, size, regroup);
    contents.MakeVisible(db.GetNextInTree(top), true);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot arrange elements in folders", e);
  }
}

}  // namespace kv
