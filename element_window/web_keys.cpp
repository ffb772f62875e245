/*
 * Turns one key press into one action, using nothing but the fields of the TWebKey passed in;
 * carrying the action out is left to the caller. The tests go from hosting to editing to the key
 * with its modifiers, and the first match wins, so their order matters. A key that no test claims
 * while editing is typed into the document.
 */
#include "element_window/web_keys.h"

namespace kv {

TWebKeyAction DecideWebKey(const TWebKey& k) {
  using A = TWebKeyAction;
  // Comes before the editing test, so a control outside the element window types even with Editing
  // false.
  if (!k.Hosted) return A::Type;
  if (!k.Editing) return A::ToWindow;
  // Each flag is one exact combination with the other modifiers up: Ctrl+Alt+D sets ctrlAlt but
  // not ctrl, giving Duplicate and not Dismiss.
  const bool none = !k.Ctrl && !k.Shift && !k.Alt;
  const bool ctrl = k.Ctrl && !k.Shift && !k.Alt;
  const bool alt = k.Alt && !k.Ctrl && !k.Shift;
  const bool ctrlShift = k.Ctrl && k.Shift && !k.Alt;
  const bool ctrlAlt = k.Ctrl && k.Alt && !k.Shift;
  const bool shift = k.Shift && !k.Ctrl && !k.Alt;
  switch (k.Key) {
    case vkReturn:
      if (none && k.SelectionLength >= 1) return A::LeaveEditing;
      break;
    case vkDelete:
      if (ctrl) return A::DeleteComponent;
      break;
    case vkUp:
      if (ctrl) return A::ParentElement;
      break;
    case vkLeft:
      if (alt) return A::Back;
      break;
    case vkRight:
      if (alt) return A::Forward;
      break;
    default: break;
  }
  // Codes 37 to 40 are the four arrows, so Ctrl+Up, Alt+Left and Alt+Right must be answered before
  // this line.
  if (k.Key == vkControl || k.Key == vkEscape || (k.Key >= vkLeft && k.Key <= vkDown)) return A::Ignore;
  if (k.Key == vkInsert && shift && k.ClipboardBitmapOnly) return A::PasteBitmap;
  if (k.Key == vkF3 && none) return A::SearchText;
  if (k.Key == vkF3 && ctrlShift) return A::ShowCitation;
  if (k.Key == vkF5) {
    if (none) return A::ClassicLayout;
    if (ctrl) return A::DefaultLayout;
    if (ctrlShift) return A::SaveLayoutAs;
  }
  if (k.Key == vkF6 && none) return A::Filter;
  if (k.Key == vkF6 && ctrlShift) return A::ViewSource;
  switch (k.Key) {
    case 'A':
      if (ctrlAlt && !k.TrimShortcuts) return A::AddTask;
      break;
    case 'C':
      if (ctrlShift) return A::CopyElement;
      break;
    case 'D':
      if (ctrl) return A::Dismiss;
      if (ctrlAlt) return A::Duplicate;
      break;
    case 'F':
      if (ctrl) return A::FindText;
      break;
    case 'G':
      if (ctrl) return A::GoTo;
      break;
    case 'L':
      if (ctrl) return A::Learn;
      break;
    case 'M':
      if (ctrlShift) return A::ChooseTemplate;
      break;
    case 'N':
      // Trimming frees Ctrl+Alt+N for typing but leaves Alt+N alone.
      if (ctrlAlt && !k.TrimShortcuts) return A::AddArticle;
      if (alt) return A::NextRepetition;
      break;
    case 'P':
      if (ctrlShift) return A::Parameters;
      break;
    case 'R':
      if (ctrlShift) return A::ExecuteRepetition;
      break;
    case 'V':
      if (ctrl && k.ClipboardBitmapOnly) return A::PasteBitmap;
      break;
    case 'Y':
      if (ctrl) return A::Mercy;
      break;
    case vkCloseBracket:
      if (ctrl) return A::FontUp;
      break;
    case vkOpenBracket:
      if (ctrl) return A::FontDown;
      break;
    default: break;
  }
  return A::Type;
}

}  // namespace kv
