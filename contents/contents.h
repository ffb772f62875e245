#pragma once
// The knowledge-tree window's engine (TContents): the loaded tree, its
// selection, and the window's rules — showing an element with its path,
// following the selection in the element window and the element data
// window, node data, node information, finding in view, keys and the
// controls that access mode and level allow. The window (contents/ui) is a
// thin view that shows the model and the selection and hands the user's
// actions here.
#include <QItemSelectionModel>
#include <cstdint>
#include <string>
#include <vector>

#include "collection/contents_services.h"
#include "collection/item_info.h"
#include "contents/branch_operations.h"
#include "contents/contents_commands.h"
#include "contents/contents_report.h"
#include "contents/contents_tree.h"
#include "contents/edit_settings.h"
#include "foundation/text_search.h"
#include "registries/registry_window.h"
#include "scheduling/postpone_data.h"

namespace kv {

class TDatabase;
class TQueue;
class TFileHandle;

// What the engine asks of its window.
class IContentsView {
 public:
  virtual ~IContentsView() = default;
  virtual void SetExpanded(const QModelIndex& index, bool expanded) = 0;
  // Drops a multiple selection, keeping the current node.
  virtual void ResetMultiSelection() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // The panel of the "&Data" page.
  virtual void SetDataText(const std::string& text) = 0;
  // This window is the active window.
  virtual bool IsActive() = 0;
  // Restores a minimized window and shows it (with show), then raises it.
  virtual void BringToFront(bool show) = 0;
  // Starts editing the node's text.
  virtual void EditNode(const QModelIndex& index) = 0;
  // The branch options dialog for the operation; false when cancelled.
  virtual bool ShowBranchOptions(TBranchOperation operation, TBranchOptions& options) = 0;
  // Closes the find dialog when one is open; false when none was.
  virtual bool CloseFindDialog() = 0;
  virtual void ShowEditPage() = 0;
  virtual void CloseWindow() = 0;
  virtual void FocusTree() = 0;
  // The font dialog for the tree.
  virtual void ChooseFont() = 0;
  // The postpone dialog, modal, on the data.
  virtual void ShowPostponeDialog(const TPostponeData& data) = 0;
  // Mercy rescheduling of the elements, modal.
  virtual void ShowMercy(const std::vector<int32_t>& elements) = 0;
  // The second tree window beside the main one, and the arrangement of the
  // tree, the element window and the element data window for reviewing.
  virtual void OpenMirror() {}
  virtual void ArrangeForReview() {}
  // The find dialog of a text search limited to the selected branch.
  virtual void OpenBranchSearch() {}
  // The ancestors window lists its element's path again (a move changed
  // it).
  virtual void RefreshAncestors() {}
  // The category wizard over the main tree window, making a tasklist too
  // when asked.
  virtual void RunCategoryWizard(bool createTasklist) { (void)createTasklist; }
  // Opens the registry window of the kind in link mode for the request; the
  // member the user accepts comes back, later, to TContents::MemberAccepted.
  // False when no registry window opened.
  virtual bool RequestMember(TRegistryKind kind, const TLinkRequest& request) {
    (void)kind, (void)request;
    return false;
  }
  // The subset browser on the file.
  virtual void BrowseSubsetFile(const std::string& file) { (void)file; }
  // The options dialog (this window closes first).
  virtual void OpenOptions() {}
};

// Controls that the access mode and the user level show or enable.
struct TContentsAccess {
  bool AdvancedControls = false;  // ModeCombo, TypeCombo, FindButton, ResetButton, DismissButton,
                                  // CommitButton, the tool pages and "Accept"
  bool EditButtons = false;       // "Delete", "&Insert", "&Add"
  bool BottomBar = false;
  bool PopupOnRightClick = false;
  bool EditItemsEnabled = false;  // "&Item", "Topic", "Child &element", "Insert element",
                                  // "Set category hook", the two split buttons
  bool LearnEnabled = false;
  bool StateImages = false;
  bool operator==(const TContentsAccess&) const = default;
};
TContentsAccess ContentsAccess(uint8_t accessMode, uint8_t userLevel, bool translationInUse);

// One step of auto-scrolling for the pointer's y in tree coordinates: -1 up,
// +1 down, 0 none (the timer stops). Whether a pointer starts the timer.
int AutoScrollStep(int y, int clientHeight);
bool StartsAutoScroll(int y, int clientHeight);
inline constexpr int AutoScrollFirstDelay = 500, AutoScrollRepeatDelay = 80;

class TContents final : public IElementChoiceCaller {
 public:
  explicit TContents(TDatabase& db, bool mirror = false);
  TContents(const TContents&) = delete;
  TContents& operator=(const TContents&) = delete;

  TContentsTree& Tree() { return tree_; }
  QItemSelectionModel& Selection() { return selection_; }
  void SetView(IContentsView* view) { view_ = view; }
  // The other knowledge-tree window (the mirror of the main one, or the
  // main one of the mirror); nullptr when there is none.
  TContents* Other = nullptr;
  bool IsMirror() const { return mirror_; }

  // --- Window state ---
  TContentsOptions Options;      // Synch, SynchPar, "&Auto-scroll", "&Sorted"
  bool WizardActive = false;     // the category wizard picks branches here
  bool ChoiceActive = false;     // an element choice waits for "Accept"
  TElementChoice Choice;         // what the element is chosen for

  // --- Operations other windows call ---
  TContentsNode* MakeVisible(int32_t element, bool resetSelection);
  int32_t GetSelectedElement();
  void RebuildTree();
  void RebuildAndShow(int32_t element, bool resetSelection);
  void UpdateCaption();
  // The caption in the interface language, "[" and the collection's name
  // after it; the tree stays as it is.
  void ShowInterfaceCaption();
  bool RestoreNode(TContentsNode* node);
  void RestoreElementNode(int32_t element);
  // Drops the loaded children of the element's node, here and in the other
  // window.
  void UnrestoreNode(int32_t element);
  TContentsNode* FindNode(int32_t element);
  TContentsNode* FindChildNode(TContentsNode* node, int32_t element);
  bool IsInTree(int32_t element);
  bool IsExpanded(int32_t element);
  bool IsRestored(int32_t element);
  void CollapseElement(int32_t element);
  void DeleteNode(int32_t element);
  static int32_t NodeElement(const TContentsNode* node) { return node != nullptr ? node->Element : 0; }
  // An empty title is replaced by the element's stored title.
  void UpdateNodeTitle(int32_t element, const std::string& title);
  // UpdateNodeTitle here and in the other window.
  void UpdateContentsTitles(int32_t element, const std::string& title);
  void SetNodeIcon(int32_t element, int image);
  void RefreshNodeIcon(int32_t element, bool bothWindows);
  // A changed element, in both windows: a node for an element added to a
  // loaded branch, and the node's icon refreshed.
  void ElementChanged(int32_t element);
  int32_t NeighbourVisibleElement(int32_t element);
  void BringUp(bool show);
  void ViewSelected();

  // --- The window's own rules ---
  void SelectionChanged();
  // The text of the "&Data" page for an element.
  std::string NodeDataText(int32_t element);
  void ShowNodeData(int32_t element);
  // The node information box.
  std::string NodeInformation();
  void FindInView(const std::string& text, TSearchOptions options);
  // A node expands or collapses in the view.
  void NodeExpanded(const QModelIndex& index, bool expanded);
  // Expands the node (restoring it) or folds it.
  void Expand(TContentsNode* node, bool expand);
  // Enter in the tree.
  void EnterKey();
  // E or Q: the selected element in the element window, editing its first
  // question ('Q') or its texts ('E').
  void EditKey(char key);
  // The postpone dialog for the selected branch.
  void PostponeBranch(bool dilute);
  // The selected branch, once confirmed, to mercy rescheduling.
  void SpreadBranch();
  // The review of the selected branch's topics brought forward within an
  // interval range the user gives.
  void AdvanceTopics();
  // The selected element dismissed by the element window, which shows it.
  void DismissSelected();
  // Element choice: the window comes up waiting for an element for the
  // request (showing its preset element); accepting hands the selected
  // element over and ends the choice.
  void StartElementChoice(const TElementChoice& choice);
  void EndElementChoice();
  // Ends the choice when the caller is the one that asked for it.
  void EndElementChoiceOf(IElementChoiceCaller* caller);
  void AcceptChoice();
  // A choice this window asked the main one for (kind 6).
  void ElementChosen(const TElementChoice& choice, int32_t element) override;
  // "To a &branch": the main tree window waits for the branch that the
  // selected element (here) is to join.
  void ChooseBranchTarget();
  // The contents report: the lines of the tree as shown, and MISave (asks
  // what to add and the file, writes it in the reports folder, opens it).
  void WriteOutline(TFileHandle& file, const TOutlineOptions& options);
  void SaveContentsReport();
  // Learns the selected branch in a learning mode (3 subset learning, 4
  // material review, 5 topic review) and closes the window.
  void LearnSelected(uint8_t mode);
  // Begins learning the element's branch; for a childless element the
  // parent's branch, when the user agrees. False when nothing is learned.
  bool LearnBranchOf(int32_t element);
  // The window's commands (contents_commands.h).
  void Run(TContentsCommand command);
  TContentsCommandContext CommandContext() const;
  // The text searched last in the tree.
  std::string FindText;
  TContentsAccess ApplyAccessMode();
  // Commands of the tool bar and the context menu.
  void CollapseClick();
  void GoToParentClick();
  void FirstChildClick();
  void SelectTheElementClick();
  void SynchClick(bool down);
  void SynchParClick(bool down);
  void SortedClick();
  void EscapeClick();

  // --- Tree editing (tree_editing.cpp; its settings in edit_settings.h) ---
  // Each returns the new element, 0 when none was made.
  int32_t AddChildElement(int32_t category, int32_t parent, uint8_t type);
  int32_t InsertElementBefore(int32_t element, uint8_t type);
  int32_t InsertElementAfter(int32_t element, uint8_t type);
  // Before the selected element; under the root when the root is selected.
  int32_t InsertAtSelection(uint8_t type);
  int32_t NewFolder();
  // A new element from this window's commands, in the element window.
  void AfterAdd(int32_t element, uint8_t type);
  // The selected element with its branch, asking first with ask; true when
  // it is deleted.
  bool DeleteSelectedBranch(bool ask);
  // "Delete": every selected branch in turn, until one is not deleted.
  void DeleteSelection();
  void MoveNode(int32_t element, int32_t target, int32_t category, uint8_t mode);
  // Brings this window's loaded tree in step with a move done in the
  // collection, reading no more than the branches it changed.
  void MoveNodeInTree(int32_t element, int32_t target, uint8_t mode);
  void MoveElementTo(int32_t element, int32_t target, uint8_t mode);
  // Whether a drag of the element may drop on the target.
  bool AcceptsDrop(int32_t dragged, int32_t target);
  // A drop on the target: the elements selected in the source window (this
  // one or the other) are moved in tree order.
  void DropSelection(TContents& source, int32_t target);
  // The elements without a title become the last children of the selected
  // element, in tree order.
  void MoveEmptyElements();
  // --- Branch operations (branch_operations_tree.cpp) ---
  // The operation over the selected branch, after the branch options and
  // the confirmation.
  void BranchOperation(TBranchOperation operation);
  // A process-menu command that runs an operation: its parameters asked,
  // then the branch run.
  void RunProcessCommand(TContentsCommand command);
  // --- Subsets, tests and templates of the selected branch
  // (contents_commands_branch.cpp) ---
  // The selected element's descendants in tree order, or its children,
  // written to the subset file, the element itself last with includeTop;
  // the number written, -1 when it failed (reported).
  int32_t SaveBranchSubset(const std::string& file, bool childrenOnly, bool includeTop = false);
  // "last_branch.sub" of the subsets folder (made when missing); empty
  // without a subsets folder.
  std::string LastBranchFile();
  // The selected branch written to the last-branch file; its path, empty
  // when there is no selection or it failed (reported). The branch search
  // takes the selected element with its branch.
  std::string SaveBranchToLastBranchFile(bool childrenOnly = false, bool includeTop = true);
  // "&Branch" and "&Children": the subset browser on the branch; an
  // element without children is refused (reported).
  void BrowseBranch(bool childrenOnly);
  // "Save as subset": the branch written to a subset file the user names,
  // and what was written confirmed.
  void SaveAsSubset();
  // Says so and true when the element has no children; what the user
  // would do with them ends the text ("browse them").
  bool RefuseChildless(int32_t top, const char* what);
  // "Random test": a random test of the selected element's descendants.
  void RandomTestBranch();
  // "&Apply template", "&Replace template", "A&dd template": the template
  // chosen in the template registry window, then the operation over the
  // branch.
  void ChooseBranchTemplate(TBranchOperation operation);
  // A member the window asked a registry window for: a template runs the
  // operation waiting for it, a category takes the branch in.
  void MemberAccepted(TRegistryKind kind, const TLinkRequest& request, int32_t member);

  // --- Categories (tree_categories.cpp) ---
  // Refuses, with an information box, a change of the collection's content
  // that the access mode does not allow; true when the command may go on.
  bool ContentWritable(const std::string& command);
  // "Convert branch": the element's branch becomes a new category, which
  // becomes current.
  void ConvertToCategory(int32_t element);
  // "Set category root" and "Set category hook": the selected element
  // becomes the current category's root, or the element new elements of
  // the category are added to.
  void SetCategoryRoot();
  void SetCategoryHook();
  // "To a &category": the category is chosen in the category registry
  // window; the selected branch then moves into it.
  void ChooseCategoryTarget();
  // The element becomes the last child of the category's hook and takes the
  // category.
  void MoveToCategoryBranch(int32_t element, int32_t category);
  // The element moves into the category's branch and takes the category and
  // its template (templ: the one to apply; 0: the category's own, as its
  // record says); with ask an element already there is told so.
  void MoveElementToCategory(int32_t element, int32_t category, bool ask, int32_t templ);
  // A title typed into a node.
  void Rename(int32_t element, const std::string& title);
  // The elements of the selected nodes, in the order they were selected.
  std::vector<int32_t> SelectedElements() const;

 private:
  TContentsNode* SelectedNode() const;
  // The element's descendants in tree order, then the element itself.
  void CollectBranch(int32_t top, TQueue& branch);
  // The branch of top saved as the named file of the subsets folder; its
  // path, or empty when it failed (reported).
  std::string SaveBranchFile(int32_t top, const char* name);
  void Select(TContentsNode* node);
  // The node's children read again, unfolded again when they were.
  void Reload(TContentsNode* node);
  // A new element joins the pending queue.
  void Added(int32_t element);
  // The node of a new element in this window, selected.
  void ShowAdded(int32_t element);

  TDatabase& db_;
  bool mirror_;
  TContentsTree tree_;
  QItemSelectionModel selection_;
  IContentsView* view_ = nullptr;
  bool bringingUp_ = false;
  // The template operation waiting for its template.
  TBranchOperation pendingTemplateOperation_ = boApplyTemplate;
};

}  // namespace kv
