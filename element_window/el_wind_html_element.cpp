// A new element made of one HTML page (web-page links, link lists and
// copies of pages).
#include <stdexcept>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/html_first_component.h"
#include "foundation/errors.h"
#include "foundation/html_sanitizer.h"
#include "registries/html_members.h"
#include "registries/text_registry.h"
#include "scheduling/algorithm_services.h"

namespace kv {

int32_t TElWind::AddHTMLPageElement(const std::string& html, TNewElementKind kind, const std::string& title,
                                    bool readOnly) {
  if (!CollectionOpen() || Access() != amFullAccess) return 0;
  int32_t element = 0;
  try {
    auto* texts = dynamic_cast<TTextRegistry*>(db_.GetRegistry(rkText));
    if (!texts) throw std::runtime_error("No text registry");
    element = AppendElement(kind, kind == nkTask ? 1 : 0, false, true);
    if (element == 0) return 0;
    MakeFirstComponentHTML(*this);
    const int32_t member = AddHTMLMember(*texts, SanitizeHtml(html));
    if (member == 0) throw std::runtime_error("The page cannot be stored");
    LinkFirstHTMLMember(*this, member);
    // A page handed over counts as an article of 1000 characters, whatever
    // its length.
    constexpr int64_t length = 1000;
    const std::string named = kind == nkTask ? ReadingListTitle(element, {"", 1, ReadingTime(length)}, title) : title;
    if (ElementNo != element) return element;
    SetElementTitle(named.empty() ? "-" : named);
    db_.SetAFactor(element, AFactorFromTextLength(length));
    SetComponentState(1, emPresentation);
    if (readOnly) SetReadOnly(1, true);
    return element;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot add the web page as a new element", e);
    // A task that could not join its tasklist goes again: this element only.
    if (kind == nkTask && element != 0 && DeleteElementByNumber(element, false)) return 0;
    return element;
  }
}

}  // namespace kv
