#pragma once
// "Activity Parameters": one planner activity's maximum length and its name
// or its sub-activities (TActivityParameters holds the rules).
#include <QDialog>

#include "analysis/activity_parameters.h"

class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace kv {

class TPlanParamDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TPlanParamDlg(QWidget* parent = nullptr);

  // Set Length and ActivityText before showing; read them after.
  TActivityParameters Values;

  QTableWidget* Grid() const { return grid_; }
  QLineEdit* LengthBox() const { return length_; }
  QRadioButton* ByDayButton() const { return byDay_; }

  void accept() override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ToGrid();
  void FromGrid();

  QTableWidget* grid_ = nullptr;
  QLineEdit* length_ = nullptr;
  QLineEdit* margin_ = nullptr;
  QRadioButton* random_ = nullptr;
  QRadioButton* byDay_ = nullptr;
  bool modified_ = false;
  bool closing_ = false;
};

}  // namespace kv
