#pragma once
// Keys pressed in an HTML component: while it is edited most keys type, and
// a fixed set of shortcuts reaches the element window and the main window
// instead; outside editing every key goes to the element window. Keys are
// given as the program's virtual-key codes.
#include <cstdint>

namespace kv {

enum class TWebKeyAction : uint8_t {
  Type,             // the document takes the key; the page is modified
  Ignore,           // nothing, the page not modified
  ToWindow,         // the key goes to the element window
  LeaveEditing,     // editing off, then the key goes to the element window
  DeleteComponent,  // editing off, the component deleted
  ParentElement,    // UM_ParentElement
  Back,             // back through the visited elements
  Forward,
  PasteBitmap,      // the element window's paste of a picture
  SearchText,       // the component's text search
  ShowCitation,
  ClassicLayout,    // F5 alone (presentation first)
  DefaultLayout,    // Ctrl+F5
  SaveLayoutAs,     // Ctrl+Shift+F5
  Filter,           // UM_Filter
  ViewSource,
  AddTask,
  CopyElement,
  Dismiss,
  Duplicate,
  FindText,  // the main window's search arms the text search
  GoTo,
  Learn,
  ChooseTemplate,
  AddArticle,
  NextRepetition,
  Parameters,
  ExecuteRepetition,  // UM_ExecuteRepetition
  Mercy,
  FontUp,    // font size one step up, then modified
  FontDown,
};

struct TWebKey {
  int Key = 0;  // virtual-key code: 13 Enter, 46 Delete, 38 Up, 114 F3, 'A' ...
  bool Ctrl = false, Shift = false, Alt = false;
  bool Hosted = true;    // the control sits in the element window
  bool Editing = false;  // its body is editable
  int SelectionLength = 0;
  bool ClipboardBitmapOnly = false;  // a picture and no text on the clipboard
  bool TrimShortcuts = false;        // the program setting "Trim shortcuts"
};

TWebKeyAction DecideWebKey(const TWebKey& key);

// Virtual-key codes the table uses.
enum TVirtualKey : int {
  vkBack = 8, vkReturn = 13, vkShift = 16, vkControl = 17, vkEscape = 27, vkLeft = 37, vkUp = 38, vkRight = 39,
  vkDown = 40, vkInsert = 45, vkDelete = 46, vkF3 = 114, vkF5 = 116, vkF6 = 117, vkCloseBracket = 221,
  vkOpenBracket = 219,
};

}  // namespace kv
