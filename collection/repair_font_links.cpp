// The registry step's look at the font a plain text links to: the link is
// only a number in the text's slot field, so a damaged record can name a
// font the registry never had, and an element that takes the text would
// take that font with it. The default text font setting is such a number
// too.
#include "collection/font_links.h"
#include "collection/repair_database.h"
#include "collection/repair_registries.h"

namespace kv {

int32_t TRegistryRepair::LinkedFont(IRegistry& fonts, int32_t text, int32_t font) {
  const int32_t now = LiveLinkedFont(fonts, font);
  if (now == font) return font;
  db_.ReportError("Text member #" + std::to_string(text) + " is linked to font #" + std::to_string(font) +
                  ", which the font registry does not have" + RepairNewLine +
                  (now != 0 ? "It was merged into font #" + std::to_string(now) + ", which the text now links to"
                            : std::string("The link is taken off")));
  return now;
}

void TRegistryRepair::MendDefaultTextFont() {
  IRegistry* fonts = db_.GetRegistry(rkFont);
  const int32_t font = db_.Settings.TextFont;
  if (!fonts || font <= 0) return;
  const int32_t now = LiveLinkedFont(*fonts, font);
  if (now == font) return;
  db_.ReportError("The default text font is font #" + std::to_string(font) + ", which the font registry does not have" +
                  RepairNewLine +
                  (now != 0 ? "It was merged into font #" + std::to_string(now) + ", which is now the default"
                            : std::string("The setting is cleared")));
  // Set with the rebuilt registries: a step cancelled before them changes no setting.
  mendedTextFont_ = now;
}

}  // namespace kv
