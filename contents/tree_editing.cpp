// The knowledge tree's editing: adding, inserting, deleting, renaming and
// moving elements. Each change is made in the collection first; then the
// loaded parts of both tree windows are brought in step with it.
#include <algorithm>
#include <unordered_map>

#include "collection/database.h"
#include "foundation/collection_access.h"
#include "foundation/cursor.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_bus.h"
#include "foundation/progress_box.h"
#include "foundation/shell_services.h"
#include "contents/contents.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
}  // namespace

// ---- keeping the loaded tree in step --------------------------------------------------------

void TContents::Reload(TContentsNode* node) {
  if (node == nullptr) return;
  // Collapsing and unrestoring discards the loaded children, and expanding reads them anew. A node
  // that was collapsed stays so and is read when it is next opened.
  const bool expanded = node->Expanded;
  Expand(node, false);
  tree_.Unrestore(node);
  if (expanded) Expand(node, true);
}

void TContents::Added(int32_t element) {
  // A new element waits to be learned.
  if (db_.PendingQueue) db_.PendingQueue->Add(element, false);
}

void TContents::ShowAdded(int32_t element) {
  // Under a loaded parent the node comes in its place without reading the
  // siblings again; otherwise showing it reads its path.
  tree_.AddLinkedNode(element);
  MakeVisible(element, true);
}

// ---- adding -------------------------------------------------------------------------------

int32_t TContents::AddChildElement(int32_t category, int32_t parent, uint8_t type) {
  try {
    // A parent that cannot take children gives way to the root, element 1, so the new element may
    // land elsewhere than asked.
    if (!db_.IsValidHook(parent, false)) parent = 1;
    MakeVisible(parent, true);
    const int32_t element = db_.AddNewElement(category, parent, static_cast<TElementType>(type), lmLastChild);
    if (element == 0) return 0;
    Added(element);
    // The title contains the element's number, so it can be set only after the element exists.
    // Callers that pass -1 as the category get no title here.
    if (category > 0) db_.SetTitleText(element, "New: #" + Num(element) + " (" + db_.GetCategoryName(category) + ")");
    ShowAdded(element);
    if (view_ != nullptr && view_->IsActive()) view_->EditNode(tree_.IndexOf(tree_.Find(element)));
    if (Other != nullptr) Other->RebuildAndShow(element, false);
    return element;
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding a Contents child", e);
    return 0;
  }
}

// The new element takes the place just before the given one, under the same parent. The limit on
// children is tested before the tree or the collection is touched; 0 means that nothing was added.
int32_t TContents::InsertElementBefore(int32_t element, uint8_t type) {
  try {
    const int32_t parent = db_.GetParent(element);
    if (db_.GetChildrenCount(parent) > db_.Settings.ChildrenLimit) {
      ShowInformation("Too many children");
      return 0;
    }
    MakeVisible(element, true);
    const int32_t added = db_.AddNewElement(-1, element, static_cast<TElementType>(type), lmPrevSibling);
    if (added == 0) return 0;
    Added(added);
    ShowAdded(added);
    if (Other != nullptr) Other->RebuildAndShow(added, false);
    return added;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot insert new element at #" + Num(element), e);
    return 0;
  }
}

int32_t TContents::InsertElementAfter(int32_t element, uint8_t type) {
  try {
    MakeVisible(element, true);
    const int32_t next = db_.GetNextSibling(element);
    // Inserting after B in A, B, C is done as inserting before C. Only the last sibling has no
    // such neighbour and needs the other link mode.
    const int32_t added = next != 0 ? db_.AddNewElement(-1, next, static_cast<TElementType>(type), lmPrevSibling)
                                    : db_.AddNewElement(-1, element, static_cast<TElementType>(type), lmAfterLastSibling);
    if (added == 0) return 0;
    Added(added);
    RebuildAndShow(added, true);
    if (Other != nullptr) Other->RebuildAndShow(added, false);
    return added;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot insert new element at #" + Num(element), e);
    return 0;
  }
}

int32_t TContents::InsertAtSelection(uint8_t type) {
  try {
    const int32_t selected = GetSelectedElement();
    // The root can have no siblings, so an insertion there becomes a child of the root instead.
    const int32_t added = selected == 1 ? AddChildElement(-1, 1, type) : InsertElementBefore(selected, type);
    if (added != 0 && view_ != nullptr) {
      // The tree first: its focus would end the editing that starts.
      view_->FocusTree();
      view_->EditNode(tree_.IndexOf(tree_.Find(added)));
    }
    return added;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot insert element at selection", e);
    return 0;
  }
}

// Shows the new element in the element window. A 0, which the adding methods return when they fail
// or refuse, is ignored.
void TContents::AfterAdd(int32_t element, uint8_t /*type*/) {
  if (element == 0) return;
  IElementWindowServices& window = *ElementWindowSeam;
  window.GoToElement(element);
  window.RefreshElement();
}

// Builds on InsertAtSelection, so the folder lands before the selected element, or below the root
// when that is selected. It is then dismissed, titled and opened for renaming.
int32_t TContents::NewFolder() {
  try {
    const int32_t folder = InsertAtSelection(etTopic);
    if (folder == 0) return 0;
    db_.DismissElement(folder);
    // Titled by its place below its parent, unless the user typed a title.
    const int32_t parent = db_.GetParent(folder);
    if (db_.HasDispensableTitle(folder, db_.GetTitleText(folder))) {
      int32_t position = 1;
      // Counts the siblings up to the folder: the third child of "Books" is titled "[3] Books
      // (folder)". The test for 0 ends the walk should the folder not be met.
      for (int32_t c = db_.GetFirstChild(parent); c != 0 && c != folder; c = db_.GetNextSibling(c)) ++position;
      db_.SetTitleText(folder, "[" + Num(position) + "] " + db_.GetTitleText(parent) + " (folder)");
    }
    UpdateContentsTitles(folder, "");
    RefreshNodeIcon(folder, true);
    ElementWindowSeam->GoToElement(folder);
    // InsertAtSelection has already started an edit, but the title may have changed and the window
    // has moved since, so editing is started again on the folder.
    if (view_ != nullptr) view_->EditNode(tree_.IndexOf(tree_.Find(folder)));
    return folder;
  } catch (const std::exception& e) {
    ShowExceptionError("Error creating folder", e);
    return 0;
  }
}

// Without full access, or with no element, this does nothing and shows no message. The trees are
// updated after the title is set, so that they pick up the new text.
void TContents::Rename(int32_t element, const std::string& title) {
  if (CollectionAccess != amFullAccess || element == 0) return;
  ShellSeam->SetElementTitle(element, title);
  UpdateContentsTitles(element, "");
}

// ---- deleting ------------------------------------------------------------------------------

std::vector<int32_t> TContents::SelectedElements() const {
  // Falls back to the single current node when nothing is marked, and is empty when there is none.
  // The order is that of the selection model, not of the tree, which is why DropSelection sorts
  // the result.
  std::vector<int32_t> elements;
  for (const QModelIndex& i : selection_.selectedIndexes())
    if (const TContentsNode* n = tree_.NodeOf(i)) elements.push_back(n->Element);
  if (elements.empty())
    if (const TContentsNode* n = SelectedNode()) elements.push_back(n->Element);
  return elements;
}

void TContents::DeleteSelection() {
  // The element numbers are collected before the first deletion, so the loop does not depend on
  // tree nodes that deletions remove.
  for (int32_t element : SelectedElements()) {
    // An element may have gone with a branch deleted a step earlier, as when both 5 and its child
    // 8 were selected.
    if (db_.IsDeleted(element)) continue;
    // DeleteSelectedBranch takes no element and acts on the tree's selection, so the selection has
    // to be brought here first.
    ElementWindowSeam->GoToElement(element);
    MakeVisible(element, false);
    // A refusal, a "no" or a failure ends the whole run; elements deleted before it stay deleted.
    if (!DeleteSelectedBranch(true)) return;
  }
}

// Deletes the selected element with everything below it, and returns true only if the collection
// then reports the element as deleted.
bool TContents::DeleteSelectedBranch(bool ask) {
  if (CollectionAccess != amFullAccess) return false;
  try {
    const int32_t element = GetSelectedElement();
    if (element == 1) {
      ShowInformation("Cannot delete the tree root\r\n" + db_.ElementCaption(1));  // a refusal, not a fault
      return false;
    }
    if (ask) {
      const std::string caption = db_.ElementCaption(element);
      std::string question = "Delete element?\r\n" + caption;
      const int32_t descendants = db_.GetDescendantCount(element);
      if (descendants > 0) {
        const std::string phrase = descendants == 1 ? "a child" : Num(descendants) + " descendants";
        // An element with descendants takes two confirmations, this warning and then the delete
        // question. A count of 1 can only be a direct child, hence "a child"; 3 reads "3
        // descendants".
        if (AskYesNoCancel("Warning! This element has " + phrase + "!\r\nContinue?") != mrYes) return false;
        question = "Delete element and " + phrase + "?\r\n" + caption;
      }
      if (AskYesNoCancel(question) != mrYes) return false;
    }
    TWaitCursor wait;
    const int32_t parent = db_.GetParent(element);
    // Where to go next is settled while the links still exist: the next sibling, else the previous
    // one, else the parent when this is its only child.
    const bool lastChild = db_.GetChildrenCount(parent) == 1;
    int32_t next = parent;
    if (!lastChild) {
      next = db_.GetNextSibling(element);
      if (next == 0) next = db_.GetPrevSibling(element);
    }
    IElementWindowServices& window = *ElementWindowSeam;
    // The element window leaves the branch before it goes.
    window.GoToElement(next);
    db_.DeleteBranch(element);
    ShellSeam->PostElementChanged(element);
    // The outcome is read back from the collection. If the element survived, the whole tree is
    // read again and the window returns to it, since the loaded nodes may no longer match.
    const bool deleted = db_.IsDeleted(element);
    if (deleted) {
      DeleteNode(element);
      if (!window.SynchButtonDown()) MakeVisible(next, false);
      if (lastChild) PostUserMessage(TWindowId::ElementWindow, UM_LastChildRemoved, 0, parent);
      // The other window is rebuilt only if it has this parent's children loaded; otherwise it
      // holds no node there that needs removing.
      if (Other != nullptr && Other->IsRestored(parent)) Other->RebuildAndShow(parent, false);
    } else {
      RebuildTree();
      window.GoToElement(element);
      if (!window.SynchButtonDown()) MakeVisible(element, false);
    }
    ShellSeam->FillCategoryCombo();
    if (view_ != nullptr && view_->IsActive()) view_->FocusTree();
    return deleted;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete Contents node", e);
    return false;
  }
}

// ---- moving --------------------------------------------------------------------------------

void TContents::MoveNodeInTree(int32_t element, int32_t target, uint8_t mode) {
  try {
    // Brings one window's loaded nodes in step after the collection has made the move, so it must
    // not run before it. Find may give null for nodes this window has not loaded.
    TContentsNode* moving = tree_.Find(element);
    TContentsNode* at = tree_.Find(target);
    // Where the element now stands: before the target, or under it.
    TContentsNode* parent = mode == mmBefore ? tree_.Find(db_.GetParent(target)) : at;
    // The node can be moved in place only if it is loaded and the new parent's children are too;
    // otherwise the code below removes it and lets the parent be read again.
    if (moving != nullptr && parent != nullptr && parent->Restored && at != nullptr) {
      const bool expanded = moving->Expanded;
      // The row is taken while the moving node is still in its old place: moving A before C in A,
      // B, C passes row 2. For a last child it is the number of children already there.
      tree_.Move(moving, parent, mode == mmBefore ? at->Row : static_cast<int>(parent->Children.size()));
      if (mode == mmLastChild) {
        // Its branch as the collection now has it.
        Expand(moving, false);
        tree_.Unrestore(moving);
        if (expanded) Expand(moving, true);
      }
      return;
    }
    // The old node goes first, so that the element does not appear both here and under its new
    // parent.
    if (moving != nullptr) tree_.Remove(moving);
    if (parent != nullptr && parent->Restored) Reload(parent);
    else if (parent != nullptr) tree_.Unrestore(parent);  // the expand button as the collection has it
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot move tree element", e);
  }
}

void TContents::MoveNode(int32_t element, int32_t target, int32_t category, uint8_t mode) {
  if (element == 0 || target == 0) {
    ShowError("Wrong branch selection");
    return;
  }
  try {
    // Noted before the move, because updating the tree may change whether the target is expanded.
    const bool expanded = IsExpanded(target);
    // If the collection refuses the move, neither tree is touched and only the two icons below are
    // refreshed.
    if (db_.MoveElement(element, target, static_cast<TMoveMode>(mode))) {
      db_.UpdateCategoryAfterMove(element, category);
      MoveNodeInTree(element, target, mode);
      // A target that was collapsed stays collapsed and is shown itself; the moved element is
      // shown only where its surroundings were already open.
      if (mode == mmBefore || expanded) {
        MakeVisible(element, false);
      } else {
        CollapseElement(target);
        MakeVisible(target, false);
      }
      if (Other != nullptr) {
        // The neighbour is found before the node leaves its place, then shown again, so the other
        // window stays where it was instead of following the element.
        const int32_t neighbour = Other->NeighbourVisibleElement(element);
        Other->MoveNodeInTree(element, target, mode);
        if (neighbour != 0) Other->MakeVisible(neighbour, false);
      }
      // The path listed may run through the branch that moved.
      if (view_ != nullptr) view_->RefreshAncestors();
    }
    RefreshNodeIcon(element, true);
    RefreshNodeIcon(target, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Error moving a node", e);
  }
}

// Unlike MoveNode, this rebuilds the trees from the collection instead of shifting nodes, so it
// does not matter whether the element is loaded. The other window keeps its own selected element.
void TContents::MoveElementTo(int32_t element, int32_t target, uint8_t mode) {
  if (element == target) {
    ShowInformation("Cannot make an elements its own child");
    return;
  }
  try {
    db_.MoveElement(element, target, static_cast<TMoveMode>(mode));
    db_.UpdateCategoryAfterMove(element, 0);
    RebuildAndShow(element, false);
    if (Other != nullptr) Other->RebuildAndShow(Other->GetSelectedElement(), false);
    if (view_ != nullptr) view_->RefreshAncestors();
  } catch (const std::exception& e) {
    ShowExceptionError("Error moving a node", e);
  }
}

// Gives its answer without messages; a failure while reading the collection counts as a refusal.
// The root takes no drop before itself, as it has no siblings.
bool TContents::AcceptsDrop(int32_t dragged, int32_t target) {
  if (CollectionAccess != amFullAccess || dragged == 0 || target == 0 || target == dragged) return false;
  if (DragDropMode == mmBefore && target == 1) return false;
  try {
    // If 8 lies below 5, dropping 5 on 8 would put the branch inside itself.
    return !db_.IsDescendant(target, dragged);
  } catch (const std::exception&) {
    return false;
  }
}

void TContents::DropSelection(TContents& source, int32_t target) {
  if (CollectionAccess != amFullAccess) return;
  try {
    if (target == 0) {
      ShowError("Receiving node is nil at TreeViewDragDrop");
      return;
    }
    // The dragged elements move in the order they stand in the source tree,
    // whatever order the selection was made in: the drop then keeps the
    // order the user saw.
    std::vector<int32_t> elements = source.SelectedElements();
    std::unordered_map<int32_t, size_t> order;
    const std::vector<TContentsNode*> nodes = source.tree_.Flatten();
    for (size_t i = 0; i < nodes.size(); ++i) order.emplace(nodes[i]->Element, i);
    // Elements 9, 4, 7 standing in rows 2, 5, 3 move as 9, 7, 4. Each one lands last under the
    // target or directly before it, so both modes keep that order. An element without a row counts
    // as row 0.
    std::stable_sort(elements.begin(), elements.end(), [&](int32_t a, int32_t b) { return order[a] < order[b]; });
    for (int32_t element : elements) MoveNode(element, target, 0, DragDropMode);
    MakeVisible(target, false);
    ShowNodeData(target);
  } catch (const std::exception& e) {
    ShowExceptionError("Drag-and-drop error", e);
  }
}

// Walks the collection in tree order and gathers elements without a title below the selected
// element. The tree windows are not updated until the walk ends.
void TContents::MoveEmptyElements() {
  if (CollectionAccess != amFullAccess) return;
  int32_t target = GetSelectedElement();
  int32_t moved = 0;
  try {
    TProgressBox box;
    box.Start("Moving empty elements", db_.GetElementCount());
    box.SetCounter("Moved", 0);
    int32_t examined = 0;
    for (int32_t current = 1;;) {
      // The target is tested on each pass, not just once, because each move adds a child to it.
      // When it fails the test, collecting goes on under the root.
      if (!db_.IsValidHook(target, false)) target = 1;
      // Read before the move, since afterwards it would lead on from the element's new place.
      int32_t next = db_.GetNextInTree(current);
      // An ancestor of the target is left alone even when it has no title, as moving it would
      // place it below itself.
      if (current != target && db_.GetTitle(current) <= 0 && !db_.IsDescendant(target, current) &&
          db_.MoveElement(current, target, mmLastChild)) {
        db_.UpdateCategoryAfterMove(current, 0);
        box.SetCounter("Moved", ++moved);
      }
      if (next == target) {
        // The target's branch, where the elements are collected, is not
        // walked; the walk goes on after it, also when the target is the
        // last of its siblings.
        next = 0;
        // Climbs until some ancestor has a next sibling: if 7 is the last child of 3 and 9 follows
        // 3, the walk goes on at 9. Reaching the root leaves next at 0, which ends the walk.
        for (int32_t up = target; up != 0 && up != 1; up = db_.GetParent(up))
          if (const int32_t sibling = db_.GetNextSibling(up); sibling != 0) {
            next = sibling;
            break;
          }
      }
      if (++examined % 50 == 0) {
        box.ShowDone(examined);
        if (box.Break()) break;
      }
      // Covers both 0, the end of the walk, and 1, a return to the root.
      if (next < 2) break;
      current = next;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot move empty elements", e);
  }
  // One reading of the tree for all the moves.
  if (moved > 0) {
    // Stands outside the try, so moves made before a break or an exception are shown too.
    RebuildAndShow(target, false);
    if (Other != nullptr) Other->RebuildAndShow(Other->GetSelectedElement(), false);
  }
}

}  // namespace kv
