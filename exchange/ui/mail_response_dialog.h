#pragma once
// "E-mail Response": the answer to a user's question, sent by mail and kept
// as an entry of the user's FAQ page.
#include <QDialog>

#include "exchange/mail_helpers.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace kv {

class TDatabase;

class TEMDlg : public QDialog {
  Q_OBJECT

 public:
  TEMDlg(TDatabase& db, TFAQAnswer answer, QWidget* parent);
  const TFAQAnswer& Answer() const { return answer_; }

 protected:
  void done(int result) override;

 private:
  void OKClick();
  void ChooseFAQPathClick();

  TDatabase& db_;
  TFAQAnswer answer_;
  bool sent_ = false;
  bool edited_ = false;  // question or answer typed and not sent
  QLineEdit* name_;
  QComboBox* address_;
  QLineEdit* sender_;
  QLineEdit* subject_;
  QPlainTextEdit* question_;
  QPlainTextEdit* answerEdit_;
  QLineEdit* faqPath_;
};

// The dialog on the question; afterwards the edited question and the answer
// are in a. True when the answer was sent.
bool AnswerQuestionByMail(TDatabase& db, TFAQAnswer& a, QWidget* parent);

}  // namespace kv
