#pragma once
// "Statistics": a narrow tool window with the figures of the open
// collection, one row a figure (name, value). Five values can be corrected
// in place (Enter stores them); the local menu opens the workload calendar
// and saves the statistics report. Made once by the main window and hidden
// when closed; the collection refreshes it through StatisticsWindowSeam.
#include <QWidget>
#include <array>

#include "scheduling/statistics_commands.h"
#include "scheduling/statistics_rows.h"

class QAction;
class QMenu;
class QTableWidget;
class QToolBar;

namespace kv {

class TStatsForm : public QWidget, public IStatisticsWindow {
  Q_OBJECT

 public:
  explicit TStatsForm(TDatabase& db, QWidget* owner = nullptr);
  ~TStatsForm() override;

  QTableWidget* StringGrid1;
  QToolBar* ToolBar1;
  QMenu* PopupMenu1;
  QAction* Command(TStatsCommand id) const { return actions_[static_cast<size_t>(id)]; }
  void Run(TStatsCommand id);
  // Restores, shows and raises the window.
  void BringUp();

  void UpdateStatistics() override;
  void UpdateTimeStatistics(bool force);
  // The status bar's counters; raises the day's maximum outstanding.
  void UpdateStatusBar();
  // The rows in the order shown, with their values (brought up to date
  // first while the window is hidden).
  std::vector<std::pair<std::string, std::string>> ShownRows();
  // The grid row (in display order) of a name; -1 when none.
  int VisualRowOf(const char* name) const;
  // The value cell of a row by name.
  QString ValueOf(const char* name);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The values of the rows read from the collection; while the window is
  // hidden only noted as due, and read when it shows or its rows are asked
  // for (a learning step updates the statistics several times).
  void FillRows();
  void FillRowsIfOutOfDate();
  void SetValue(int row, const std::string& value);
  void ValueEdited(int row);
  void RefreshCommands();
  bool EditingRow(int row) const;
  bool EditorOpen() const;

  TDatabase& db_;
  IStatisticsWindow* previous_;
  bool filling_ = false;
  bool rowsOutOfDate_ = false;
  std::array<QAction*, StatsCommands.size()> actions_{};
};

// The statistics window while it exists (made by the main window).
extern TStatsForm* Stats;

}  // namespace kv
