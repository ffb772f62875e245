#pragma once
// A tasklist written out and read back: the task text file (one task a line,
// "priority value time    description", CR LF), the HTML page for reading,
// the import of task text into the current tasklist, and the move of every
// task to another tasklist.
#include <cstdint>
#include <string>

namespace kv {

class TTasklist;

// One line of task text cut into its parts. Value and time come from the
// second and third tokens when both are numbers; otherwise the whole line
// is the description, with the value and time of an unrated task.
struct TTaskLine {
  std::string Description;
  double Value = 1;
  double Time = 1;
  bool Rated = false;  // value and time were read from the line
};
TTaskLine ParseTaskLine(const std::string& line);
// The line the text export writes for a task (decimal point, no line end).
std::string TaskTextLine(double priority, double value, double time, const std::string& description);

enum class TExportOption : uint8_t { DescriptionsOnly = 0, Priorities = 1, Full = 2 };

struct TImportCounts {
  int32_t Processed = 0;  // lines read
  int32_t NewTasks = 0;
};

// The tasklist must be the current one. Tasks whose description matches an
// existing task update it (its deadline stays); others become new task
// elements. False when the file could not be read (reported).
bool ImportTaskText(TTasklist& list, const std::string& file, TImportCounts& counts);
// The choice box "Export options"; false when cancelled.
bool AskExportOption(TTasklist& list);
// Writes the tasks in priority order; the HTML page asks for its detail
// first (cancel leaves the file empty). The file is opened afterwards.
bool ExportTasklist(TTasklist& list, const std::string& file, bool html);
// Moves every task of the current tasklist (source, a registry position) to
// target; tasks whose element is gone or names another task are reported
// (report file "Merging tasklists") and leave the order.
void TransferAllTasks(int32_t source, int32_t target);

}  // namespace kv
