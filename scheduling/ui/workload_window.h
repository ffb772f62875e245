#pragma once
// "Workload": the calendar of the learning process, months side by side,
// one row per day, with the sum and average of each month. The display
// mode picks what the cells count; the tool bar moves through time, views
// the elements of the selected day and exports the history. One window at
// most; closing frees it.
#include <QWidget>
#include <array>

#include "scheduling/workload_calendar.h"

class QAction;
class QComboBox;
class QMenu;
class QTableWidget;
class QToolBar;

namespace kv {

struct TWorkloadWindowSettings;

class TWorkloadForm : public QWidget {
  Q_OBJECT

 public:
  // Brings the open window to the front, else opens one.
  static TWorkloadForm* ShowWorkload(TDatabase& db, TWorkloadWindowSettings& settings, QWidget* owner);
  static TWorkloadForm* Instance() { return instance_; }
  // Fills the calendar again when the window exists (after a repetition).
  static void UpdateWorkloadWindow();
  ~TWorkloadForm() override;

  QToolBar* ToolBar1;
  QComboBox *TypeCombo, *FormatCombo;
  QTableWidget* StringGrid1;
  QMenu* PopupMenu1;
  QAction* Command(TWorkloadCommand id) const { return actions_[static_cast<size_t>(id)]; }
  void Run(TWorkloadCommand id);

  TWorkloadMode Mode() const { return mode_; }
  TCalendarMonth FirstMonth() const { return first_; }
  int Panels() const { return panels_; }
  // The day of the selected cell; 0 for none.
  int32_t SelectedDay() const;
  // Selects the cell of the day when its month is shown.
  void FocusDay(int32_t day);
  void ShowMonth(TCalendarMonth month);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  TWorkloadForm(TDatabase& db, TWorkloadWindowSettings& settings, QWidget* owner);
  void RefreshDaily();
  void SetMode(TWorkloadMode mode);
  void LayOutPanels();

  static TWorkloadForm* instance_;
  TDatabase& db_;
  TWorkloadWindowSettings& settings_;
  TWorkloadMode mode_ = wmWorkload;
  TCalendarMonth first_;
  int panels_ = 1;
  std::array<QAction*, WorkloadCommands.size()> actions_{};
};

}  // namespace kv
