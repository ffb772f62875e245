#pragma once
// The task manager: the current tasklist as rows in priority order, edited
// in place (priority, value, time, description), and the commands over it.
// The window (contents/ui/task_manager_form.h) draws the rows and answers
// what only a window can (files, the find box, the tasklist box) through
// ITaskManagerView.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "contents/task_manager_commands.h"
#include "registries/registry_window.h"

namespace kv {

class TTasklist;
class TDatabase;

enum class TTaskColumn : uint8_t { No, Priority, Value, Time, Description, Deadline };
inline constexpr int TaskColumnCount = 6;
// "No", "Priority", "Value", "Time", "Description", "Deadline".
const char* TaskColumnHeader(TTaskColumn column);

struct TTaskRow {
  int32_t Task = 0;  // position in the tasklist
  std::array<std::string, TaskColumnCount> Cells;
  const std::string& Cell(TTaskColumn c) const { return Cells[static_cast<size_t>(c)]; }
};

// The cells of a task as the grid shows them (no row number).
TTaskRow TaskRowOf(TTasklist& list, int32_t task);

struct TTaskSearch {
  std::string Text;
  bool MatchCase = false;
  bool WholeWord = false;
};

class ITaskManagerView {
 public:
  virtual ~ITaskManagerView() = default;
  // Rows, current cell or caption changed.
  virtual void ShowRows() = 0;
  // A file to write (save) or read; false when cancelled.
  virtual bool AskFile(bool save, const std::string& proposed, const std::string& filter, std::string& file) = 0;
  virtual void OpenFind(const std::string& text) = 0;
  virtual void OpenTasklistBox() = 0;
  virtual void BrowseSubsetFile(const std::string& file) = 0;
  virtual void CloseWindow() = 0;
  // Whole rows the grid shows at once.
  virtual int VisibleRows() = 0;
  // The tasklist box lists the live tasklists again, the current one shown.
  virtual void ShowTasklists() {}
  // Opens the registry window of the kind in link mode for the request, over
  // this window; the member the user accepts comes back, later, to
  // TTaskManager::MemberAccepted. False when none opened.
  virtual bool RequestMember(TRegistryKind kind, const TLinkRequest& request) {
    (void)kind, (void)request;
    return false;
  }
};

class TTaskManager {
 public:
  TTaskManager(TDatabase& db, ITaskManagerView& view);

  // Fills the rows from the current tasklist, sorted; without force nothing
  // happens while it shows that tasklist already. The row of selectTask (or
  // row 1) becomes current.
  void Refresh(int32_t selectTask, bool force);
  void Run(TTaskCommand command);
  TTaskCommandContext Context() const;
  bool Enabled(TTaskCommand command) const { return TaskCommandEnabled(command, Context()); }

  const std::vector<TTaskRow>& Rows() const { return rows_; }
  int32_t Row() const { return row_; }
  TTaskColumn Column() const { return column_; }
  // The user moved to a cell (row from 1): its element joins the element
  // window's history.
  void SelectCell(int32_t row, TTaskColumn column);
  // An edited cell is applied; true when the task changed. Enter moves the
  // current column on.
  bool ApplyEdit(int32_t row, TTaskColumn column, const std::string& text, bool enter);
  // Searches the descriptions below the current row.
  void FindTask(const TTaskSearch& search);
  // A member the window asked a registry window for: the tasklist that the
  // current one's tasks go to ("Transfer tasklist").
  void MemberAccepted(TRegistryKind kind, const TLinkRequest& request, int32_t member);
  // Every task of the current tasklist moves to the target, once the user
  // agrees; a source left without tasks is deleted.
  void TransferTasklistTo(int32_t target);
  const std::string& Caption() const { return caption_; }
  const std::string& DisplayedName() const { return displayed_; }
  int32_t SelectedTask() const;
  int32_t TopRow() const { return top_; }

 private:
  TTasklist* List() const;
  int32_t NeighbourTask() const;
  int32_t RowOfTask(int32_t task) const;
  // The tasklist the settings name for this one's tasks ("Tasklist
  // Transfers"); 0 when none or the current one.
  int32_t TransferTarget() const;
  void ShowRow(int32_t row);
  void View(bool close);
  void Dismiss();
  void EditParameters();
  void AddTask();
  // The task's element goes, and with it the task.
  void Delete();
  void Export(bool html);
  void Import();
  void TransferTask();
  void TransferTasklist();
  void OpenInBrowser();
  void RandomJump();
  void SelectRow();

  TDatabase& db_;
  ITaskManagerView& view_;
  std::vector<TTaskRow> rows_;
  int32_t row_ = 0;
  int32_t top_ = 1;
  TTaskColumn column_ = TTaskColumn::Value;
  std::string displayed_;
  std::string caption_;
  TTaskSearch search_;
};

}  // namespace kv
