// Plain, spell-pad and RTF text components: showing and editing their texts,
// storing an edited text as a text member, the selection services, the
// component menu's editing commands, the spell-pad check, the text search
// and "View source".
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <filesystem>
#include <set>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/element_window_host.h"
#include "element_window/rich_edit.h"
#include "element_window/web.h"
#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"
#include "foundation/message_box.h"
#include "foundation/rtf_reader.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"
#include "platform/inside_folder.h"
#include "registries/text_registry.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// These kinds keep their typing control in Editors[k], as a memo, while RTF and HTML components
// are both shown and edited in Viewers[k]. TextControl, GetSelection and GetCurrentText branch on
// this difference.
bool IsMemoType(uint8_t type) { return type == ctText || type == ctSpell || type == ctSound; }

// The first text that names an element is cut to this length.
constexpr size_t MaxFirstTextLength = 200;

// Case is changed through QString, so letters outside ASCII are handled too. The result can have
// another byte length than the input, so offsets into the old string do not carry over.
std::string UpperUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUpper().toUtf8().toStdString();
}

// Only spaces, carriage returns and line feeds are stripped. A text holding nothing but a tab
// therefore does not count as empty where callers test Trimmed(text).empty() before unlinking a
// component.
std::string Trimmed(std::string text) {
  TrimCharSet(text, MakeCharSet(" \r\n"), true, true);
  return text;
}

}  // namespace

bool TElWind::IsTextKind(int k) {
  const uint8_t type = GetType(k);
  return IsMemoType(type) || type == ctRTF || type == ctHTML;
}

// The result is null for a memo kind whose editor does not exist at the moment, so callers test it
// even for a valid text component. For a spell pad this is the editor's memo, not the pad document
// that the viewer owns.
TTextDocument* TElWind::TextControl(int k) {
  if (!ValidComponent(k)) return nullptr;
  const uint8_t type = GetType(k);
  if (IsMemoType(type)) return Editors[k] ? Editors[k]->MemoDocument() : nullptr;
  if (type == ctRTF || type == ctHTML) return Viewers[k] ? Viewers[k]->TextDocument() : nullptr;
  return nullptr;
}

// The type is checked before the cast, so a null result means a component of another kind, one
// without a viewer, or a viewer whose document is of another class.
TRichEdit* TElWind::RichEditOf(int k) {
  if (!ValidComponent(k) || GetType(k) != ctRTF || !Viewers[k]) return nullptr;
  return dynamic_cast<TRichEdit*>(Viewers[k]->TextDocument());
}

// Callers also use a null result as the test for "not HTML" and then fall back to TextControl, as
// the list, copy and delete commands do.
TWeb* TElWind::WebOf(int k) {
  if (!ValidComponent(k) || GetType(k) != ctHTML || !Viewers[k]) return nullptr;
  return dynamic_cast<TWeb*>(Viewers[k]->TextDocument());
}

// The returned state is the one before the switch and is meant for RestoreState once the work on
// the control is done. An image is left in its state, so for it the pair changes nothing.
uint8_t TElWind::EnterEditingFor(int k) {
  const uint8_t state = GetComponentState(k);
  if (GetType(k) != ctImage && state != emEditing) SetComponentState(k, emEditing);
  return state;
}

// The component is checked again because the work done since EnterEditingFor may have changed the
// element. Setting a state the component already has is avoided.
void TElWind::RestoreState(int k, uint8_t state) {
  if (ValidComponent(k) && GetComponentState(k) != state) SetComponentState(k, state);
}

// The name depends only on the element, the component and the extension: component 2 of element
// 120 gives "120-2.rtf". GetComponentFile writes under this name and ReadBackSource later finds
// the edited file by building it again, so both must use this method. It throws without a temp
// folder, so call it inside a try block.
std::string TElWind::TempComponentFile(int k, const std::string& extension) {
  std::string folder;
  if (!db_.GetTempFolder(folder)) throw std::runtime_error("No temp folder");
  return (fs::path(folder) / (std::to_string(ElementNo) + "-" + std::to_string(k) + extension)).string();
}

// ---------------------------------------------------------------- showing

void TElWind::LoadViewer(int k) {
  if (!ValidComponent(k) || !Viewers[k]) return;
  // The control loads what it takes from the record itself; the texts,
  // fonts and pages of the text kinds come from here.
  Viewers[k]->Load();
  // The refresh methods for text and RTF first take in a file edited outside, so loading a viewer
  // can also change which text member the component is linked to.
  switch (GetType(k)) {
    case ctText: RefreshTextLabel(k); break;
    case ctSpell: RefreshSpellPad(k); break;
    case ctRTF: RefreshRTF(k); break;
    case ctHTML: RefreshHTML(k); break;
    case ctSound:
      Viewers[k]->SetTextAlignment(ComponentData->GetAlignment(k));
      ReloadViewerFont(k);
      break;
    default: break;
  }
}

void TElWind::RefreshTextLabel(int k) {
  try {
    IComponentViewer* label = Viewers[k].get();
    if (!label) return;
    // This comes before the text is fetched, so that a file just edited in another program is what
    // the label shows.
    ReadBackSource(k);
    const std::string text = ComponentData->GetComponentText(k);
    // A link to a member that yields no text is dropped, so the record does not go on naming a
    // text that shows nothing.
    if (text.empty() && ComponentData->GetTextMember(k) != 0) LinkComponentText(k, 0, false);
    label->ShowText(text);
    ReloadViewerFont(k);
    label->SetTextAlignment(ComponentData->GetAlignment(k));
    ApplyComponentColor(k);
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating text object", e);
  }
}

void TElWind::RefreshSpellPad(int k) {
  try {
    if (!Viewers[k]) return;
    ReloadViewerFont(k);
    ApplyComponentColor(k);
    // The pad is blanked and not filled: the component's text is the expected answer, which
    // SpellPadEnter compares with what was typed.
    if (TTextDocument* pad = Viewers[k]->TextDocument()) pad->SetPlainText({});
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating text object", e);
  }
}

void TElWind::RefreshRTF(int k) {
  try {
    TRichEdit* rich = RichEditOf(k);
    if (!rich) return;
    ApplyComponentColor(k);
    rich->AnswerComponent = IsAnswerComponent(k);
    // Typing is possible only when both conditions hold: the component is being edited and its own
    // read-only flag is 0. SwapRTFEditor applies the same rule when the state changes.
    rich->SetReadOnly(GetComponentState(k) != emEditing || ComponentData->GetReadOnly(k) != 0);
    // Reading back may link the component to another member, so the member number is fetched only
    // afterwards. Taken earlier, it could name the text from before the edit.
    ReadBackSource(k);
    const int32_t member = ComponentData->GetTextMember(k);
    auto* texts = dynamic_cast<TTextRegistry*>(db_.GetRegistry(rkText));
    if (member == 0 || !texts) {
      rich->Clear();
      return;
    }
    texts->LoadRTFComponent(*rich, member);
    if (rich->IsEmpty()) ShowError("Empty RTF text found at registry member #" + texts->DescribeMember(member));
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating RTF object", e);
  }
}

// ---------------------------------------------------------------- editors

void TElWind::SwapTextEditor(int k, bool toEditor) {
  const bool spell = GetType(k) == ctSpell;
  try {
    IComponentFrame* frame = Editors[k].get();
    TTextDocument* memo = frame ? frame->MemoDocument() : nullptr;
    if (!memo) return;
    if (toEditor) {
      // The memo is filled from the stored text, so anything unsaved in it is lost here. Edits
      // have to go through SaveTextEditor before the swap.
      memo->SetPlainText(ComponentData->GetComponentText(k));
      frame->ApplyState(GetComponentState(k));  // a text shown simplified takes no typing
      ReloadEditorFont(k);
      // A spell pad is typed in left-aligned whatever the record says; the other memo kinds follow
      // their stored alignment.
      memo->SetAlignment(spell ? taLeftJustify : ComponentData->GetAlignment(k));
      frame->SetTextColor(GetComponentColor(k));
      if (spell && Viewers[k])
        if (TTextDocument* pad = Viewers[k]->TextDocument()) pad->SetPlainText({});
    } else {
      // Going back shows the stored text, not the content of the memo, because LoadViewer reads
      // from the record.
      LoadViewer(k);
    }
  } catch (const std::exception& e) {
    ShowExceptionError(spell ? "Error transferring Spell-Pad object" : "Error updating text editor", e);
  }
}

void TElWind::SwapRTFEditor(int k, bool toEditor) {
  try {
    TRichEdit* rich = RichEditOf(k);
    if (!rich) return;
    // The selection is noted before the read-only state and the font are touched, and is put back
    // after them, so the caret stays where the user left it.
    const int start = rich->SelStart(), length = rich->SelLength();
    const uint8_t state = GetComponentState(k);
    rich->SetReadOnly(state != emEditing || ComponentData->GetReadOnly(k) != 0);
    rich->RefuseEditing(toEditor && !rich->ReadOnly());
    if (rich->IsEmpty()) {
      rich->SetAllFont(CollectionFont(IsAnswerComponent(k)));
      // Giving an empty control its default font is not an edit. With the flag left set,
      // SaveRTFEditor would take the component for changed and process its empty text.
      rich->SetModified(false);
    }
    rich->SetSelection(start, length);
    if (!toEditor) ApplyComponentColor(k);
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating RTF editor", e);
  }
}

void TElWind::SaveEditor(int k) {
  // A component that is not displayed is skipped entirely, its bounds included. For the others the
  // editor's bounds are saved whether or not the text was modified.
  if (!ValidComponent(k) || !ComponentData->IsObjectDisplayed(k)) return;
  if (Editors[k]) SaveEditorBounds(k);
  switch (GetType(k)) {
    case ctText:
    case ctSpell:
    case ctSound: SaveTextEditor(k); break;
    case ctRTF: SaveRTFEditor(k); break;
    case ctHTML: SaveHTMLEditor(k); break;
    default: break;
  }
}

void TElWind::SaveEditors() {
  try {
    // Components are numbered from 1, as they are in every loop here. The try block surrounds the
    // whole loop, so an exception that reaches it ends the pass and is reported once.
    for (int k = 1; k <= GetComponentNo(); ++k) SaveEditor(k);
  } catch (const std::exception& e) {
    ShowExceptionError("Error saving editors", e);
  }
}

void TElWind::SaveTextEditor(int k) {
  TTextDocument* memo = Editors[k] ? Editors[k]->MemoDocument() : nullptr;
  // Nothing is written unless the memo reports a change. A translated component is left out
  // because what it shows is not its stored text; SetComponentText refuses it as well.
  if (!memo || !memo->Modified() || ComponentData->IsTranslated(k)) return;
  if (memo->Simplified()) {
    // The memo took no typing (the person was told on entering editing):
    // the stored text stays whole, the window's own changes of what was
    // shown go.
    memo->SetModified(false);
    return;
  }
  SetComponentText(k, memo->PlainText());
  memo->SetModified(false);
  // The title is adjusted after the text has been stored, since AdjustTitle reads the component's
  // text from the record and not from the memo.
  AdjustTitle();
}

void TElWind::SaveRTFEditor(int k) {
  TRichEdit* rich = RichEditOf(k);
  if (!rich || !rich->Modified() || ComponentData->IsTranslated(k)) return;
  if (Access() != amFullAccess) return;
  // When the control refuses writing, the stored text is kept as it is. The flag is cleared so
  // that the same refused change is not tried again at the next save.
  if (rich->RefusesWriting()) {
    rich->SetModified(false);
    return;
  }
  auto* texts = dynamic_cast<TTextRegistry*>(db_.GetRegistry(rkText));
  if (!texts) return;
  // An emptied text leaves the component without one; an edit goes into
  // the component's own member or a new one.
  if (Trimmed(rich->PlainText()).empty()) LinkComponentText(k, 0, false);
  else if (const int32_t member = texts->AddRTFFromControl(*rich, ComponentData->GetTextMember(k)); member != 0)
    LinkComponentText(k, member, false);
  // The flag is cleared after the control's content has been handed to the registry, and the title
  // follows once the link is in place, because it is derived from the stored text.
  rich->SetModified(false);
  AdjustTitle();
}

// ---------------------------------------------------------------- linking texts

bool TElWind::SetComponentText(int k, const std::string& text) {
  // False covers a refusal, a failure and a link that did not change. MIDecodeUTF8Click depends on
  // this: it returns on true and on false goes on to rename the member that holds the text.
  if (Access() != amFullAccess || !ValidComponent(k) || ComponentData->IsTranslated(k)) return false;
  try {
    IRegistry* texts = db_.GetRegistry(rkText);
    if (!texts) return false;
    TRegistryFiles textFiles(texts), lexiconFiles(db_.GetRegistry(rkLexicon));
    // A shared member is never changed in place: the text becomes the member
    // that holds it, new or existing, and the component is linked to it.
    // The member counts the element from the write that makes or finds it,
    // its use noted first: a kill before the slot names it leaves nothing
    // the opening cannot take back.
    const bool empty = Trimmed(text).empty();
    // The use is counted ahead only for a non-empty text in a numbered element that is not already
    // this component's text. If FindMember gives 57 and the component is linked to 57, counted is
    // false and the text goes through AddMember. An empty text takes neither way and gives member
    // 0, which unlinks the component.
    const int32_t element = ComponentData->ParentElement;
    int32_t found = 0;
    const bool counted = !empty && element > 0 &&
                         !(texts->FindMember(text, found) && found != 0 && found == ComponentData->GetTextMember(k));
    const int32_t member = empty     ? 0
                           : counted ? texts->AddUsedItem(text, element,
                                                          [this](int32_t position) { ComponentData->NoteTextUse(position); })
                                     : texts->AddMember(text);
    if (!empty && member == 0) return false;  // refused and reported by the registry
    // AddUsedItem can return the very member the component already has, although FindMember did
    // not match it. The element would then be counted twice for one slot, so the extra use is
    // taken back before linking.
    if (counted && member == ComponentData->GetTextMember(k)) {
      // Found under another spelling of its name: named already, counted once.
      int32_t position = member, user = element;
      texts->RemoveMemberUser(position, user);
    }
    // Passing counted on matters: it makes LinkComponentText adopt a member that already counts
    // this element, where the ordinary link would be used for one that does not.
    const bool changed = LinkComponentText(k, member, false, counted);
    // The reload comes after the link, so the component shows the member it is now linked to.
    ReloadComponent(k);
    return changed;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot store the text of " + DescribeComponent(k), e);
    return false;
  }
}

bool TElWind::LinkComponentText(int k, int32_t member, bool adoptFont, bool counted) {
  // With counted set the record adopts the member and adoptFont plays no part in that call. Member
  // 0 removes the text from the component.
  if (!(counted ? ComponentData->AdoptComponentText(k, member) : ComponentData->SetComponentText(k, member, adoptFont)))
    return false;
  // The element is marked as modified only when the record reports a change, so linking the same
  // member again leaves no trace. A component that is extra to the template also marks the element
  // as leaving it.
  SetModifyStatus(mbElement);
  if (ComponentData->IsTemplateExtra(k)) SetModifyStatus(mbLeaveTemplate);
  if (adoptFont) ReloadFont(k);
  return true;
}

// A number out of range gives an empty text, so callers cannot tell it from a component without
// text and must check the number themselves where that matters.
std::string TElWind::GetComponentText(int k) { return ValidComponent(k) ? ComponentData->GetComponentText(k) : ""; }

std::string TElWind::GetCurrentText() {
  auto selectionOf = [&](int k) -> std::string {
    TTextDocument* control = TextControl(k);
    return control ? control->SelectedText() : std::string();
  };
  auto editedText = [&](int k) {
    const uint8_t type = GetType(k);
    return (IsMemoType(type) || type == ctRTF) && GetComponentState(k) == emEditing;
  };
  // The current component decides alone if it is HTML, in whatever state, or a memo or RTF text
  // being edited. An empty selection there is returned as it is, without a look at the others.
  if (HasCurrentComponent() && (editedText(CurrentComponent) || GetType(CurrentComponent) == ctHTML))
    return selectionOf(CurrentComponent);
  // Otherwise the first memo or RTF component in editing state answers, even if nothing is
  // selected in it. HTML components are not considered in this loop.
  for (int k = 1; k <= GetComponentNo(); ++k)
    if (editedText(k)) return selectionOf(k);
  return {};
}

// With a usable caption no component is looked at and titleComponent keeps its value. Otherwise it
// names the component that supplied the text or, when all were blank, the last one tried. If
// components 1 and 2 are a picture and a blank text and 3 holds "Capital of France", the result is
// that text with titleComponent 3. Spell pads are passed over.
std::string TElWind::FindFirstText(bool useTitle, uint8_t& titleComponent) {
  std::string text;
  if (useTitle && !db_.HasDispensableTitle(ElementNo, Caption)) text = Caption;
  for (int k = 1; Trimmed(text).empty() && k <= GetComponentNo(); ++k) {
    const uint8_t type = GetType(k);
    if (type != ctText && type != ctSound && type != ctRTF && type != ctHTML) continue;
    titleComponent = static_cast<uint8_t>(k);
    text = GetComponentText(k);
  }
  ShortenAnsiString(text, MaxFirstTextLength);
  return text;
}

void TElWind::AdjustTitle() {
  if (Access() != amFullAccess || !Shown()) return;
  try {
    // The stored number can outlive its component when components are removed. 0 stands for "no
    // component", and a title the user chose is then left alone.
    if (TitleComponent > GetComponentNo()) TitleComponent = 0;
    std::string title;
    // A title the program made up gives way to the first text; one the
    // user chose follows only the text it was taken from.
    if (db_.HasDispensableTitle(ElementNo, Caption)) {
      // This call also updates TitleComponent, so that the title can later be followed back to the
      // text it came from.
      title = FindFirstText(false, TitleComponent);
      if (Trimmed(title).empty() && ElementNo == 1) title = db_.CollectionName;
    } else {
      if (TitleComponent == 0) return;
      title = ComponentData->GetComponentText(TitleComponent);
    }
    std::u16string line;
    MakeTitleLineWide(AnsiToWide(title), line);
    title = WideToAnsi(line);
    // An empty line never replaces a title, and an unchanged one is not set again.
    if (title.empty() || title == Caption) return;
    SetElementTitle(title);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot adjust title", e);
  }
}

// ---------------------------------------------------------------- selections

void TElWind::GetSelection(int k, int& start, int& length) {
  // Both results are zeroed first, so each early return below reports an empty selection at the
  // start. The memo kinds also need their editor to be present.
  start = length = 0;
  try {
    if (!ValidComponent(k)) return;
    TTextDocument* control = TextControl(k);
    if (!control || (IsMemoType(GetType(k)) && !HasEditor(k))) return;
    start = control->SelStart();
    length = control->SelLength();
  } catch (const std::exception& e) {
    ShowExceptionError("Error getting text selection", e);
  }
}

void TElWind::SetSelection(int k, int start, bool widen, int length) {
  if (!ValidComponent(k)) return;
  const uint8_t type = GetType(k);
  if (type != ctText && type != ctRTF && type != ctHTML) return;
  try {
    // The component is put into editing before the control is asked for: a memo kind has a control
    // only while its editor exists, and this method leaves the component in editing.
    if (GetComponentState(k) != emEditing) SetComponentState(k, emEditing);
    // A bare caret is widened to the character before it. Start 5 with length 0 becomes start 4
    // with length 1; at start 0 there is nothing before the caret and it stays a caret.
    if (widen && length == 0 && start > 0) {
      --start;
      length = 1;
    }
    if (TTextDocument* control = TextControl(k)) control->SetSelection(start, length);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot restore text selection", e);
  }
}

// Only text, RTF and HTML count. A spell pad or sound component in editing state gives false here,
// although GetCurrentText does read a selection from it.
bool TElWind::IsEditedText(int k) {
  try {
    if (!ValidComponent(k)) return false;
    const uint8_t type = GetType(k);
    return (type == ctText || type == ctRTF || type == ctHTML) && GetComponentState(k) == emEditing;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot verify the editing status of component #" + std::to_string(k), e);
    return false;
  }
}

// The current component has precedence over the lower-numbered ones. 0 means that no text is being
// edited, which is unambiguous because numbering starts at 1; ConvertUnit stops on it.
int TElWind::LocateEditedText() {
  try {
    if (HasCurrentComponent() && IsEditedText(CurrentComponent)) return CurrentComponent;
    for (int k = 1; k <= GetComponentNo(); ++k)
      if (IsEditedText(k)) return k;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot locate edited text", e);
  }
  return 0;
}

bool TElWind::ClearSelections() {
  bool any = false;
  try {
    for (int k = 1; k <= GetComponentNo(); ++k) {
      const uint8_t type = GetType(k);
      if (type == ctRTF && Viewers[k] && Viewers[k]->IsVisible()) {
        // The result tells whether anything had been selected. The call stands on the right of |=,
        // which does not short-circuit, so later components are collapsed even after one has
        // already answered true.
        if (TTextDocument* rich = TextControl(k)) any |= rich->CollapseSelection();
      } else if (type == ctHTML) {
        int start = 0, scroll = 0, length = 0;
        // The length is read before the selection is reset, otherwise it could no longer be
        // reported. An HTML component is scrolled to the top and reset even when nothing was
        // selected.
        GetHTMLSelection(k, start, scroll, length);
        any |= length > 0;
        if (TWeb* web = WebOf(k)) {
          web->ScrollTo(0);
          web->SetSelection(0, 0);
        }
      }
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error removing text selections", e);
  }
  return any;
}

void TElWind::SelectAllText(int k) {
  // The number is tested before the type is read, so an invalid one counts as ctNone. Memo kinds
  // return here too, and ForVisibleTexts can therefore call this for every text kind.
  const uint8_t type = ValidComponent(k) ? GetType(k) : static_cast<uint8_t>(ctNone);
  if (type != ctRTF && type != ctHTML) return;
  if (TTextDocument* control = TextControl(k)) control->SelectAll();
  view_.BringToFront();
}

// ---------------------------------------------------------------- read-only, alignment, lists

void TElWind::SetReadOnly(int k, bool flag) {
  if (!ValidComponent(k) || (ComponentData->GetReadOnly(k) != 0) == flag) return;
  // Editing ends before the flag changes, so the control is not turned read-only while it is being
  // typed in. A flag that already has the wanted value returned above, without touching the state.
  SetComponentState(k, emPresentation);
  ComponentData->SetReadOnly(k, flag ? 1 : 0);
  SetModifyStatus(mbTemplate);
  if (flag) {
    if (TWeb* web = WebOf(k)) {
      web->SetReadOnly(true);
      web->OwnMenu = false;
    }
  }
}

void TElWind::SetAlignment(int k, TAlignment alignment) {
  if (!ValidComponent(k)) return;
  switch (GetType(k)) {
    case ctText:
    case ctSound: SetTXTAlignment(k, alignment); break;
    case ctRTF: SetRTFAlignment(k, alignment); break;
    case ctHTML: SetHTMLAlignment(k, alignment); break;
    // Kinds without alignment return from here, so the template is not marked as modified for
    // them.
    default: return;
  }
  SetModifyStatus(mbTemplate);
}

void TElWind::SetTXTAlignment(int k, TAlignment alignment) {
  const uint8_t type = GetType(k);
  if (type != ctText && type != ctSound) {
    ShowError("Wrong component type at SetTXTAlignment");
    return;
  }
  // The record keeps the alignment, and the memo and the viewer are both told, because either of
  // them may be the one on screen now or after the next swap.
  ComponentData->SetAlignment(k, alignment);
  if (Editors[k])
    if (TTextDocument* memo = Editors[k]->MemoDocument()) memo->SetAlignment(alignment);
  if (Viewers[k]) Viewers[k]->SetTextAlignment(alignment);
  // New text components take the last alignment used.
  db_.Settings.TextAlign = AlignmentToCenter(alignment);
  SetModifyStatus(mbElement);
}

void TElWind::SetRTFAlignment(int k, TAlignment alignment) {
  if (!CheckRichTextType(k, "aligned")) return;
  // Alignment of RTF is applied in the control itself, unlike that of plain text, which is a field
  // of the record. The component therefore has to be in editing first.
  if (GetComponentState(k) != emEditing) SetComponentState(k, emEditing);
  if (TTextDocument* rich = TextControl(k)) rich->SetAlignment(alignment);
}

// The word completes the message, so it must be a participle: "bulleted" gives "This component
// type does not support bulleted text". A number out of range counts as ctNone and gets the same
// message.
bool TElWind::CheckRichTextType(int k, const std::string& word) {
  try {
    const uint8_t type = k >= 1 && k <= GetComponentNo() ? GetType(k) : static_cast<uint8_t>(ctNone);
    if (type == ctRTF || type == ctHTML) return true;
    ShowInformation("This component type does not support " + word + " text");
  } catch (const std::exception& e) {
    ShowExceptionError("Error verifying RTF type", e);
  }
  return false;
}

void TElWind::ToggleBullets(int k) {
  if (k == 0 || !CheckRichTextType(k, "bulleted")) return;
  if (GetComponentState(k) != emEditing) SetComponentState(k, emEditing);
  // WebOf is null for RTF, which sends it to the rich edit branch; CheckRichTextType has already
  // ruled out all other kinds.
  if (TWeb* web = WebOf(k)) web->ExecEditCommand(wcUnorderedList);
  else if (TTextDocument* rich = TextControl(k)) rich->ToggleList(TListKind::Bullet);
}

void TElWind::ToggleNumbering(int k) {
  if (k == 0 || !CheckRichTextType(k, "numbered")) return;
  if (GetComponentState(k) != emEditing) SetComponentState(k, emEditing);
  // A rich edit numbers with bullets too.
  if (TWeb* web = WebOf(k)) web->ExecEditCommand(wcOrderedList);
  else if (TTextDocument* rich = TextControl(k)) rich->ToggleList(TListKind::Bullet);
}

// ---------------------------------------------------------------- component files

std::string TElWind::GetComponentFile(int k, bool restore) {
  // Declared outside the try block so that the handler can name the file that was being worked on.
  std::string name;
  try {
    if (!ValidComponent(k)) return {};
    switch (GetType(k)) {
      case ctText: case ctImage: case ctSound: case ctVideo: case ctScript: case ctProgram: case ctRTF: case ctHTML:
        break;
      default: return {};
    }
    const uint8_t kind = ComponentData->GetComponentRegistryKind(k);
    int32_t member = ComponentData->GetComponentMember(k, kind);
    IRegistry* registry = db_.GetRegistry(kind);
    if (member <= 0 || !registry) return {};
    if (kind == rkText) {
      int32_t m = member;
      const uint8_t format = registry->GetMemberFormat(m);
      // A member of format 0 has its text in the member name itself, so there is no file to return
      // and one is written to the temp folder. If the writing fails, the result is empty.
      if (format == 0) {
        name = TempComponentFile(k, ".txt");
        std::string text;
        registry->GetMemberName(m, text);
        return WriteStringToTextFile(name, text) ? name : std::string();
      }
      if (format == 1) {
        name = TempComponentFile(k, ".rtf");
        // RTF is extracted from its slot into the temp folder, so an outside program works on a
        // copy. ReadBackSource brings the changes back from there. Without a slot there is nothing
        // to extract.
        const int32_t slot = registry->GetMemberSlot(member);
        if (slot == 0) return {};
        registry->ExtractRTF({}, slot, name, registry->GetMemberSlotData(member));
        return name;
      }
    }
    TMemberFileStatus status = mfsNone;
    registry->GetMemberFile(member, 0, name, false, status);
    // The member's own file is preferred, then the one the second query finds. If neither exists,
    // the first name is returned all the same, so a caller that needs the file must check for it,
    // as MIViewSourceClick does.
    if (FileExistsPlain(name)) return name;
    std::string other;
    registry->GetMemberFile(member, 3, other, false, status);
    if (other.empty() || !FileExistsPlain(other)) return name;
    // Without restore the other file is returned where it lies. With it, that file is copied to
    // the member's own place and the new path is returned.
    if (!restore) return other;
    // Copied over what the slot holds: a slot linked outside is not written.
    CheckInsideFolder(db_.CollectionPath, name);
    std::error_code ec;
    fs::create_directories(fs::path(name).parent_path(), ec);
    // Failure to create the folder is reported here through the error code. The copy that follows
    // has no error code and throws instead, which leads to the handler below.
    if (ec) {
      ShowError("Cannot create directories for:\r\n" + name);
      return {};
    }
    fs::copy_file(other, name, fs::copy_options::overwrite_existing);
    return name;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine component file " + name, e);
    return {};
  }
}

// ---------------------------------------------------------------- the spell pad

void TElWind::SpellPadEnter(int k) {
  if (!ValidComponent(k) || GetType(k) != ctSpell || GetComponentState(k) <= emDragging || !Viewers[k]) return;
  TTextDocument* pad = Viewers[k]->TextDocument();
  if (!pad) return;
  pad->SetSelection(0, 0);
  std::string typed = Trimmed(pad->PlainText());
  if (typed.empty()) return;
  std::string correct = GetComponentText(k);
  // Where case does not count, both sides are upper-cased before the comparison, so "paris"
  // matches "Paris" as "PARIS".
  if (ComponentData->GetCaseSensitive(k) == 0) {
    typed = UpperUtf8(typed);
    correct = UpperUtf8(correct);
  }
  const bool match = TextMatchesAlternatives(typed, correct);
  // Enter works as a switch: with a result on display it only hides it and returns, so no grade is
  // set a second time for the same answer.
  if (view_.SpellResultShown()) {
    view_.HideSpellResult();
    return;
  }
  TSpellResult result;
  GetComponentFont(k, result.Font);
  const TColor padFont = result.Font.Color, padBack = GetComponentColor(k);
  // A wrong answer is shown with the pad's two colours exchanged. Black on white stays so for a
  // match and becomes white on black otherwise.
  result.FontColor = match ? padFont : padBack;
  result.BackColor = match ? padBack : padFont;
  SetGrade(match ? 4 : 2);
  result.Text = correct;
  const TRect pad_ = GetComponentBounds(k);
  // The result has the size of the pad, one pixel below it and indented by one character. A pad at
  // left 10, top 50, 200 wide and 20 high, with characters 7 wide, gives left 17 and top 71.
  result.Bounds = {pad_.Left + view_.AverageCharWidth(), pad_.Top + pad_.Height + 1, pad_.Width, pad_.Height};
  view_.ShowSpellResult(result);
  // The answer stays in the pad without the spaces and line breaks around it.
  const std::string padText = pad->PlainText();
  if (const std::string trimmed = Trimmed(padText); trimmed != padText) pad->SetPlainText(trimmed);
}

void TElWind::SpellPadEnterReleased(int k) {
  if (!ValidComponent(k) || GetType(k) != ctSpell || !Viewers[k]) return;
  TTextDocument* pad = Viewers[k]->TextDocument();
  if (!pad) return;
  std::string text = pad->PlainText();
  // Only the first line break is removed and the rest of the text stays: "cat\r\n" becomes "cat".
  // Without a break nothing is set, which leaves the caret alone; otherwise it is put at the end.
  const size_t at = text.find("\r\n");
  if (at == std::string::npos) return;
  text.erase(at, 2);
  pad->SetPlainText(text);
  pad->SetSelection(pad->CharacterCount(), 0);
}

void TElWind::RichEditEnter(int k) {
  // In presentation Enter belongs to the default button, not to the text. In any other state the
  // key is left to the control.
  if (ValidComponent(k) && GetComponentState(k) == emPresentation) view_.FocusDefaultButton();
}

// ---------------------------------------------------------------- the component menu

void TElWind::MICopyClick() {
  if (!HasCurrentComponent()) return;
  const int k = CurrentComponent;
  const uint8_t type = GetType(k);
  // The comparison relies on the order of the type constants: a kind inserted before ctSound would
  // be let in here and in MIDeleteContentClick.
  if (!(type <= ctSound || type == ctRTF || type == ctHTML)) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Emptied first, because an empty clipboard is the sign further down that the control had
  // nothing to copy.
  clipboard->clear();
  if (type == ctImage) {
    const std::string file = GetComponentFile(k);
    if (file.empty()) return;
    const QImage picture(QString::fromStdString(file));
    if (!picture.isNull()) clipboard->setImage(picture);
    return;
  }
  const uint8_t state = EnterEditingFor(k);
  if (TWeb* web = WebOf(k)) web->CopySelection();
  else if (TTextDocument* control = TextControl(k)) control->Copy();
  RestoreState(k, state);
  // With no selection the whole stored text is copied instead. HTML is exempt and keeps whatever
  // its own copy command left.
  if (type != ctHTML && clipboard->text().isEmpty()) {
    const std::string text = GetComponentText(k);
    clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
}

void TElWind::MICutClick() {
  // Copying has to come first, since the deletion removes the very content to be copied.
  MICopyClick();
  MIDeleteContentClick();
}

void TElWind::MIDeleteContentClick() {
  if (!HasCurrentComponent()) return;
  const int k = CurrentComponent;
  const uint8_t type = GetType(k);
  if (type == ctImage) {
    // Member 0 unlinks the picture from the component. Status and viewer are updated only if the
    // record reports a change.
    if (ComponentData->SetImageMember(k, 0)) {
      SetModifyStatus(mbElement);
      LoadViewer(k);
    }
    return;
  }
  if (!(type <= ctSound || type == ctRTF || type == ctHTML)) return;
  const uint8_t state = EnterEditingFor(k);
  if (TWeb* web = WebOf(k)) web->DeleteSelection();
  else if (TTextDocument* control = TextControl(k)) control->DeleteSelection();
  RestoreState(k, state);
}

void TElWind::MISelectAllClick() {
  if (!HasCurrentComponent() || !IsTextKind(CurrentComponent)) return;
  try {
    // The earlier state is deliberately not restored: the component stays in editing, so that the
    // next command finds the text selected.
    EnterEditingFor(CurrentComponent);
    if (TTextDocument* control = TextControl(CurrentComponent)) control->SelectAll();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot select text", e);
  }
}

void TElWind::MITransparentClick() {
  if (!HasCurrentComponent()) return;
  const int k = CurrentComponent;
  const uint8_t type = GetType(k);
  if (type != ctText && type != ctImage) return;
  ComponentData->SetTransparent(k, ComponentData->GetTransparent(k) ? 0 : 1);
  SetModifyStatus(mbTemplate);
  ApplyComponentColor(k);
}

void TElWind::MIReadOnlyClick() {
  if (!HasCurrentComponent()) return;
  const uint8_t type = GetType(CurrentComponent);
  // The flag passed is the opposite of the stored one: 0 asks for read-only, any other value lifts
  // it.
  if (type == ctRTF || type == ctHTML) SetReadOnly(CurrentComponent, ComponentData->GetReadOnly(CurrentComponent) == 0);
}

void TElWind::MICaseSensitiveClick() {
  if (!HasCurrentComponent() || GetType(CurrentComponent) != ctSpell) return;
  ComponentData->SetCaseSensitive(CurrentComponent, ComponentData->GetCaseSensitive(CurrentComponent) ? 0 : 1);
  SetModifyStatus(mbTemplate);
}

// ---------------------------------------------------------------- text search

void TElWind::MISearchTextClick() {
  if (!HasCurrentComponent()) return;
  const int k = CurrentComponent;
  const uint8_t type = GetType(k);
  if (type != ctText && type != ctRTF && type != ctHTML) {
    EditFirst('E');
    return;
  }
  SetComponentState(k, emEditing);
  TextSearchActive = true;
  // The component is fixed when the search opens. TextSearchFind goes on searching it even if
  // another component becomes current meanwhile.
  TextSearchComponent = k;
  view_.OpenTextSearch(k);
}

bool TElWind::TextSearchFind(const std::string& text, bool matchCase, bool wholeWord, bool backward) {
  FindString = text;
  const int k = TextSearchComponent;
  TTextDocument* control = TextControl(k);
  // A missing control is treated like a failed search, so the user gets the message in both cases.
  if (control && control->Find(text, matchCase, wholeWord, backward)) return true;
  ShowInformation("Search string not found: \"" + text + "\"\r\n\r\n" + DescribeComponent(k) + "\r\n" +
                  ElementCaption());
  return false;
}

// ---------------------------------------------------------------- source files

void TElWind::MIViewSourceClick() {
  if (Access() != amFullAccess || !HasCurrentComponent()) return;
  const int k = CurrentComponent;
  const uint8_t type = GetType(k);
  if (type != ctText && type != ctRTF && type != ctHTML) return;
  std::string file;
  try {
    // Leaving editing comes first because it may store the text and link another member; the
    // member number and the file are taken only after that.
    SetComponentState(k, emPresentation);
    IRegistry* texts = db_.GetRegistry(rkText);
    int32_t member = ComponentData->GetTextMember(k);
    // A text with nothing written yet has no source to show.
    const uint8_t format = texts && member > 0 ? texts->GetMemberFormat(member) : 0;
    // Restoring is asked for only with format 2, whose file belongs to the registry. Formats 0 and
    // 1 get a fresh file in the temp folder.
    file = texts && member > 0 ? GetComponentFile(k, format == 2) : std::string();
    if (file.empty() || (format == 2 && !FileExistsPlain(file))) {
      ShowInformation("No file has been linked or imported");
      return;
    }
    const bool wasPending = ExternalEditPending;
    // The flag is raised before the program starts, so a refresh that happens meanwhile already
    // looks for the edited file. A result of 32 or less counts as failure and puts back the
    // earlier value, which may be true from another edit.
    ExternalEditPending = true;
    if (ShellEditFile(file) <= 32) {
      ExternalEditPending = wasPending;  // no editor took it (reported)
      return;
    }
    ReloadPending = true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot view the source file " + file, e);
  }
}

void TElWind::ReadBackSource(int k) {
  // The refresh methods call this each time they show a text, so it returns at once unless an
  // outside edit is pending.
  if (!ExternalEditPending || Access() != amFullAccess || !ValidComponent(k)) return;
  std::string file;
  try {
    auto* texts = dynamic_cast<TTextRegistry*>(db_.GetRegistry(rkText));
    const int32_t member = ComponentData->GetTextMember(k);
    if (!texts || member <= 0) return;
    const std::string rtfFile = TempComponentFile(k, ".rtf"), txtFile = TempComponentFile(k, ".txt");
    // The member is changed in place only while no other element uses it;
    // otherwise the edited text becomes a member of this element's own.
    const bool sharedMember = texts->GetUseCount(member) > 1;
    if (FileExistsPlain(rtfFile)) {
      file = rtfFile;
      const std::string rtf = ReadFileToString(rtfFile);
      // The file goes as soon as it is read and before the result is linked. It is thus taken in
      // once, and a refresh set off by the linking does not find it again.
      DeleteFileQuiet(rtfFile);
      if (Trimmed(RtfToPlainText(rtf)).empty()) LinkComponentText(k, 0, false);
      else if (const int32_t own = texts->StoreEditedRtf(member, rtf, rtfFile); own != 0)
        LinkComponentText(k, own, false);
    } else if (FileExistsPlain(txtFile)) {
      file = txtFile;
      const std::string text = Trimmed(StoredToUtf8(ReadFileToString(txtFile)));
      DeleteFileQuiet(txtFile);
      // An unchanged text, apart from spaces and line breaks at its ends, leaves the member and
      // the element's modified status alone.
      if (text == Trimmed(ComponentData->GetComponentText(k))) return;
      int32_t other = 0;
      // Renaming needs three things: no other element uses the member, the text is not empty, and
      // no member holds it yet. With one user "cat" can become "cats" in place; with three users
      // the new text goes through SetComponentText, which links this component alone.
      if (!sharedMember && !text.empty() && !texts->FindMember(text, other)) texts->RenameMember(member, text, false);
      else SetComponentText(k, text);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot view the source file " + file, e);
  }
}

// ---------------------------------------------------------------- shortcuts on all visible texts

void TElWind::ForVisibleTexts(const std::function<void()>& change) {
  // Plain texts share their font (a font member, else the collection's
  // question or answer font): each shared font changes once, or a toggle
  // would undo itself and a size step count twice.
  std::set<int64_t> changedFonts;
  for (int k = 1; k <= GetComponentNo(); ++k) {
    if (!ComponentData->IsComponentVisible(k) || !IsTextKind(k)) continue;
    const uint8_t type = GetType(k);
    if (type == ctText || type == ctSpell || type == ctSound) {
      const int32_t member = ComponentData->GetFontMember(k);
      // The keys -1 and -2 stand for the collection's question and answer fonts, for components
      // without a font member. Two question texts and one answer text give -1, -1 and -2, so the
      // second is skipped.
      const int64_t font = member != 0 ? member : IsAnswerComponent(k) ? -2 : -1;
      if (!changedFonts.insert(font).second) continue;
    }
    // The change takes no component number and works on the current component, so each one is made
    // current first. Its text is selected as well, so that RTF and HTML change as a whole.
    SetCurrentComponent(k);
    SelectAllText(k);
    change();
    // Each component is taken out of editing before the next is handled, so none is left in that
    // state when the window is shown again.
    SetComponentState(k, emPresentation);
  }
  ShowElementWindow();
}

void TElWind::ChangeVisibleFonts(int steps) {
  ForVisibleTexts([&] { SetFontSize(steps); });
}

void TElWind::ToggleVisibleBold() {
  ForVisibleTexts([&] { ToggleFontStyle(fsBold); });
}

}  // namespace kv
