#pragma once
// "Mercy rescheduling": the plan of spreading the outstanding elements (or a
// given set) over days, computed from whichever of elements per day,
// rescheduling period and gathering period the user edited last, and the run
// with its progress and optional report. The rules live in
// TMercyRescheduling.
#include <QDialog>
#include <cstdint>
#include <vector>

#include "scheduling/mercy_run.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class TMercyForm : public QDialog {
  Q_OBJECT

 public:
  // set: the elements of a given set; none for the outstanding elements.
  TMercyForm(TDatabase& db, const std::vector<int32_t>* set, QWidget* owner = nullptr);

  QLabel *Outstanding, *Today, *ElementsToReschedule;
  QLineEdit *ElementsPerDay, *ReschedulingPeriod, *GatheringPeriod;
  QLabel *GatheringLabel, *GatheringDate, *CollectedLine, *GatheredLine, *ScheduledLine;
  QCheckBox *ConsiderFuture, *GenerateReport;
  QPushButton *Update, *Ok, *Criteria, *Cancel;

  TMercyRescheduling& Engine() { return engine_; }
  // Shows the plan in the window.
  void ShowPlan();

 private:
  void UpdateClick();

  TDatabase& db_;
  TMercyRescheduling engine_;
  bool modified_[3] = {false, false, false};
  bool filling_ = false;
};

// Opens the window modally for the outstanding elements (set none) or a set;
// nothing in a read-only collection.
void ShowMercyRescheduling(const std::vector<int32_t>* set = nullptr);

}  // namespace kv
