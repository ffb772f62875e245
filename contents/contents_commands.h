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
  // "&New"
  NewFolder,
  AddItem,
  AddTopic,
  AddChild,
  InsertElement,
  NewCategory,
  NewTasklist,
  // "&View"
  ViewElement,
  BrowseBranch,
  BrowseChildren,
  GoToParent,
  FirstChild,
  Collapse,
  // the context menu's own level
  Delete,
  Rename,
  DismissElement,
  Learn,
  // "&Search"
  Find,
  FindNext,
  SearchBranch,
  // "&Category"
  CreateCategory,
  ConvertToCategory,
  SetCategoryRoot,
  SetCategoryHook,
  // "&Tools"
  RegroupInFolders,
  ArrangeInFolders,
  TransferBranch,
  SaveAsSubset,
  ExportHTML,
  ExportText,
  ExportLearning,
  RandomTest,
  MoveEmptyElements,
  // "Customi&ze"
  Font,
  AutoScroll,
  Sorted,
  // The process menu ("&Process branch"): what it does to the selected
  // branch.
  LearnBranch,
  ReviewAll,
  ReviewTopics,
  Postpone,
  Advance,
  Dilute,
  Spread,
  Remember,
  Forget,
  DismissBranch,
  Undismiss,
  Done,
  AddToDrill,
  ResetHistory,
  SetOrdinal,
  SetDifficultyOrdinal,
  SpreadOrdinals,
  BlendOrdinals,
  SetPositionOrdinal,
  SetPendingOrdinal,
  ModifyOrdinal,
  SetAFactor,
  ModifyAFactor,
  SetForgettingIndex,
  DefaultForgettingIndex,
  ApplyTemplate,
  ImposeTemplate,
  ReplaceTemplate,
  AddTemplate,
  MoveToBranch,
  MoveToCategory,
  MakeItems,
  MakeTopics,
  SetTitle,
  Statistics,
  // the tool bar's "Save the contents into a text file"
  SaveReport,
  // the bottom bar's "Accept" of an element choice
  Accept,
  // the tool bar's split buttons: a second tree window beside this one, and
  // the windows arranged for reviewing
  SplitWithContents,
  SplitWithElement,
  // closing and the keys without a menu item
  Close,
  Escape,
  Options,
  EditFirstQuestion,
  EditAll,
};

// Where a row shows: a submenu of the context menu, its top level, a
// submenu of the process menu, its top level, or only as a shortcut. The
// rows come in menu order; a submenu stands where its first row stands.
enum class TContentsPlacement : uint8_t {
  New,
  View,
  Menu,
  Search,
  Category,
  Tools,
  Customize,
  ProcessLearning,
  ProcessOrdinal,
  ProcessAFactor,
  ProcessForgettingIndex,
  ProcessTemplate,
  ProcessMove,
  ProcessType,
  Process,
  Hidden,
};

struct TContentsCommandRow {
  TContentsCommand Id;
  const char* Caption;   // with its "&" accelerator
  const char* Shortcut;  // QKeySequence text; empty for none
  const char* Hint;
  TContentsPlacement Placement;
  bool Checkable = false;
};

std::span<const TContentsCommandRow> ContentsCommands();
// The caption of the submenu a placement names; nullptr for a menu's own
// level and for shortcuts.
const char* ContentsSubmenuCaption(TContentsPlacement placement);
// The placement lies in the process menu ("&Process branch").
bool InProcessMenu(TContentsPlacement placement);
const TContentsCommandRow& ContentsCommandRow(TContentsCommand id);

// What decides availability besides the command itself.
struct TContentsCommandContext {
  TAccessMode Access = amFullAccess;
  TUserLevel Level = ulProfessional;
  bool CollectionOpen = true;
  bool AutoScroll = false;
  bool Sorted = false;
  bool ChoiceActive = false;  // an element choice waits for "Accept"
  bool Mirror = false;        // the second tree window
  // The process menu opened over a browser's set.
  bool BrowserOwner = false;
};

struct TContentsCommandState {
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;
  bool operator==(const TContentsCommandState&) const = default;
};

// The process menu rows a browser runs over its set: the branch operations
// the learning rows (the browser's own learning commands) and the move of
// the set to a branch or into a category.
bool RunsOverBrowserSet(TContentsCommand id);

TContentsCommandState ContentsCommandState(TContentsCommand id, const TContentsCommandContext& c);

}  // namespace kv
