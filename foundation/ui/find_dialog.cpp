/*
 * Builds the modeless find dialog and turns its fields into a request for the owner. A click on
 * Find Next runs FindNext, which takes the fields through Request and passes them to the callback
 * given at construction. Cancel only hides the window, so the same dialog can be opened again with
 * its options kept. Open can also be called while it is showing; it then replaces the text and
 * brings the window to the front.
 */
#include "foundation/ui/find_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

TFindDialog::TFindDialog(QWidget* parent, std::function<void(const TFindRequest&)> find)
    : QDialog(parent), find_(std::move(find)) {
  setWindowTitle(QStringLiteral("Find"));
  setModal(false);

  auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
  text_ = new QLineEdit(this);
  text_->setObjectName("FindText");
  // A label cannot take the focus, so its Alt+N shortcut goes to the edit field.
  label->setBuddy(text_);
  matchCase_ = new QCheckBox(QStringLiteral("Match &case"), this);
  matchCase_->setObjectName("MatchCase");
  wholeWord_ = new QCheckBox(QStringLiteral("Match &whole word only"), this);
  wholeWord_->setObjectName("WholeWord");
  auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
  // Both buttons have the group box as parent, which makes them exclude each other.
  // SetDirectionEnabled also finds the box through this parent.
  up_ = new QRadioButton(QStringLiteral("&Up"), direction);
  up_->setObjectName("Up");
  down_ = new QRadioButton(QStringLiteral("&Down"), direction);
  down_->setObjectName("Down");
  down_->setChecked(true);
  auto* directionLayout = new QHBoxLayout(direction);
  directionLayout->addWidget(up_);
  directionLayout->addWidget(down_);

  findNext_ = new QPushButton(QStringLiteral("&Find Next"), this);
  findNext_->setObjectName("FindNext");
  findNext_->setDefault(true);
  // The field starts empty, and textChanged does not fire until it changes, so the first state is
  // set by hand.
  findNext_->setEnabled(false);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName("Cancel");

  auto* line = new QHBoxLayout;
  line->addWidget(label);
  line->addWidget(text_);
  auto* options = new QHBoxLayout;
  auto* checks = new QVBoxLayout;
  checks->addWidget(wholeWord_);
  checks->addWidget(matchCase_);
  options->addLayout(checks);
  options->addWidget(direction);
  auto* left = new QVBoxLayout;
  left->addLayout(line);
  left->addLayout(options);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(findNext_);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* all = new QHBoxLayout(this);
  all->addLayout(left);
  all->addLayout(buttons);

  connect(text_, &QLineEdit::textChanged, this, [this](const QString& t) { findNext_->setEnabled(!t.isEmpty()); });
  connect(findNext_, &QPushButton::clicked, this, &TFindDialog::FindNext);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFindDialog::Open(const std::string& text) {
  // Setting the text fires textChanged when it differs, so the Find Next button follows the preset
  // too.
  text_->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  text_->selectAll();
  show();
  raise();
  activateWindow();
  text_->setFocus();
}

TFindRequest TFindDialog::Request() const {
  return {text_->text().toUtf8().toStdString(), matchCase_->isChecked(), wholeWord_->isChecked(), up_->isChecked()};
}

void TFindDialog::SetDirectionEnabled(bool enabled) { up_->parentWidget()->setEnabled(enabled); }

void TFindDialog::FindNext() {
  const TFindRequest request = Request();
  // Keeps the promise that a request's text is never empty, and calling an empty std::function
  // would throw.
  if (!request.Text.empty() && find_) find_(request);
}

}  // namespace kv
