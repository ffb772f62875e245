#include "element_window/mail_answer.h"

#include "foundation/errors.h"

namespace kv {

namespace {

// Without the program's windows no answer can be typed.
class TNoMailAnswer final : public IMailAnswer {
 public:
  bool AnswerQuestionByMail(TMailQuestion&) override {
    ShowError("Cannot answer by mail here: the E-mail Response dialog is not available");
    return false;
  }
};

TNoMailAnswer NoMailAnswer;

}  // namespace

TSeam<IMailAnswer> MailAnswerSeam{&NoMailAnswer};

}  // namespace kv
