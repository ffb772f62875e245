#pragma once
// The one error path. Every operation that fails reports here; nothing else
// shows error or information texts. A report goes to the log of the open main
// progress box, else to the open report file, else to the program's message
// box (through MessageBoxSeam). A failure while displaying falls back to the
// platform's plain message box, so no message is lost silently.
#include <cstdint>
#include <exception>
#include <string>

#include "foundation/message_box.h"

namespace kv {

// --- Message routing ---
void ShowError(const std::string& text);
// Text, a line break and the exception's message (when one is given).
void ShowExceptionError(const std::string& text, const std::exception* e = nullptr);
inline void ShowExceptionError(const std::string& text, const std::exception& e) {
  ShowExceptionError(text, &e);
}
void ShowInformation(const std::string& text);
// With a report file open: ShowInformation; else the error box with a link.
void ShowErrorWithLink(const std::string& text, const std::string& url);
// Always a box, never routed.
void ShowInformationAt(int left, int top, const std::string& text);
void ShowInformationWithLink(const std::string& text, const std::string& url);
// A fatal error: the user chooses Continue (returns) or Abort (the termination
// record is written and the program halts through ShellSeam->HaltProgram).
void ShowFatalError(const std::string& text, const std::exception* e = nullptr);
inline void ShowFatalError(const std::string& text, const std::exception& e) { ShowFatalError(text, &e); }
// Internal inconsistencies; only with DebugMode on.
void ReportBug(const std::string& text);
// False when the file exists; else "Cannot find <what> file:" and true.
bool ReportMissingFile(const std::string& what, const std::string& path);
void ShowCountMismatch(const std::string& what, long long expected, long long found);
void ShowShellExecuteError(int code, const std::string& fileName);
void ShowUpgradeInfo(const std::string& text);
// "Please wait: <text>..." in the status bar's hint; "" clears it.
void ShowWaitHint(const std::string& text);

// --- Questions, answered with modal results (message_box.h) ---
TModalResult AskYesNo(const std::string& text);
TModalResult AskYesNoCancel(const std::string& text);
TModalResult AskYesNoCancelDefaultNo(const std::string& text);
TModalResult AskYesNoCancelAll(const std::string& text);

// --- The program's own message box, variant by variant ---
TModalResult MsgDlgYesNo(const std::string& text);
TModalResult MsgDlgYesNoCancel(const std::string& text);
TModalResult MsgDlgYesNoCancelDefaultNo(const std::string& text);
void MsgDlgInformation(const std::string& text);
void MsgDlgInformationAt(int left, int top, const std::string& text);
void MsgDlgInformationLink(const std::string& text, const std::string& url);
void MsgDlgError(const std::string& text);
void MsgDlgErrorLink(const std::string& text, const std::string& url);
TModalResult MsgDlgFatal(const std::string& text);  // mrYes Continue, mrNo Abort

// --- Termination record (section "Termination" of the program settings) ---
// Swallow every failure: the program may be ending.
void WriteTerminationRecord(const std::string& message);
// Returns the stored error flag and clears it (unless the settings file is
// read-only), so that a record is reported once.
bool ReadTerminationRecord(std::string& collection, std::string& message);

// --- Number and range input (the one-line input box) ---
bool GetValue(const std::string& prompt, double& value, uint8_t decimals, double min, double max);
bool GetIntValue(const std::string& prompt, int32_t& value, double min, double max);
bool InputRange(int32_t& from, int32_t& to, int32_t min, int32_t max);
// "20-5" gives 5..20, "n" gives n..max, "" gives min..max; always true.
bool ParseRange(const std::string& text, int32_t& from, int32_t& to, int32_t min, int32_t max);
// Fills an empty addressee with source when source holds an "@".
void GuessEMailAddress(std::string& addressee, const std::string& source);

// The "Debugging version" option: enables ReportBug.
extern bool DebugMode;
// Where the Report button and ReportBug send bug reports.
extern std::string BugReportAddress;

}  // namespace kv
