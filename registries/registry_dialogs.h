#pragma once
// The dialogs and windows the registries open themselves: the font dialog of
// the font registry and the element browser on the users of members. The
// main window installs its implementation; the fallback opens nothing and
// reports a cancelled choice.
#include <string>

#include "foundation/font_record.h"
#include "foundation/seam.h"

namespace kv {

class IRegistryDialogs {
 public:
  virtual ~IRegistryDialogs() = default;
  // The font dialog, starting at font; false when cancelled.
  virtual bool ChooseFont(TFontRecord& font) { return (void)font, false; }
  // The subset browser on a subset file, captioned with caption (empty: its
  // own caption); false when none was opened.
  virtual bool OpenElementBrowser(const std::string& subsetFile, const std::string& caption) {
    return (void)subsetFile, (void)caption, false;
  }
};

extern TSeam<IRegistryDialogs> RegistryDialogsSeam;

}  // namespace kv
