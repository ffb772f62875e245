// New articles for reading: the clipboard's text as a new element whose
// A-Factor follows the length of its text.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/task_record.h"
#include "element_window/element_window_host.h"
#include "element_window/el_wind.h"
#include "element_window/html_first_component.h"
#include "element_window/reference.h"
#include "element_window/text_document.h"
#include "foundation/errors.h"
#include "foundation/file_kinds.h"
#include "foundation/path_texts.h"
#include "foundation/file_selection.h"
#include "foundation/text_filters.h"
#include "foundation/text_utils.h"
#include "registries/html_members.h"
#include "registries/text_registry.h"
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
    const std::string read = text.PlainText();
    const int64_t length = QString::fromStdString(read).size();
    if (kind == nkTask) {
      // On a reading list: valued by its length, described by the sender and
      // subject of a pasted mail, and named by its description as the
      // parameters dialog leaves it.
      AddCurrentTask(element, {GetSenderFromText(read), 5, ReadingTime(length)});
      TitleComponent = 0;
      EditElementParameters();
      if (ElementNo != element) return element;
      const std::string description = ShownTaskDescription();
      if (!description.empty()) SetElementTitle(description);
    }
    db_.SetAFactor(element, AFactorFromTextLength(length));
    AdjustTitle();
    // The article is read from its beginning.
    if (TTextDocument* shown = GetType(1) == ctHTML ? TextControl(1) : nullptr) shown->ScrollTo(0);
    SetComponentState(1, emPresentation);
    return element;
  } catch (const std::exception& e) {
    ShowExceptionError("Error adding new text topic", e);
    // A task that could not join its tasklist does not stay behind.
    if (kind == nkTask && element != 0 && DeleteElementByNumber(element, false)) return 0;
    return element;
  }
}

void TElWind::PasteArticleClick() {
  if (AddClipboardText(nkTopic, 0) == 0) return;
  // A pasted mail is named after its sender and subject.
  if (GetComponentNo() >= 1 && IsEMailHeader(GetComponentText(1))) SetTitleFromMailHeaders(1);
  RescheduleInDays(1);
}

int32_t TElWind::PasteArticle(TNewElementKind kind, uint8_t categorySource) {
  ShowElementWindow();
  const int32_t element = AddClipboardText(kind, categorySource);
  if (element == 0 || ElementNo != element || GetComponentNo() < 1) return element;
  try {
    if (GetType(1) == ctRTF) {
      ConvertToPlainText(1, false);
    } else if (GetType(1) == ctHTML) {
      // Fonts, spacing and the headers of a copied mail.
      HtmlFilterOptions = FontHtmlFilterOptions;
      FilterHTMLFile(1);
    }
    // A task keeps the title of its description.
    if (kind != nkTask && IsEMailHeader(GetComponentText(1))) SetTitleFromMailHeaders(1);
    SetComponentState(1, emPresentation);
    ClearSelections();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot prepare the pasted article", e);
  }
  return element;
}

bool TElWind::ImportHTMLFile(uint8_t categorySource, TNewElementKind kind) {
  if (!CollectionOpen() || Access() != amFullAccess) return false;
  int32_t element = 0;
  // A task whose import fails goes again: the element this import made,
  // never the one shown before it.
  const auto failed = [&] {
    if (kind == nkTask && element != 0) DeleteElementByNumber(element, false);
    return false;
  };
  try {
    // The file first: a cancelled pick leaves no empty element behind.
    const std::string file = BrowseForFile("", TFileKindSet{1} << fkHTML);
    if (file.empty()) return false;
    const std::string extension = UpperCaseAscii(ExtractExtNoDot(file));
    if (extension != "HTM" && extension != "HTML") {
      ShowError("Cannot import " + file + "\r\nIt is not an HTML file");
      return false;
    }
    auto* texts = dynamic_cast<TTextRegistry*>(db_.GetRegistry(rkText));
    if (!texts) throw std::runtime_error("No text registry");
    element = AppendElement(kind, categorySource, false, true);
    if (element == 0) return false;
    MakeFirstComponentHTML(*this);
    const int32_t member = kv::ImportHTMLFile(*texts, file, true);
    if (member == 0) return failed();
    // The length of what is read: the member's text.
    const std::string text = LinkFirstHTMLMember(*this, member);
    const int64_t length = DisplayedLength(text);
    std::string title = text;
    MakeTitleLine(title);
    if (title.size() > 200) title.resize(200);
    if (kind == nkTask) title = ReadingListTitle(element, {"", 1, ReadingTime(length)}, title);
    if (ElementNo != element) return true;
    SetElementTitle(title.empty() ? "-" : title);
    db_.SetAFactor(element, AFactorFromTextLength(length));
    SetComponentState(1, emPresentation);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot import the HTML file as a new article", e);
    return failed();
  }
}

}  // namespace kv
