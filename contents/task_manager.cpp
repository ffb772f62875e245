/*
 * Runs a window that shows the current tasklist as rows of text and carries out commands on the
 * selected task. Refresh builds rows_ from the priority queue; row_ counts from 1, with 0 for an
 * empty list, while rows_ is indexed from 0. Run checks that a command is enabled and hands it on;
 * commands that can change the list note the task or its neighbour first, then force a Refresh
 * that selects it again. ApplyEdit instead rereads a single row and leaves the order alone. Moving
 * a whole tasklist takes two steps: the view is asked for a target, and MemberAccepted continues
 * with the answer.
 */
#include "contents/task_manager.h"

#include <algorithm>
#include <filesystem>

#include "collection/database.h"
#include "collection/element_links.h"
#include "contents/new_task.h"
#include "contents/tasklist_exchange.h"
#include "contents/tasklist_store.h"
#include "foundation/clock.h"
#include "foundation/day_numbers.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/number_format.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "foundation/text_utils.h"
#include "platform/ini_file.h"
#include "registries/registry.h"
#include "scheduling/task_priority.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

using TC = TTaskCommand;
using Col = TTaskColumn;

// At most two decimals, with no trailing zeros: 2.50 shows as "2.5" and 3 as "3".
std::string Number(double x) { return FormatFloat("0.##", x); }

// The characters that end a word for the whole-word search.
const TCharSet& TaskWordDelimiters() {
  // Built once, on the first call, and shared by later searches.
  static const TCharSet set = [] {
    TCharSet s;
    for (int c = 0; c <= 38; ++c) s.set(c);
    // Codes 39, 45 and 95, in ASCII the apostrophe, hyphen and underscore, are left out and so
    // belong to words, as do digits and letters. Bytes from 128 up are left out too, which keeps
    // accented UTF-8 letters inside their word.
    for (int c : {40, 41, 42, 43, 44, 46, 47, 91, 92, 93, 94, 96, 123, 124, 125, 126}) s.set(c);
    for (int c = 58; c <= 64; ++c) s.set(c);
    return s;
  }();
  return set;
}

}  // namespace

const char* TaskColumnHeader(TTaskColumn column) {
  switch (column) {
    case Col::No: return "No";
    case Col::Priority: return "Priority";
    case Col::Value: return "Value";
    case Col::Time: return "Time";
    case Col::Description: return "Description";
    case Col::Deadline: return "Deadline";
  }
  // Reached only by a value outside the enumeration, as each column returns above.
  return "";
}

// Reads one task and formats its cells. The No cell stays empty, since the position is known only
// to Refresh.
TTaskRow TaskRowOf(TTasklist& list, int32_t task) {
  TTaskRow row;
  row.Task = task;
  TTaskRecord r{};
  list.ReadTask(task, r);
  const TTaskFigures f = TaskFigures(r);
  auto cell = [&row](Col c) -> std::string& { return row.Cells[static_cast<size_t>(c)]; };
  // Anything within 1 of the highest priority shows as "max" instead of a number.
  cell(Col::Priority) = f.Priority >= MaxTaskPriority - 1 ? "max" : Number(f.Priority);
  cell(Col::Value) = f.Value <= 0.001 ? "N/A" : Number(f.Value);
  cell(Col::Time) = Number(f.Time);
  cell(Col::Description) = list.GetTaskDescription(task);
  // A task without a deadline shows its HalfTime date instead; a dash appears when both are zero.
  const double date = f.Deadline != 0 ? f.Deadline : f.HalfTime;
  cell(Col::Deadline) = date == 0 ? "-" : FormatDateTime("c", date);
  return row;
}

TTaskManager::TTaskManager(TDatabase& db, ITaskManagerView& view) : db_(db), view_(view) {}

// Null when there is no tasklist or it is of another type, which is why callers test the result.
TTasklist* TTaskManager::List() const { return dynamic_cast<TTasklist*>(db_.Tasklist.get()); }

TTaskCommandContext TTaskManager::Context() const {
  // Gathered anew on each call, so it follows the present rows, selection and search text.
  TTaskCommandContext c;
  c.Access = CollectionAccess;
  c.Tasks = static_cast<int32_t>(rows_.size());
  c.Row = row_;
  c.HasSearchText = !search_.Text.empty();
  c.ParametersEditable = ElementWindowSeam->CommandState(TElementCommand::ElementParameters).Enabled;
  c.HasTransferTarget = TransferTarget() != 0;
  return c;
}

int32_t TTaskManager::SelectedTask() const {
  // Yields 0 when no row is selected; the range test also guards the step from row number to
  // index.
  return row_ >= 1 && row_ <= static_cast<int32_t>(rows_.size()) ? rows_[static_cast<size_t>(row_ - 1)].Task : 0;
}

int32_t TTaskManager::NeighbourTask() const {
  const auto n = static_cast<int32_t>(rows_.size());
  if (row_ < 1 || n < 2) return 0;
  // The row below, or the one above when the last is selected. With five rows, row 2 gives index
  // 2, the third row, and row 5 gives index 3, the fourth.
  return rows_[static_cast<size_t>(row_ < n ? row_ : row_ - 2)].Task;
}

int32_t TTaskManager::TransferTarget() const {
  if (!db_.CollectionIni || !db_.Registries.TasklistRegistry) return 0;
  // The displayed tasklist's name is the key, and the value names the tasklist its tasks go to.
  const std::string target = db_.CollectionIni->ReadString("Tasklist Transfers", displayed_, "");
  int32_t position = 0;
  if (target.empty() || !db_.Registries.TasklistRegistry->FindMember(target, position)) return 0;
  // A tasklist set as its own target counts as having none.
  return position != CurrentTasklist ? position : 0;
}

int32_t TTaskManager::RowOfTask(int32_t task) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].Task == task) return static_cast<int32_t>(i) + 1;
  // A task no longer listed falls back to the first row, so the caller must have at least one row.
  return 1;
}

void TTaskManager::Refresh(int32_t selectTask, bool force) {
  const std::string current = GetCurrentTasklistName();
  // Only the name is compared, so a caller that changed tasks within the same tasklist must pass
  // force.
  if (!force && current == displayed_) return;
  rows_.clear();
  TTasklist* list = List();
  if (list && list->TaskCount() > 0) {
    // The same flag goes to OpenFile and CloseFile, which pairs the two calls.
    bool opened = false;
    list->OpenFile(opened);
    // Sorted before the queue is read, because the rows take their order and numbers from it.
    list->SortByPriority();
    TQueue& order = list->PriorityQueue();
    rows_.reserve(static_cast<size_t>(order.Count()));
    for (int32_t i = 1; i <= order.Count(); ++i) {
      rows_.push_back(TaskRowOf(*list, order.GetItem(i)));
      rows_.back().Cells[0] = std::to_string(i);
    }
    list->CloseFile(opened);
  }
  // No rows gives 0, a requested task gives its row, and no request gives the first row.
  row_ = rows_.empty() ? 0 : selectTask != 0 ? RowOfTask(selectTask) : 1;
  column_ = Col::Value;
  displayed_ = current;
  caption_ = "Tasklist: " + current + " (" + std::to_string(rows_.size()) + " tasks) [" +
             (list ? list->Base() : std::string()) + "]";
  ShowRow(row_);
}

void TTaskManager::ShowRow(int32_t row) {
  // At least one row is assumed, so the sums below work even when the view reports none.
  const int32_t visible = std::max(1, view_.VisibleRows());
  const auto count = static_cast<int32_t>(rows_.size());
  top_ = row;
  // Near the end of the list the top moves up instead of following the row. With 10 rows, 5
  // visible and row 9 asked for, 10 is less than 13, so the top becomes 7.
  if (count < row + visible - 1) top_ = count - visible + 2;
  // Short lists would give a top below 1: 3 rows with 5 visible come to 0.
  top_ = std::max(top_, 1);
  row_ = row;
  view_.ShowRows();
}

void TTaskManager::SelectCell(int32_t row, TTaskColumn column) {
  if (row < 1 || row > static_cast<int32_t>(rows_.size())) return;
  row_ = row;
  column_ = column;
  // row_ is set before this, because SelectedTask reads it.
  if (TTasklist* list = List()) ElementWindowSeam->AddToHistory(list->GetTaskElement(SelectedTask()));
}

bool TTaskManager::ApplyEdit(int32_t row, TTaskColumn column, const std::string& text, bool enter) {
  TTasklist* list = List();
  // Editing needs full access, and the row must exist before it is indexed below.
  if (!list || row < 1 || row > static_cast<int32_t>(rows_.size()) || CollectionAccess != amFullAccess) return false;
  TTaskRow& r = rows_[static_cast<size_t>(row - 1)];
  bool changed = false;
  switch (column) {
    case Col::Priority: changed = list->SetTaskPriority(r.Task, text); break;
    case Col::Value: changed = list->SetTaskValue(r.Task, text); break;
    case Col::Time: changed = list->SetTaskTime(r.Task, text); break;
    case Col::Description:
      // An unchanged description is not written again and counts as no change.
      if (text != r.Cell(Col::Description)) changed = list->WriteDescription(r.Task, text) != 0;
      break;
    case Col::No:
    case Col::Deadline: break;
  }
  // The row shows what was stored, whatever was typed.
  const TTaskRow fresh = TaskRowOf(*list, r.Task);
  // Only these four cells are copied: the fresh row has an empty No cell, which would wipe the
  // row's number.
  for (Col c : {Col::Priority, Col::Value, Col::Time, Col::Description}) r.Cells[static_cast<size_t>(c)] = fresh.Cell(c);
  // After Enter the selection moves one column on, from Priority to Value, for instance. Adding 1
  // relies on the order of the enumeration.
  if (enter && (column == Col::Priority || column == Col::Value || column == Col::Time))
    column_ = static_cast<Col>(static_cast<int>(column) + 1);
  else
    column_ = column;
  row_ = row;
  view_.ShowRows();
  return changed;
}

void TTaskManager::FindTask(const TTaskSearch& search) {
  // Kept so that FindNext can repeat the search.
  search_ = search;
  const std::string wanted = search.MatchCase ? search.Text : UpperCaseAscii(search.Text);
  // row_ counts from 1 but serves here as an index from 0, so the search starts below the selected
  // row: with row 3 selected, rows_[3] is the fourth. It does not wrap round to the top.
  for (auto row = static_cast<size_t>(std::max(row_, 0)); row < rows_.size(); ++row) {
    const std::string& cell = rows_[row].Cell(Col::Description);
    const std::string text = search.MatchCase ? cell : UpperCaseAscii(cell);
    const bool found = search.WholeWord ? FindWholeWord(wanted, text, TaskWordDelimiters())
                                        : text.find(wanted) != std::string::npos;
    if (found) {
      column_ = Col::Description;
      ShowRow(static_cast<int32_t>(row) + 1);
      return;
    }
  }
  ShowInformation("Text not found: " + wanted);
}

void TTaskManager::Run(TTaskCommand command) {
  // Checked here too, so a command that is not enabled does nothing, however it was called.
  if (!Enabled(command)) return;
  TTasklist* list = List();
  switch (command) {
    case TC::View: View(false); break;
    case TC::Jump: View(true); break;
    case TC::Dismiss: Dismiss(); break;
    case TC::EditParameters: EditParameters(); break;
    case TC::AddTask: AddTask(); break;
    // Sorting is a forced Refresh that keeps the same task selected, wherever it lands.
    case TC::Sort: Refresh(SelectedTask(), true); break;
    case TC::Find: view_.OpenFind(search_.Text); break;
    case TC::FindNext:
      if (search_.Text.empty())
        view_.OpenFind({});
      else
        FindTask(search_);
      break;
    case TC::SelectTasklist: view_.OpenTasklistBox(); break;
    case TC::RandomJump: RandomJump(); break;
    case TC::SelectedRow: SelectRow(); break;
    case TC::OpenInBrowser: OpenInBrowser(); break;
    case TC::ExportHtml: Export(true); break;
    case TC::ExportText: Export(false); break;
    case TC::ImportText: Import(); break;
    case TC::TransferTask: TransferTask(); break;
    case TC::TransferTasklist: TransferTasklist(); break;
    case TC::Verify:
      if (list) list->Verify();
      Refresh(SelectedTask(), true);
      break;
    case TC::DeleteTask: Delete(); break;
    case TC::Home: ShowRow(1); break;
    case TC::End: ShowRow(static_cast<int32_t>(rows_.size())); break;
    case TC::Close: view_.CloseWindow(); break;
  }
}

void TTaskManager::View(bool close) {
  TTasklist* list = List();
  if (!list) return;
  ElementWindowSeam->GoToElement(list->GetTaskElement(SelectedTask()));
  if (close) view_.CloseWindow();
}

void TTaskManager::Dismiss() {
  TTasklist* list = List();
  if (!list) return;
  // Both are noted before the command runs, while rows_ still shows the old order.
  const int32_t task = SelectedTask(), neighbour = NeighbourTask();
  ElementWindowSeam->GoToElement(list->GetTaskElement(task));
  ElementWindowSeam->RunCommand(TElementCommand::Dismiss);
  // Fetched again rather than reusing the pointer from before the command.
  list = List();
  // The rows are rebuilt only if the task has left the queue; otherwise the display and selection
  // stay as they are.
  if (list && !list->PriorityQueue().Contains(task)) Refresh(neighbour, true);
}

void TTaskManager::EditParameters() {
  TTasklist* list = List();
  if (!list) return;
  const int32_t task = SelectedTask();
  // The element window is brought to the task's element first, as the command that follows runs in
  // that window.
  ElementWindowSeam->GoToElement(list->GetTaskElement(task));
  ElementWindowSeam->RunCommand(TElementCommand::ElementParameters);
  Refresh(task, true);
}

void TTaskManager::AddTask() {
  const int32_t selected = SelectedTask();
  const int32_t task = AddNewTask(db_);
  // A result of 0 from AddNewTask keeps the earlier selection.
  Refresh(task != 0 ? task : selected, true);
}

void TTaskManager::Delete() {
  TTasklist* list = List();
  if (!list) return;
  const int32_t task = SelectedTask();
  // A copy, not a reference, so the text does not depend on rows_, which Refresh clears.
  const std::string description = rows_[static_cast<size_t>(row_ - 1)].Cell(Col::Description);
  if (AskYesNoCancel("Delete task?\r\nTask: \"" + description + "\"") != mrYes) return;
  // Taken before the removal, because the refreshed rows no longer show what stood next to the
  // task.
  const int32_t neighbour = NeighbourTask();
  RemoveTaskElement(db_, task, description);
  Refresh(neighbour, true);
}

void TTaskManager::Export(bool html) {
  TTasklist* list = List();
  if (!list) return;
  std::string folder;
  db_.GetReportsFolder(folder);
  const std::string proposed = (fs::path(folder) / (list->FileName() + (html ? ".htm" : ".txt"))).string();
  std::string file;
  if (!view_.AskFile(true, proposed, html ? "HTML files (*.htm *.html)" : "Text files (*.txt)", file)) return;
  // With an error code, a failed check or copy does not throw.
  std::error_code ec;
  if (fs::exists(file, ec)) {
    fs::path backup(file);
    // The extension is replaced, not appended: "tasks.txt" is kept as "tasks.bak", over any
    // earlier backup.
    backup.replace_extension(".bak");
    fs::copy_file(file, backup, fs::copy_options::overwrite_existing, ec);
  }
  ExportTasklist(*list, file, html);
}

void TTaskManager::Import() {
  TTasklist* list = List();
  if (!list) return;
  std::string folder;
  db_.GetReportsFolder(folder);
  std::string file;
  if (!view_.AskFile(false, (fs::path(folder) / (list->FileName() + ".txt")).string(), "Text files (*.txt)", file))
    return;
  TImportCounts counts;
  if (!ImportTaskText(*list, file, counts)) return;
  // The rows are rebuilt before the counts are shown, so the window behind the message is already
  // up to date.
  Refresh(SelectedTask(), true);
  ShowInformation("Tasks processed: " + std::to_string(counts.Processed) +
                  "\r\nNew tasks: " + std::to_string(counts.NewTasks));
}

void TTaskManager::TransferTask() {
  TTasklist* list = List();
  if (!list) return;
  try {
    const int32_t task = SelectedTask(), neighbour = NeighbourTask();
    const int32_t element = list->GetTaskElement(task);
    const int32_t position = TransferTarget();
    // Without a target, or after the answer No, control falls through to the parameters dialog;
    // Cancel ends the command.
    if (position != 0) {
      const std::string target = db_.GetTasklistName(position);
      const TModalResult answer = AskYesNoCancel("Transfer task?\r\n\r\nTask: \"" + list->GetTaskDescription(task) +
                                                 "\"\r\nTarget tasklist: \"" + target + "\"");
      if (answer == mrCancel) return;
      if (answer == mrYes) {
        // A separate variable for the call, as task itself is const.
        int32_t moved = task;
        db_.ChangeTasklist(element, CurrentTasklist, moved, position);
        Refresh(neighbour, true);
        return;
      }
    }
    if (Enabled(TC::EditParameters)) EditParameters();
  } catch (const std::exception& e) {
    ShowExceptionError("Error transferring task", e);
  }
}

void TTaskManager::TransferTasklist() {
  TLinkRequest request;
  request.Request = 16;
  request.Preset = CurrentTasklist;
  // Nothing is moved yet; the chosen member comes back through MemberAccepted.
  view_.RequestMember(rkTasklist, request);
}

void TTaskManager::MemberAccepted(TRegistryKind kind, const TLinkRequest& /*request*/, int32_t member) {
  if (kind == rkTasklist) TransferTasklistTo(member);
}

void TTaskManager::TransferTasklistTo(int32_t target) {
  // Tested again, since the choice arrives in a later call than the command that asked for it.
  if (!Enabled(TC::TransferTasklist)) return;
  try {
    const int32_t source = CurrentTasklist;
    const std::string from = db_.GetTasklistName(source);
    if (target == source) {
      ShowInformation("Cannot transfer tasklist onto itself\r\nTasklist: " + from);
      return;
    }
    const std::string to = db_.GetTasklistName(target);
    if (AskYesNo("Transfer tasklist?\r\nFrom: " + from + "\r\nTo: " + to) != mrYes) return;
    TransferAllTasks(source, target);
    int32_t current = target;
    // The target becomes current before the source may be deleted, so the tasklist being removed
    // is no longer the current one.
    db_.SetCurrentTasklist(current, true);
    // A tasklist left without tasks goes.
    int32_t left = 0;
    if (auto* tasklists = dynamic_cast<TRegistry*>(db_.Registries.TasklistRegistry.get())) {
      {
        // The inner block ends the life of this opened tasklist before DeleteMember is called.
        const TDatabase::TOpenTasklist open = db_.OpenTasklist(source);
        if (auto* list = dynamic_cast<TTasklist*>(open.List)) left = list->TaskCount();
      }
      if (left == 0) tasklists->DeleteMember(source, false);
    }
    view_.ShowTasklists();
    Refresh(0, true);
  } catch (const std::exception& e) {
    ShowExceptionError("Error transferring tasklist", e);
  }
}

void TTaskManager::OpenInBrowser() {
  TTasklist* list = List();
  std::string folder;
  if (!list || !db_.GetSubsetsFolder(folder)) return;
  try {
    fs::create_directories(folder);
    const std::string file = (fs::path(folder) / "tasklist.sub").string();
    TQueue elements(file, false);
    // The file can still hold the elements of an earlier run, so the queue is emptied first.
    elements.Clear();
    {
      TProgressBox box;
      const int32_t n = list->TaskCount();
      box.Start("Generating tasklist browser", n);
      bool opened = false;
      list->OpenFile(opened);
      for (int32_t i = 1; i <= n; ++i) {
        // Elements are added in queue order, the same order the rows follow.
        elements.Add(list->GetTaskElement(list->PriorityQueue().GetItem(i)), true);
        // Progress and cancelling are handled once in 200 tasks: a list of 350 checks once, at
        // 200. After a break, the elements gathered so far are still saved and shown.
        if (i % 200 == 0) {
          box.ShowDone(i);
          if (box.Break()) break;
        }
      }
      list->CloseFile(opened);
    }
    if (!elements.SaveToFile(file)) return;
    view_.BrowseSubsetFile(file);
    view_.CloseWindow();
  } catch (const std::exception& e) {
    ShowExceptionError("Error generating tasklist browser", e);
  }
}

void TTaskManager::RandomJump() {
  const auto n = static_cast<int32_t>(rows_.size());
  // Any other row, each equally likely.
  int32_t row = static_cast<int32_t>(Random(static_cast<uint32_t>(n - 1))) + 1;
  // Steps over the selected row. With five rows and row 2 selected, the draw gives 1 to 4, and 2,
  // 3 and 4 move up by one, leaving 1, 3, 4 or 5.
  if (row >= row_) ++row;
  ShowRow(std::min(row, n));
}

void TTaskManager::SelectRow() {
  int32_t row = row_;
  // The input is limited to existing rows, and a refused input leaves the selection alone.
  if (!GetIntValue("Input the row", row, 1, static_cast<double>(rows_.size()))) return;
  ShowRow(row);
}

}  // namespace kv
