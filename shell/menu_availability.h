#pragma once
// Which menu entries and controls of the main window the user level and the
// access mode make visible and enabled, as the user finds them when a menu
// opens. Entries without a rule here are always visible and enabled.
#include <cstdint>

#include "foundation/collection_access.h"
#include "foundation/shell_services.h"

namespace kv {

enum class TMenuItem : uint8_t {
  // Top-level menus and hidden command items
  Recover,            // "&Repair collection"
  Edit,               // "&Edit"
  Search,             // "&Search"
  Learn,              // "&Learn"
  View,               // "&View"
  Tools,              // "T&ools"
  Window,             // "&Window"
  HelpMenu,           // "&Help"
  FindSubstring,      // "Find texts"
  Mercy,              // "&Mercy"
  RandomTests,        // "R&andom test"
  RandomReview,       // "&Random review"
  Memorize,           // "Memorize" (learning shortcut)
  ApplyFilter,        // "&Apply filter"
  Tasklist,           // "Tasklist"
  StatisticsMenu,     // "&Statistics"
  Randomize,          // "Randomi&ze"
  NextComponent,      // "Next component"
  RepetitionHistory,  // "Repetition history" (learning shortcut)
  PlainText,          // "Plain text"
  // The File menu
  FileTools,          // "&Tools"
  DeleteCollection,   // "&Delete collection"
  Merge,              // "&Merge collection"
  Copy,               // "&Copy collection"
  Reset,              // "&Reset collection"
  Properties,         // "&Properties"
  Import,             // "&Import"
  Export,             // "&Export"
  ImportOlder,        // older-version import
  TranslationImport,  // "&Translation"
  ResetParameters,    // "Reset &parameters"
  SortPending,        // "Sort pending by &ordinal"
  SortByHierarchy,    // "Sort pending by &contents"
  SemiCopy,           // "&Semi-copy"
  Report,             // "&View report"
  Garbage,            // "&Garbage"
  NextLevel,          // "&Next level"
  PreviousLevel,      // "Previous level"
  Exit,               // "E&xit"
  // Controls
  ClipBox,            // the component clipbox button
  ElementMenuButton,  // the element-menu buttons of the Format and Compose toolbars
  ComponentMenuButton,
  // Window menu
  Hints,              // "H&ints"
  Select,             // "Select"
  // View menu
  ViewOther,          // "Other"
  // Edit menu
  Note,               // "&Note"
  AddArticle,         // "Add a new &article"
  NewTask,            // the new-task item
  AddToTasklist,      // "Add to tasklist"
  CreateTasklist,     // "Create &tasklist"
  EditText,           // "Edit text"
  Menus,              // "&Menus"
  DeleteComponents,   // "Delete components"
  ComposeOther,       // "&Other"
  EMail,              // "&E-mail" (Add to category)
  HTMLNote,           // "HTML note"
};
inline constexpr int MenuItemCount = static_cast<int>(TMenuItem::HTMLNote) + 1;

struct TMenuState {
  bool Visible = true;
  bool Enabled = true;
  bool operator==(const TMenuState&) const = default;
};

// hasComponents: the element window's shown element has components.
TMenuState MenuState(TMenuItem item, TUserLevel level, TAccessMode access, bool hasComponents = true);

// The level entries of File : Level are checked for the current level and
// disabled while checked.
struct TLevelActionState {
  bool Checked = false;
  bool Enabled = true;
};
TLevelActionState LevelActionState(TUserLevel action, TUserLevel current);
// After Professional comes Beginner; before Beginner comes Professional.
TUserLevel NextLevel(TUserLevel level);
TUserLevel PreviousLevel(TUserLevel level);

}  // namespace kv
