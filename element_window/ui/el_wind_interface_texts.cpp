// The element window in the interface language: the texts and the font of
// the buttons a beginner learns with.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QToolBar>

#include "element_window/translated_buttons.h"
#include "element_window/ui/el_wind_form.h"
#include "foundation/conversions.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"
#include "gui/qt_fonts.h"
#include "platform/codepage.h"

namespace kv {

void TElWindForm::ApplyInterfaceTexts() {
  if (role_ != TElWindRole::Element) return;
  try {
    const std::vector<TButtonCaption> captions = TranslatedButtonCaptions();
    // An unset font follows the window's, which follows the program's.
    const QFont font = ShellSeam->TranslationInUse() ? ToQFont(ShellSeam->TranslationFont()) : QFont();
    for (const TButtonCaption& c : captions)
      for (const auto& [command, button, place, key] : buttons_)
        if (command == c.Command) {
          button->setText(AnsiToQString(c.Caption));
          button->setFont(font);
        }
    engine_->Learning().ShowRepetitionCancel();
    if (QPushButton* cancel = Button("RepetitionCancel")) cancel->setFont(font);
    const int grade = gradeCombo_->currentIndex();
    gradeCombo_->clear();
    for (const std::string& text : GradeListTexts()) gradeCombo_->addItem(AnsiToQString(text));
    gradeCombo_->setCurrentIndex(grade);
    for (QWidget* w : std::initializer_list<QWidget*>{this, navigation_, gradeCombo_, datePanel_}) w->setFont(font);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot show the element window in the interface language", e);
  }
}

}  // namespace kv
