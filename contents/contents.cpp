/*
 * Keeps one window's loaded part of the knowledge tree in step with the collection, and turns its
 * selection and keys into calls on the other windows. Nodes are loaded on demand: Expand restores
 * children, Unrestore drops them, and MakeVisible walks down an element's path, loading as it
 * goes. Updates look a node up by element number and pass over an element the tree has no node
 * for. Other joins the main window and its mirror, and changes meant for both cross it. view_ may
 * be null, so it is tested before each use.
 */
#include "contents/contents.h"

#include <algorithm>

#include "collection/database.h"
#include "collection/element_names.h"
#include "foundation/collection_access.h"
#include "foundation/cursor.h"
#include "foundation/day_numbers.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/interface_texts.h"
#include "foundation/message_bus.h"
#include "foundation/queue.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
const char* TypeWord(uint8_t type) {
  switch (type) {
    case etTopic: return "topic";
    case etItem: return "item";
    case etTask: return "task";
    default: return "";
  }
}

}  // namespace

// Access and level are weighed separately: editing needs full access, while the bottom bar and the
// state images need a level above ulBeginner. With amLearnOnly at a higher level, for example, the
// bottom bar and learning stay available and every editing control is off.
TContentsAccess ContentsAccess(uint8_t access, uint8_t level, bool translationInUse) {
  const bool full = access == amFullAccess;
  TContentsAccess a;
  a.AdvancedControls = full && level > ulBasic;
  a.EditButtons = full;
  a.BottomBar = access != amReadOnly && level > ulBeginner;
  a.PopupOnRightClick = full && !translationInUse;
  a.EditItemsEnabled = full;
  a.LearnEnabled = access != amReadOnly;
  a.StateImages = level > ulBeginner;
  return a;
}

// The bands reach a little outside the window, so that a pointer dragged just past the edge goes
// on scrolling. With a height of 300, y from -14 to 4 gives -1, 296 to 314 gives 1, and the rest
// gives 0, 315 and beyond included. The upper band is tested first and wins in a window too low
// for both.
int AutoScrollStep(int y, int clientHeight) {
  if (y >= -14 && y <= 4) return -1;
  if (y > clientHeight - 5 && y < clientHeight + 15) return 1;
  return 0;
}

// Reaches further than the bands of AutoScrollStep and has no outer limit: with a height of 300, y
// = 8 qualifies to start the timer although its step is still 0.
bool StartsAutoScroll(int y, int clientHeight) { return y < 10 || y > clientHeight - 10; }

TContents::TContents(TDatabase& db, bool mirror) : db_(db), mirror_(mirror), tree_(db), selection_(&tree_) {
  tree_.DragTag = mirror ? "mirror" : "main";
  // The callback holds this, so the object must stay where it was built; the class deletes its
  // copy operations.
  tree_.Renamed = [this](int32_t element, const std::string& title) { Rename(element, title); };
}

// ---- selection --------------------------------------------------------------------------

TContentsNode* TContents::SelectedNode() const { return tree_.NodeOf(selection_.currentIndex()); }

void TContents::Select(TContentsNode* node) {
  selection_.setCurrentIndex(tree_.IndexOf(node), QItemSelectionModel::ClearAndSelect);
}

// More than a read: with nothing selected it selects the root, which can set off whatever follows
// the selection. Without a loaded tree, or after an exception, it answers 1, the number of the
// root.
int32_t TContents::GetSelectedElement() {
  try {
    TContentsNode* node = SelectedNode();
    if (node == nullptr) {
      if (tree_.Root() == nullptr) return 1;
      node = tree_.Root();
      Select(node);
    }
    return node->Element;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get the current Contents selection", e);
    return 1;
  }
}

// ---- loading ----------------------------------------------------------------------------

bool TContents::RestoreNode(TContentsNode* node) { return tree_.Restore(node); }

void TContents::Expand(TContentsNode* node, bool expand) {
  if (node == nullptr) return;
  if (expand) tree_.Restore(node);
  // Restoring has to come first, because Children is empty until then and the node would be marked
  // as folded. Folding leaves the loaded children in place, so unfolding again is cheap.
  node->Expanded = expand && !node->Children.empty();
  if (view_ != nullptr) view_->SetExpanded(tree_.IndexOf(node), expand);
}

void TContents::NodeExpanded(const QModelIndex& index, bool expanded) {
  // Only the flag is set, since the view has already made the change; calling Expand here would
  // send it back to the view.
  if (TContentsNode* node = tree_.NodeOf(index)) node->Expanded = expanded;
}

void TContents::RebuildTree() {
  tree_.Reset();
  TContentsNode* root = tree_.Root();
  if (root == nullptr) return;
  // A title that cannot be read is reported, but the try ends before the loading, so the tree
  // still gets its first level.
  try {
    std::string title = db_.GetTitleText(1);
    // A root titled "-" takes the collection's name. A read-only collection shows the name as
    // well, but does not store it.
    if (title == "-") {
      title = db_.CollectionName;
      if (!db_.IsReadOnly()) db_.SetTitleText(1, title);
    }
    tree_.SetTitle(root, title);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot read the title of the root", e);
  }
  // Expand with false loads nothing, so the first level is read here; the root then starts folded
  // with its children ready.
  tree_.Restore(root);
  Expand(root, false);
}

void TContents::RebuildAndShow(int32_t element, bool resetSelection) {
  RebuildTree();
  MakeVisible(element, resetSelection);
}

// Also rebuilds the tree, which folds it and drops the branches loaded so far. Callers that need
// their place again must show it afterwards, as SortedClick does.
void TContents::UpdateCaption() {
  std::string caption = ShellSeam->TranslationInUse() ? ShellSeam->TranslatedText(9) : "Contents";
  if (mirror_) caption += " II";
  // Removes the accelerator marks of the interface text. It has to run before the collection's
  // name is appended, or an ampersand in that name would be lost too.
  std::erase(caption, '&');
  caption += ": " + db_.CollectionName;
  if (view_ != nullptr) view_->SetCaption(caption);
  RebuildTree();
}

void TContents::ShowInterfaceCaption() {
  std::string caption = InterfaceText(9);
  if (mirror_) caption += " II";
  std::erase(caption, '&');
  if (db_.CollectionOpen) caption += " [" + db_.CollectionName + "]";
  if (view_ != nullptr) view_->SetCaption(caption);
}

void TContents::RestoreElementNode(int32_t element) {
  if (TContentsNode* node = tree_.Find(element)) RestoreNode(node);
}

void TContents::UnrestoreNode(int32_t element) {
  try {
    if (TContentsNode* node = tree_.Find(element)) {
      // Folded before the children are dropped, so that the view is not left with an unfolded node
      // whose rows are gone.
      Expand(node, false);
      tree_.Unrestore(node);
    }
    // IsRestored is true only for a node that was found, which is why the node below is used
    // without a null test.
    if (Other != nullptr && Other->IsRestored(element)) {
      TContentsNode* node = Other->tree_.Find(element);
      Other->Expand(node, false);
      Other->tree_.Unrestore(node);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot unrestore " + db_.ElementCaption(element), e);
  }
}

// ---- finding nodes --------------------------------------------------------------------

TContentsNode* TContents::FindNode(int32_t element) {
  try {
    return tree_.Find(element);
  } catch (const std::exception& e) {
    ShowExceptionError("Error searching for element in the tree", e);
    return nullptr;
  }
}

TContentsNode* TContents::FindChildNode(TContentsNode* node, int32_t element) {
  try {
    return tree_.FindChild(node, element);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot find a Contents child", e);
    return nullptr;
  }
}

bool TContents::IsInTree(int32_t element) { return tree_.Find(element) != nullptr; }

bool TContents::IsExpanded(int32_t element) {
  const TContentsNode* node = tree_.Find(element);
  return node != nullptr && node->Expanded;
}

bool TContents::IsRestored(int32_t element) {
  const TContentsNode* node = tree_.Find(element);
  return node != nullptr && node->Restored;
}

void TContents::CollapseElement(int32_t element) {
  if (TContentsNode* node = tree_.Find(element)) Expand(node, false);
}

void TContents::DeleteNode(int32_t element) {
  try {
    TContentsNode* node = tree_.Find(element);
    // The root is kept, because MakeVisible starts its walk there and takes a missing root as a
    // sign that the tree must be rebuilt.
    if (node != nullptr && node != tree_.Root()) tree_.Remove(node);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot delete outline element " + db_.ElementCaption(element), e);
  }
}

// ---- showing an element ---------------------------------------------------------------

TContentsNode* TContents::MakeVisible(int32_t element, bool resetSelection) {
  try {
    if (resetSelection && view_ != nullptr) view_->ResetMultiSelection();
    TContentsNode* selected = SelectedNode();
    // An element that is selected already is answered at once, before the deleted check, the wait
    // cursor and the reading of the path.
    if (selected != nullptr && selected->Element == element) return selected;
    if (db_.IsDeleted(element)) {
      ShowInformation("Cannot display deleted element #" + Num(element));
      return nullptr;
    }
    TWaitCursor wait;
    if (tree_.Root() == nullptr) RebuildTree();
    TContentsNode* node = tree_.Root();
    if (node == nullptr) return nullptr;
    TQueue path("", false);
    // For element 12 under 5 under the root, the list holds 12, 5, 1 and has a count of 3. The
    // loop starts at position 2, finds 5 below the root, then finds 12 below 5. For the root
    // itself the count is 1, the loop does not run and the root is selected.
    db_.GetPathList(element, path);
    // Position 1 is the element, the last position the root.
    for (int32_t position = path.Count() - 1; position >= 1; --position) {
      Expand(node, true);
      TContentsNode* child = tree_.FindChild(node, path.GetItem(position));
      if (child == nullptr && node->Restored) {
        // Children loaded before the element was linked in: read them again.
        tree_.Unrestore(node);
        Expand(node, true);
        child = tree_.FindChild(node, path.GetItem(position));
      }
      if (child == nullptr) {
        ShowError("Parent=nil at MakeVisible changed to Parent=Root\r\nElementNo=" + Num(element) +
                  "\r\nPathlist.Size=" + Num(path.Count()) + "\r\nPosition=" + Num(position));
        // From here the root is selected and returned, so a node that is not null does not prove
        // that the element asked for is shown.
        node = tree_.Root();
        break;
      }
      node = child;
    }
    Select(node);
    return node;
  } catch (const std::exception& e) {
    ShowExceptionError("Contents display error at " + db_.ElementCaption(element), e);
    return nullptr;
  }
}

// ---- titles and icons -----------------------------------------------------------------

void TContents::UpdateNodeTitle(int32_t element, const std::string& title) {
  try {
    if (TContentsNode* node = tree_.Find(element)) tree_.SetTitle(node, title.empty() ? db_.GetTitleText(element) : title);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot update Contents element title", e);
  }
}

void TContents::UpdateContentsTitles(int32_t element, const std::string& title) {
  UpdateNodeTitle(element, title);
  if (Other != nullptr) Other->UpdateNodeTitle(element, title);
}

void TContents::SetNodeIcon(int32_t element, int image) {
  try {
    // Only the main window passes the image on. Without the mirror_ test the two windows would
    // call each other without end; an image set through the mirror stays in the mirror.
    if (!mirror_ && Other != nullptr) Other->SetNodeIcon(element, image);
    if (TContentsNode* node = tree_.Find(element)) tree_.SetStateImage(node, image);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot change node icon " + db_.ElementCaption(element), e);
  }
}

void TContents::RefreshNodeIcon(int32_t element, bool bothWindows) {
  try {
    // Passes false, so that the other window does not call back into this one.
    if (bothWindows && Other != nullptr) Other->RefreshNodeIcon(element, false);
    // Leaves before the database is read when this window has no node to show the icon on.
    if (tree_.Find(element) == nullptr) return;
    const TItemInfo r = db_.GetItemInfo(element);
    const int image = ElementStateIndex(r.Status, r.ElementType);
    if (TContentsNode* node = tree_.Find(element)) tree_.SetStateImage(node, image);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot change node icon " + db_.ElementCaption(element), e);
  }
}

void TContents::ElementChanged(int32_t element) {
  for (TContents* window : {this, Other}) {
    if (window == nullptr) continue;
    // The try stands inside the loop, so that a failure in one window does not keep the other from
    // being brought up to date.
    try {
      // Added elements come here too: their node is made under a loaded
      // parent, without reading its other children again.
      TContentsNode* node = window->tree_.Find(element);
      if (node == nullptr) node = window->tree_.AddLinkedNode(element);
      if (node == nullptr) continue;
      const TItemInfo r = db_.GetItemInfo(element);
      window->tree_.SetStateImage(node, ElementStateIndex(r.Status, r.ElementType));
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot show the change of " + db_.ElementCaption(element) + " in the tree", e);
    }
  }
}

int32_t TContents::NeighbourVisibleElement(int32_t element) {
  try {
    // The nodes the view shows: the root and every child of an unfolded node.
    std::vector<TContentsNode*> visible;
    std::vector<TContentsNode*> stack;
    if (tree_.Root() != nullptr) stack.push_back(tree_.Root());
    // Walks depth first with its own stack. Children are pushed in reverse so that the first one
    // is popped first, which gives the order of the rows on the screen: an unfolded A with
    // children B and C yields A, B, C. Children of a folded node are left out.
    while (!stack.empty()) {
      TContentsNode* n = stack.back();
      stack.pop_back();
      visible.push_back(n);
      if (n->Expanded)
        for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(it->get());
    }
    const auto it = std::find_if(visible.begin(), visible.end(), [&](auto* n) { return n->Element == element; });
    // The row above is preferred, and the row below serves only for the first row. With rows 1, 5,
    // 8 the neighbour of 8 is 5 and that of 1 is 5 too. An element that is not among the rows, or
    // is the only one, gives 0.
    if (it == visible.end()) return 0;
    if (it != visible.begin()) return (*(it - 1))->Element;
    return it + 1 != visible.end() ? (*(it + 1))->Element : 0;
  } catch (const std::exception& e) {
    ShowExceptionError("Error determining next visible node", e);
    return 0;
  }
}

void TContents::BringUp(bool show) {
  // While this is set SelectionChanged returns at once, so raising the window cannot steer the
  // other windows.
  bringingUp_ = true;
  if (view_ != nullptr) view_->BringToFront(show);
  bringingUp_ = false;
}

void TContents::ViewSelected() {
  // While the wizard is active the selection only marks a place, so the element window is left
  // alone.
  if (WizardActive) return;
  ElementWindowSeam->ShowElementWindow();
  PostUserMessage(TWindowId::ElementWindow, UM_GoToElement, 0, GetSelectedElement());
}

// ---- following the selection ----------------------------------------------------------------

void TContents::SelectionChanged() {
  if (bringingUp_ || WizardActive || !db_.CollectionOpen) return;
  const TContentsNode* node = SelectedNode();
  const int32_t element = NodeElement(node);
  // Only the active window leads the others. A selection made by MakeVisible while another window
  // is active changes neither the data text nor the element window.
  if (element == 0 || view_ == nullptr || !view_->IsActive()) return;
  ShowNodeData(element);
  if (Options.Synch && !ChoiceActive) ElementWindowSeam->GoToElement(element);
  // Served here only when Synch is off; with Synch on, GoToElement is the one call made for the
  // new selection, or none while a choice is waiting.
  if (Options.SynchPar && !Options.Synch) ContentsSeam->ParamsShowElementData(element);
}

std::string TContents::NodeDataText(int32_t element) {
  const TContentsRecord t = db_.GetContentsRecord(element);
  const TItemInfo r = db_.GetItemInfo(element);
  // The bracket opened before FI is closed in the return below, so the optional date falls inside
  // it. A LastRepetition of 0 means there is no date to show.
  std::string text = " Child=" + Num(t.ChildCount) + " Desc=" + Num(t.DescendantCount) + " " +
                     StatusName(r.Status) + " " + TypeWord(r.ElementType) + " (FI=" + Num(r.ForgettingIndex);
  if (r.LastRepetition != 0) text += " LastRep=" + FormatDateTime("mmm d, yyyy", db_.DayToDate(r.LastRepetition));
  return text + ")";
}

void TContents::ShowNodeData(int32_t element) {
  try {
    if (view_ != nullptr) view_->SetDataText(NodeDataText(element));
  } catch (const std::exception& e) {
    ShowExceptionError("Error showing node parameters", e);
  }
}

std::string TContents::NodeInformation() {
  const TContentsNode* node = SelectedNode();
  // GetSelectedElement may select the root here, which is why the last line asks SelectedNode
  // again instead of using node.
  const int32_t e = node != nullptr ? node->Element : GetSelectedElement();
  const TContentsRecord t = db_.GetContentsRecord(e);
  return "Element no " + Num(e) + "\r\nDescendants " + Num(t.DescendantCount) + "\r\nChildren " +
         Num(t.ChildCount) + "\r\nParent " + Num(t.Parent) + "\r\nFirst child " + Num(t.FirstChild) +
         "\r\nLast child " + Num(t.LastChild) + "\r\nPrevious sibling " + Num(t.PrevSibling) + "\r\nNext sibling " +
         Num(t.NextSibling) + "\r\nSelected item " + Num(tree_.AbsoluteIndex(SelectedNode()));
}

void TContents::FindInView(const std::string& text, TSearchOptions options) {
  try {
    TWaitCursor wait;
    const std::vector<TContentsNode*> nodes = tree_.Flatten();
    const int count = static_cast<int>(nodes.size());
    const int step = (options & soDown) != 0 ? 1 : -1;
    // The search begins one step past the selection, so repeating it moves on to the next match,
    // and it stops at either end without wrapping. With five nodes and index 2 selected, soDown
    // tries 3 and 4, and the other direction tries only 1. No selection counts as index 0, so an
    // upward search then finds nothing.
    const auto current = std::find(nodes.begin(), nodes.end(), SelectedNode());
    // The root (index 0) is never searched.
    for (int i = (current == nodes.end() ? 0 : static_cast<int>(current - nodes.begin())) + step; i >= 1 && i < count;
         i += step) {
      if (SearchString(tree_.Title(nodes[i]), text, options) != 0) {
        Select(nodes[i]);
        if (view_ != nullptr) {
          view_->CloseFindDialog();
          view_->FocusTree();
        }
        return;
      }
    }
    ShowInformation("Text not found\r\n\"" + text + "\"");
    if (view_ != nullptr) view_->FocusTree();
  } catch (const std::exception& e) {
    ShowExceptionError("Error searching for " + text, e);
  }
}

// ---- keys and commands ------------------------------------------------------------------

void TContents::EnterKey() {
  TContentsNode* node = SelectedNode();
  // Tested ahead of the choice, so that Enter in the wizard only folds or unfolds and can neither
  // accept an element nor open the element window.
  if (WizardActive) {
    if (node != nullptr) Expand(node, !node->Expanded);
    return;
  }
  if (ChoiceActive) {
    AcceptChoice();
    return;
  }
  // A restored node is judged by the children it really has. One not loaded yet still has an empty
  // Children, so its HasChildren flag decides.
  if (node != nullptr && (node->Restored ? !node->Children.empty() : node->HasChildren))
    Expand(node, !node->Expanded);
  else
    ViewSelected();
}

TContentsAccess TContents::ApplyAccessMode() {
  if (view_ != nullptr) view_->ShowEditPage();
  const TContentsAccess a = ContentsAccess(CollectionAccess, UserLevel, ShellSeam->TranslationInUse());
  // The tree keeps its images; the window shows them or not.
  return a;
}

// Folds the parent of the selected node and selects that parent, so repeated use climbs one level
// at a time. The root has no parent to fold and is toggled instead.
void TContents::CollapseClick() {
  TContentsNode* node = SelectedNode();
  if (node == nullptr) return;
  if (node == tree_.Root()) {
    Expand(node, !node->Expanded);
    return;
  }
  if (node->Parent == nullptr) {
    ReportBug("Branch is nil at CollapseClick");
    return;
  }
  Expand(node->Parent, false);
  Select(node->Parent);
}

void TContents::GoToParentClick() {
  const int32_t e = GetSelectedElement();
  if (e != 1) MakeVisible(db_.GetParent(e), true);
}

void TContents::FirstChildClick() {
  const int32_t e = GetSelectedElement();
  int32_t next = db_.GetFirstChild(e);
  // A childless element leads on to the next one in tree order, and when that is 0 as well the
  // root is shown.
  if (next == 0) next = db_.GetNextInTree(e);
  MakeVisible(next != 0 ? next : 1, true);
}

void TContents::SelectTheElementClick() {
  if (const int32_t shown = ElementWindowSeam->ElementNo(); shown != 0) MakeVisible(shown, true);
}

void TContents::SynchClick(bool down) {
  Options.Synch = down;
  if (!down) return;
  // Synch implies SynchPar: switching Synch on sets both, and SynchParClick clears Synch when
  // SynchPar goes off. Switching Synch off leaves SynchPar as it is.
  Options.SynchPar = true;
  ElementWindowSeam->GoToElement(GetSelectedElement());
  // A waiting choice is ended because SelectionChanged does not move the element window while
  // ChoiceActive is set, and Synch would have no effect.
  EndElementChoice();
}

void TContents::SynchParClick(bool down) {
  Options.SynchPar = down;
  if (down) {
    ContentsSeam->ParamsShowElementData(GetSelectedElement());
    ContentsSeam->SetParamsMinimized(false);
  } else {
    Options.Synch = false;
  }
}

void TContents::SortedClick() {
  Options.Sorted = !Options.Sorted;
  tree_.Sorted = Options.Sorted;
  if (Options.Sorted) {
    tree_.SortBranch(tree_.Root());
    return;
  }
  // Sorting rearranges the loaded nodes, so the collection's own order is got back by rebuilding
  // the tree, which UpdateCaption does. The element number is taken first, because the rebuild
  // replaces the nodes, and MakeVisible then finds its way back by that number.
  const int32_t selected = GetSelectedElement();
  UpdateCaption();
  MakeVisible(selected, false);
}

void TContents::EscapeClick() {
  // With a find dialog open, Escape closes only that dialog, and the window waits for the next
  // Escape.
  if (view_ != nullptr && view_->CloseFindDialog()) return;
  if (view_ != nullptr) view_->ShowEditPage();
  // The empty title makes UpdateNodeTitle read the stored one, so the node shows in both windows
  // what the collection holds.
  UpdateContentsTitles(GetSelectedElement(), "");
  if (view_ != nullptr) view_->CloseWindow();
}

}  // namespace kv
