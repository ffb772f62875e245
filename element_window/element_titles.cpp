/*
 * Stores an element's title and then refreshes the places that show it. The title is first made
 * one line and written to the collection; if that yields no text member, nothing is refreshed.
 * Otherwise the element window, the knowledge trees, the browsers and the path list follow through
 * their seams and a posted message.
 */
#include "element_window/element_titles.h"

#include "collection/contents_services.h"
#include "collection/database.h"
#include "element_window/element_window_host.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_bus.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"

namespace kv {

namespace {

int32_t StoreTitle(TDatabase& db, int32_t element, std::string& title) {
  // One line: line feeds become ".. ", carriage returns go, blanks trimmed.
  std::u16string line;
  MakeTitleLineWide(AnsiToWide(title), line);
  title = WideToAnsi(line);
  if (!title.empty()) return db.SetTitleText(element, title);
  const int32_t member = db.SetTitleText(element, db.GetDefaultTitle(element, db.CollectionName));
  title = db.GetTitleText(element);
  return member;
}

}  // namespace

int32_t SetElementTitle(TDatabase& db, int32_t element, std::string& title) {
  // Kept for the error message, because StoreTitle overwrites title.
  const std::string given = title;
  try {
    if (!db.CollectionOpen) return 0;
    const int32_t member = StoreTitle(db, element, title);
    if (member == 0) return 0;
    IElementWindowServices& window = *ElementWindowSeam;
    const int32_t shown = window.ElementNo();
    if (shown == element) {
      window.SetCaption(title);
      ContentsSeam->ParamsShowElementData(element);
    }
    ElementWindowHostSeam->UpdateContentsTitles(element);
    // The browsers redraw the element's row.
    PostUserMessage(TWindowId::MainWindow, UM_ElementChanged, 0, element);
    // The path list names the ancestors of the shown element, so it changes only if the new title
    // belongs to that element or to one above it.
    if (shown != 0 && (shown == element || db.GetParent(element) == shown || db.IsDescendant(shown, element)))
      ElementWindowHostSeam->UpdatePathList(shown);
    return member;
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting a new title\r\nTitle: " + given, e);
    return 0;
  }
}

}  // namespace kv
