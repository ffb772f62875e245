// New articles for reading: the clipboard's text as a new element whose
// A-Factor follows the length of its text.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/text_document.h"
#include "foundation/errors.h"
#include "scheduling/algorithm_services.h"

namespace kv {

namespace {

constexpr const char* NoClipboardText = "No text was found in the clipboard";

bool ClipboardHasText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && ((data->hasText() && !data->text().trimmed().isEmpty()) || data->hasHtml());
}

}  // namespace

int32_t TElWind::AddClipboardText(TNewElementKind kind, uint8_t categorySource) {
  int32_t element = 0;
  try {
    element = AppendElement(kind, categorySource, false, true);
    if (element == 0) return 0;
    // The article goes into a formatted text; anything else gives way to
    // one HTML text filling the window.
    if (GetComponentNo() == 0 || (GetType(1) != ctRTF && GetType(1) != ctHTML)) {
      DeleteAllComponents();
      AddComponent(ctHTML, emEditing, 1.0);
    }
    SetCurrentComponent(1);
    TTextDocument& text = EditedDocument(1);
    if (ClipboardHasText()) text.Paste();
    else text.InsertText(NoClipboardText);
    text.SetModified(true);
    SaveEditors();
    // The length of what is read, not of its markup.
    const int64_t length = QString::fromUtf8(text.PlainText()).size();
    db_.SetAFactor(element, AFactorFromTextLength(length));
    AdjustTitle();
    SetComponentState(1, emPresentation);
    return element;
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding new text topic", e);
    return element;
  }
}

void TElWind::PasteArticle() {
  if (AddClipboardText(nkTopic, 0) != 0) RescheduleInDays(1);
}

}  // namespace kv
