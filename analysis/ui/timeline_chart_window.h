#pragma once
// The sleep chart window: the loaded timeline one day per row with the
// circadian approximation drawn over it. Its menus, tool bar and pop-up menu
// are built from the chart's command table; TTimelineChart holds the state.
#include <QDialog>
#include <QTimer>

#include "analysis/standalone_sleep_chart.h"
#include "analysis/timeline_chart.h"
#include "contents/ui/command_actions.h"

class QMenu;
class QMenuBar;
class QScrollBar;
class QTabWidget;
class QToolBar;

namespace kv {

class TChartPaintBox;

class TSleepForm final : public QDialog {
  Q_OBJECT

 public:
  // The Timeline command's chart of the repetition timeline; with the
  // stand-alone settings, the chart of a sleep log that keeps its window
  // state there.
  explicit TSleepForm(TTimeline& timeline, QWidget* parent = nullptr, TStandaloneSleepChart* standalone = nullptr);
  ~TSleepForm() override;

  TTimelineChart& Chart() { return chart_; }
  QWidget* PaintBox() const;
  QAction* Action(TChartCommand id) const { return actions_.Find(id); }
  QMenu* PopupMenu() const { return popup_; }
  QMenuBar* MenuBar() const { return menuBar_; }
  QScrollBar* ScrollBar() const { return scroll_; }
  QToolBar* ToolBar() const { return toolBar_; }
  QTabWidget* Pages() const { return pages_; }
  QString StatusText() const { return status_; }

  void RunCommand(TChartCommand id);
  void RefreshCommands();
  // Esc and the close box: the closing questions first.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  friend class TChartPaintBox;
  void Relayout();
  void UpdateScrollBar();
  void Apply(TChartEffect effect);
  void MousePress(QPoint p, Qt::MouseButton button);
  void MouseMove(QPoint p);
  // Closing: false when the user keeps the window (the save question
  // cancelled); the stand-alone chart keeps its state first.
  bool CloseQuery();

  TTimeline& timeline_;
  TStandaloneSleepChart* standalone_;
  TTimelineChart chart_;
  TCommandActions<TChartCommand> actions_;
  QMenuBar* menuBar_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  TChartPaintBox* box_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  QMenu* popup_ = nullptr;
  QTimer addingTimer_;
  bool blink_ = false;
  bool closing_ = false;
  QString status_;
};

// The Timeline command's window, modal, on the loaded timeline.
void ShowSleepSchedule(QWidget* parent);
// The chart run on its own, modal, on the sleep log the settings name (or
// the file given); returns when it is closed.
void ShowStandaloneSleepChart(TStandaloneSleepChart& standalone);

}  // namespace kv
