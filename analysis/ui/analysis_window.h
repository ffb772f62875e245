#pragma once
// "Analysis": what the repetition-spacing algorithm has learned about the
// user's memory and how the collection has developed. Eight pages, each one
// graph or matrix chosen by a row of tabs under it; a bottom bar with the
// view filter, Smooth, Rotate and Print; a shortcut menu over the graphs.
// One window at most; closing frees it.
#include <QWidget>
#include <array>

#include "analysis/analysis_commands.h"
#include "analysis/analysis_views.h"
#include "analysis/graph2d.h"
#include "analysis/graph3d.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace kv {

class TDatabase;
class TPaintBox;

class TAnalysisDlg : public QWidget {
  Q_OBJECT

 public:
  // Brings the open window to the front, else opens one.
  static TAnalysisDlg* ShowAnalysis(TDatabase& db, QWidget* owner);
  static TAnalysisDlg* Instance() { return instance_; }
  ~TAnalysisDlg() override;

  QTabWidget* Notebook;
  TPaintBox *DistrPaintBox, *CurvePaintBox, *Curve3DPaintBox, *GraphPaintBox, *PaintBox3D, *ApxPaintBox,
      *UsePaintBox;
  QTabBar *DistrTabSet, *RepTabSet, *LapsesTabSet, *AFTabSet, *AF3DTabSet, *GraphTabset, *ThreeDTabSet, *ApxTabSet,
      *MatrixTabSet, *UseTabIndex;
  QTableWidget* StringGrid1;
  QWidget* Bottom;
  QPushButton* OK;
  QComboBox* ViewCombo;
  QLabel* XYLabel;
  QMenu* PopupMenu1;
  QAction* Command(TAnalysisCommand id) const { return actions_[static_cast<size_t>(id)]; }
  QToolButton* Button(TAnalysisCommand id) const { return buttons_[static_cast<size_t>(id)]; }
  void Run(TAnalysisCommand id);

  // Rebuilds the view of the current page (saving a pending matrix edit
  // first) and repaints it.
  void RefreshPage();
  TAnalysisPage Page() const;
  // The tab set of the current page.
  QTabBar* CurrentTabSet() const;

  TGraph Graph;
  TGraph3D Graph3D;
  TPendingMatrixEdit PendingMatrixEdit = meNone;
  int ForgettingCurveRepetition = 1;  // 1..20
  int ForgettingCurveRow = 1;         // lapses + 1 for repetition 1, else the A-Factor category
  int Curve3DCategory = 1;
  TViewFilter ViewFilter = vfAllElements;
  int MouseDownX = 0, MouseDownY = 0;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TAnalysisDlg(TDatabase& db, QWidget* owner);
  QWidget* NewPage(const char* caption, QWidget* surface, std::initializer_list<QTabBar*> tabs);
  TPaintBox* NewGraphBox(const char* name, bool threeD);
  void LoadSettings();
  void SaveSettings();
  void RefreshCommands();
  void SaveMatrixEdits();
  void BuildView();
  void FillMatrix();
  void SelectRepetition(int index);
  void ApplyViewFilter(int filter);
  void MatrixDoubleClicked(int row, int column);
  void SizeGrid();
  void RepaintAll();

  static TAnalysisDlg* instance_;
  TDatabase& db_;
  bool filling_ = false;  // the window fills the grid or moves tabs itself
  std::array<QAction*, AnalysisCommands.size()> actions_{};
  std::array<QToolButton*, AnalysisCommands.size()> buttons_{};
};

// Rebuilds and repaints the current page when the window is open (after a
// repetition or an edit of element parameters).
void UpdateAnalysisWindow();

}  // namespace kv
