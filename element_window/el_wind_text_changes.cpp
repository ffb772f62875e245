// Changes commands make to the text of a component: a text inserted in a
// processed-text style, and a formatted text turned into plain text.
#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/processed_styles.h"
#include "element_window/text_document.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/text_utils.h"
#include "registries/text_registry.h"

namespace kv {

void TElWind::InsertStyledText(int k, const std::string& utf8, uint8_t style) {
  if (!ValidComponent(k) || !IsTextKind(k)) return;
  try {
    // The text goes in through the component's editor, which stores it
    // when the component returns to its state.
    const uint8_t state = EnterEditingFor(k);
    if (TTextDocument* control = TextControl(k)) {
      const int start = control->SelStart();
      control->InsertText(utf8);
      const uint8_t type = GetType(k);
      if (style != ptsNone && (type == ctRTF || type == ctHTML)) {
        control->SetSelection(start, control->SelStart() - start);
        SetProcessedStyle(k, style);
        control->SetSelection(control->SelStart() + control->SelLength(), 0);
      }
    }
    RestoreState(k, state);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot insert text into " + DescribeComponent(k), e);
  }
}

void TElWind::ConvertToPlainText(int k, bool ask) {
  if (!ValidComponent(k) || Access() != amFullAccess) return;
  const uint8_t type = GetType(k);
  if (type != ctText && type != ctRTF && type != ctHTML) return;
  try {
    ComponentData->ClearReadPoint();
    SaveEditors();
    auto* texts = dynamic_cast<TTextRegistry*>(db_.GetRegistry(rkText));
    int32_t member = ComponentData->GetTextMember(k);
    if (!texts || member <= 0) return;
    if (texts->GetMemberFormat(member) == 0) {
      if (ask) ShowInformation("This text contains no formatting");
      return;
    }
    if (ask) {
      std::u16string line;
      MakeTitleLineWide(AnsiToWide(GetComponentText(k)), line);
      if (AskYesNo("Convert formatted text to plain text?\r\n" + WideToAnsi(line)) != mrYes) return;
    }
    // The component keeps the converted member itself: another member of
    // the same text may be formatted.
    const int32_t plain = texts->PlainMember(member);
    if (plain == 0) return;  // refused and reported by the registry
    SetComponentState(k, emEditing);
    LinkComponentText(k, plain, false);
    ReloadComponent(k);
    SetComponentState(k, emPresentation);
    SetDefaultFocus();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot convert " + DescribeComponent(k) + " to plain text", e);
  }
}

}  // namespace kv
