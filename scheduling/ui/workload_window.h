#pragma once
// "Workload": the calendar of the learning process. The daily page shows
// months side by side, one row per day, with the sum and average of each
// month; the monthly page shows years, one row per month, with the year's
// figures. The display mode picks what the cells count; the tool bar moves
// through time, views the elements of the selected day and exports the
// history. One window at most; closing frees it.
#include <QWidget>
#include <array>
#include <optional>

#include "scheduling/workload_calendar.h"

class QAction;
class QComboBox;
class QMenu;
class QTabWidget;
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
  QTabWidget* Pages;
  QWidget *DailyPage, *MonthlyPage;
  QTableWidget *StringGrid1, *StringGrid2;
  QMenu* PopupMenu1;
  QAction* Command(TWorkloadCommand id) const { return actions_[static_cast<size_t>(id)]; }
  void Run(TWorkloadCommand id);

  TWorkloadMode Mode() const { return mode_; }
  TCalendarMonth FirstMonth() const { return first_; }
  int Panels() const { return panels_; }
  bool MonthlyShown() const;
  int FirstYear() const { return firstYear_; }
  int YearPanelsAcross() const { return across_; }
  int YearPanelRows() const { return panelRows_; }
  // The calendar month of the selected cell of the monthly page.
  std::optional<TCalendarMonth> SelectedMonth() const;
  // The day of the selected cell; 0 for none.
  int32_t SelectedDay() const;
  // Selects the cell of the day when its month is shown.
  void FocusDay(int32_t day);
  void ShowMonth(TCalendarMonth month);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TWorkloadForm(TDatabase& db, TWorkloadWindowSettings& settings, QWidget* owner);
  void RefreshDaily();
  void RefreshMonthly();
  // Forgets what the pages show and fills the one shown.
  void RefillActive();
  void SetMode(TWorkloadMode mode);
  void LayOutPanels();
  void LayOutYearPanels();
  void ShowPage(bool monthly);
  void SyncPages();
  void ShowYear(int year);
  void SelectDaily(int row, int column);
  void SelectMonthly(int row, int column);
  void MoveMonthlySideways(int panels);
  void GoTo(bool start);

  static TWorkloadForm* instance_;
  TDatabase& db_;
  TWorkloadWindowSettings& settings_;
  TWorkloadMode mode_ = wmWorkload;
  TCalendarMonth first_;
  int panels_ = 1;
  int firstYear_ = 2000, across_ = 1, panelRows_ = 1;
  // What the pages were filled with; a month of 0 or a year of 0 refills.
  TCalendarMonth dailyCache_{0, 0};
  int monthlyCache_ = 0;
  bool selecting_ = false;  // the selection is moved by the window itself
  std::array<QAction*, WorkloadCommands.size()> actions_{};
};

}  // namespace kv
