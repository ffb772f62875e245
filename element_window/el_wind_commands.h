#pragma once
// The element window's command table: one row a command (its caption with
// the accelerator, shortcut, hint and place: a pop-up menu or submenu, the
// hidden shortcut group, a bottom page or the navigation bar), the menus and
// submenus the rows sit in, and when each command is visible, enabled and
// checked, as a pure function of the user level, the access mode, the shown
// element, its mode and the current component's type and state. The window
// builds everything the person sees from these rows; RunElementCommand is
// the one dispatcher of the commands, whoever triggers them.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <span>

class QString;

#include "element_window/mode_rules.h"
#include "element_window/navigation.h"
#include "element_window/window_commands.h"
#include "foundation/collection_access.h"
#include "foundation/element_window_services.h"
#include "foundation/shell_services.h"

namespace kv {

class TElWind;

inline constexpr size_t ElementCommandCount = static_cast<size_t>(TElementCommand::TransliterateAll) + 1;

// How the main window's menus carry one of the element window's commands at
// the present level and access: the element window's pop-up menus show its
// entry as they do.
enum class TMenuOffer : uint8_t {
  Unlisted,  // no entry of a menu hands over to it (a key alone may)
  Shown,     // an entry that hands over to it shows
  Hidden,    // every entry that hands over to it is hidden
};

// Where rows sit. The menus and submenus form a tree (TCommandGroupRow).
enum class TCommandGroup : uint8_t {
  None,    // no control of its own: the main window forwards it
  Hidden,  // a shortcut without a visible menu entry
  // The bottom notebook's pages and the navigation bar (buttons).
  DisplayPage,
  ShowAnswerPage,
  GradePage,
  NextRepetitionPage,
  NavigationBar,
  // ElementMenu and its submenus
  ElementMenu,
  ElementLearning,
  ElementPriority,
  ElementEdit,
  ElementCopy,
  ElementType,
  ElementComponents,
  ElementBackground,
  BackgroundArrangement,
  ElementTemplate,
  ElementTemplateFlags,
  ElementSelection,
  ElementMode,
  GoTo,
  SearchPopup,  // the Search button's menu
  // ComponentMenu and its submenus
  ComponentMenu,
  ComponentClipboard,
  ComponentReading,
  ComponentLinks,
  ComponentText,
  ComponentHTMLLink,
  ComponentReference,
  ComponentAlignment,
  ComponentEdit,
  ComponentMode,
  ComponentMCT,
  ComponentSound,      // "&Sound and video"
  ComponentImage,      // "&Image"
  ComponentImageSize,  // its "&Size"
  ComponentUnits,  // in ComponentText
  ElementMail,     // in ElementMenu
  ComponentShape,
  ShapeBrush,
  ShapeLineStyle,
  ShapeLineWidth,
  ComponentButtonText,
};

struct TCommandGroupRow {
  TCommandGroup Id;
  TCommandGroup Parent;  // None for the two pop-up menus and the buttons
  const char* Caption;
  const char* Name;  // the object name of the menu
  const char* Hint;
};

enum TCommandFlag : uint8_t {
  cfCheckable = 0x01,
  cfSeparatorBefore = 0x02,
  // The shortcut only stands in the menu: the key belongs to the text
  // being edited (Ctrl+C, Del) or to the window's key handler.
  cfShortcutShown = 0x04,
  // The shortcut works in every window of the program.
  cfApplicationShortcut = 0x08,
  cfDefaultButton = 0x10,  // the default button of its bottom page
  // The program setting "Trim shortcuts" takes the key away.
  cfTrimmable = 0x20,
};

struct TElementCommandRow {
  TElementCommand Id;
  const char* Caption;   // with its & accelerator
  const char* Shortcut;  // portable key text ("Ctrl+Shift+R"), or nullptr
  const char* Hint;
  TCommandGroup Group;
  const char* Name;  // object name of its action or button
  uint8_t Flags = 0;
};

std::span<const TElementCommandRow> ElementCommandTable();
// The key a row has now: none when it has none or "Trim shortcuts" (trimmed)
// takes it away.
inline const char* ActiveShortcut(const TElementCommandRow& row, bool trimmed) {
  return trimmed && (row.Flags & cfTrimmable) ? nullptr : row.Shortcut;
}
std::span<const TCommandGroupRow> CommandGroupTable();
const TElementCommandRow& CommandRow(TElementCommand command);
const TCommandGroupRow& GroupRow(TCommandGroup group);

// What decides the availability of the commands.
// How the main window's menus carry the commands, seen where they are kept;
// equal when they carry them alike.
struct TMenuOffers : std::span<const TMenuOffer> {
  using std::span<const TMenuOffer>::span;
  friend bool operator==(const TMenuOffers& a, const TMenuOffers& b) { return std::ranges::equal(a, b); }
};

// Everything the commands' states are made of: equal contexts give equal
// states.
struct TCommandContext {
  TAccessMode Access = amFullAccess;
  TUserLevel Level = ulProfessional;
  bool CollectionOpen = false;
  // The shown element
  bool ElementShown = false;
  bool TemplateWindow = false;  // a template member is shown instead
  uint8_t ElementMode = 2;  // TElementMode
  uint8_t ElementType = 0;  // TElementType
  int ComponentCount = 0;
  bool AutoPlay = false;
  bool Scaled = false;
  bool HasTemplate = false;
  bool SourceView = false;
  uint8_t TemplateFlags = 0;  // the element parameters' template flag bits
  bool TagsShown = false;
  bool Dragging = false;  // some component is in dragging state
  bool HasQuestionText = false;   // a text, spell, RTF or HTML question component
  bool HasAnswerText = false;     // a text, RTF or HTML answer component
  bool HasEditableText = false;   // a text, spell, sound, RTF or HTML component
  bool HasQuestionAndAnswer = false;  // for "&Q&&A "
  bool HasTexts = false;              // for "Te&xts"
  bool HasImage = false;
  bool HasMedia = false;  // a sound or video component
  bool HasReadPoint = false;
  bool HasBackground = false;  // a background picture of the element's own
  uint8_t BackgroundStyle = 0;
  TDisplayButtons Buttons;
  THistoryButtons History;
  // The clipboard and the collection
  bool ClipboardText = false;
  bool ClipboardBitmap = false;
  bool ClipboardElementText = false;  // the text form of an element
  bool FontRegistryHasMembers = false;
  bool UseRTL = false;
  // The current component (Type 15 when there is none)
  uint8_t Type = 15;
  uint8_t State = 2;
  bool AnswerComponent = false;
  bool Transparent = false;
  bool ReadOnly = false;
  bool CaseSensitive = false;
  bool FullHTML = false;
  uint8_t Alignment = 0;  // the stored alignment code of texts and sounds
  uint8_t TestRole = 0;   // multiple-choice role: 0 none, 1 wrong, 2 correct
  uint8_t LineWidth = 1;  // of a current line
  bool FollowsElementColor = false;
  bool HasHyperlink = false;  // the current component links to an element
  // Sounds and videos: the panel kind, looping, and an open player; the
  // size mode of a picture.
  uint8_t PanelKind = 0;
  bool Continuous = false;
  bool PlayerOpen = false;
  uint8_t Stretch = 0;
  uint8_t FontStyle = 0;  // TFontStyle bits at the current text's selection or caret
  bool CanUndo = false;   // the current text has a change to undo
  // The collection's translation registry and the phonetic registries.
  bool HasTranslations = false;
  bool HasPhonetics = false;
  // The switches of translation and transcription on mouse move.
  bool TranslateOnMouseMove = false;
  bool TranscribeOnMouseMove = false;
  // How the main window's menus carry the commands (element i:
  // TElementCommand i); empty without a main window.
  TMenuOffers MenuOffers;
  friend bool operator==(const TCommandContext&, const TCommandContext&) = default;
};

TElementCommandState CommandAvailability(TElementCommand command, const TCommandContext& c);
// Whether the pop-up menus show the command's entry at the present level
// and access, as the main window's menus show theirs: by the entries that
// hand over to it, and for a command no entry hands over to, by the entry
// that opens its pop-up menu (Edit > Menus). Without a main window, and
// outside the pop-up menus, every entry shows.
bool ShownAtLevel(TElementCommand command, const TCommandContext& c);
// A menu or submenu: visible and enabled (never checked).
TElementCommandState GroupAvailability(TCommandGroup group, const TCommandContext& c);

// The context of the window now.
TCommandContext GatherCommandContext(TElWind& w);

// Runs the command when it is available now; the handler of every command.
void RunElementCommand(TElWind& w, TElementCommand command);

// A text that carries an element in its text form (the "Copy element"
// output): "Paste element" and "Paste template" take it.
bool IsElementText(const QString& text);

// The "Copy" submenu item that Ctrl+C gives: the first enabled of "&Q&&A ",
// "Component", "Te&xts" and "&Source".
TElementCommand CopyShortcutCommand(const TCommandContext& c);

}  // namespace kv
