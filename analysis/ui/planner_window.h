#pragma once
// "Schedule plan": the day's plan in a grid of activities with their
// requested, fitted and optimum lengths and times, the schedule's length in
// hours and the list of plans. Its tool bar, pop-up menu and keys come from
// the planner's command table; TPlanner holds the plan and the rules.
#include <QDialog>
#include <QTimer>

#include "analysis/planner.h"
#include "contents/ui/command_actions.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QTableWidget;
class QToolBar;

namespace kv {

class TPlanDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TPlanDlg(IPlannerHost& host, QWidget* parent = nullptr);
  ~TPlanDlg() override;

  TPlanner& Planner() { return planner_; }
  QTableWidget* Grid() const { return grid_; }
  QLineEdit* HoursBox() const { return hours_; }
  QComboBox* PlanList() const { return list_; }
  QMenu* PopupMenu() const { return popup_; }
  QToolBar* ToolBar() const { return toolBar_; }
  QAction* Action(TPlanCommand id) const { return actions_.Find(id); }

  void RunCommand(TPlanCommand id);
  // The grid, the boxes and the commands from the plan.
  void ShowPlan();
  // The background of a cell by the rules of the plan's colours; invalid
  // for a cell drawn as usual.
  QColor CellColour(int column, int row) const;
  // Esc and the close box: the closing questions first.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RefreshCommands();
  void FitActivityColumn();
  // The grid's cursor to the planner's and back.
  void SyncCursor();
  void PlaceCursor();

  TPlanner planner_;
  TCommandActions<TPlanCommand> actions_;
  QToolBar* toolBar_ = nullptr;
  QLineEdit* hours_ = nullptr;
  QComboBox* list_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QMenu* popup_ = nullptr;
  QTimer repaint_;
  bool showing_ = false;
  bool highlightPlaced_ = false;
};

// The one planner window; opened by the main window's Plan command.
TPlanDlg* OpenPlanner(IPlannerHost& host, QWidget* parent);
// The open planner, or null.
TPlanDlg* PlanDlg();

}  // namespace kv
