#pragma once
// The answer to a question by mail ("E-mail Response"): the element window
// hands over the question and whom to answer; the dialog (a later module)
// takes the answer, keeps the FAQ entry and sends the mail.
#include <cstdint>
#include <string>

#include "foundation/seam.h"

namespace kv {

struct TMailQuestion {
  std::string Name;      // the asker, from the reference
  std::string Address;
  std::string Subject;
  std::string Date;
  std::string Question;  // edited in the dialog
  std::string Answer;    // typed in the dialog
  std::string ReferenceBlock;  // the reference in mail form
  int32_t Element = 0;
};

class IMailAnswer {
 public:
  virtual ~IMailAnswer() = default;
  // Shows the dialog; true when the answer was sent.
  virtual bool AnswerQuestionByMail(TMailQuestion& question) = 0;
};
extern TSeam<IMailAnswer> MailAnswerSeam;

}  // namespace kv
