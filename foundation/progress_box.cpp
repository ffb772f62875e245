#include "foundation/progress_box.h"

#include "foundation/errors.h"

namespace kv {

TProgressBox* ProgressBox = nullptr;
bool ReportToFile = false;

TProgressBox::TProgressBox(bool asMain) : main_(asMain) {
  if (main_) ProgressBox = this;
}

TProgressBox::~TProgressBox() {
  if (ProgressBox == this) ProgressBox = nullptr;
}

void TProgressBox::AddMessage(const std::string& message, bool isError) {
  if (isError && errorCount_ < 65535) ++errorCount_;
  lastMessage_ = message;
}

void WriteReportLine(const std::string& line) {
  ShowError(line + "\r\nWarning! Error not stored in report file");
}

}  // namespace kv
