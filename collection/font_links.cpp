/*
 * Follows a font link to a live member, through a merge if needed, and words the fault when the
 * default font leads to none.
 */
#include "collection/font_links.h"

#include "collection/registry_services.h"

namespace kv {

int32_t LiveLinkedFont(IRegistry& fonts, int32_t font) {
  const int32_t count = fonts.CountMemberRecords();
  const auto live = [&](int32_t f) { return f >= 1 && f <= count && !fonts.IsMemberDeleted(f); };
  if (live(font)) return font;
  // Deleted members go on to the redirection; numbers outside the registry stop here.
  if (font < 1 || font > count) return 0;
  int32_t target = font;
  fonts.ResolveRedirection(target, 0);
  // An unchanged target means that the deleted font was not merged into another.
  return target != font && live(target) ? target : 0;
}

std::string DefaultTextFontFault(IRegistry& fonts, int32_t font) {
  if (font <= 0 || LiveLinkedFont(fonts, font) != 0) return {};
  return "The default text font (collection.ini) is font #" + std::to_string(font) +
         ", which the font registry does not have";
}

}  // namespace kv
