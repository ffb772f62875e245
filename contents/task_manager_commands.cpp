#include "contents/task_manager_commands.h"

#include <stdexcept>

namespace kv {

namespace {
using C = TTaskCommand;
using P = TTaskPlacement;
constexpr TTaskCommandRow Rows[] = {
    {C::View, "&View", "Ctrl+Return", P::Menu},
    {C::Jump, "&Jump", "Ctrl+Shift+Return", P::MenuAndToolbar},
    {C::Dismiss, "&Dismiss task", "Ctrl+D", P::Menu},
    {C::EditParameters, "&Edit parameters", "Ctrl+Shift+P", P::Menu},
    {C::AddTask, "&Add task", "Ctrl+Alt+A", P::MenuAndToolbar},
    {C::Sort, "&Sort", "Ctrl+S", P::MenuAndToolbar, "&Sort tasks"},
    {C::Find, "&Find task", "Ctrl+F", P::MenuAndToolbar},
    {C::FindNext, "&Find next", "F3", P::Menu},
    {C::SelectTasklist, "&Select tasklist", "Ctrl+Alt+T", P::Menu},
    {C::RandomJump, "&Random jump", "F11", P::Menu},
    {C::SelectedRow, "Selected &row", "Ctrl+G", P::Menu},
    {C::OpenInBrowser, "&Open in browser", "Ctrl+Shift+B", P::Menu},
    {C::ExportHtml, "Export as HTML", "", P::MenuAndToolbar, "&Export"},
    {C::ExportText, "Export as text", "", P::Menu},
    {C::ImportText, "Import text", "", P::Menu},
    {C::TransferTask, "&Transfer task", "Ctrl+T", P::Menu},
    {C::TransferTasklist, "Transfer tasklist", "", P::Menu},
    {C::Verify, "Verify tasklist", "", P::Menu},
    {C::DeleteTask, "&Delete task", "", P::Toolbar},
    {C::Home, "Home", "", P::Toolbar},
    {C::End, "End", "", P::Toolbar},
    {C::Close, "Close", "Esc", P::MenuAndToolbar, "&Close"},
};
}  // namespace

std::span<const TTaskCommandRow> TaskCommands() { return Rows; }

const TTaskCommandRow& TaskCommandRow(TTaskCommand id) {
  for (const TTaskCommandRow& row : Rows)
    if (row.Id == id) return row;
  throw std::out_of_range("No task manager command");
}

bool TaskCommandEnabled(TTaskCommand id, const TTaskCommandContext& c) {
  const bool full = c.Access == amFullAccess;
  const bool task = c.Tasks > 0 && c.Row >= 1 && c.Row <= c.Tasks;
  switch (id) {
    case C::View:
    case C::Jump: return task;
    case C::Dismiss:
    case C::DeleteTask: return full && task;
    // Without a stored target the task's parameters name it.
    case C::TransferTask: return full && task && (c.HasTransferTarget || c.ParametersEditable);
    case C::EditParameters: return full && task && c.ParametersEditable;
    case C::AddTask:
    case C::ImportText:
    case C::TransferTasklist:
    case C::Verify: return full;
    case C::Sort: return full && c.Tasks >= 2;
    case C::Find:
    case C::FindNext:
    case C::Home:
    case C::End:
    case C::SelectedRow:
    case C::ExportHtml:
    case C::ExportText: return c.Tasks > 0;
    case C::RandomJump: return c.Tasks >= 3;
    // It writes the subset file into the collection.
    case C::OpenInBrowser: return c.Tasks > 0 && c.Access != amReadOnly;
    case C::SelectTasklist:
    case C::Close: return true;
  }
  return false;
}

}  // namespace kv
