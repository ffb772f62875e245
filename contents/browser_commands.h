#pragma once
// The element browser's commands: one row each, from which the window builds
// its tool bar, context menu and hidden grid keys, and one availability rule
// over level, access and window state. TBrowser::Run handles them.
#include <cstdint>
#include <span>

#include "foundation/collection_access.h"
#include "foundation/shell_services.h"

namespace kv {

enum class TBrowserCommand : uint8_t {
  View,
  RandomReview,
  FindCurrent,
  Synch,
  StandardLayout,
  Close,
  CloseWindow,  // Ctrl+F4
  DeleteElement,
  EditAnswer,    // A
  EditAll,       // E
  EditQuestion,  // Q
  Memorize,      // M
  CopyQuestionAnswer,
  CopyNumbered,  // Ctrl+Ins: headed by the element number
  AddSubset,
  SubtractSubset,
  IntersectSubset,
  IntersperseSubset,
  SortByTitle,
  SortByElementNumber,
  SortByOrdinal,
  SortByRepetitions,
  SortByLapses,
  SortByLastRepetition,
  SortByNextRepetition,
  SortByDelay,
  SortByDifficulty,
  SortByForgettingIndex,
  SortByPostpones,
  SortByType,
  SortByAFactor,
  SortByUFactor,
  Randomize,
  // Selection marks, saving the set to a subset file and title search: in
  // the table, disabled, until their engines come.
  SelectElement,
  SelectAll,
  ClearSelection,
  InvertSelection,
  SelectBrowserRange,
  UnselectBrowserRange,
  SelectElementRange,
  UnselectElementRange,
  UnselectSubtract,
  UnselectIntersect,
  SaveSelection,
  SaveAll,
  Find,
  FindNext,
  FindAll,
};

// Where a row shows: the context menu, the tool bar, both, a submenu of the
// context menu, or only as a shortcut of the grid.
// The process menu ("&Process browser") comes from the knowledge tree's
// table (contents/ui/process_menu.h) and stands before the sort submenu.
enum class TBrowserPlacement : uint8_t { Menu, Toolbar, MenuAndToolbar, Subset, Sort, Hidden };

struct TBrowserCommandRow {
  TBrowserCommand Id;
  const char* Caption;   // with its "&" accelerator
  const char* Shortcut;  // QKeySequence text; empty for none
  const char* Hint;
  TBrowserPlacement Placement;
  const char* ToolText = "";  // the tool button's text and object name
  bool Checkable = false;
};

std::span<const TBrowserCommandRow> BrowserCommands();
const TBrowserCommandRow& BrowserCommandRow(TBrowserCommand id);

// What decides availability besides the command itself.
struct TBrowserCommandContext {
  TAccessMode Access = amFullAccess;
  TUserLevel Level = ulProfessional;
  bool HasSet = true;
  bool Synch = false;
};

struct TBrowserCommandState {
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;
  bool operator==(const TBrowserCommandState&) const = default;
};

TBrowserCommandState BrowserCommandState(TBrowserCommand id, const TBrowserCommandContext& c);

}  // namespace kv
