#pragma once
// The progress box of long operations: the engine object that keeps totals,
// counts, times, the cancellation and the numbered error log, and writes the
// report file's entries. Its window is a view behind the progress seam
// (progress_view.h).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/codecs.h"
#include "foundation/progress_view.h"
#include "foundation/stop_watch.h"

namespace kv {

class TProgressBox {
 public:
  // A box created as the main box stands in ProgressBox until it is
  // destroyed, and the error path routes every message into it. Any other box
  // is private: it shows progress and logs only with SetLogAlways.
  explicit TProgressBox(bool asMain = true);
  // Finishes the box when that was not done.
  ~TProgressBox();
  TProgressBox(const TProgressBox&) = delete;
  TProgressBox& operator=(const TProgressBox&) = delete;

  // Begins a process of total units (0 while they are still being counted);
  // a logging box writes the report header.
  void Start(const std::string& activity, int64_t total);
  void ShowDone(int64_t done);
  void ShowIncrement(int32_t delta) { ShowDone(done_ + delta); }
  void SetTotal(int64_t total);
  // Polls for cancellation; once cancelled, always true.
  bool Break();
  // Adds a message: an error entry is numbered and counted (up to 65535).
  void AddMessage(const std::string& message, bool isError);
  // Messages added from here until Start are held and added at Start, after
  // the report header, so that a process whose report file opens late (the
  // repair, whose own opening of the collection may find damage) still
  // numbers and reports every error from the first.
  void HoldMessagesUntilStart() { holding_ = true; }
  // Shows a message on one line of at most 120 characters.
  void SetReportText(const std::string& message);
  // Re-labels the counter; a box so re-labelled no longer shows the errors.
  void SetCounter(const std::string& caption, int64_t value);
  void SetLogAlways(bool flag) { logAlways_ = flag; }
  bool IsLogging() const;
  // Pushes what was logged so far to the disk.
  void FlushLog();
  void CancelClick() { cancelled_ = true; }
  // Damage the process found and could not set right: the report's summary
  // says so, so that it never reads as plain success.
  void SetDamageLeft(int64_t count) { damageLeft_ = count; }
  // Ends the box: writes the report footer when logging and closes its
  // window (under the element window's deactivation lock); from then on it
  // is no longer the main box and shows nothing.
  void Finish();

  int64_t ErrorCount() const { return errorCount_; }
  const std::string& LastMessage() const { return lastMessage_; }
  int64_t Total() const { return total_; }
  int64_t Done() const { return done_; }
  bool Cancelled() const { return cancelled_; }
  const TProgressDisplay& Display() const { return display_; }

 private:
  void Refresh();
  void UpdateMemory();
  void ShowErrorCount();

  bool main_;
  bool logAlways_ = false;
  bool cancelled_ = false;
  bool finished_ = false;
  int64_t total_ = 0;
  int64_t done_ = 0;
  int64_t errorCount_ = 0;
  int64_t damageLeft_ = 0;
  std::string lastMessage_;
  bool holding_ = false;
  std::vector<std::pair<std::string, bool>> held_;  // message, is error
  TDateTime startTime_ = 0;
  TStopWatch watch_;
  TProgressDisplay display_;
  std::unique_ptr<IProgressView> view_;
};

// The main progress box of the running long operation, or none.
extern TProgressBox* ProgressBox;
// Progress boxes alive (nested boxes cascade).
extern int OpenProgressBoxes;

// A report file is open (ReportFileName: its full name); messages go to it.
extern bool ReportToFile;
extern std::string ReportFileName;

// Opens "<collection>/reports/<name>.txt". When the file exists and
// askAppend is set, the user chooses between appending (Yes), overwriting
// (No) and giving up (Cancel: false).
bool OpenReportFile(const std::string& name, bool askAppend);
// Writes one line to the open report file; without one, the line is shown as
// an error ending in "Warning! Error not stored in report file".
void WriteReportLine(const std::string& line);
// Writes the closing rule and closes the report file.
void CloseReportFile(bool openAfterwards);

// The bytes the heap has handed out.
uint64_t AllocatedMemory();

}  // namespace kv
