// The element window's side of translations: the mouse over a component,
// the timer that restores components the mouse has left, and the
// "Translation" dialog.
#include <QTimer>

#include "element_window/el_wind.h"
#include "element_window/ui/component_viewers.h"
#include "element_window/ui/el_wind_form.h"
#include "element_window/ui/translation_dialog.h"

namespace kv {

// A component without a control, or with a hidden one, counts as not under the mouse. Both checks
// come before the hover test, so a null control is never dereferenced.
bool TElWindForm::IsMouseOverComponent(int component) const {
  const QWidget* control = ComponentControl(component);
  return control && control->isVisible() && control->underMouse();
}

// The timer is made on the first call, even one that switches it off, and is owned by the form.
// While it runs, it asks the engine every 50 ms to untranslate, and it goes on until this method
// is called with false.
void TElWindForm::SetUntranslateTimer(bool on) {
  if (!untranslateTimer_) {
    untranslateTimer_ = new QTimer(this);
    untranslateTimer_->setObjectName(QStringLiteral("UntranslateTimer"));
    untranslateTimer_->setInterval(50);
    connect(untranslateTimer_, &QTimer::timeout, this, [this] { engine_->UntranslateAll(false); });
  }
  if (on) untranslateTimer_->start();
  else untranslateTimer_->stop();
}

void TElWindForm::ShowTranslationEditor(const TTranslationRequest& request) {
  if (!translationDlg_) {
    translationDlg_ = new TTranslationDlg(this);
    // The dialog is made once and reused, so the handler takes the request from its arguments.
    // Capturing the first request here would save later edits to the wrong text.
    translationDlg_->OnSave = [this](const TTranslationRequest& shown, const std::string& text,
                                     const std::string& translation) {
      engine_->SaveTranslation(shown, text, translation);
    };
  }
  // The rectangle is in screen coordinates and keeps its initial value when the component has no
  // control.
  TScreenRect rect;
  if (const QWidget* control = ComponentControl(request.Component)) {
    const QPoint at = control->mapToGlobal(QPoint(0, 0));
    rect = {at.x(), at.y(), control->width(), control->height()};
  }
  translationDlg_->Prepare(request, rect);
}

bool TElWindForm::MouseOverEvent(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Enter && event->type() != QEvent::MouseMove) return false;
  const int k = ComponentOfWidget(qobject_cast<QWidget*>(watched));
  // Components count from 1, so widgets that belong to none of them are ignored. The result is
  // false on every path, which lets the event travel on to the control.
  if (k >= 1 && k <= engine_->GetComponentNo()) engine_->MouseOverComponent(k);
  return false;
}

}  // namespace kv
