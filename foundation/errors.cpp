// Provisional routing: straight to the message box. The full routing through
// the progress box and the report file replaces this.
#include "foundation/errors.h"

#include "foundation/message_box.h"

namespace kv {

bool DebugMode = false;

namespace {
int Box(TMsgKind kind, const std::string& caption, const std::string& text, const std::string& url = {}) {
  TMsgRequest r;
  r.Kind = kind;
  r.Caption = caption;
  r.Text = text;
  r.Url = url;
  return MessageBoxSeam->Show(r);
}
}  // namespace

void ShowError(const std::string& text) { Box(TMsgKind::Error, "Error!", text); }
void ShowExceptionError(const std::string& text, const std::exception* e) {
  ShowError(e ? text + "\r\n" + e->what() : text);
}
void ShowInformation(const std::string& text) { Box(TMsgKind::Information, "Information", text); }
void ShowErrorWithLink(const std::string& text, const std::string& url) {
  Box(TMsgKind::ErrorLink, "Error!", text, url);
}
void ShowInformationAt(int left, int top, const std::string& text) {
  TMsgRequest r;
  r.Kind = TMsgKind::InformationAt;
  r.Caption = "Information";
  r.Text = text;
  r.Left = left;
  r.Top = top;
  MessageBoxSeam->Show(r);
}
void ShowInformationWithLink(const std::string& text, const std::string& url) {
  Box(TMsgKind::InformationLink, "Information", text, url);
}
void ShowFatalError(const std::string& text, const std::exception* e) {
  Box(TMsgKind::Fatal, "Fatal Error!!!", e ? text + "\r\n" + e->what() : text);
}
void ReportBug(const std::string& text) {
  if (DebugMode) ShowError(text);
}
bool ReportMissingFile(const std::string&, const std::string&) { return false; }
void ShowCountMismatch(const std::string& what, long long expected, long long found) {
  ShowError("Wrong " + what + " count\r\nExpected=" + std::to_string(expected) +
            "\r\nFound=" + std::to_string(found));
}
void ShowShellExecuteError(int code, const std::string& fileName) {
  ShowError("Shell Execute Error #" + std::to_string(code) + "\r\nFile: " + fileName);
}
void ShowUpgradeInfo(const std::string& text) { ShowInformation(text); }
void ShowWaitHint(const std::string&) {}

int AskYesNo(const std::string& text) { return Box(TMsgKind::YesNo, "Question", text); }
int AskYesNoCancel(const std::string& text) { return Box(TMsgKind::YesNoCancel, "Question", text); }
int AskYesNoCancelDefaultNo(const std::string& text) {
  return Box(TMsgKind::YesNoCancelDefaultNo, "Question", text);
}
int AskYesNoCancelAll(const std::string& text) {
  return MessageBoxSeam->Confirm(text, cbYes | cbNo | cbCancel | cbAll);
}

}  // namespace kv
