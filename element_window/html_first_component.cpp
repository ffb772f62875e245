/*
 * Prepares component 1 of an element as HTML, then links its text member, saves and redraws; the
 * first step has to come before the second.
 */
#include "element_window/html_first_component.h"

#include <QString>

#include "element_window/el_wind.h"

namespace kv {

void MakeFirstComponentHTML(TElWind& w) {
  if (w.GetComponentNo() == 0 || w.GetType(1) != ctHTML) {
    w.DeleteAllComponents();
    w.AddComponent(ctHTML, emEditing, 1.0);
  }
  w.SetCurrentComponent(1);
}

std::string LinkFirstHTMLMember(TElWind& w, int32_t member) {
  w.LinkComponentText(1, member, false);
  w.SetModifyStatus(mbElement);
  w.SaveComponents();
  w.RefreshElement();
  return w.GetComponentText(1);
}

// Counts UTF-16 units, so a character beyond the basic plane counts as two.
int64_t DisplayedLength(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).size();
}

}  // namespace kv
