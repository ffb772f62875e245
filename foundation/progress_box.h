#pragma once
// The progress box of long operations: the engine object that keeps totals,
// counts, the error log and the report-file entries. Its window is a view
// behind a seam. (Provisional: the full box with its view, timing and report
// file comes with the progress work.)
#include <cstdint>
#include <string>

namespace kv {

class TProgressBox {
 public:
  // A box created as the main box stands in ProgressBox until it is
  // destroyed, and the error path routes every message into it.
  explicit TProgressBox(bool asMain = true);
  ~TProgressBox();
  TProgressBox(const TProgressBox&) = delete;
  TProgressBox& operator=(const TProgressBox&) = delete;

  // Adds a message: an error entry is numbered and counted (up to 65535).
  void AddMessage(const std::string& message, bool isError);
  int64_t ErrorCount() const { return errorCount_; }
  const std::string& LastMessage() const { return lastMessage_; }

 private:
  bool main_;
  int64_t errorCount_ = 0;
  std::string lastMessage_;
};

// The main progress box of the running long operation, or none.
extern TProgressBox* ProgressBox;

// A report file is open; messages go to it when no main box is open.
extern bool ReportToFile;
// Writes one line to the open report file; without one, the line is shown as
// an error ending in "Warning! Error not stored in report file".
void WriteReportLine(const std::string& line);

}  // namespace kv
