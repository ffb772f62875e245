#pragma once
// The element browser's commands: one row each, from which the window builds
// its tool bar, context menu and hidden grid keys, and one availability rule
// over level, access and window state. TBrowser::Run handles them.
#include <cstdint>
#include <span>

#include "collection/element_sets.h"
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
  DeleteSubset,
  // "&Child": a child browser of a part of the set.
  ChildSelected,
  ChildUnselected,
  ChildSources,
  ChildArticles,
  ChildOutstanding,
  ChildMemorized,
  ChildPending,
  ChildDismissed,
  ChildItems,
  ChildTopics,
  ChildTasks,
  ChildFilter,
  ChildBranch,
  Learn,
  ProcessBrowser,  // the knowledge tree's process menu over the set
  Postpone,
  CountBurden,
  SavePending,
  SaveDrill,
  SaveRepetitions,
  SwapQuestionAnswer,
  RandomTest,
  RandomLearning,
  RepetitionsGraph,
  ExportXML,
  ExportQAText,
  ExportAllTexts,
  ExportText,
  Transfer,
};

// Where a row shows: the context menu, the tool bar, both, a submenu of the
// context menu, or only as a shortcut of the grid.
enum class TBrowserPlacement : uint8_t {
  Menu,
  Toolbar,
  MenuAndToolbar,
  Subset,
  Child,
  ChildAndToolbar,
  Sort,
  Hidden,
  HiddenAndToolbar,
};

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
  TBrowserKind Kind = bkElements;
  // The knowledge tree's process menu exists to be popped up.
  bool ProcessMenu = true;
};

struct TBrowserCommandState {
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;
  bool operator==(const TBrowserCommandState&) const = default;
};

TBrowserCommandState BrowserCommandState(TBrowserCommand id, const TBrowserCommandContext& c);

}  // namespace kv
