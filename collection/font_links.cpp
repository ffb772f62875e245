#include "collection/font_links.h"

#include "collection/registry_services.h"

namespace kv {

int32_t LiveLinkedFont(IRegistry& fonts, int32_t font) {
  const int32_t count = fonts.CountMemberRecords();
  const auto live = [&](int32_t f) { return f >= 1 && f <= count && !fonts.IsMemberDeleted(f); };
  if (live(font)) return font;
  if (font < 1 || font > count) return 0;
  int32_t target = font;
  fonts.ResolveRedirection(target, 0);
  return target != font && live(target) ? target : 0;
}

}  // namespace kv
