/*
 * Decides what a key does and which controls are shown or usable, from the access mode, user
 * level, element and bottom page passed in. No window is touched and nothing is kept between
 * calls: each function returns a fresh value for the caller to apply.
 */
#include "element_window/window_commands.h"

#include "collection/component_data.h"
#include "collection/item_info.h"

namespace kv {

TKeyCommand DecideKey(int key, bool shift, bool ctrl, bool alt, TBottomPage page) {
  using A = TKeyAction;
  if (alt) return {};
  switch (key) {
    case wkPageUp: return {ctrl ? A::PreviousElement : A::PreviousByNextMode};
    case wkPageDown: return {ctrl ? A::NextElement : A::Next};
    case wkEnd: return {A::Last};
    case wkHome: return {A::First};
    case wkInsert:
      if (ctrl) return {shift ? A::PasteAndCopy : A::Copy};
      return {shift ? A::Paste : A::None};
    case wkDelete: return {A::DeleteElement};
    case 'A':
    case 'E':
    // One action serves three letters, so the letter travels with it: E gives EditFirst with 'E'.
    // Shift and Ctrl make no difference here.
    case 'Q': return {A::EditFirst, static_cast<char>(key)};
    case 'C': return {ctrl ? A::Copy : A::None};
    case 'M': return {A::Memorize};
    case 'R': return {A::Forget};
    case 'V': return {ctrl ? A::Paste : A::None};
    default: break;
  }
  // Digits grade only on the grade page, where '3' gives grade 3; elsewhere they give the default
  // command.
  if (page == bpGrade && key >= '0' && key <= '5') return {A::Grade, 0, static_cast<uint8_t>(key - '0')};
  return {};
}

std::string SoundAndVideoCaption(uint8_t type) { return type == ctVideo ? "&Video" : "&Sound"; }

TAccessLayout AccessLayout(TAccessMode access, TUserLevel level) {
  TAccessLayout l;
  const bool full = access == amFullAccess;
  l.BottomNotebookVisible = access != amReadOnly;
  l.TopicStatusVisible = level > ulBeginner;
  l.ElementMenuPopup = full && level > ulBeginner;
  l.TitleAvailable = full;
  l.DeleteComponentsAvailable = full;
  l.LearnEnabled = access != amReadOnly;
  l.AddNewEnabled = full;
  // Above beginner level it stays visible without full access, though AddNewEnabled is then false.
  l.AddNewVisible = full || level > ulBeginner;
  l.StatusButtonsVisible = level > ulBeginner;
  l.NavigationExtrasVisible = level > ulBeginner;
  l.DropDownButtons = level > ulMiddle;
  return l;
}

TDisplayButtons DisplayButtons(TAccessMode access, int32_t element, uint8_t status, uint8_t type, bool hasHyperlink) {
  const bool writable = access != amReadOnly;
  TDisplayButtons b;
  b.Learn = writable;
  // Elements numbered 1 or lower are never offered for memorizing.
  b.Memorize = writable && status != esMemorized && element > 1;
  b.Forget = writable && status == esMemorized;
  // A task can be dismissed even when its status is already dismissed.
  b.Dismiss = writable && (status != esDismissed || type == etTask);
  b.Hyperlink = hasHyperlink;
  return b;
}

std::string DefaultButtonOf(TBottomPage page, bool passEnabled, bool learnFocusable) {
  switch (page) {
    case bpNextRepetition: return "NextRepetition";
    case bpShowAnswer: return "ShowAnswer";
    case bpGrade: return passEnabled ? "Pass" : "CancelAtGrade";
    case bpDisplay: return learnFocusable ? "Learn" : "AddNew";
  }
  // Reached only for a page value outside the four cases.
  return {};
}

}  // namespace kv
