/*
 * Lets the user answer a question by mail: OKClick checks the FAQ path, copies the fields into
 * answer_ and hands them to SendFAQAnswer. Both accept and reject end in done, the one place that
 * decides whether the dialog may close. The sender's name and the FAQ path are kept in the
 * collection's settings, so they are proposed again next time.
 */
#include "exchange/ui/mail_response_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "collection/database.h"
#include "foundation/errors.h"
#include "foundation/file_selection.h"
#include "platform/codepage.h"

namespace kv {

namespace {


}  // namespace

// The fields are filled from answer_, since the parameter has already been moved from.
TEMDlg::TEMDlg(TDatabase& db, TFAQAnswer answer, QWidget* parent) : QDialog(parent), db_(db), answer_(std::move(answer)) {
  setObjectName("EMDlg");
  setWindowTitle("E-mail Response");
  name_ = new QLineEdit(StoredToQString(answer_.Name));
  name_->setObjectName("NameL");
  address_ = new QComboBox;
  address_->setObjectName("AddrCombo");
  address_->setEditable(true);
  address_->setEditText(StoredToQString(answer_.Address));
  address_->setToolTip("Address to which e-mail will be sent");
  sender_ = new QLineEdit(StoredToQString(db_.Settings.MailUser));
  sender_->setObjectName("SenderNameL");
  subject_ = new QLineEdit(StoredToQString(answer_.Subject));
  subject_->setObjectName("SubjectL");
  question_ = new QPlainTextEdit(StoredToQString(answer_.Question));
  question_->setObjectName("Question");
  answerEdit_ = new QPlainTextEdit;
  answerEdit_->setObjectName("Answer");
  faqPath_ = new QLineEdit(StoredToQString(db_.Settings.FAQFile));
  faqPath_->setObjectName("FAQPath");
  faqPath_->setToolTip("Path to the FAQ file (HTML)");
  auto* choose = new QToolButton;
  choose->setObjectName("ChooseFAQPath");
  choose->setText("...");
  choose->setToolTip("Select the FAQ file (HTML)");
  auto* faqRow = new QHBoxLayout;
  faqRow->addWidget(faqPath_);
  faqRow->addWidget(choose);
  auto* form = new QFormLayout;
  form->addRow("Addressee:", name_);
  form->addRow("Send to:", address_);
  form->addRow("Sender:", sender_);
  form->addRow("Subject:", subject_);
  form->addRow("Question:", question_);
  form->addRow("Answer:", answerEdit_);
  form->addRow("FAQ:", faqRow);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OK");
  buttons->button(QDialogButtonBox::Ok)->setText("&OK");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("Cancel");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OKClick(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(choose, &QToolButton::clicked, this, [this] { ChooseFAQPathClick(); });
  // Connected after the question has been filled in, so that only later changes count as edits and
  // an untouched dialog closes without asking.
  for (QPlainTextEdit* memo : {question_, answerEdit_})
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { edited_ = true; });
  answerEdit_->setFocus();
  resize(520, 520);
}

void TEMDlg::ChooseFAQPathClick() {
  const std::string file = BrowseForNewFile(QStringToStored(faqPath_->text()), "faq.htm", TFileKindSet{1u << fkHTML});
  if (!file.empty()) faqPath_->setText(StoredToQString(file));
}

// A FAQ path that fails the check returns before a setting or field is taken over, and the dialog
// stays open. An empty path passes the check.
void TEMDlg::OKClick() {
  const std::string faq = QStringToStored(faqPath_->text());
  // The FAQ file is the user's own web page: nothing else is appended to.
  if (!faq.empty() && !IsFAQFileName(faq)) {
    ShowError("The FAQ file must be an HTML file (.htm or .html)\r\nFile: " + faq);
    return;
  }
  db_.Settings.FAQFile = faq;
  answer_.Name = QStringToStored(name_->text());
  answer_.Address = QStringToStored(address_->currentText());
  answer_.SenderName = QStringToStored(sender_->text());
  answer_.Subject = QStringToStored(subject_->text());
  answer_.Question = QStringToStored(question_->toPlainText());
  answer_.Answer = QStringToStored(answerEdit_->toPlainText());
  std::string temp;
  // A collection that may not be written gets no copy in its temporary folder.
  if (!db_.MayWrite(TWriteKind::Learning) || !db_.GetTempFolder(temp)) temp.clear();
  sent_ = SendFAQAnswer(answer_, faq, temp);
  if (sent_) {
    edited_ = false;
    accept();
  } else {
    reject();  // asks whether to abandon the answer
  }
}

// Returning without calling the base class keeps the dialog open with its text, and anything but
// Yes does so. After a failed sending edited_ is still set if something was typed, so the question
// comes up through reject; a successful one arrives as Accepted and is not asked about. The
// sender's name is stored even when the dialog stays open.
void TEMDlg::done(int result) {
  db_.Settings.MailUser = QStringToStored(sender_->text());
  if (result != Accepted && edited_ && AskYesNoCancel("Abandon message?") != mrYes)
    return;
  QDialog::done(result);
}

// Only question and answer go back to the caller; a changed name, address or subject stays in the
// dialog. answer_ is filled in OKClick, so texts typed and then cancelled do not reach a, while
// those of a failed sending do.
bool AnswerQuestionByMail(TDatabase& db, TFAQAnswer& a, QWidget* parent) {
  TEMDlg dialog(db, a, parent);
  const bool sent = dialog.exec() == QDialog::Accepted;
  a.Question = dialog.Answer().Question;
  a.Answer = dialog.Answer().Answer;
  return sent;
}

}  // namespace kv
