#pragma once
// The element filter dialog ("Element filter" / "Leech Catcher") over
// TElementFilter.
#include <QDialog>
#include <array>

#include "contents/element_filter_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kv {

class TElementFilterForm : public QDialog {
  Q_OBJECT

 public:
  TElementFilterForm(TDatabase& db, TFilterMode mode, QWidget* owner = nullptr);

  TElementFilter& Engine() { return engine_; }
  std::array<QCheckBox*, FilterCriterionCount> RangeBoxes;
  std::array<QLineEdit*, FilterCriterionCount> MinEdits, MaxEdits;
  // "Select the date" beside the minimum and the maximum of the two dates.
  std::array<QToolButton*, 4> DateButtons;
  std::array<QCheckBox*, FilterBoxCount> Boxes;
  QComboBox* FilterCombo;
  QToolButton *SaveButton, *DeleteButton;
  QPushButton *OkButton, *CancelButton;

 private:
  void ShowControls();
  // The controls as the user left them, into the engine.
  void ReadControls();

  TElementFilter engine_;
};

// The dialog for the current filter or the leech filter; true when closed
// with OK (the filter is then in force).
bool ShowElementFilter(TDatabase& db, TFilterMode mode);

}  // namespace kv
