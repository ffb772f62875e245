/*
 * Builds the modal window in which the repair options are ticked, with one check box for each row
 * of RepairBoxRows. The form holds the state: a click goes to the form first, then ShowForm copies
 * the form back into the widgets. Execute runs the dialog and reports whether it ended with OK.
 */
#include "collection/ui/repair_options_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/help_seam.h"
#include "foundation/ui/program_windows.h"

namespace kv {

// The form is kept by reference, so it must outlive the dialog.
TRecoveryDialog::TRecoveryDialog(TRepairOptionsForm& form, QWidget* owner) : QDialog(owner), form_(form) {
  setObjectName("RecoveryDialog");
  setWindowTitle("Repair Options");
  if (KV8Main) setFont(KV8Main->font());
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* layout = new QHBoxLayout(this);
  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel1");
  bevel->setFrameShape(QFrame::StyledPanel);
  auto* checks = new QVBoxLayout(bevel);
  for (const TRepairBoxRow& row : RepairBoxRows) {
    auto* box = new QCheckBox(QString::fromUtf8(row.Caption), bevel);
    box->setObjectName(row.Name);
    box->setToolTip(QString::fromUtf8(row.Hint));
    checks->addWidget(box);
    // Indexed by the enum value, not the row position, so Box() finds it whatever the order of the
    // rows.
    boxes_[static_cast<size_t>(row.Box)] = box;
    // A click changes the form, which may change other boxes.
    connect(box, &QCheckBox::clicked, this, [this, b = row.Box] {
      form_.Toggle(b);
      ShowForm();
    });
  }
  layout->addWidget(bevel, 1);

  auto* buttons = new QVBoxLayout;
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setToolTip("Start check-up and recovery");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setToolTip("Quit check-up and recovery");
  CheckAll = new QPushButton("&Detailed", this);
  CheckAll->setObjectName("CheckAll");
  CheckAll->setToolTip("Check all recovery options (except building lexicon)");
  HelpBtn = new QPushButton("&Help", this);
  HelpBtn->setObjectName("HelpBtn");
  for (QPushButton* b : {OKBtn, CancelBtn, CheckAll, HelpBtn}) buttons->addWidget(b);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  connect(OKBtn, &QPushButton::clicked, this, [this] {
    // Ok comes before accept, so the form has handled the choices by the time exec() returns;
    // cancelling never calls it.
    form_.Ok();
    accept();
  });
  // The call is virtual, so it reaches the override below.
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(CheckAll, &QPushButton::clicked, this, [this] {
    form_.CheckAll();
    ShowForm();
  });
  connect(HelpBtn, &QPushButton::clicked, this, [] { HelpPagesSeam->ShowTopic("recoveropt"); });
  // Needs every box and CancelBtn in place, so it runs last.
  ShowForm();
  OKBtn->setFocus();
}

void TRecoveryDialog::ShowForm() {
  for (const TRepairBoxRow& row : RepairBoxRows) {
    QCheckBox* box = Box(row.Box);
    // setChecked emits toggled but not clicked, so this refresh does not call Toggle again.
    box->setChecked(form_.Checked(row.Box));
    box->setEnabled(form_.Enabled(row.Box));
  }
  CancelBtn->setEnabled(form_.CancelEnabled());
}

void TRecoveryDialog::reject() {
  // Esc and the window's close box are Cancel, and go only where it does.
  if (form_.CancelEnabled()) QDialog::reject();
}

bool TQtRepairOptionsDialog::Execute(TRepairOptionsForm& form) {
  // Without a main window the dialog simply has no parent.
  TRecoveryDialog dialog(form, KV8Main);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace kv
