/*
 * Asks which part of a branch an operation should take and hands the answer back through the
 * caller's options. ShowBranchOptions fills a modal dialog from them, waits until it closes, and
 * copies the choice back only on OK; Cancel or Esc returns false and leaves them as they were.
 */
#include "contents/ui/branch_options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

TNodeDialog::TNodeDialog(TBranchOperation operation, const TBranchOptions& options, QWidget* parent) : QDialog(parent) {
  setObjectName("NodeDialog");
  setWindowTitle("Processing branch elements");
  MessageLabel = new QLabel(QString::fromStdString("This operation will " + BranchOperationName(operation) + " selected elements"),
                            this);
  MessageLabel->setWordWrap(true);
  // Both radio buttons have the dialog as parent, so Qt keeps them exclusive: checking one clears
  // the other.
  AllDescendants = new QRadioButton("Consider &all descendants", this);
  ChildrenOnly = new QRadioButton("Consider &children only", this);
  IncludeTop = new QCheckBox("Include the selected &top node", this);
  (options.AllDescendants ? AllDescendants : ChildrenOnly)->setChecked(true);
  IncludeTop->setChecked(options.IncludeTop);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MessageLabel);
  layout->addSpacing(15);
  layout->addWidget(AllDescendants);
  layout->addWidget(ChildrenOnly);
  layout->addWidget(IncludeTop);
  layout->addSpacing(15);
  layout->addWidget(buttons);
  setMinimumWidth(320);
}

TBranchOptions TNodeDialog::Options() const {
  TBranchOptions o;
  // ChildrenOnly need not be read, being the opposite; children with the top node gives false here
  // and true below.
  o.AllDescendants = AllDescendants->isChecked();
  o.IncludeTop = IncludeTop->isChecked();
  return o;
}

bool ShowBranchOptions(TBranchOperation operation, TBranchOptions& options, QWidget* caller) {
  TNodeDialog dialog(operation, options, caller);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Replaces the whole struct, so a field that Options() does not set would lose the caller's
  // value.
  options = dialog.Options();
  return true;
}

}  // namespace kv
