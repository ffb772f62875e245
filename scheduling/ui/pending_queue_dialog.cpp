/*
 * Edits one place in the queue as two linked texts, a position and a percentage. The
 * TPendingPlacement that the caller passes by reference does the arithmetic and the checking; the
 * dialog hands it what is typed and copies its answers into the edits. The chosen place therefore
 * reaches the caller through that object, while Execute returns only whether OK was accepted.
 */
#include "scheduling/ui/pending_queue_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ui/program_windows.h"

namespace kv {

TSetPendingDlg::TSetPendingDlg(TPendingPlacement& placement, QWidget* owner)
    : QDialog(owner), placement_(placement) {
  if (KV8Main) setFont(KV8Main->font());
  setWindowTitle("Pending queue");
  auto* layout = new QVBoxLayout(this);
  SizeLabel = new QLabel(QString::fromStdString(placement_.SizeText()), this);
  layout->addWidget(SizeLabel);
  auto* form = new QFormLayout;
  Position = new QLineEdit(this);
  Position->setObjectName("Position");
  Placement = new QLineEdit(this);
  Placement->setObjectName("Placement");
  auto* positionLabel = new QLabel("&Position in queue:", this);
  positionLabel->setBuddy(Position);
  auto* placementLabel = new QLabel("Place&ment [%]", this);
  placementLabel->setBuddy(Placement);
  form->addRow(positionLabel, Position);
  form->addRow(placementLabel, Placement);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  Ok = new QPushButton("OK", this);
  Cancel = new QPushButton("Cancel", this);
  Ok->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(Ok);
  buttons->addWidget(Cancel);
  layout->addLayout(buttons);

  // textEdited comes only from the user, so setting one edit from the other
  // does not echo back.
  connect(Position, &QLineEdit::textEdited, this, [this](const QString& text) {
    // An empty optional leaves the other edit alone: with 11 elements, typing 12 keeps the
    // placement that its first digit 1 gave.
    if (const auto other = placement_.PositionTyped(text.toStdString()))
      Placement->setText(QString::fromStdString(*other));
  });
  connect(Placement, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (const auto other = placement_.PlacementTyped(text.toStdString()))
      Position->setText(QString::fromStdString(*other));
  });
  connect(Ok, &QPushButton::clicked, this, [this] {
    // A refusal keeps the dialog open and overwrites both edits with the values the placement
    // object still holds.
    if (placement_.Ok(Position->text().toStdString(), Placement->text().toStdString())) accept();
    else ShowEdits();
  });
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  ShowEdits();
  Position->setFocus();
}

// Selects both texts after filling them, so that typing in either edit replaces its old value.
void TSetPendingDlg::ShowEdits() {
  Position->setText(QString::fromStdString(placement_.PositionText()));
  Placement->setText(QString::fromStdString(placement_.PlacementText()));
  Placement->selectAll();
  Position->selectAll();
}

bool TQtPendingQueueDialog::Execute(TPendingPlacement& placement) {
  // exec returns only after the dialog closes, so the dialog's reference to placement stays valid
  // throughout.
  TSetPendingDlg dialog(placement, ElWind);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace kv
