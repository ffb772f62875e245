#pragma once
// The knowledge-tree window's commands: one row each, from which the window
// builds its context menu and hidden shortcuts, and one availability rule
// over level, access and window state. TContents::Run handles them.
#include <cstdint>
#include <span>

#include "foundation/collection_access.h"
#include "foundation/shell_services.h"

namespace kv {

enum class TContentsCommand : uint8_t {
  ViewElement,
  GoToParent,
  FirstChild,
  Collapse,
  Find,
  FindNext,
  Font,
  AutoScroll,
  Sorted,
  Close,
  Escape,
  Postpone,
  EditFirstQuestion,
  EditAll,
};

// Where a row shows: a submenu of the context menu, its top level, or only
// as a shortcut.
enum class TContentsPlacement : uint8_t { View, Search, Customize, Menu, Hidden };

struct TContentsCommandRow {
  TContentsCommand Id;
  const char* Caption;   // with its "&" accelerator
  const char* Shortcut;  // QKeySequence text; empty for none
  const char* Hint;
  TContentsPlacement Placement;
  bool Checkable = false;
};

std::span<const TContentsCommandRow> ContentsCommands();
const TContentsCommandRow& ContentsCommandRow(TContentsCommand id);

// What decides availability besides the command itself.
struct TContentsCommandContext {
  TAccessMode Access = amFullAccess;
  TUserLevel Level = ulProfessional;
  bool CollectionOpen = true;
  bool AutoScroll = false;
  bool Sorted = false;
};

struct TContentsCommandState {
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;
  bool operator==(const TContentsCommandState&) const = default;
};

TContentsCommandState ContentsCommandState(TContentsCommand id, const TContentsCommandContext& c);

}  // namespace kv
