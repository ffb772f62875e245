#pragma once
// The dialogs and windows the registries open themselves: the font dialog of
// the font registry and the element browser on the lexicon's subset. The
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
  // An element browser on a subset file (its caption is stored in the
  // file); false when none was opened.
  virtual bool OpenElementBrowser(const std::string& subsetFile) { return (void)subsetFile, false; }
};

extern TSeam<IRegistryDialogs> RegistryDialogsSeam;

}  // namespace kv
