#pragma once
// "Pending queue": where a forgotten element goes in the pending queue, as a
// position and as a placement in percent. The rules live in
// TPendingPlacement.
#include <QDialog>

#include "scheduling/pending_placement.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class TSetPendingDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TSetPendingDlg(TPendingPlacement& placement, QWidget* owner = nullptr);

  QLabel* SizeLabel;
  QLineEdit *Position, *Placement;
  QPushButton *Ok, *Cancel;

 private:
  void ShowEdits();

  TPendingPlacement& placement_;
};

// The dialog over the program's windows; the element window installs it in
// PendingQueueDialogSeam while it lives.
class TQtPendingQueueDialog final : public IPendingQueueDialog {
 public:
  bool Execute(TPendingPlacement& placement) override;
};

}  // namespace kv
