/*
 * Takes the program's messages, questions and number prompts to wherever they can be shown.
 * ShowError and ShowInformation prefer an open progress box, then the report file, then a message
 * box, and most other reports end in one of these two. The MsgDlg functions fill a request and
 * pass it to MessageBoxSeam through Box. When a route throws, the text goes to DisplayFallback, so
 * that reporting a problem does not raise another. A fatal error can also leave a termination
 * record in the program settings, which ReadTerminationRecord returns and resets later.
 */
#include "foundation/errors.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "foundation/collection_info.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "foundation/rounding.h"
#include "foundation/shell_services.h"
#include "foundation/conversions.h"
#include "foundation/file_ops.h"
#include "foundation/text_utils.h"
#include "platform/ini_file.h"

namespace kv {

// While this is false, ReportBug drops its text without a trace.
bool DebugMode = false;
std::string BugReportAddress = "bugs@kelvandor.invalid";

namespace {

const char* const kLineBreak = "\r\n";
// The settings section shared by the writer and the reader of the termination record; both must
// use the same name.
const char* const kTermination = "Termination";

// Set while a line goes to the report file: a report raised by that write
// must not be routed to the report file again (it would recurse for ever).
bool writingReportLine = false;

// The flag is cleared on the throwing path too. If it stayed set after a failed write, ShowError
// and ShowInformation would open boxes for the rest of a run that reports to a file.
void WriteReportLineGuarded(const std::string& line) {
  writingReportLine = true;
  try {
    WriteReportLine(line);
  } catch (...) {
    writingReportLine = false;
    throw;
  }
  writingReportLine = false;
}

// The last resort: the platform's plain box, else standard error.
void DisplayFallback(const char* number, const std::string& text) {
  // The number tells which route failed: 2 for the boxes with a link, 1 for the other callers.
  std::string message = std::string("Internal display error #") + number + kLineBreak + text;
  try {
    MessageBoxSeam->PlainMessage(message);
  } catch (...) {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

// Left and top stay -1 for the kinds that have no position of their own; only MsgDlgInformationAt
// passes them.
TModalResult Box(TMsgKind kind, const std::string& caption, const std::string& text,
        const std::string& url = {}, int left = -1, int top = -1) {
  TMsgRequest r;
  r.Kind = kind;
  r.Caption = caption;
  r.Text = text;
  r.Url = url;
  r.Left = left;
  r.Top = top;
  return MessageBoxSeam->Show(r);
}

void UpdateAboutBox() { ShellSeam->UpdateAboutBox(); }

// Fixed-point text with a decimal point whatever the locale.
std::string FormatFixed(double value, int decimals) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  // A value too long for the buffer falls back to std::to_string, which ignores decimals: 1e70
  // needs 71 digits and the buffer holds 64.
  if (r.ec != std::errc()) return std::to_string(value);
  return std::string(buf, r.ptr);
}

// The number of a range token: fallback when it is not a number, clamped to
// [min, max] and rounded.
int32_t RangeBound(const std::string& token, int32_t fallback, int32_t min, int32_t max) {
  double v;
  int code;
  ValDecimal(token, v, code);
  if (code != 0) return fallback;
  // Clamping comes before the cast, so a huge number cannot overflow int32_t: 99999999999 with a
  // max of 500 gives 500.
  if (v < min) v = min;
  if (v > max) v = max;
  return static_cast<int32_t>(RoundHalfEven(v));
}

}  // namespace

// --- Routing ---

void ShowError(const std::string& text) {
  try {
    if (ProgressBox) {
      ProgressBox->AddMessage(text, true);
    } else if (ReportToFile && !writingReportLine) {
      // There is no progress box at this point, so ShowInformation goes on to the report file, and
      // it handles a failed write itself.
      ShowInformation(text);
    } else {
      MsgDlgError(text);
      UpdateAboutBox();
    }
  } catch (...) {
    DisplayFallback("1", text);
  }
}

void ShowExceptionError(const std::string& text, const std::exception* e) {
  // Without an exception the text is shown alone, with no empty line after it.
  ShowError(e ? text + kLineBreak + e->what() : text);
}

void ShowInformation(const std::string& text) {
  try {
    // An open progress box wins over the report file. A message raised while a report line is
    // being written fails the second test and ends in a box.
    if (ProgressBox) {
      ProgressBox->AddMessage(text, false);
    } else if (ReportToFile && !writingReportLine) {
      WriteReportLineGuarded(text);
    } else {
      MsgDlgInformation(text);
      UpdateAboutBox();
    }
  } catch (...) {
    DisplayFallback("1", text);
  }
}

void ShowErrorWithLink(const std::string& text, const std::string& url) {
  try {
    // The report file route drops the url. Otherwise the box opens even while a progress box is
    // up, because only ShowInformation looks for one.
    if (ReportToFile && !writingReportLine) {
      ShowInformation(text);
    } else {
      MsgDlgErrorLink(text, url);
      UpdateAboutBox();
    }
  } catch (...) {
    DisplayFallback("2", text);
  }
}

void ShowInformationAt(int left, int top, const std::string& text) {
  try {
    // Neither the progress box nor ReportToFile is consulted here: the text goes straight to a
    // box.
    MsgDlgInformationAt(left, top, text);
  } catch (...) {
    DisplayFallback("1", text);
  }
}

void ShowInformationWithLink(const std::string& text, const std::string& url) {
  try {
    MsgDlgInformationLink(text, url);
  } catch (...) {
    DisplayFallback("2", text);
  }
}

void ShowFatalError(const std::string& text, const std::exception* e) {
  const std::string message = e ? text + kLineBreak + e->what() : text;
  // A run that reports to a file gets no question and is not halted. Control returns to the
  // caller, which must cope with going on after the fault.
  if (ReportToFile) {
    ShowInformation(message);
    return;
  }
  // While the repair runs, its log takes the fault as one more problem: a
  // box sending the user to the repair would only stop it.
  if (RepairRunning && ProgressBox) {
    ShowError(message);
    return;
  }
  // Yes means carry on. If the box itself throws, this value stands, so a display failure does not
  // halt the program.
  int answer = mrYes;
  try {
    answer = MsgDlgFatal("Fatal error!" + std::string(kLineBreak) + kLineBreak + message + kLineBreak +
                         kLineBreak + "Choose Abort to halt Kelvandor" + kLineBreak +
                         "Then use File > Repair collection (Ctrl+F12)!!!");
  } catch (...) {
    DisplayFallback("1", message);
  }
  // The halting choice, called Abort in the text above, arrives as mrNo. The record must be
  // written first, since nothing after HaltProgram runs in the program.
  if (answer == mrNo) {
    WriteTerminationRecord(message);
    ShellSeam->HaltProgram();  // does not return in the program
    return;
  }
  UpdateAboutBox();
}

void ReportBug(const std::string& text) {
  if (!DebugMode) return;
  // This writes to the report file directly, even when a progress box is open, unlike ShowError.
  if (ReportToFile) {
    try {
      WriteReportLineGuarded("Bug: " + text);
    } catch (...) {
      DisplayFallback("1", "Bug: " + text);
    }
  } else {
    ShowError("Bug in Kelvandor! Please report to " + BugReportAddress + "!" + kLineBreak +
              "   Problem: " + text);
  }
}

// True means the file is missing and has been reported, so callers stop on true, not on false.
bool ReportMissingFile(const std::string& what, const std::string& path) {
  const bool missing = !FileExistsPlain(path);
  if (missing) ShowError("Cannot find " + what + " file:" + kLineBreak + path);
  UpdateAboutBox();
  return missing;
}

void ShowCountMismatch(const std::string& what, long long expected, long long found) {
  ShowError("Wrong " + what + " count" + kLineBreak + "Expected=" + std::to_string(expected) +
            kLineBreak + "Found=" + std::to_string(found));
}

void ShowShellExecuteError(int code, const std::string& fileName) {
  static const std::pair<int, const char*> kTexts[] = {
      {1, "Invalid function: "},
      {2, "File not found: "},
      {3, "Path not found: "},
      {4, "Too many open files: "},
      {5, "Access denied: "},
      {6, "Invalid handle: "},
      {7, "Storage control blocks were destroyed: "},
      {8, "Not enough memory to execute: "},
      {9, "Invalid storage control block: "},
      {10, "Wrong environment: "},
      {11, "Bad format: "},
      {12, "Invalid access code: "},
      {13, "Invalid data: "},
      {14, "Out of memory: "},
      {15, "Invalid drive: "},
      {18, "No more files: "},
      {26, "Sharing violation: "},
      {27, "Wrong association: "},
      {29, "The DDE transaction failed: "},
      {31, "No association: "},
      {32, "DLL missing to execute "},
  };
  // A code outside the table, such as 16, falls through to the general message that carries its
  // number.
  for (const auto& [c, t] : kTexts)
    if (c == code) return ShowError(t + fileName);
  ShowError("Shell Execute Error #" + std::to_string(code) + kLineBreak + "File: " + fileName);
}

void ShowUpgradeInfo(const std::string& text) {
  ShowInformation("Upgrading to " + ShellSeam->GetProgramVersion() + kLineBreak + text);
}

void ShowWaitHint(const std::string& text) {
  // An empty text clears the hint bar; "sorting" shows as "Please wait: sorting...".
  ShellSeam->SetHintBar(text.empty() ? std::string() : "Please wait: " + text + "...");
}

// --- Questions ---

TModalResult AskYesNo(const std::string& text) {
  // Questions need an answer, so they go to a box whatever the progress box or ReportToFile says.
  const TModalResult r = MsgDlgYesNo(text);
  UpdateAboutBox();
  return r;
}
TModalResult AskYesNoCancel(const std::string& text) {
  const TModalResult r = MsgDlgYesNoCancel(text);
  UpdateAboutBox();
  return r;
}
TModalResult AskYesNoCancelDefaultNo(const std::string& text) {
  const TModalResult r = MsgDlgYesNoCancelDefaultNo(text);
  UpdateAboutBox();
  return r;
}
TModalResult AskYesNoCancelAll(const std::string& text) {
  // The buttons are passed as a set through Confirm instead of a message kind through Box.
  const TModalResult r = MessageBoxSeam->Confirm(text, cbYes | cbNo | cbCancel | cbAll);
  UpdateAboutBox();
  return r;
}

// --- Box variants ---

TModalResult MsgDlgYesNo(const std::string& text) { return Box(TMsgKind::YesNo, "Question", text); }
TModalResult MsgDlgYesNoCancel(const std::string& text) { return Box(TMsgKind::YesNoCancel, "Question", text); }
TModalResult MsgDlgYesNoCancelDefaultNo(const std::string& text) {
  return Box(TMsgKind::YesNoCancelDefaultNo, "Question", text);
}
void MsgDlgInformation(const std::string& text) { Box(TMsgKind::Information, "Information", text); }
void MsgDlgInformationAt(int left, int top, const std::string& text) {
  Box(TMsgKind::InformationAt, "Information", text, {}, left, top);
}
void MsgDlgInformationLink(const std::string& text, const std::string& url) {
  Box(TMsgKind::InformationLink, "Information", text, url);
}
void MsgDlgError(const std::string& text) { Box(TMsgKind::Error, "Error!", text); }
void MsgDlgErrorLink(const std::string& text, const std::string& url) {
  Box(TMsgKind::ErrorLink, "Error!", text, url);
}
TModalResult MsgDlgFatal(const std::string& text) { return Box(TMsgKind::Fatal, "Fatal Error!!!", text); }

// --- Termination record ---

void WriteTerminationRecord(const std::string& message) {
  // Failures are swallowed because the caller is about to halt the program, and a settings error
  // must not prevent that.
  try {
    TIniFile* ini = ShellSeam->ProgramSettings();
    if (!ini) return;
    std::string m = message;
    // An INI value takes one line, so the line breaks of the message are replaced.
    RemoveLineBreaks(m, " | ");
    ini->WriteBool(kTermination, "Error", true);
    ini->WriteString(kTermination, "Message", m);
    if (CollectionInfoSeam->CollectionOpen())
      ini->WriteString(kTermination, "Collection", CollectionInfoSeam->CollectionPath());
    ini->UpdateFile();  // the program halts next: nothing else would write it
  } catch (...) {
  }
}

bool ReadTerminationRecord(std::string& collection, std::string& message) {
  try {
    TIniFile* ini = ShellSeam->ProgramSettings();
    if (!ini) return false;
    const bool error = ini->ReadBool(kTermination, "Error", false);
    message = ini->ReadString(kTermination, "Message", "");
    // "Not known" stands for an error recorded without a collection, "Not identified" for no
    // recorded error.
    collection = error ? ini->ReadString(kTermination, "Collection", "Not known") : "Not identified";
    // Resetting the record makes it count once. With read-only settings it stays and is returned
    // again at the next read.
    if (!ShellSeam->SettingsReadOnly()) {
      ini->WriteBool(kTermination, "Error", false);
      ini->WriteString(kTermination, "Message", "");
      ini->UpdateFile();
    }
    return error;
  } catch (...) {
    return false;
  }
}

// --- Number and range input ---

bool GetValue(const std::string& prompt, double& value, uint8_t decimals, double min, double max) {
  try {
    // With min above max no number could pass the test below, and the prompt would repeat until
    // cancelled.
    if (min > max) {
      ShowError("min>max in GetValue");
      return false;
    }
    // The text lives outside the loop, so a rejected entry is offered again for correction.
    std::string text = FormatFixed(value, decimals);
    const std::string caption =
        "Input number from " + FormatFixed(min, decimals) + " to " + FormatFixed(max, decimals);
    // Only a cancel or an accepted number ends the loop; a bad or out-of-range entry just brings
    // the prompt back. The caller's value changes only on acceptance.
    for (;;) {
      if (!MessageBoxSeam->InputQuery(caption, prompt, text)) return false;
      double v;
      int code;
      ValDecimal(text, v, code);
      // The number is kept as typed, not rounded to decimals: 2.7 passes even with decimals 0.
      if (code == 0 && v >= min && v <= max) {
        value = v;
        return true;
      }
    }
  } catch (...) {
    ShowError("Cannot receive numeric input");
    return false;
  }
}

bool GetIntValue(const std::string& prompt, int32_t& value, double min, double max) {
  double v = value;
  if (!GetValue(prompt, v, 0, min, max)) return false;
  try {
    // GetValue may return a fraction, hence the rounding. The bounds are doubles and may exceed
    // int32_t, so the narrowing is checked, and on failure value keeps its old number.
    value = CheckedNarrow<int32_t>(RoundHalfEven(v));
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot receive numeric input", e);
    return false;
  }
  return true;
}

bool InputRange(int32_t& from, int32_t& to, int32_t min, int32_t max) {
  try {
    // The current range is offered as the default, for example "5-20".
    std::string text = std::to_string(from) + "-" + std::to_string(to);
    if (!MessageBoxSeam->InputQuery("Range", "Input range", text)) return false;
    return ParseRange(text, from, to, min, max);
  } catch (...) {
    ShowError("Error choosing range");
    return false;
  }
}

// The result is true for any text that parses without an exception, since unreadable sides are
// replaced by the limits. False from InputRange therefore means a cancel or an exception.
bool ParseRange(const std::string& text, int32_t& from, int32_t& to, int32_t min, int32_t max) {
  std::string rest = text;
  // The dash is the separator, so a leading one is stripped and "-5" reads as 5, not as a negative
  // number.
  TrimCharSet(rest, MakeCharSet(" +,-"), true, true);
  std::string token;
  CutFirstToken(rest, '-', token);
  TrimCharSet(token, MakeCharSet(" "), true, true);
  // A side that is not a number opens the range to its limit: "x-20" within 1 to 100 gives 1 to
  // 20.
  from = RangeBound(token, min, min, max);
  TrimCharSet(rest, MakeCharSet(" "), true, true);
  to = RangeBound(rest, max, min, max);
  // Reversed input is accepted: "20-10" becomes 10 to 20.
  if (to < from) std::swap(from, to);
  if (from < min) from = min;
  if (to > max) to = max;
  return true;
}

void GuessEMailAddress(std::string& addressee, const std::string& source) {
  try {
    if (!addressee.empty()) return;
    // An addressee already filled in is kept. Otherwise the whole source is copied, not just the
    // part around the @.
    if (source.find('@') != std::string::npos) addressee = source;
  } catch (...) {
    ShowError("Cannot guess e-mail address");
  }
}

}  // namespace kv
