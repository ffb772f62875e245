#pragma once
// The element browser window: a grid over TBrowser's model, its tool bar
// and menu. Columns are found by their header text, so the user may move
// and resize them; the layout goes back into BrowserColumns.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "contents/browser.h"
#include "contents/contents_commands.h"
#include "contents/ui/command_actions.h"
#include "foundation/ui/find_dialog.h"

class QAction;
class QLabel;
class QMenu;
class QTableView;
class QToolBar;
class QToolButton;

namespace kv {

class TMemberRequests;

class TBrowserForm : public QWidget, public IBrowserView {
  Q_OBJECT

 public:
  TBrowserForm(TDatabase& db, TBrowserKind kind, QWidget* parent = nullptr);
  ~TBrowserForm() override;

  TBrowser& Engine() { return engine_; }
  // Builds and shows the set (TBrowser::Open).
  void Open(const TBrowserParameters& parameters);

  // IBrowserView
  int CurrentRow() override;
  void SetCurrentRow(int row) override;
  void SetCaption(const std::string& caption) override;
  void FocusGrid() override;
  void SetStatus(const std::string& text) override;
  void PostShowElement(int32_t element) override;
  void StandardLayout() override;
  void CloseWindow() override;
  void PrefixClipboard(const std::string& line) override;
  void BrowseSubsetFile(const std::string& fileName) override;
  void ShowMercy(const std::vector<int32_t>& elements) override;
  void OpenFindDialog(TTitleFind mode, const std::string& text) override;
  void CloseFindDialog() override;
  bool AskFilter() override;
  bool HasProcessMenu() override;
  void PopupProcessMenu() override;
  void ShowPostpone(const TPostponeData& data) override;
  bool RequestMember(TRegistryKind kind, const TLinkRequest& request) override;

  // The columns as the user level wants them.
  void SetupColumns();
  // The grid's columns, in their order, back into BrowserColumns (Middle and
  // Professional users).
  void StoreColumnLayout();
  void BringUp();
  // The action built from the command's row.
  QAction* Action(TBrowserCommand id) const;
  void RunCommand(TBrowserCommand id);
  // A click on the header of the model's column.
  void SortByColumn(int logical);
  // Visible, enabled and checked state of every action, from the
  // availability rule.
  void RefreshCommands();

  // Called when the window closes (the owner forgets it).
  std::function<void()> OnClosed;
  // Opens the subset browser on a file (the owner of the browser windows).
  std::function<void(const std::string&)> OnBrowseSubset;
  // Called when the window becomes the active one.
  std::function<void()> OnActivated;
  // The element data window, moved beside the browser with the element
  // window.
  QPointer<QWidget> ElementDataWindow;

  QTableView* StringGrid1;
  QToolBar* SpeedBar;
  QToolButton *GoToButton, *GoToElWindElement, *SynchButton, *RandomBtn, *ProcessElementsButton, *MemorizedButton,
      *ToolButton1, *TopicsBtn, *PostponeBtn, *SaveRepsButton, *FindBtn;
  QMenu* PopupMenu1;
  QLabel* StatusLine;  // at the foot: what the last command found
  QMenu* ChildMenu = nullptr;  // "&Child": not offered in a read-only collection
  QPointer<TFindDialog> FindDialog;  // the search over the titles, while open

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool Reduced() const;
  void ArrangeNeighbours();
  void BuildCommands();

  TBrowser engine_;
  // The templates and categories asked of their registry windows.
  std::unique_ptr<TMemberRequests> requests_;
  TCommandActions<TBrowserCommand> actions_;
  TTitleFind findMode_ = TTitleFind::Next;
};

}  // namespace kv
