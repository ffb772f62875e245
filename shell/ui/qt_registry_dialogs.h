#pragma once
// The registries' own dialogs in the running program: the font dialog of the
// font registry and the element browser the registry windows open on the
// users of members (the main window's subset browser).
#include <QPointer>
#include <string>

#include "registries/registry_dialogs.h"

class QWidget;

namespace kv {

class TBrowserWindows;

class TQtRegistryDialogs final : public IRegistryDialogs {
 public:
  // browsers: the main window's browsers; parent: the owner of the dialogs.
  explicit TQtRegistryDialogs(TBrowserWindows& browsers, QWidget* parent = nullptr);

  // The font, its colour and character set kept, as the user leaves the
  // dialog; false when cancelled.
  bool ChooseFont(TFontRecord& font) override;
  // The subset browser on the file, captioned when a caption is given; an
  // empty subset is reported and its file deleted.
  bool OpenElementBrowser(const std::string& subsetFile, const std::string& caption) override;

 private:
  TBrowserWindows& browsers_;
  QPointer<QWidget> parent_;
};

}  // namespace kv
