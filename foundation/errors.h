#pragma once
// The one error path. Every operation that fails reports here; nothing else
// shows error or information texts. A report goes to the log of the open main
// progress box, else to the open report file, else to the program's message
// box (through MessageBoxSeam).
#include <exception>
#include <string>

namespace kv {

void ShowError(const std::string& text);
// Text, a line break and the exception's message (when one is given).
void ShowExceptionError(const std::string& text, const std::exception* e = nullptr);
inline void ShowExceptionError(const std::string& text, const std::exception& e) {
  ShowExceptionError(text, &e);
}
void ShowInformation(const std::string& text);
void ShowErrorWithLink(const std::string& text, const std::string& url);
void ShowInformationAt(int left, int top, const std::string& text);
void ShowInformationWithLink(const std::string& text, const std::string& url);
// A fatal error: the user chooses Continue (returns) or Abort (the termination
// record is written and the program halts through the shell).
void ShowFatalError(const std::string& text, const std::exception* e = nullptr);
inline void ShowFatalError(const std::string& text, const std::exception& e) { ShowFatalError(text, &e); }
void ReportBug(const std::string& text);
bool ReportMissingFile(const std::string& what, const std::string& path);
void ShowCountMismatch(const std::string& what, long long expected, long long found);
void ShowShellExecuteError(int code, const std::string& fileName);
void ShowUpgradeInfo(const std::string& text);
void ShowWaitHint(const std::string& text);

// Questions. Results are TModalResult values (message_box.h).
int AskYesNo(const std::string& text);
int AskYesNoCancel(const std::string& text);
int AskYesNoCancelDefaultNo(const std::string& text);
int AskYesNoCancelAll(const std::string& text);

// The "Debugging version" option: enables ReportBug.
extern bool DebugMode;

}  // namespace kv
