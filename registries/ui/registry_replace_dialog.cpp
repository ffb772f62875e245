/*
 * Collects a find text, a replacement and the case setting, and passes them with the pressed
 * button's action to the callback given at construction. The constructor builds the widgets and
 * ties three buttons to Run, which reads the fields anew at each click. The dialog searches
 * nothing itself and stays open after a click, so closing it is up to the callback or the user.
 */
#include "registries/ui/registry_replace_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TRegistryReplaceDialog::TRegistryReplaceDialog(QWidget* parent, TAction action)
    : QDialog(parent), action_(std::move(action)) {
  setWindowTitle("Replace");
  setModal(false);
  FindText = new QLineEdit(this);
  FindText->setObjectName("FindText");
  ReplaceText = new QLineEdit(this);
  ReplaceText->setObjectName("ReplaceText");
  MatchCase = new QCheckBox("Match &case", this);
  MatchCase->setObjectName("MatchCase");
  FindButton = new QPushButton("&Find Next", this);
  FindButton->setObjectName("FindNext");
  FindButton->setDefault(true);
  ReplaceButton = new QPushButton("&Replace", this);
  ReplaceButton->setObjectName("Replace");
  ReplaceAllButton = new QPushButton("Replace &All", this);
  ReplaceAllButton->setObjectName("ReplaceAll");
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Cancel");

  auto* fields = new QGridLayout;
  // The labels' letters N and P differ from F, R, A and C on the buttons and the check box, so
  // each Alt key reaches one widget.
  auto* findLabel = new QLabel("Fi&nd what:", this);
  findLabel->setBuddy(FindText);
  auto* replaceLabel = new QLabel("Re&place with:", this);
  replaceLabel->setBuddy(ReplaceText);
  fields->addWidget(findLabel, 0, 0);
  fields->addWidget(FindText, 0, 1);
  fields->addWidget(replaceLabel, 1, 0);
  fields->addWidget(ReplaceText, 1, 1);
  fields->addWidget(MatchCase, 2, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {FindButton, ReplaceButton, ReplaceAllButton, cancel}) buttons->addWidget(b);
  buttons->addStretch();
  auto* all = new QHBoxLayout(this);
  // Both inner layouts were made without a parent; adding them here gives them their owner.
  all->addLayout(fields);
  all->addLayout(buttons);

  connect(FindButton, &QPushButton::clicked, this, [this] { Run(TReplaceAction::Find); });
  connect(ReplaceButton, &QPushButton::clicked, this, [this] { Run(TReplaceAction::Replace); });
  connect(ReplaceAllButton, &QPushButton::clicked, this, [this] { Run(TReplaceAction::ReplaceAll); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Can be called again while the dialog shows: the replacement and the case setting keep their last
// values.
void TRegistryReplaceDialog::Open(const std::string& text) {
  FindText->setText(QString::fromStdString(text));
  FindText->selectAll();
  show();
  raise();
  activateWindow();
  FindText->setFocus();
}

TRegistryFind TRegistryReplaceDialog::Request() const {
  TRegistryFind find;
  find.Text = FindText->text().toStdString();
  find.MatchCase = MatchCase->isChecked();
  return find;
}

std::string TRegistryReplaceDialog::Replacement() const { return ReplaceText->text().toStdString(); }

void TRegistryReplaceDialog::Run(TReplaceAction action) {
  const TRegistryFind find = Request();
  // An empty find text is dropped without a message, and so is a click when no callback was given.
  if (!find.Text.empty() && action_) action_(action, find, Replacement());
}

}  // namespace kv
