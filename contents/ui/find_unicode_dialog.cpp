// The "Find Unicode" dialog.
#include "contents/ui/find_unicode_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "contents/find_request.h"
#include "contents/search_settings.h"
#include "foundation/errors.h"

namespace kv {

// Tab is set to change focus in both editors, since a multi-line editor would otherwise take it as
// text and the keyboard could not move on. Enter stays a line break inside the editors, so the
// default button answers it only when the focus is elsewhere.
TFindUnicodeDialog::TFindUnicodeDialog(QWidget* owner) : QDialog(owner) {
  setObjectName("FindUnicodeDlg");
  setWindowTitle("Find Unicode");
  html_ = new QTextEdit;
  html_->setObjectName("HTMLText");
  html_->setAcceptRichText(true);
  html_->setTabChangesFocus(true);
  auto* htmlLabel = new QLabel("HTML/Unicode");
  htmlLabel->setBuddy(html_);
  plain_ = new QPlainTextEdit;
  plain_->setObjectName("FindText1");
  plain_->setTabChangesFocus(true);
  plain_->setFixedHeight(48);
  auto* plainLabel = new QLabel("UTF8/OEM");
  plainLabel->setBuddy(plain_);
  auto* find = new QPushButton("Find");
  find->setObjectName("Find");
  find->setDefault(true);
  auto* cancel = new QPushButton("Cancel");
  cancel->setObjectName("Cancel");

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(find);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  // The HTML control sits in a panel with a margin of its own.
  auto* panel = new QVBoxLayout;
  panel->setContentsMargins(5, 5, 5, 5);
  panel->addWidget(htmlLabel);
  panel->addWidget(html_, 1);
  layout->addLayout(panel, 1);
  layout->addWidget(plainLabel);
  layout->addWidget(plain_);
  layout->addLayout(buttons);
  resize(420, 260);

  connect(find, &QPushButton::clicked, this, &TFindUnicodeDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Only the HTML control is refilled; the plain field keeps what it held. The text goes in as plain
// text, so angle brackets in a selection are shown literally and not read as markup. The search
// text is set here already, before "Find" is pressed.
void TFindUnicodeDialog::Present(const std::string& text) {
  html_->clear();
  html_->setPlainText(QString::fromStdString(text));
  SearchSettings.SearchText = CutAtCharacter(text);
}

// Every showing starts in the HTML control, whichever control had the focus when the dialog was
// last closed.
void TFindUnicodeDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  html_->setFocus();
}

void TFindUnicodeDialog::accept() {
  // Both fields are handed over together; a true result brings the notice about the two modes. The
  // dialog closes as accepted either way.
  if (TakeUnicodeFind(html_->toPlainText().toStdString(), plain_->toPlainText().toStdString(), SearchSettings))
    ShowInformation("Cannot search in two modes\r\nUnicode mode will be used");
  QDialog::accept();
}

}  // namespace kv
