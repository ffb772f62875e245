// "E-mail Response": the fragment being answered as the question, and the
// answer typed under it.
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "element_window/ui/dialog_buttons.h"
#include "element_window/ui/el_wind_form.h"

namespace kv {

// The dialog opens with the caller's question prefilled and editable, while text already in answer
// is not shown. Both strings are written only after OK, so leaving the dialog another way returns
// false with the caller's values untouched.
bool TElWindForm::AskMailResponse(std::string& question, std::string& answer) {
  QDialog dialog(this);
  dialog.setObjectName("MailResponseDlg");
  dialog.setWindowTitle("E-mail Response");
  // The edits get no parent here; adding them to the layout makes the dialog their owner.
  auto* questionEdit = new QPlainTextEdit(QString::fromStdString(question));
  questionEdit->setObjectName("QuestionMemo");
  auto* answerEdit = new QPlainTextEdit;
  answerEdit->setObjectName("AnswerMemo");
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("Question:"));
  layout->addWidget(questionEdit);
  layout->addWidget(new QLabel("Answer:"));
  layout->addWidget(answerEdit);
  layout->addWidget(OkCancelButtons(&dialog));
  answerEdit->setFocus();
  if (dialog.exec() != QDialog::Accepted) return false;
  question = questionEdit->toPlainText().toStdString();
  answer = answerEdit->toPlainText().toStdString();
  return true;
}

}  // namespace kv
