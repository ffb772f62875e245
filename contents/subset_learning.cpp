// Learning a branch of the knowledge tree from the tree window: the branch
// is chosen from the selection and the element window runs it in the mode
// of the command (subset learning, material review, topic review).
#include "collection/contents_services.h"
#include "collection/database.h"
#include "contents/contents.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"

namespace kv {

bool TContents::LearnBranchOf(int32_t element) {
  int32_t root = element;
  if (!db_.HasChildren(element)) {
    if (const int32_t parent = db_.GetParent(element); parent != 0) {
      if (AskYesNo("Do you want to learn branch elements?\r\nBranch: " + db_.GetTitleText(parent)) != mrYes)
        return false;
      root = parent;
    }
  }
  return db_.BeginBranchLearning(root);
}

void TContents::LearnSelected(uint8_t mode) {
  const int32_t selected = GetSelectedElement();
  if (selected == 0) return;
  IElementWindowServices& window = *ElementWindowSeam;
  window.GoToElement(selected);
  SubsetLearning.LearningMode = mode;
  // The branch being learned goes on with its queues; they are rebuilt from
  // the stored root when the next element is asked for and none exist.
  if (selected != SubsetLearning.BranchRoot && !LearnBranchOf(selected)) return;
  window.StartSetLearning(mode);
  if (view_ != nullptr) view_->CloseWindow();
}

}  // namespace kv
