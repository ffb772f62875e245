#pragma once
// "Simulation of the learning process": the inputs of a run (forgetting
// index, planned repetitions a day, strategy), Start, Stop and Resume, the
// read-outs and the graph of the run. The run advances one day per posted
// step, so the buttons stay live; the rules live in TLearningSimulation.
#include <QDialog>

#include "scheduling/learning_simulation.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;

namespace kv {

class TSimulationGraph : public QWidget {
  Q_OBJECT

 public:
  TSimulationGraph(TLearningSimulation& run, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TLearningSimulation& run_;
};

class TSimDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TSimDlg(TDatabase& db, QWidget* owner = nullptr);
  ~TSimDlg() override;

  QSlider* FIBar;
  QLabel* FILabel;
  QLineEdit* RepsPerDayEdit;
  QRadioButton *OnlyRepeat, *LearnNew;
  QCheckBox* OriginalFI;
  QPushButton *Start, *Stop, *Resume, *Close;
  QLabel *DateLabel, *DayLabel, *MemorizedItems, *AvgRepetitions, *AvgNewRepetitions, *AvgTime, *Memory;
  QLabel *ChartType, *HundredPercent, *LastDate;
  TSimulationGraph* PaintBox1;
  QTimer* UpdateTimer;

  TLearningSimulation& Run() { return run_; }
  void UpdateLabels();

 private:
  bool CheckPlannedRepetitions();
  void StartClick();
  void ResumeClick();
  void Step();
  void PostStep();
  void UpdateScaleLabel();

  TDatabase& db_;
  TLearningSimulation run_;
};

// The dialog while it is open.
extern TSimDlg* SimDlg;

// Opens the dialog modally on the open collection.
void ShowSimulation(TDatabase& db, QWidget* owner);

}  // namespace kv
