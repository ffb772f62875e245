/*
 * Shows a modal form of check boxes built from a table and turns the ticks back into a set. The
 * constructor ticks boxes from the given set; Set() reads them back by the same index. So boxes_
 * must stay in the order of DisplayAtBoxes.
 */
#include "element_window/ui/display_at_dialog.h"

#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TShowTimeDialog::TShowTimeDialog(QWidget* owner, TDisplayAt set, const std::string& caption) : QDialog(owner) {
  setObjectName("ShowTimeDialog");
  setWindowTitle(caption.empty() ? QString("Display At") : QString::fromStdString(caption));
  auto* layout = new QVBoxLayout(this);
  // These two stay out of boxes_, so neither Clear nor Set() touches them.
  for (const char* always : {"At editing", "At dragging"}) {
    auto* box = new QCheckBox(always);
    box->setChecked(true);
    box->setEnabled(false);
    layout->addWidget(box);
  }
  for (size_t i = 0; i < DisplayAtBoxes.size(); ++i) {
    boxes_[i] = new QCheckBox(DisplayAtBoxes[i].Caption);
    boxes_[i]->setObjectName(DisplayAtBoxes[i].Name);
    boxes_[i]->setChecked(DisplayAtBoxChecked(set, DisplayAtBoxes[i]));
    layout->addWidget(boxes_[i]);
  }
  auto* ok = new QPushButton("OK");
  ok->setObjectName("OK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel");
  cancel->setObjectName("Cancel");
  auto* clear = new QPushButton("Clear");
  clear->setObjectName("Clear");
  clear->setToolTip("Clear all checkboxes (and make the component invisible)");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(clear);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Clear leaves the dialog open; the emptied set reaches the caller only through OK.
  connect(clear, &QPushButton::clicked, this, [this] {
    for (QCheckBox* box : boxes_) box->setChecked(false);
  });
}

TDisplayAt TShowTimeDialog::Set() const {
  std::array<bool, DisplayAtBoxes.size()> checked{};
  for (size_t i = 0; i < boxes_.size(); ++i) checked[i] = boxes_[i]->isChecked();
  return DisplayAtFromBoxes(checked);
}

TDisplayAt ShowDisplayAtDialog(QWidget* owner, TDisplayAt set, const std::string& caption) {
  TShowTimeDialog dialog(owner, set, caption);
  dialog.setModal(true);
  // The pointer lands 40 right of and 70 below the corner: a pointer at (500, 400) gives (460,
  // 330).
  dialog.move(QCursor::pos() - QPoint(40, 70));
  // Closing only hides the dialog, so its boxes can still be read after exec().
  return dialog.exec() == QDialog::Accepted ? dialog.Set() : set;
}

}  // namespace kv
