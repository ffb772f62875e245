#pragma once
// The task manager window: the grid of the current tasklist, the tasklist
// box and the tool bar, with the menu and keys from the task manager's
// command table. Modal; ShowTaskManager runs it.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "contents/task_manager.h"

class QComboBox;
class QTableWidget;
class QToolBar;
class QMenu;
class QAction;

namespace kv {

class TFindDialog;
class TMemberRequests;

class TTaskManagerForm final : public QDialog, public ITaskManagerView {
  Q_OBJECT

 public:
  using TBrowseSubset = std::function<void(const std::string&)>;
  TTaskManagerForm(TDatabase& db, TBrowseSubset browse, QWidget* parent = nullptr);
  ~TTaskManagerForm() override;

  TTaskManager& Engine() { return engine_; }
  QTableWidget* Grid() const { return grid_; }
  QComboBox* TaskCombo() const { return combo_; }
  QAction* Action(TTaskCommand id) const;
  void RefreshCommands();

  // ITaskManagerView
  void ShowRows() override;
  bool AskFile(bool save, const std::string& proposed, const std::string& filter, std::string& file) override;
  void OpenFind(const std::string& text) override;
  void OpenTasklistBox() override;
  void BrowseSubsetFile(const std::string& file) override;
  void CloseWindow() override;
  int VisibleRows() override;
  void ShowTasklists() override;
  bool RequestMember(TRegistryKind kind, const TLinkRequest& request) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The grid column (visual order may differ) that shows the engine's column.
  int GridColumn(TTaskColumn column) const;
  TTaskColumn ColumnAt(int gridColumn) const;
  void FillCombo();
  void TasklistChosen(int index);
  void CellEdited(int row, int column);
  void FitDescription();

  TDatabase& db_;
  TBrowseSubset browse_;
  TTaskManager engine_;
  // The target tasklist asked of the tasklist registry window.
  std::unique_ptr<TMemberRequests> requests_;
  QTableWidget* grid_;
  QComboBox* combo_;
  QToolBar* toolbar_;
  QMenu* menu_;
  TFindDialog* find_ = nullptr;
  std::vector<std::pair<TTaskCommand, QAction*>> actions_;
  bool filling_ = false;
  bool enterPressed_ = false;
};

// Runs the task manager modally on the current tasklist with the task
// selected (0: the first); the tasklist current before comes back after.
void ShowTaskManager(TDatabase& db, int32_t selectTask, TTaskManagerForm::TBrowseSubset browse,
                     QWidget* parent);
// The open task manager, or none.
extern TTaskManagerForm* TaskManager;

}  // namespace kv
