// The encodings of a component's text (its UTF-8 shown byte for byte, a
// mis-read UTF-8 repaired, an HTML text read again in another code page)
// and imperial units in the selection converted to metric ones.
#include <string>
#include <vector>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/processed_styles.h"
#include "element_window/web.h"
#include "foundation/choice_dialogs.h"
#include "foundation/errors.h"
#include "foundation/text_encodings.h"
#include "foundation/text_utils.h"
#include "foundation/unit_conversion.h"
#include "platform/codepage.h"

namespace kv {

namespace {

// The system's ANSI code page, offered for the conversion.
constexpr int kAnsiCodePage = 1252;

std::string TitleLine(const std::string& utf8) {
  std::u16string line;
  MakeTitleLineWide(AnsiToWide(Utf8ToStored(utf8)), line);
  return StoredToUtf8(WideToAnsi(line));
}

bool AskToConvert(const std::string& from, const std::string& to) {
  return AskYesNo(Utf8ToStored("Do you want to convert?\r\nFrom: " + TitleLine(from) + "\r\nTo: " + TitleLine(to) +
                               "\r\n")) == mrYes;
}

}  // namespace

bool TElWind::CanConvertText(int k) {
  return Access() == amFullAccess && ValidComponent(k) && IsTextKind(k);
}

void TElWind::MIEncodeUTF8Click() {
  const int k = CurrentComponent;
  if (!CanConvertText(k)) return;
  try {
    SaveEditors();
    const std::string text = StoredToUtf8(GetComponentText(k));
    const std::string encoded = Utf8BytesAsAnsi(text);
    if (encoded == text) {
      ShowInformation("UTF-8 encoding yields no change");
      return;
    }
    if (!AskToConvert(text, encoded)) return;
    ConvertToPlainText(k, false);
    SetComponentText(k, Utf8ToStored(encoded));
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot encode the text in UTF-8", e);
  }
}

void TElWind::MIDecodeUTF8Click() {
  const int k = CurrentComponent;
  if (!CanConvertText(k)) return;
  try {
    SaveEditors();
    const std::string text = StoredToUtf8(GetComponentText(k));
    const std::string decoded = RepairMisreadUtf8(text);
    if (decoded == text) {
      ShowInformation(Utf8ToStored("UTF-8 decoding yields no change\r\nText: " + TitleLine(text)));
      return;
    }
    if (!AskToConvert(text, decoded)) return;
    if (SetComponentText(k, Utf8ToStored(decoded))) return;
    // The component could not take the repaired text as a member of its own
    // (it shows a translation, say): the member holding the text is renamed
    // in its place, for every element that shares it.
    IRegistry* texts = db_.GetRegistry(rkText);
    int32_t member = 0;
    if (!texts || !texts->FindMember(text, member) || member <= 0) return;
    if (texts->RenameMember(member, decoded, false) == 0) return;
    RestoreOriginal(k);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot decode the UTF-8 text", e);
  }
}

void TElWind::MIUnicodeClick() {
  const int k = CurrentComponent;
  if (!CanConvertText(k)) return;
  TWeb* web = WebOf(k);
  if (GetType(k) != ctHTML || !web) {
    ShowError("Unicode conversions are only possible in HTML components");
    return;
  }
  try {
    int32_t codePage = kAnsiCodePage;
    if (!GetIntValue("Provide Code Page for Unicode conversions", codePage, 37, 65001)) return;
    SaveEditors();
    const std::string text = StoredToUtf8(GetComponentText(k));
    const std::string decoded = RepairMisreadUtf8(text);
    // Each reading of the text's bytes in the code page; bytes the code page
    // does not know leave the text as it was.
    auto inCodePage = [&](const std::string& utf8) {
      std::string out;
      const std::string bytes = AnsiBytesOf(utf8).substr(0, 10000);
      return DecodeCodePage(bytes, codePage, out) ? out : utf8;
    };
    const std::string unicode = inCodePage(text), both = inCodePage(decoded);
    const std::vector<std::string> captions = {
        Utf8ToStored("No change: " + TitleLine(text)), Utf8ToStored("Unicode: " + TitleLine(unicode)),
        Utf8ToStored("Decoded UTF-8: " + TitleLine(decoded)), Utf8ToStored("Both conversions: " + TitleLine(both))};
    const std::string key = SelectChoice("Choose the correct conversion:", {"N", "U", "D", "B"}, captions);
    if (key.empty() || key == "N") return;
    const std::string chosen = key == "U" ? unicode : key == "D" ? decoded : both;
    if (!AskToConvert(text, chosen)) return;
    SetComponentState(k, emEditing);
    web->SetBorderState(0);
    web->SelectAll();
    web->PasteHTML(chosen);
    SetComponentState(k, emPresentation);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot convert the code page of the text", e);
  }
}

void TElWind::ConvertUnit(TImperialUnit unit) {
  if (Access() != amFullAccess || !Shown()) return;
  try {
    const std::string selected = GetCurrentText();
    if (selected.empty()) {
      SelectionIsEmpty();
      return;
    }
    int k = CurrentComponent;
    if (!HasCurrentComponent() || (GetType(k) != ctHTML && !IsEditedText(k))) k = LocateEditedText();
    if (k == 0) return;
    std::string result, bad;
    if (!ConvertUnitText(selected, unit, result, bad)) {
      ShowError(Utf8ToStored("Wrong unit number\r\n" + bad));
      return;
    }
    InsertStyledText(k, result, ptsConverted);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot convert the unit of the selection", e);
  }
}

}  // namespace kv
