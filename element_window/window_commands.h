#pragma once
// How the element window turns keys into actions, and what the access mode,
// the user level and the shown element's status make of its buttons, as
// plain functions that read and test as tables. The menus are the command
// table's (el_wind_commands.h).
#include <cstdint>
#include <string>

#include "element_window/mode_rules.h"
#include "foundation/collection_access.h"
#include "foundation/shell_services.h"

namespace kv {

// ---- keys ---------------------------------------------------------------------------

// Keys other than letters and digits ('A'..'Z', '0'..'9'; the numeric pad's
// digits come as digits).
enum TWindowKey : int {
  wkPageUp = 0x100,
  wkPageDown,
  wkEnd,
  wkHome,
  wkInsert,
  wkDelete,
};

enum class TKeyAction : uint8_t {
  None,
  PreviousByNextMode,  // PgUp: back by the Next button's mode
  PreviousElement,     // Ctrl+PgUp
  Next,                // PgDn: the Next button
  NextElement,         // Ctrl+PgDn
  Last,
  First,
  Paste,
  Copy,
  PasteAndCopy,   // Ctrl+Shift+Ins: paste first, then copy
  DeleteElement,  // Del
  EditFirst,      // A, E, Q: Letter
  Memorize,       // M
  Forget,         // R
  Grade,          // 0..5 on the Grade page: Grade
};

struct TKeyCommand {
  TKeyAction Action = TKeyAction::None;
  char Letter = 0;
  uint8_t Grade = 0;
  friend bool operator==(const TKeyCommand&, const TKeyCommand&) = default;
};

// The key handler of the window and its bottom buttons; nothing while Alt
// is held.
TKeyCommand DecideKey(int key, bool shift, bool ctrl, bool alt, TBottomPage page);

// The caption of the component menu's "&Sound and video" item: "&Sound"
// for sound components, "&Video" for videos.
std::string SoundAndVideoCaption(uint8_t type);

// ---- access, user level and buttons -----------------------------------------------------------

// What the access mode and the user level make of the window.
struct TAccessLayout {
  bool BottomNotebookVisible = true;
  bool TopicStatusVisible = true;
  bool ElementMenuPopup = true;  // the element menu opens on a right click
  bool TitleAvailable = true;
  bool DeleteComponentsAvailable = true;
  bool LearnEnabled = true;
  bool AddNewEnabled = true;
  bool AddNewVisible = true;
  bool StatusButtonsVisible = true;  // "Re&member", "Fo&rget", "&Dismiss"
  bool NavigationExtrasVisible = true;  // Home, End, Synch, translation, link, article, extract, cloze, mail
  bool DropDownButtons = true;          // Next and Search with their menus
  friend bool operator==(const TAccessLayout&, const TAccessLayout&) = default;
};

TAccessLayout AccessLayout(TAccessMode access, TUserLevel level);

// The Display page's buttons for the shown element.
struct TDisplayButtons {
  bool Learn = true;
  bool Memorize = true;
  bool Forget = true;
  bool Dismiss = true;
  bool Hyperlink = false;
  friend bool operator==(const TDisplayButtons&, const TDisplayButtons&) = default;
};

TDisplayButtons DisplayButtons(TAccessMode access, int32_t element, uint8_t status, uint8_t type, bool hasHyperlink);

// The default button of a bottom page, by its object name: "NextRepetition",
// "ShowAnswer", "Pass" (or "CancelAtGrade" when Pass is disabled), "Learn"
// (or "AddNew" when Learn cannot take the focus).
std::string DefaultButtonOf(TBottomPage page, bool passEnabled, bool learnFocusable);

}  // namespace kv
