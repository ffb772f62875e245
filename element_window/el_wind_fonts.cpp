// Fonts of text components: where a component's font comes from, the font
// commands that change it, and the processed-text styles.
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <string>

#include "collection/database.h"
#include "collection/font_links.h"
#include "element_window/el_wind.h"
#include "element_window/processed_styles.h"
#include "element_window/rich_edit.h"
#include "element_window/text_document.h"
#include "element_window/web.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"

namespace kv {

namespace {

// Finds the font a component shows and applies changes to it. Text, spell and sound components
// take their font from a registry member, or from the collection's question or answer font when
// the member is 0; rich text and HTML carry fonts inside their documents. A change runs through
// PrepareFontChange, which sets up the selection, then GetComponentFont, then the step that
// applies the font. FontDialogFont is shared by these steps and keeps the last font worked on, so
// the order of calls matters.
bool UsesFontMember(uint8_t type) { return type == ctText || type == ctSpell || type == ctSound; }

// Selects the word the caret stands inside (a letter or digit on both of
// its sides), as a word processor formats it; false, selecting nothing,
// where the caret stands at a word's edge or between words.
bool SelectWordAtCaret(TTextDocument& text) {
  QTextCursor c = text.Cursor();
  if (c.hasSelection()) return false;
  const QTextDocument& document = text.Document();
  const auto wordy = [&document](int position) {
    const QChar ch = document.characterAt(position);
    return ch.isLetterOrNumber() || ch == QLatin1Char('_');
  };
  const int at = c.position();
  // The test for 0 keeps at - 1 inside the document. In "big cat" a caret at 5 has c before it and
  // a after it, so 4 to 7 is selected; at 4 a space stands before it and nothing is selected.
  if (at == 0 || !wordy(at - 1) || !wordy(at)) return false;
  int start = at, end = at;
  while (start > 0 && wordy(start - 1)) --start;
  while (end < text.CharacterCount() && wordy(end)) ++end;
  // The anchor goes to the start first, so that KeepAnchor stretches the selection to the end and
  // leaves the caret there.
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  text.SetCursor(c);
  return true;
}

// What a font change with nothing to format leaves for the text typed next.
std::string TypingFontText(const TFont& font, TFontPart part) {
  std::string what;
  switch (part) {
    case fpStyle:
      // The first piece must be a std::string, since two bare literals cannot be joined with +.
      // Bold alone gives "Bold, not italic, not underlined".
      what = std::string(font.Style & fsBold ? "Bold" : "Not bold") + ", " +
             (font.Style & fsItalic ? "italic" : "not italic") + ", " +
             (font.Style & fsUnderline ? "underlined" : "not underlined");
      break;
    case fpSize: what = "Font size " + std::to_string(font.Size()); break;
    case fpColor: what = "The new colour"; break;
    case fpName: what = "Font " + font.Name; break;
    case fpWhole:
    case fpCharset: what = "Font " + font.Name + " " + std::to_string(font.Size()); break;
  }
  return what + " for the text typed next";
}

}  // namespace

// Returns a reference into the settings, so AssociateFontPart can assign through it to change the
// collection's font.
TFont& TElWind::CollectionFont(bool answer) { return answer ? db_.Settings.AnswerFont : db_.Settings.QuestionFont; }

// ---------------------------------------------------------------- reading fonts

void TElWind::GetComponentFont(int k, TFont& font) {
  try {
    // This stays the answer for a component of another type, or for a rich text or HTML component
    // whose object is not loaded.
    font = CollectionFont(false);
    const uint8_t type = GetType(k);
    if (UsesFontMember(type)) {
      GetTextFont(k, font);
    } else if (type == ctRTF && ComponentData->IsObjectLoaded(k)) {
      if (TRichEdit* rich = RichEditOf(k)) font = rich->FontAt(font);
    } else if (type == ctHTML && ComponentData->IsObjectLoaded(k)) {
      if (TWeb* web = WebOf(k)) font = web->GetFont();
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get font for " + DescribeComponent(k), e);
  }
}

void TElWind::GetTextFont(int k, TFont& font) {
  try {
    int32_t member = ComponentData->GetFontMember(k);
    auto* fonts = dynamic_cast<TFontRegistry*>(db_.GetRegistry(rkFont));
    // A font the registry does not have (a damaged record) shows as none
    // until the repair sets the record right: the font is asked at every
    // refresh of the commands, where no box may come.
    if (member != 0 && fonts) member = LiveLinkedFont(*fonts, member);
    // Member 0 means the component has no font of its own, and its role as question or answer
    // decides which collection font it shows.
    if (member != 0 && fonts) fonts->AssignToFont(member, font);
    else font = CollectionFont(IsAnswerComponent(k));
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get font for " + DescribeComponent(k), e);
  }
}

// The font is applied inside the try block, so a control that fails to take it is reported like a
// failed lookup.
void TElWind::ReloadFontInto(int k, const std::function<void(const TFont&)>& apply) {
  try {
    TFont font;
    GetComponentFont(k, font);
    apply(font);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot reload font at " + DescribeComponent(k), e);
  }
}

void TElWind::ReloadViewerFont(int k) {
  if (Viewers[k] && UsesFontMember(GetType(k)))
    ReloadFontInto(k, [&](const TFont& font) { Viewers[k]->SetTextFont(font); });
}

// Unlike the viewer's version this does not filter by type: any component with a frame gets the
// font.
void TElWind::ReloadEditorFont(int k) {
  if (Editors[k]) ReloadFontInto(k, [&](const TFont& font) { Editors[k]->SetTextFont(font); });
}

void TElWind::ReloadFont(int k) {
  if (Viewers[k]) ReloadViewerFont(k);
  if (Editors[k]) ReloadEditorFont(k);
}

TColor TElWind::GetTextBackColor(int k) {
  if (TWeb* web = WebOf(k)) return web->GetBackColor();
  return GetComponentColor(k);
}

// True only when at least one component is being edited or dragged and all such components take
// their font from a member. A text and an HTML page edited together give false, and so does no
// edited component.
bool TElWind::EditedComponentsUseFonts() {
  try {
    bool any = false;
    for (int k = 1; k <= GetComponentNo(); ++k) {
      if (GetComponentState(k) > emDragging) continue;
      if (!UsesFontMember(GetType(k))) return false;
      any = true;
    }
    return any;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine font compatibility of components", e);
    return false;
  }
}

// ---------------------------------------------------------------- changing fonts

bool TElWind::PrepareFontChange(int k) {
  // This refusal comes before any change of state, so a component that is not a text is left as it
  // was.
  if (k == 0 || !ValidComponent(k) || !IsTextKind(k)) return false;
  const uint8_t type = GetType(k);
  if (type == ctRTF || type == ctHTML) {
    // A text not being edited changes as a whole; in one being edited, as
    // in a word processor, the word at the caret, else what is typed next.
    const bool edited = GetComponentState(k) == emEditing;
    // The state was read into edited beforehand, because after this call a component just switched
    // to editing could not be told from one the user was already editing.
    if (!edited) SetComponentState(k, emEditing);
    TTextDocument* control = TextControl(k);
    // A selection the user has made is kept. The result of SelectWordAtCaret is not needed:
    // without a word, the selection stays empty and the change goes to the text typed next.
    if (control && !control->HasSelection()) {
      if (!edited) SelectAllText(k);
      else SelectWordAtCaret(*control);
    }
  }
  return true;
}

// The part limits what is changed in a font member, a rich text or a page; a collection font is
// replaced whole.
void TElWind::AssociateFontPart(int k, const TFont& font, TFontPart part) {
  try {
    TUpdateLock lock(*this);
    const uint8_t type = GetType(k);
    if (UsesFontMember(type)) {
      const int32_t member = ComponentData->GetFontMember(k);
      auto* fonts = dynamic_cast<TFontRegistry*>(db_.GetRegistry(rkFont));
      // With member 0 the change goes to the collection's settings, and the loop below then
      // reloads every component here that has no font member, questions and answers alike.
      if (member != 0 && fonts) fonts->StoreFont(member, font, part);
      else CollectionFont(IsAnswerComponent(k)) = font;
      // The font is shared: every text that uses it shows the change.
      for (int i = 1; i <= GetComponentNo(); ++i)
        if (UsesFontMember(GetType(i)) && ComponentData->GetFontMember(i) == member) ReloadFont(i);
    } else if (type == ctRTF) {
      SetRichTextFont(k, font, part);
    } else if (type == ctHTML) {
      if (TWeb* web = WebOf(k)) web->SetFontPart(font, part);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error associating font", e);
  }
}

void TElWind::SetRichTextFont(int k, const TFont& font, TFontPart part) {
  try {
    TRichEdit* rich = RichEditOf(k);
    if (!rich) return;
    if (!rich->HasSelection()) ShowInformation("Warning! No text selected");
    rich->ApplyFont(font, part);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting rich text font", e);
  }
}

// True only when the dialog was confirmed, and only then is font written. FontDialogFont is
// overwritten even when the dialog is cancelled.
bool TElWind::ChooseFont(int k, TFont& font) {
  bool changed = false;
  LockDeactivation(true, changed);
  bool chosen = false;
  try {
    if (PrepareFontChange(k)) {
      SaveEditors();
      GetComponentFont(k, FontDialogFont);
      if (view_.ChooseFont(FontDialogFont)) {
        font = FontDialogFont;
        chosen = true;
      }
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting current font", e);
  }
  // Stands after the catch so that the lock is released on each path, with the value
  // LockDeactivation left in changed.
  UnlockDeactivation(changed);
  return chosen;
}

// Member 0 takes the component's own font away, which brings a text back to the collection's font.
// For rich text and HTML only the number is recorded; the document keeps its formatting.
void TElWind::SetComponentFontMember(int k, int32_t member) {
  try {
    SaveEditors();
    ComponentData->SetComponentFont(k, member);
    if (UsesFontMember(GetType(k))) ReloadFont(k);
    SetModifyStatus(mbTemplate | mbElement);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting up font #" + std::to_string(member) + " at " + DescribeComponent(k), e);
  }
}

// Copies the member's font into the page's formatting without recording the member at the
// component.
void TElWind::SetHTMLFontMember(int k, int32_t member) {
  TWeb* web = WebOf(k);
  auto* fonts = dynamic_cast<TFontRegistry*>(db_.GetRegistry(rkFont));
  if (!web || !fonts) return;
  fonts->AssignToFont(member, FontDialogFont);
  web->SetFontPart(FontDialogFont, fpWhole);
}

void TElWind::MIEditFontClick() {
  if (!HasCurrentComponent()) return;
  TFont font;
  if (ChooseFont(CurrentComponent, font)) AssociateFont(CurrentComponent, FontDialogFont);
}

void TElWind::MINewFontClick() {
  if (!HasCurrentComponent()) return;
  const int k = CurrentComponent;
  TFont font;
  if (!ChooseFont(k, font)) return;
  auto* fonts = dynamic_cast<TFontRegistry*>(db_.GetRegistry(rkFont));
  const int32_t member = fonts ? fonts->RegisterFont(FontDialogFont) : 0;
  // Zero covers both a missing font registry and a font that was not registered; the component
  // then keeps its old link.
  if (member == 0) return;
  // Linked before the font is applied, because AssociateFontPart stores into the member the
  // component has at that moment, and the old one may be shared with other texts.
  SetComponentFontMember(k, member);
  AssociateFont(k, FontDialogFont);
}

void TElWind::MIDefaultFontClick() {
  if (Access() != amFullAccess || !HasCurrentComponent()) return;
  SetComponentFontMember(CurrentComponent, 0);
}

// The common path of the style, size and colour commands. The change callback edits FontDialogFont
// and returns false to give up. A true result means the font was passed on, as AssociateFontPart
// reports its own errors and does not rethrow them.
bool TElWind::ChangeCurrentFont(TFontPart part, const std::function<bool(TFont&)>& change, const char* failure) {
  if (!HasCurrentComponent()) return false;
  try {
    const int k = CurrentComponent;
    if (!PrepareFontChange(k)) return false;
    GetComponentFont(k, FontDialogFont);
    // Giving up here does not undo PrepareFontChange: the component stays in editing with its text
    // selected.
    if (!change(FontDialogFont)) return false;
    AssociateFontPart(k, FontDialogFont, part);
    // Nothing to format yet: the status says what the text typed next gets.
    const uint8_t type = GetType(k);
    if (TTextDocument* control = TextControl(k);
        control && (type == ctRTF || type == ctHTML) && !control->HasSelection())
      view_.SetStatusText(TypingFontText(FontDialogFont, part), false);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError(failure, e);
    return false;
  }
}

void TElWind::ToggleFontStyle(TFontStyle style) {
  if (Access() != amFullAccess) return;
  // The kv:: prefix reaches the free function, since the plain name would find this method. The
  // comma expression makes the callback return true.
  ChangeCurrentFont(
      fpStyle, [&](TFont& font) { return kv::ToggleFontStyle(font, style), true; }, "Error changing font style");
}

void TElWind::SetFontSize(int steps) {
  // Checked for a current component first, as this runs before ChangeCurrentFont makes its own
  // check.
  const bool html = HasCurrentComponent() && GetType(CurrentComponent) == ctHTML;
  ChangeCurrentFont(
      fpSize,
      [&](TFont& font) {
        if (html) AdjustFontSize(font, steps);
        else ChangeFontSizeBySteps(font, steps);
        return true;
      },
      "Error setting current font");
}

void TElWind::SetFontColour() {
  // The dialog writes straight into the font's colour, and its false on cancel stops the change.
  ChangeCurrentFont(
      fpColor, [&](TFont& font) { return view_.ChooseColor(font.Color); }, "Error setting font color");
}

void TElWind::HighlightSelection() {
  if (!HasCurrentComponent()) return;
  try {
    const int k = CurrentComponent;
    // A page or rich text not being edited and without a selection is selected whole here, so all
    // of it is highlighted.
    if (!PrepareFontChange(k)) return;
    SaveEditors();
    AssociateFont(k, db_.Settings.HighlighterFont);
  } catch (const std::exception& e) {
    ShowExceptionError("Error highlighting text", e);
  }
}

// Does not call PrepareFontChange, so the style falls on whatever selection the caller has left.
void TElWind::SetProcessedStyle(int k, uint8_t style) {
  if (style == ptsNone || !ValidComponent(k)) return;
  const uint8_t type = GetType(k);
  if (type != ctRTF && type != ctHTML) return;
  try {
    // The style is built on the font left by the last font operation, and the result replaces it
    // for the next one.
    FontDialogFont = ProcessedStyleFont(style, FontDialogFont);
    AssociateFontPart(k, FontDialogFont, fpWhole);
    if (TWeb* web = WebOf(k)) web->SetBackColor(ProcessedStyleBackColor(style));
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set processed font", e);
  }
}

}  // namespace kv
