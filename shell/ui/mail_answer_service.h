#pragma once
// The element window's answers by mail, served by the "E-mail Response"
// dialog on the open collection.
#include <functional>

#include "element_window/mail_answer.h"

class QWidget;

namespace kv {

class TDatabase;

class TMailAnswerService final : public IMailAnswer {
 public:
  TMailAnswerService(std::function<TDatabase&()> db, QWidget* owner) : db_(std::move(db)), owner_(owner) {}
  bool AnswerQuestionByMail(TMailQuestion& question) override;

 private:
  std::function<TDatabase&()> db_;
  QWidget* owner_;
};

}  // namespace kv
