#pragma once
// The knowledge-tree window ("Contents"): a tree view over TContents'
// model and selection, the tool pages "Edit" and "&Data", the bottom bar and
// the context menu. It hands clicks, keys and expansions to the engine and
// shows what the engine asks for.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "contents/contents.h"
#include "contents/ui/command_actions.h"

class QAction;
class QComboBox;
class QDropEvent;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeView;

namespace kv {

class TContentsWindows;
class TFindDialog;
class TMemberRequests;

class TContentsForm : public QWidget, public IContentsView {
  Q_OBJECT

 public:
  // The rows the tree shows at its smallest.
  static constexpr int MinimumTreeRows = 20;
  explicit TContentsForm(TDatabase& db, bool mirror = false, QWidget* parent = nullptr);
  ~TContentsForm() override;

  TContents& Engine() { return engine_; }

  // IContentsView
  void SetExpanded(const QModelIndex& index, bool expanded) override;
  void ResetMultiSelection() override;
  void SetCaption(const std::string& caption) override;
  void SetDataText(const std::string& text) override;
  bool IsActive() override;
  void BringToFront(bool show) override;
  bool CloseFindDialog() override;
  void ShowEditPage() override;
  void CloseWindow() override;
  void FocusTree() override;
  void ChooseFont() override;
  void ShowPostponeDialog(const TPostponeData& data) override;
  void ShowMercy(const std::vector<int32_t>& elements) override;
  void EditNode(const QModelIndex& index) override;
  bool ShowBranchOptions(TBranchOperation operation, TBranchOptions& options) override;
  void OpenMirror() override;
  void ArrangeForReview() override;
  void OpenBranchSearch() override;
  void RefreshAncestors() override;
  void RunCategoryWizard(bool createTasklist) override;
  bool RequestMember(TRegistryKind kind, const TLinkRequest& request) override;
  void BrowseSubsetFile(const std::string& file) override;
  void OpenOptions() override;

  // The windows this one is arranged with; nullptr for a window alone.
  TContentsWindows* Windows = nullptr;

  // Applies the access mode and the user level to the controls.
  void ApplyAccessMode();
  // The caption and the bottom bar's View, Learn, Add, Insert and Delete in
  // the interface language while a translation is in use.
  void ApplyInterfaceTexts();
  void SetTreeFont(const QFont& font);
  QFont TreeFont() const;
  // Told of a font the user chose for the tree (the ancestors window takes it).
  std::function<void(const QFont&)> FontChosen;
  // Shows the engine's options on the buttons and the availability of every
  // command on its action.
  void ShowOptions();
  // The action of a command of the window's table.
  QAction* Action(TContentsCommand id) const;

  QTreeView* Outline1;
  QTabWidget* ToolBar;
  QLabel* DataPanel;
  QWidget* BottomBar;
  QToolButton *SplitWithContents, *SplitWithElement;
  QToolButton* HookButton;  // "Set category hook"
  // The process menu's postpone, remember, forget and dismiss of the branch.
  QToolButton *PostponeBtn, *CommitButton, *ResetButton, *DismissButton;
  QToolButton *ProcessButton, *CollapseButton, *Synch, *SynchPar, *SelectTheElement, *ViewButton, *FindButton, *InfoButton, *MISave;
  QPushButton *ViewBottomButton, *LearnButton, *AcceptButton, *AddButton, *InsertButton, *DeleteButton;
  QComboBox *ModeCombo, *TypeCombo;
  QMenu* PopupMenu1;
  QMenu* ProcessMenu;  // "&Process branch": what to do with the selected branch

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void BuildToolPages();
  void BuildMenu();
  void ScrollStep();
  void RunCommand(TContentsCommand id);
  // Drag and drop onto the tree: the window whose tree the drag comes from
  // (this one or the other), nullptr for a drag from elsewhere.
  TContents* DragSource(const QDropEvent* event);
  bool DragEvent(QEvent* event);

  TCommandActions<TContentsCommand> actions_;

  TContents engine_;
  // The templates and categories asked of their registry windows.
  std::unique_ptr<TMemberRequests> requests_;
  // The find dialog of "Search branch", made on first use.
  QPointer<TFindDialog> branchFind_;
  // The boxes as their tool bar shows them: a tool bar shows its widgets
  // again when they fit, so they are hidden through their actions.
  QAction *modeAction_, *typeAction_;
  QTimer* scrollTimer_;
  bool wasActive_ = false;
};

}  // namespace kv
