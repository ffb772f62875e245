// Conversions of the current component's text: the case of the selection,
// HTML source typed as text made formatted, sub- and superscript, and the
// RTF and HTML code filters of a member's file.
#include <QString>
#include <filesystem>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/rich_edit.h"
#include "element_window/web.h"
#include "foundation/choice_dialogs.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/shell_services.h"
#include "foundation/text_filters.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

// Rewrites the text of a component by two routes. Case conversion, pasting typed HTML and sub- or
// superscript work on the live editor, so the change goes through the control. The code filters
// work on the member's file: the editors are saved, the file is filtered on disk and the component
// is reloaded from it, after which its state and selection are put back. The menu commands stop
// without full access, and the filters report failures in a message instead of letting them out.
QString Qt(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

void TElWind::ConvertCase(int mode) {
  if (Access() != amFullAccess || !Shown()) return;
  try {
    const std::string selected = GetCurrentText();
    if (selected.empty()) {
      SelectionIsEmpty();
      return;
    }
    // The component whose selection GetCurrentText gave.
    int k = CurrentComponent;
    // The current component is kept only if it exists and is HTML or has edited text; otherwise
    // LocateEditedText gives the number, and 0 ends the command with nothing changed.
    if (!HasCurrentComponent() || (GetType(k) != ctHTML && !IsEditedText(k))) k = LocateEditedText();
    if (k == 0) return;
    QString text = Qt(selected);
    if (mode == 0) text = text.toUpper();
    else text = text.toLower();
    // Mode 2 has been put in lower case first, so only the first letter of the whole selection is
    // raised: "hELLO World" becomes "Hello world".
    if (mode == 2 && !text.isEmpty()) text[0] = text[0].toUpper();
    InsertStyledText(k, text.toStdString(), 0);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot convert the case of the selection", e);
  }
}

void TElWind::MIdeHTMLizeClick() {
  if (Access() != amFullAccess || !HasCurrentComponent()) return;
  TWeb* web = WebOf(CurrentComponent);
  if (!web) return;
  const std::string source = GetCurrentText();
  if (source.empty()) return;
  web->PasteHTML(source);
}

void TElWind::HTMLSubscript(int k) {
  TWeb* web = WebOf(k);
  if (!web) return;
  // Editing is set only when it is not on yet, so a component already being edited does not go
  // through another state change before the command.
  if (GetComponentState(k) != emEditing) SetComponentState(k, emEditing);
  web->Subscript();
}

void TElWind::HTMLSuperscript(int k) {
  TWeb* web = WebOf(k);
  if (!web) return;
  if (GetComponentState(k) != emEditing) SetComponentState(k, emEditing);
  web->Superscript();
}

// ---------------------------------------------------------------- filters

void TElWind::MIFilterClick() {
  if (Access() != amFullAccess || !HasCurrentComponent()) return;
  const int k = CurrentComponent;
  const uint8_t type = GetType(k);
  if (type != ctRTF && type != ctHTML) return;
  try {
    // The save comes first, so the member number and its format are read as they are after it and
    // not before.
    SaveEditors();
    IRegistry* texts = db_.GetRegistry(rkText);
    int32_t member = ComponentData->GetTextMember(k);
    if (!texts || member <= 0) return;
    switch (texts->GetMemberFormat(member)) {
      case 1:
        if (type != ctRTF) ShowError("Cannot filter RTF texts in non-RTF components");
        else FilterRTF(k);
        break;
      case 2:
        if (type != ctHTML) ShowError("Cannot filter HTML texts in non-HTML components");
        else FilterHTMLComponent(k);
        break;
      default: break;  // a plain member has no codes to filter
    }
    SetDefaultFocus();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot filter the source file", e);
  }
}

void TElWind::FilterRTF(int k) {
  TRichEdit* rich = RichEditOf(k);
  if (!rich) return;
  try {
    const int before = rich->CharacterCount();
    int start = 0, length = 0;
    GetSelection(k, start, length);
    // State and selection are taken before the file is filtered and reloaded, since both are put
    // back afterwards.
    const uint8_t state = GetComponentState(k);
    const std::string answer = SelectChecks(
        "Select RTF codes to be filtered:", RtfFilterOptions,
        {"Tables", "White font", "Bullets", "Tabs", "Multiple spaces", "Hyperlinks", "All angle brackets!",
         "Display size gain"});
    // An empty answer is a cancel: it leaves RtfFilterOptions as it was and the file untouched.
    if (answer.empty()) return;
    RtfFilterOptions = answer;
    const std::string file = GetComponentFile(k);
    if (file.empty()) return;
    view_.SetBusyCursor(true);
    try {
      // A copy of what the filter gets, should it take too much.
      fs::copy_file(file, fs::path(file).parent_path() / "unfiltered.rtf", fs::copy_options::overwrite_existing);
      FilterTextFile(file, TTextFilter::Rtf);
      // Reloading reads the filtered file back into the member.
      ExternalEditPending = true;
      ReloadComponent(k);
    } catch (...) {
      // The cursor is put back here as well, and the rethrow lets the outer handler give the
      // message.
      view_.SetBusyCursor(false);
      throw;
    }
    view_.SetBusyCursor(false);
    if (GetComponentState(k) != state) SetComponentState(k, state);
    if (state == emEditing) Select(k, start, length);
    const int after = rich->CharacterCount();
    // answer[7] is the letter of the eighth choice, "Display size gain"; a capital D means it was
    // ticked. Nothing is told if the text grew.
    if (answer.size() > 7 && answer[7] == 'D' && after <= before)
      ShowInformation("File size reduced by " + std::to_string(before - after) + " bytes");
  } catch (const std::exception& e) {
    ShowExceptionError("Error filtering RTF file", e);
  }
}

void TElWind::FilterHTMLComponent(int k) {
  try {
    const uint8_t state = GetComponentState(k);
    int start = 0, length = 0;
    if (state == emEditing) GetSelection(k, start, length);
    if (!SelectHTMLFilters()) return;
    FilterHTMLFile(k);
    if (GetComponentState(k) != state) SetComponentState(k, state);
    if (state == emEditing) Select(k, start, length);
  } catch (const std::exception& e) {
    ShowExceptionError("Error filtering HTML file", e);
  }
}

void TElWind::FilterHTMLFile(int k) {
  view_.SetBusyCursor(true);
  try {
    // A failure is caught inside this method, so the cursor is restored below and
    // FilterHTMLComponent still puts back state and selection.
    const std::string file = GetComponentFile(k, true);
    if (!file.empty()) {
      FilterTextFile(file, TTextFilter::Html);
      ReloadComponent(k);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot filter HTML text", e);
  }
  view_.SetBusyCursor(false);
}

}  // namespace kv
