#pragma once
// "Repair Options": what the collection repair does. The rules live in
// TRepairOptionsForm; this window shows its boxes and hands it the clicks.
#include <array>

#include <QDialog>

#include "collection/repair_options.h"

class QCheckBox;
class QPushButton;

namespace kv {

class TRecoveryDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TRecoveryDialog(TRepairOptionsForm& form, QWidget* owner = nullptr);

  QCheckBox* Box(TRepairBox box) const { return boxes_[static_cast<size_t>(box)]; }
  QPushButton *OKBtn, *CancelBtn, *CheckAll, *HelpBtn;

  void reject() override;

 private:
  // The boxes show the form's state.
  void ShowForm();

  TRepairOptionsForm& form_;
  std::array<QCheckBox*, RepairBoxCount> boxes_{};
};

// The dialog over the main window; the main window installs it in
// RepairOptionsDialogSeam while it lives.
class TQtRepairOptionsDialog final : public IRepairOptionsDialog {
 public:
  bool Execute(TRepairOptionsForm& form) override;
};

}  // namespace kv
