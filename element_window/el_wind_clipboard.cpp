// The element window and the clipboard: undo and paste into the current
// component, the paste dispatcher, and copying the shown element's texts or
// its element text form.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QString>

#include "collection/database.h"
#include "collection/element_text.h"
#include "element_window/el_wind.h"
#include "element_window/el_wind_commands.h"
#include "element_window/text_document.h"
#include "element_window/web.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "platform/codepage.h"

namespace kv {

namespace {

// The kinds handled as plain text here. A sound is one of them, so it takes pasted text and undoes
// like a text.
bool IsMemoKind(uint8_t type) { return type == ctText || type == ctSpell || type == ctSound; }

// Every line ends with CR LF, the last one too.
void SetClipboardLines(const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines) text += AnsiToQString(line) + QStringLiteral("\r\n");
  QGuiApplication::clipboard()->setText(text);
}

}  // namespace

// All three marks must be present, in whatever order; with only two of them the text is pasted as
// ordinary text.
bool IsElementText(const QString& text) {
  return text.contains(QStringLiteral("Begin ElementInfo #")) && text.contains(QStringLiteral("End Element #")) &&
         text.contains(QStringLiteral("ParentTitle="));
}

void TElWind::UndoCurrent() {
  if (!HasCurrentComponent()) return;
  const int k = CurrentComponent;
  const uint8_t type = GetType(k);
  TTextDocument* control = TextControl(k);
  if (!control) return;
  // Plain texts undo only while they are edited, a formatted text in whatever state it is. After
  // an HTML undo the window is shown and the component focused again.
  if (IsMemoKind(type)) {
    if (GetComponentState(k) == emEditing) control->Undo();
  } else if (type == ctRTF) {
    control->Undo();
  } else if (type == ctHTML) {
    control->Undo();
    ShowElementWindow();
    FocusComponent(k);
  }
}

void TElWind::PasteFromClipboard() {
  if (Access() != amFullAccess || !Shown()) return;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data) return;
  // Text goes before a picture: a clipboard that offers both is pasted as text.
  if (data->hasText()) {
    if (IsElementText(data->text())) PasteElement();
    else PasteIntoComponent();
    return;
  }
  if (data->hasImage()) PasteImage(qvariant_cast<QImage>(data->imageData()));
}

void TElWind::PasteIntoComponent() {
  if (Access() != amFullAccess || !Shown()) return;
  try {
    // With no current component k is 0 and the type ctNone, which leads to the offer of a new
    // component just as a current picture does.
    int k = HasCurrentComponent() ? CurrentComponent : 0;
    const uint8_t type = k != 0 ? GetType(k) : uint8_t{ctNone};
    if (!IsMemoKind(type) && type != ctRTF && type != ctHTML) {
      if (AskYesNo("Create new text component?") != mrYes) return;
      if (!AddComponent(ctHTML, emEditing, 0.6)) return;
      // The added component has the highest number, so the count is also its number.
      k = GetComponentNo();
      SetCurrentComponent(k);
    }
    // The state is kept before editing starts, so that a plain text can be put back into it at the
    // end.
    const uint8_t state = GetComponentState(k);
    if (state != emEditing) SetComponentState(k, emEditing);
    TTextDocument* control = TextControl(k);
    if (!control) return;
    // An HTML component that has a TWeb pastes through it; otherwise its document does the work.
    if (TWeb* web = WebOf(k)) web->Paste();
    else control->Paste();
    if (GetType(k) == ctRTF) control->SetSelection(0, 0);
    // A plain text goes back to the state it had; it was edited in its frame.
    if (IsMemoKind(GetType(k)) && state != emEditing) SetComponentState(k, state);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot paste into the component", e);
  }
}

std::string TElWind::ElementToText() {
  if (!Shown()) return {};
  try {
    DeactivateElement();
    std::vector<std::string> list;
    // Written from ComponentData, with the components and the history included, while the element
    // is deactivated.
    WriteElementText(db_, *ComponentData, list, {.Components = true, .History = true});
    ActivateElement(false);
    std::string text;
    for (const std::string& line : list) text += line + "\r\n";
    return text;
  } catch (const std::exception& e) {
    ShowExceptionError("Error converting element to text", e);
    return {};
  }
}

void TElWind::CopyElementToClipboard() {
  const std::string text = ElementToText();
  // Empty means that no element is shown or that the conversion failed; the clipboard then keeps
  // what it had.
  if (text.empty()) return;
  QGuiApplication::clipboard()->setText(AnsiToQString(text));
  view_.SetStatusText("The element is in the clipboard", false);
}

void TElWind::CopyTexts(TCopyKind kind) {
  if (!Shown()) return;
  try {
    // The texts are read from ComponentData, so whatever was typed has to be saved there first.
    SaveEditors();
    std::vector<std::string> lines;
    // TCopyKind::Texts skips this call, finds lines still empty and goes straight to the call with
    // 1.
    if (kind == TCopyKind::QuestionAnswer) ComponentData->GetQuestionAnswerTexts(lines, 0, false, false);
    // Without an answer text the question and answer are all the texts.
    if (lines.empty()) ComponentData->GetQuestionAnswerTexts(lines, 1, false, false);
    // A row of 50 equals signs closes the texts. It is added even when there are none.
    lines.push_back(std::string(50, '='));
    SetClipboardLines(lines);
    view_.SetStatusText("The texts are in the clipboard", false);
  } catch (const std::exception& e) {
    ShowExceptionError("Error copying element texts to clipboard", e);
  }
}

}  // namespace kv
