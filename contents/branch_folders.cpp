// The arrangement of a branch in folders.
#include "contents/branch_folders.h"

#include <algorithm>
#include <string>

#include "collection/database.h"
#include "collection/element_folders.h"
#include "contents/contents.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/rounding.h"

namespace kv {

void ArrangeFolders(TContents& contents, TDatabase& db, bool regroup) {
  const int32_t top = contents.GetSelectedElement();
  if (top == 0) return;
  try {
    // A branch of five or fewer descendants is left alone, as five is also the smallest folder
    // size the prompt accepts.
    if (db.GetDescendantCount(top) <= 5) {
      ShowInformation("Nothing to arrange\r\n" + db.ElementCaption(top));
      return;
    }
    const int32_t limit = ChildrenLimit(db);
    // The suggested size is 70% of the children limit but at least 5: a limit of 100 offers 70,
    // while a limit of 6 rounds 4.2 to 4 and offers 5.
    int32_t size = std::max<int32_t>(static_cast<int32_t>(RoundHalfEven(0.7 * limit)), 5);
    if (!GetIntValue("Number of children per folder: " + db.GetTitleText(top), size, 5, limit)) return;
    ArrangeInFolders(db, top, size, regroup);
    contents.MakeVisible(db.GetNextInTree(top), true);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot arrange elements in folders", e);
  }
}

}  // namespace kv
