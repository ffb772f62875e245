/*
 * Copies a mail question into a record for the free function that answers it, then hands the
 * resulting texts back.
 */
#include "shell/ui/mail_answer_service.h"

#include <QApplication>

#include "exchange/ui/mail_response_dialog.h"

namespace kv {

bool TMailAnswerService::AnswerQuestionByMail(TMailQuestion& q) {
  TFAQAnswer a;
  a.Name = q.Name;
  a.Address = q.Address;
  a.Subject = q.Subject;
  a.Date = q.Date;
  a.Question = q.Question;
  a.ReferenceBlock = q.ReferenceBlock;
  a.Element = q.Element;
  QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : owner_;
  const bool sent = kv::AnswerQuestionByMail(db_(), a, owner);
  // Both texts are copied back even when sent is false.
  q.Question = a.Question;
  q.Answer = a.Answer;
  return sent;
}

}  // namespace kv
