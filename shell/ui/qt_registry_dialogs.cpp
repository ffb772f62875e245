/*
 * Carries out two requests of the registries with windows. A font record is turned into a QFont
 * for a modal dialog and written back only on acceptance, so a cancel leaves the record untouched;
 * a subset file goes to the main window's browsers, and the window that results is retitled.
 */
#include "shell/ui/qt_registry_dialogs.h"

#include <QFontDialog>

#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "foundation/conversions.h"
#include "foundation/font_record.h"
#include "gui/qt_fonts.h"

namespace kv {

TQtRegistryDialogs::TQtRegistryDialogs(TBrowserWindows& browsers, QWidget* parent)
    : browsers_(browsers), parent_(parent) {}

bool TQtRegistryDialogs::ChooseFont(TFontRecord& record) {
  TFont font;
  FontRecordToFont(font, record);
  QFontDialog dialog(ToQFont(font), parent_);
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setWindowTitle("Font");
  if (dialog.exec() != QDialog::Accepted) return false;
  TFont chosen = FromQFont(dialog.selectedFont(), font.Color);
  // FromQFont gets only a QFont and a colour, so the character set is carried over here.
  chosen.Charset = font.Charset;
  FontToFontRecord(chosen, record);
  return true;
}

bool TQtRegistryDialogs::OpenElementBrowser(const std::string& subsetFile, const std::string& caption) {
  if (!browsers_.BrowseSubsetIfAny(subsetFile)) return false;
  TBrowserForm* browser = browsers_.Browser(bkSubset);
  if (!browser) return false;  // the browser could not open: reported
  if (!caption.empty()) browser->setWindowTitle(QString::fromStdString(caption));
  return true;
}

}  // namespace kv
