/*
 * Supplies the message box used until another is installed: it prints texts to standard error and
 * answers at once, without waiting for anyone. Show takes its answer from SafestAnswer, Confirm
 * from the buttons offered.
 */
#include "foundation/message_box.h"

#include <cstdio>

namespace kv {

namespace {
class THeadlessMessageBox final : public IMessageBox {
 public:
  TModalResult Show(const TMsgRequest& r) override {
    std::fprintf(stderr, "[%s] %s\n", r.Caption.c_str(), r.Text.c_str());
    return SafestAnswer(r.Kind);
  }
  TModalResult Confirm(const std::string& text, unsigned buttons) override {
    std::fprintf(stderr, "[Confirm] %s\n", text.c_str());
    // Yes, No and Cancel (1 + 2 + 4 = 7) give mrCancel; Yes and No (3) give mrNo.
    return (buttons & cbCancel) ? mrCancel : mrNo;
  }
  void PlainMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  // Reads as cancelled; the caller's value stays untouched.
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  std::string SelectChoices(const TChoiceRequest& r) override {
    std::fprintf(stderr, "[%s] %s\n", r.Kind == TChoiceKind::Checks ? "Select" : "Choices", r.Message.c_str());
    return {};  // cancelled
  }
};
THeadlessMessageBox headless;
}  // namespace

TSeam<IMessageBox> MessageBoxSeam(&headless);

TModalResult SafestAnswer(TMsgKind kind) {
  // A new kind that asks a question needs its own case, or it falls to mrNone.
  switch (kind) {
    case TMsgKind::YesNo:
      return mrNo;
    case TMsgKind::YesNoCancel:
    case TMsgKind::YesNoCancelDefaultNo:
      return mrCancel;
    case TMsgKind::Fatal:
      return mrYes;  // Continue: never halt a headless run on its own
    default:
      return mrNone;
  }
}

}  // namespace kv
