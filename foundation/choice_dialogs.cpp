/*
 * Packs a several-answer question into a TChoiceRequest, sends it through MessageBoxSeam and hands
 * the answer back as text. SelectChecks and SelectChoice compare the list lengths first and stop
 * with ShowError on a mismatch, so a request that goes out has one caption per key. The AtDefault
 * forms run the same calls under a TDefaultPlace, which works through the shared ChoiceX and
 * ChoiceY. AskImposeTemplate turns the returned key into an enum.
 */
#include "foundation/choice_dialogs.h"

#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/shell_services.h"

namespace kv {

namespace {

// Puts the dialog at the screen centre for one call; the remembered place
// comes back afterwards.
class TDefaultPlace {
 public:
  // The initialisers save the old pair before the body clears it; 0, 0 asks for the centre.
  TDefaultPlace() : x_(ChoiceX), y_(ChoiceY) { ChoiceX = ChoiceY = 0; }
  // Runs on an exception too, and overwrites any place the dialog stored while it was open.
  ~TDefaultPlace() {
    ChoiceX = x_;
    ChoiceY = y_;
  }
  TDefaultPlace(const TDefaultPlace&) = delete;
  TDefaultPlace& operator=(const TDefaultPlace&) = delete;

 private:
  int x_, y_;
};

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char LowerLetter(char c) { return IsUpperLetter(c) ? static_cast<char>(c + 32) : c; }

}  // namespace

std::string SelectChecks(const std::string& message, const std::string& letters,
                         const std::vector<std::string>& captions) {
  if (letters.size() != captions.size()) {
    ShowError("Wrong selection parameters:\r\n" + letters);
    return {};
  }
  TChoiceRequest r;
  r.Kind = TChoiceKind::Checks;
  r.Message = message;
  // One single-character key per letter, case kept: "aBc" gives "a", "B", "c".
  for (char c : letters) r.Keys.emplace_back(1, c);
  r.Captions = captions;
  std::string answer = MessageBoxSeam->SelectChoices(r);
  if (answer.empty()) return {};
  // Whatever the dialog gives back, the answer keeps the letters' order and
  // only their case can change.
  std::string result = letters;
  // Letters "aBc" with answer "Ab" give "Abc": a letter past the end of a short answer keeps its
  // case.
  for (size_t i = 0; i < result.size() && i < answer.size(); ++i) {
    result[i] = IsUpperLetter(answer[i]) ? UpperLetter(result[i]) : LowerLetter(result[i]);
  }
  return result;
}

std::string SelectChecksAtDefault(const std::string& message, const std::string& letters,
                                  const std::vector<std::string>& captions) {
  // Needs a name: an unnamed temporary would restore the place before the dialog opens.
  TDefaultPlace place;
  return SelectChecks(message, letters, captions);
}

std::string SelectChoice(const std::string& message, const std::vector<std::string>& keys,
                         const std::vector<std::string>& captions) {
  if (keys.size() != captions.size()) {
    ShowError("Wrong choices parameters");
    return {};
  }
  TChoiceRequest r;
  r.Kind = TChoiceKind::Choice;
  r.Message = message;
  r.Keys = keys;
  r.Captions = captions;
  return MessageBoxSeam->SelectChoices(r);
}

std::string SelectChoiceAtDefault(const std::string& message, const std::vector<std::string>& keys,
                                  const std::vector<std::string>& captions) {
  TDefaultPlace place;
  return SelectChoice(message, keys, captions);
}

TTemplateRemoval AskImposeTemplate() {
  const std::string answer =
      SelectChoice("How to eliminate the template?", {"I", "D"},
                   {"&Impose the template on elements that use it", "&Detach the template from elements that use it"});
  if (answer == "I") return TTemplateRemoval::Impose;
  if (answer == "D") return TTemplateRemoval::Detach;
  // The "" of a cancelled dialog ends up here.
  return TTemplateRemoval::Cancel;
}

}  // namespace kv
