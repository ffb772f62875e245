/*
 * Keeps one constant table of command rows and hands it out whole or row by row, and works out
 * from a context alone whether a command is available. No state is kept between calls. A new
 * command needs an enumerator, a table row and a case in the switch.
 */
#include "contents/task_manager_commands.h"

#include <stdexcept>

namespace kv {

namespace {
using TC = TTaskCommand;
using TP = TTaskPlacement;
// A row that leaves out ToolText gets the empty string, so only Sort, ExportHtml and Close carry a
// separate tool button text. A missing shortcut is written as "" and not as null, because readers
// look at its first character.
constexpr TTaskCommandRow TaskRows[] = {
    {TC::View, "&View", "Ctrl+Return", TP::Menu},
    {TC::Jump, "&Jump", "Ctrl+Shift+Return", TP::MenuAndToolbar},
    {TC::Dismiss, "&Dismiss task", "Ctrl+D", TP::Menu},
    {TC::EditParameters, "&Edit parameters", "Ctrl+Shift+P", TP::Menu},
    {TC::AddTask, "&Add task", "Ctrl+Alt+A", TP::MenuAndToolbar},
    {TC::Sort, "&Sort", "Ctrl+S", TP::MenuAndToolbar, "&Sort tasks"},
    {TC::Find, "&Find task", "Ctrl+F", TP::MenuAndToolbar},
    {TC::FindNext, "&Find next", "F3", TP::Menu},
    {TC::SelectTasklist, "&Select tasklist", "Ctrl+Alt+T", TP::Menu},
    {TC::RandomJump, "&Random jump", "F11", TP::Menu},
    {TC::SelectedRow, "Selected &row", "Ctrl+G", TP::Menu},
    {TC::OpenInBrowser, "&Open in browser", "Ctrl+Shift+B", TP::Menu},
    {TC::ExportHtml, "Export as HTML", "", TP::MenuAndToolbar, "&Export"},
    {TC::ExportText, "Export as text", "", TP::Menu},
    {TC::ImportText, "Import text", "", TP::Menu},
    {TC::TransferTask, "&Transfer task", "Ctrl+T", TP::Menu},
    {TC::TransferTasklist, "Transfer tasklist", "", TP::Menu},
    {TC::Verify, "Verify tasklist", "", TP::Menu},
    {TC::DeleteTask, "&Delete task", "", TP::Toolbar},
    {TC::Home, "Home", "", TP::Toolbar},
    {TC::End, "End", "", TP::Toolbar},
    {TC::Close, "Close", "Esc", TP::MenuAndToolbar, "&Close"},
};
}  // namespace

std::span<const TTaskCommandRow> TaskCommands() { return TaskRows; }

// A linear search that returns a reference into the static table, so the address stays valid for
// the whole run. An id without a row throws.
const TTaskCommandRow& TaskCommandRow(TTaskCommand id) {
  for (const TTaskCommandRow& row : TaskRows)
    if (row.Id == id) return row;
  throw std::out_of_range("No task manager command");
}

bool TaskCommandEnabled(TTaskCommand id, const TTaskCommandContext& c) {
  const bool full = c.Access == amFullAccess;
  // Row is 1-based and may be stale: with 5 tasks, row 6 counts as no current task, and so does
  // row 0.
  const bool task = c.Tasks > 0 && c.Row >= 1 && c.Row <= c.Tasks;
  switch (id) {
    case TC::View:
    case TC::Jump: return task;
    case TC::Dismiss:
    case TC::DeleteTask: return full && task;
    // Without a stored target the task's parameters name it.
    case TC::TransferTask: return full && task && (c.HasTransferTarget || c.ParametersEditable);
    case TC::EditParameters: return full && task && c.ParametersEditable;
    case TC::AddTask:
    case TC::ImportText:
    case TC::TransferTasklist:
    case TC::Verify: return full;
    case TC::Sort: return full && c.Tasks >= 2;
    case TC::Find:
    case TC::FindNext:
    case TC::Home:
    case TC::End:
    case TC::SelectedRow:
    case TC::ExportHtml:
    case TC::ExportText: return c.Tasks > 0;
    case TC::RandomJump: return c.Tasks >= 3;
    // It writes the subset file into the collection.
    case TC::OpenInBrowser: return c.Tasks > 0 && c.Access != amReadOnly;
    case TC::SelectTasklist:
    case TC::Close: return true;
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // warn about an enumerator that was left out.
  return false;
}

}  // namespace kv
