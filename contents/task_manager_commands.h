#pragma once
// The task manager's commands: one row each, from which the window builds
// its menu, tool bar and keys, and one availability rule over the access and
// the window's state. TTaskManager::Run handles them.
#include <cstdint>
#include <span>

#include "foundation/collection_access.h"

namespace kv {

enum class TTaskCommand : uint8_t {
  View,
  Jump,
  Dismiss,
  EditParameters,
  AddTask,
  Sort,
  Find,
  FindNext,
  SelectTasklist,
  RandomJump,
  SelectedRow,
  OpenInBrowser,
  ExportHtml,
  ExportText,
  ImportText,
  TransferTask,
  TransferTasklist,
  Verify,
  DeleteTask,  // the Delete key of the grid
  Home,
  End,
  Close,
};

// The pop-up menu ("&Menu" on the tool bar), the tool bar, both, or a key of
// the grid only.
enum class TTaskPlacement : uint8_t { Menu, Toolbar, MenuAndToolbar, Key };

struct TTaskCommandRow {
  TTaskCommand Id;
  const char* Caption;   // with its "&" accelerator
  const char* Shortcut;  // QKeySequence text; empty for none
  TTaskPlacement Placement;
  const char* ToolText = "";  // the tool button's caption where it differs
};

std::span<const TTaskCommandRow> TaskCommands();
const TTaskCommandRow& TaskCommandRow(TTaskCommand id);

struct TTaskCommandContext {
  TAccessMode Access = amFullAccess;
  int32_t Tasks = 0;             // rows with a task
  int32_t Row = 0;               // the current row, 1-based; 0 none
  bool HasSearchText = false;    // a text was searched before
  bool ParametersEditable = true;  // the element window can edit parameters
  bool HasTransferTarget = false;  // the settings name another tasklist for this one
};

// Enabled or not; every command is always visible.
bool TaskCommandEnabled(TTaskCommand id, const TTaskCommandContext& c);

}  // namespace kv
