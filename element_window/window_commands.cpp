#include "element_window/window_commands.h"

#include <initializer_list>

#include "collection/component_data.h"
#include "collection/item_info.h"

namespace kv {

namespace {

bool In(uint8_t type, std::initializer_list<uint8_t> types) {
  for (uint8_t t : types)
    if (t == type) return true;
  return false;
}

bool IsShape(uint8_t type) { return In(type, {ctEllipse, ctRect, ctRRect}); }
bool IsLine(uint8_t type) { return In(type, {ctDownLine, ctUpLine}); }

TMenuItemState Both(bool on) { return {on, on, false}; }
TMenuItemState Shown(bool visible) { return {visible, true, false}; }
TMenuItemState Usable(bool enabled) { return {true, enabled, false}; }

}  // namespace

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
    case 'Q': return {A::EditFirst, static_cast<char>(key)};
    case 'C': return {ctrl ? A::Copy : A::None};
    case 'M': return {A::Memorize};
    case 'R': return {A::Forget};
    case 'V': return {ctrl ? A::Paste : A::None};
    default: break;
  }
  if (page == bpGrade && key >= '0' && key <= '5') return {A::Grade, 0, static_cast<uint8_t>(key - '0')};
  return {};
}

TMenuItemState ElementMenuItemState(TElementMenuItem item, const TElementMenuContext& c) {
  using I = TElementMenuItem;
  const bool full = c.Access == amFullAccess;
  switch (item) {
    case I::DeleteComponents: return {full, full && c.ComponentCount > 0, false};
    case I::AutoPlay: return {true, true, c.AutoPlay};
    case I::Scaled: return {true, c.ElementShown, c.Scaled};
    case I::Background: return Usable(full && c.ElementShown);
    case I::Title: return Both(full);
    default: return Usable(c.ElementShown);
  }
}

TMenuItemState ComponentMenuItemState(TComponentMenuItem item, const TComponentMenuContext& c) {
  using I = TComponentMenuItem;
  const uint8_t t = c.Type;
  const bool fontKind = In(t, {ctText, ctSpell, ctSound, ctRTF, ctHTML});
  switch (item) {
    case I::Reading: return Both(In(t, {ctText, ctRTF, ctHTML}) && c.ElementShown);
    case I::Ignore: return Usable(In(t, {ctRTF, ctHTML}));
    case I::Links: return Both(!IsLine(t));
    case I::LinkFont:
    case I::DefaultFont:
    case I::Font: return {fontKind, fontKind && c.FontRegistryHasMembers, false};
    case I::Hyperlink: return {};
    case I::DeleteRegistryLink:
      return Both(In(t, {ctText, ctImage, ctSound, ctVideo, ctScript, ctProgram, ctRTF, ctHTML, ctOLE}));
    case I::CopyCutPaste: return Shown(In(t, {ctText, ctSpell, ctImage, ctSound, ctRTF, ctHTML}));
    case I::ViewSource: return Both(In(t, {ctScript, ctRTF, ctHTML}));
    case I::Filter: return Both(In(t, {ctRTF, ctHTML}));
    case I::BrowserMenu:
    case I::OpenInNewWindow: return Shown(t == ctHTML);
    case I::DeleteFile: return Both(In(t, {ctSound, ctVideo, ctScript, ctProgram, ctHTML, ctOLE}));
    case I::ImportFile: return Both(In(t, {ctImage, ctSound, ctVideo, ctScript, ctProgram, ctRTF, ctHTML}));
    case I::ExternalFile: return Both(In(t, {ctImage, ctSound, ctVideo, ctScript, ctProgram, ctHTML, ctOLE}));
    case I::InsertOle:
    case I::OleProperties: return Both(t == ctOLE && c.ElementShown);
    case I::SoundAndVideo: return Shown(In(t, {ctSound, ctVideo}));
    case I::PlayAt: return Both(t == ctSound);
    case I::Recorder: return Usable(t == ctSound);
    case I::RegistryMember:
      return Both(In(t, {ctText, ctSpell, ctImage, ctSound, ctVideo, ctScript, ctProgram, ctRTF, ctHTML, ctOLE}));
    case I::Color:
    case I::DefaultColor: {
      const bool colored = In(t, {ctText, ctSpell, ctSound, ctRTF}) || IsShape(t) || IsLine(t);
      return {colored, colored, item == I::DefaultColor && colored && c.ColorFollowsElement};
    }
    case I::Shape: return Shown(IsShape(t) || IsLine(t));
    case I::BrushStyle: return Both(IsShape(t));
    case I::LineStyle:
    case I::LineThickness: return Both(IsLine(t));
    case I::Script: return Both(t == ctScript);
    case I::ButtonText: return Both(In(t, {ctScript, ctProgram}));
    case I::ButtonStop: return Both(t == ctScript);
    case I::MCT: return Both(In(t, {ctText, ctImage, ctSound, ctVideo, ctRTF, ctOLE}));
    case I::Answer: return {true, true, c.AnswerComponent};
    case I::ExtractSection: return Usable(In(t, {ctSound, ctVideo}) && c.PlayerOpen);
    case I::InsertHTMLLink: return {t == ctHTML, t == ctHTML && c.Editing && c.ElementShown, false};
    case I::Reference:
    case I::DownloadImages: return {t == ctHTML, c.ElementShown, false};
    case I::FullHTML: return {t == ctHTML, true, t == ctHTML && c.FullHTML};
    case I::SwapLTRRTL: return Usable(t == ctHTML && c.ElementShown);
    case I::Text: return Shown(fontKind);
    case I::Search: return Usable(c.ElementShown && In(t, {ctText, ctRTF, ctHTML}));
    case I::CopyTranscription: return Both(In(t, {ctText, ctSpell}) && c.PhoneticHasMembers);
    case I::EditFile:
    case I::ViewFile: return Usable(In(t, {ctText, ctImage, ctSound, ctVideo, ctScript, ctRTF, ctHTML}));
    case I::MoveToClipBox: return Usable(c.ElementShown);
  }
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
  b.Memorize = writable && status != esMemorized && element > 1;
  b.Forget = writable && status == esMemorized;
  b.Dismiss = writable && (status != esDismissed || type == etTask);
  b.Hyperlink = hasHyperlink;
  return b;
}

std::string DefaultButtonOf(TBottomPage page, bool passEnabled, bool learnFocusable) {
  switch (page) {
    case bpNextRepetition: return "NextRepetition";
    case bpShowAnswer: return "ShowAnswer";
    case bpGrade: return passEnabled ? "Pass" : "CancelAtGrade";
    default: return learnFocusable ? "Learn" : "AddNew";
  }
}

}  // namespace kv
