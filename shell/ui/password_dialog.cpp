/*
 * Builds a modal password prompt and handles its two endings. Both buttons lead to the overridden
 * slots, which empty the edit before QDialog closes anything, and the caller's check decides
 * whether OK ends the dialog or leaves it open for another try.
 */
#include "shell/ui/password_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ui/window_placement_ui.h"
#include "platform/codepage.h"

namespace kv {

TPasswordDlg::TPasswordDlg(const std::string& request, std::function<bool(const std::string&)> accept,
                           QWidget* owner)
    : QDialog(owner), accept_(std::move(accept)) {
  setObjectName("PasswordDlg");
  PlaceWhenShown(this);
  setWindowTitle("Password");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(true);
  PasswordCommand = new QLabel(request.empty() ? QString("Enter password:") : AnsiToQString(request), this);
  PasswordCommand->setObjectName("PasswordCommand");
  PasswordEdit = new QLineEdit(this);
  PasswordEdit->setObjectName("PasswordEdit");
  PasswordEdit->setEchoMode(QLineEdit::Password);
  PasswordEdit->setMinimumWidth(240);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  // Enter in the edit clicks this button, so the keyboard goes through accept() as the mouse does.
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &TPasswordDlg::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PasswordCommand);
  layout->addWidget(PasswordEdit);
  layout->addLayout(buttons);
}

void TPasswordDlg::accept() {
  // The text leaves the edit whatever the check says.
  const std::string typed = PasswordEdit->text().toStdString();
  PasswordEdit->clear();
  // The function is tested first because calling an empty one throws std::bad_function_call;
  // without a check no text is accepted.
  if (accept_ && accept_(typed)) QDialog::accept();
}

// QDialog also calls this for Esc, so that way out empties the edit too.
void TPasswordDlg::reject() {
  PasswordEdit->clear();
  QDialog::reject();
}

}  // namespace kv
