/*
 * Keeps the state of a long operation and turns it into two outputs: a display record sent to a
 * view, and lines in a report file. The box's methods change counts, times and texts in display_,
 * and Refresh hands the record to the view; AddMessage also writes to the report when IsLogging
 * allows it. The report file is shared by the boxes and owned by none, so it has to be opened
 * before Start and closed after Finish for the header, the messages and the footer to land in it.
 */
#include "foundation/progress_box.h"

#include <malloc.h>
#include <unistd.h>

#include <QDate>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "foundation/clock.h"
#include "foundation/collection_info.h"
#include "foundation/conversions.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/message_box.h"
#include "foundation/rounding.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"

namespace kv {

TProgressBox* ProgressBox = nullptr;
int OpenProgressBoxes = 0;
bool ReportToFile = false;
std::string ReportFileName;

namespace {

// Set and cleared here together with ReportToFile. That flag is public and this handle is not, so
// WriteReportLine tests both.
FILE* reportFile = nullptr;

// Stands in when there is no window and after a box has finished, so that view_ can be called
// without a test. It reports no cancel, so polling does not stop a run without a window.
class TNoProgressView final : public IProgressView {
 public:
  void Show(int) override {}
  void Update(const TProgressDisplay&) override {}
  bool PollCancel() override { return false; }
};

class TNoProgressViews final : public IProgressViewFactory {
 public:
  std::unique_ptr<IProgressView> CreateProgressView() override { return std::make_unique<TNoProgressView>(); }
};
TNoProgressViews noProgressViews;

QDate ToQDate(TDateTime t) {
  int y, m, d;
  DecodeDate(t, y, m, d);
  return QDate(y, m, d);
}

QTime ToQTime(TDateTime t) {
  int h, n, s, ms;
  DecodeTime(t, h, n, s, ms);
  return QTime(h, n, s);
}

// The locale's long date ("dddddd") and its time with seconds ("tt").
std::string LongDateText(TDateTime t) {
  return QLocale::system().toString(ToQDate(t), QLocale::LongFormat).toStdString();
}
std::string TimeText(TDateTime t) {
  QString pattern = QLocale::system().timeFormat(QLocale::LongFormat);
  // The pattern's 't' stands for the time zone, which a QTime does not have; removing it can leave
  // doubled or trailing blanks.
  pattern.remove(QLatin1Char('t')).replace(QStringLiteral("  "), QStringLiteral(" "));
  return QLocale::system().toString(ToQTime(t), pattern.trimmed()).toStdString();
}

std::string ReportsFolder() {
  const std::string base = CollectionInfoSeam->CollectionPath();
  if (base.empty()) throw std::runtime_error("No collection is open");
  return (std::filesystem::path(base) / "reports").string();
}

void WriteLines(const std::string& text) {
  if (std::fputs(text.c_str(), reportFile) < 0 || std::fputs("\r\n", reportFile) < 0) {
    throw std::system_error(errno, std::generic_category(), ReportFileName);
  }
}

// Holds the element window's deactivation lock while the box's window
// appears or goes, so that the element window does not take that as the
// application losing the focus.
class TDeactivationLock {
 public:
  TDeactivationLock() { ElementWindowSeam->LockDeactivation(true, setByMe_); }
  ~TDeactivationLock() { ElementWindowSeam->UnlockDeactivation(setByMe_); }
  TDeactivationLock(const TDeactivationLock&) = delete;
  TDeactivationLock& operator=(const TDeactivationLock&) = delete;

 private:
  bool setByMe_ = false;
};

}  // namespace

TSeam<IProgressViewFactory> ProgressViewSeam(&noProgressViews);

uint64_t AllocatedMemory() { return mallinfo2().uordblks; }

TProgressBox::TProgressBox(bool asMain) : main_(asMain) {
  ++OpenProgressBoxes;
  view_ = ProgressViewSeam->CreateProgressView();
  if (!view_) view_ = std::make_unique<TNoProgressView>();
  UpdateMemory();
  if (main_) ProgressBox = this;
}

TProgressBox::~TProgressBox() { Finish(); }

// Runs once, whether called directly or by the destructor. The footer must come first, because
// IsLogging still needs this box in ProgressBox or its logAlways_ flag, both of which are cleared
// below. Errors of the footer are shown rather than thrown, as the destructor may be the caller.
void TProgressBox::Finish() {
  if (finished_) return;
  finished_ = true;
  try {
    // A private box that logs closes its part of the report as the main box does.
    if (IsLogging()) {
      const TDateTime now = Now();
      const std::string at = TimeText(now);
      const std::string elapsed = FormatDaysAsHours(watch_.Elapsed());
      const std::string date = LongDateText(now);
      WriteReportLine("");
      if (cancelled_) {
        WriteReportLine("PROCESS INTERRUPTED AT " + at + " AFTER " + elapsed + " sec (" + date + ")");
      } else {
        WriteReportLine("Process completed at " + at + " in " + elapsed + " sec (" + date + ")");
      }
      WriteReportLine("");
      std::string summary = errorCount_ == 0   ? "NO ERRORS"
                            : errorCount_ == 1 ? "ONE ERROR"
                                               : std::to_string(errorCount_) + " ERRORS";
      if (cancelled_) summary += " PRIOR TO INTERRUPTION";
      // One error and two damages left read "ONE ERROR, 2 NOT MENDED".
      if (damageLeft_ > 0)
        summary += (damageLeft_ == 1 ? std::string(", ONE") : ", " + std::to_string(damageLeft_)) + " NOT MENDED";
      WriteReportLine(summary);
      WriteReportLine("");
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error disposing of progress box", e);
  }
  logAlways_ = false;
  --OpenProgressBoxes;
  {
    TDeactivationLock lock;
    // Replacing the view destroys the old one, which takes its window away while the lock is held;
    // later calls reach a silent view.
    view_ = std::make_unique<TNoProgressView>();
  }
  if (ProgressBox == this) ProgressBox = nullptr;
}

bool TProgressBox::IsLogging() const { return ReportToFile && (ProgressBox == this || logAlways_); }

void TProgressBox::Start(const std::string& activity, int64_t total) {
  if (IsLogging()) {
    startTime_ = Now();
    WriteReportLine("Kelvandor Report");
    WriteReportLine("   Activity: " + activity);
    WriteReportLine("   Collection: " + CollectionInfoSeam->CollectionPath());
    WriteReportLine("   Date: " + LongDateText(startTime_) + ", " + TimeText(startTime_));
    WriteReportLine("   " + ShellSeam->GetProgramVersion());
    WriteReportLine("");
  }
  {
    TDeactivationLock lock;
    // This box is already counted, so the first one gets cascade step 0 and one nested in it step
    // 1.
    view_->Show(OpenProgressBoxes - 1);
  }
  display_.Caption = activity;
  display_.ReportText = " " + activity;
  display_.Fraction = 0;
  display_.PercentText = "0%";
  UpdateMemory();
  SetTotal(total);
  watch_.Start();
  // Holding ends before the messages are replayed, or AddMessage would store them again. They are
  // moved out of held_ first, so that the loop does not walk a list that could change, and they
  // follow the header already written.
  holding_ = false;
  for (auto& [message, isError] : std::exchange(held_, {})) AddMessage(message, isError);
}

void TProgressBox::SetTotal(int64_t total) {
  total_ = total;
  display_.Total = total == 0 ? "Searching" : std::to_string(total);
  Refresh();
}

void TProgressBox::ShowDone(int64_t done) {
  try {
    if (done > total_) {
      ReportBug("Done>TotalItems in TProgressBox.ShowDone: " + std::to_string(done) + ">" + std::to_string(total_));
      // Raising the total keeps the remainder from going negative: 5 done of 0 becomes 5 of 5,
      // with 0 to do.
      total_ = done;
      display_.Total = std::to_string(total_);
    }
    done_ = done;
    display_.Passed = std::to_string(done);
    display_.ToDo = "      " + std::to_string(total_ - done);
    const double elapsed = watch_.Elapsed();
    // Assumes the remaining units take as long as those done: 2 of 10 in one minute gives 5
    // minutes expected and 4 left. With nothing done there is no rate, and the time is 0.
    const double expected = done > 0 ? elapsed * static_cast<double>(total_) / static_cast<double>(done) : 0;
    std::string passed = FormatDaysAsHours(elapsed);
    // The memory in use is found by a walk of the heap, which a long run
    // showing its progress every few elements paid again and again: it is
    // taken when the time shown moves on, once a second.
    if (passed != display_.TimePassed) UpdateMemory();
    display_.TimePassed = std::move(passed);
    display_.TimeExpected = FormatDaysAsHours(expected);
    display_.TimeLeft = FormatDaysAsHours(std::max(expected - elapsed, 0.0));
    ShowErrorCount();
    Refresh();
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating progress", e);
  }
}

void TProgressBox::Refresh() {
  display_.Fraction = total_ > 0 ? std::clamp(static_cast<double>(done_) / static_cast<double>(total_), 0.0, 1.0) : 0;
  display_.PercentText = std::to_string(RoundHalfEven(display_.Fraction * 100)) + "%";
  view_->Update(display_);
}

void TProgressBox::UpdateMemory() { display_.Memory = FormatByteSize(AllocatedMemory()); }

void TProgressBox::ShowErrorCount() {
  // The count is shown only while the caption speaks of errors; after SetCounter("Files:", 7) the
  // 7 stays, though errors are still counted.
  if (errorCount_ > 0 && UpperCaseAscii(display_.CountCaption).find("ERROR") != std::string::npos) {
    display_.CountValue = std::to_string(errorCount_);
  }
}

bool TProgressBox::Break() {
  if (cancelled_) return true;
  try {
    if (!display_.CancelEnabled) {
      display_.CancelEnabled = true;
      view_->Update(display_);
    }
    if (view_->PollCancel()) cancelled_ = true;
  } catch (const std::exception& e) {
    ShowExceptionError("Error at ProgressBox.Break", e);
    // A failing poll counts as a cancel, so the operation stops rather than running on with no way
    // to interrupt it.
    cancelled_ = true;
  }
  return cancelled_;
}

void TProgressBox::AddMessage(const std::string& message, bool isError) {
  if (holding_) {
    // Held messages are displayed at once but neither counted nor logged; that happens when Start
    // replays them.
    held_.emplace_back(message, isError);
    SetReportText(message);
    return;
  }
  // Counted before the entry is written, so the first error is #1. At the ceiling further errors
  // are still logged, with the number 65535.
  if (isError && errorCount_ < 65535) ++errorCount_;
  lastMessage_ = message;
  if (IsLogging()) {
    if (isError) {
      const std::string rule(22, '+');
      WriteReportLine(rule + "    ERROR #" + std::to_string(errorCount_) + "   " + rule + "\r\n   " + message);
    } else {
      WriteReportLine(message);
    }
  }
  if (isError) ShowErrorCount();
  SetReportText(message);
}

void TProgressBox::SetReportText(const std::string& message) {
  try {
    std::string text = message;
    ShortenAnsiString(text, 120);
    RemoveLineBreaks(text, "|");
    display_.ReportText = " " + text;
    Refresh();
  } catch (const std::exception& e) {
    ShowExceptionError("Error displaying progress message", e);
  }
}

void TProgressBox::SetCounter(const std::string& caption, int64_t value) {
  display_.CountCaption = caption;
  display_.CountValue = std::to_string(value);
  Refresh();
}

void TProgressBox::FlushLog() {
  if (!IsLogging() || !reportFile) return;
  // fflush hands the C buffer to the system and fsync sends it on to the disk; either alone could
  // leave lines behind.
  if (std::fflush(reportFile) != 0 || ::fsync(fileno(reportFile)) != 0) {
    ShowError("Cannot write report file\r\n" + ReportFileName);
  }
}

bool OpenReportFile(const std::string& name, bool askAppend) {
  if (ReportToFile) {
    ShowError("ReportToFile is true at OpenReportFile");
    return false;
  }
  std::string folder;
  try {
    folder = ReportsFolder();
    if (!MakeDirectory(folder)) throw std::runtime_error("Cannot create " + folder);
    ReportFileName = (std::filesystem::path(folder) / (name + ".txt")).string();
    if (!std::filesystem::exists(ReportFileName)) askAppend = false;
    if (askAppend) {
      const int answer = AskYesNoCancel("Append report messages to earlier report?\r\nFile=" + ReportFileName);
      // An answer other than Yes or No gives up, with the name cleared and the old file untouched.
      if (answer != mrYes && answer != mrNo) {
        ReportFileName.clear();
        return false;
      }
      askAppend = answer == mrYes;
    }
    reportFile = std::fopen(ReportFileName.c_str(), askAppend ? "ab" : "wb");
    if (!reportFile) throw std::system_error(errno, std::generic_category(), ReportFileName);
    ReportToFile = true;
    if (askAppend) WriteLines(std::string(60, '='));
    return true;
  } catch (const std::exception& e) {
    // The state is undone before the error is shown, so that the message is not sent to a
    // half-opened report.
    if (reportFile) std::fclose(reportFile);
    reportFile = nullptr;
    ReportToFile = false;
    ReportFileName.clear();
    ShowExceptionError("Cannot set up report file: " + folder, e);
    return false;
  }
}

void WriteReportLine(const std::string& line) {
  if (!ReportToFile || !reportFile) {
    ShowError(line + "\r\nWarning! Error not stored in report file");
    return;
  }
  try {
    WriteLines(line);
  } catch (const std::exception& e) {
    // The file is failing: say so once and let messages go to the box.
    std::fclose(reportFile);
    // Cleared before the error is shown: the message may come back here through the main box's
    // AddMessage, and must not find the failed file.
    reportFile = nullptr;
    ReportToFile = false;
    ShowExceptionError("Cannot write report file\r\n" + line, e);
  }
}

void CloseReportFile(bool openAfterwards) {
  if (!ReportToFile) return;
  try {
    WriteLines(std::string(60, '_'));
    FILE* f = reportFile;
    // Forgotten before fclose, because a stream must not be closed twice, even after a failed
    // fclose; the handler below closes it only when the closing rule could not be written.
    reportFile = nullptr;
    ReportToFile = false;
    if (std::fclose(f) != 0) throw std::system_error(errno, std::generic_category(), ReportFileName);
  } catch (const std::exception& e) {
    if (reportFile) std::fclose(reportFile);
    reportFile = nullptr;
    ReportToFile = false;
    ShowExceptionError("Cannot close report file", e);
  }
  if (openAfterwards) ShowFinishedFile(ReportFileName);
  ReportFileName.clear();
}

}  // namespace kv
