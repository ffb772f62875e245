// What the element window shows of component scripts: the script timer,
// frames drawn over the background and the script editor.
#include <QImage>
#include <QTimer>

#include "element_window/ui/el_wind_form.h"
#include "element_window/ui/script_editor.h"

namespace kv {

void TElWindForm::ScheduleScriptStep(int milliseconds) {
  if (!scriptTimer_) {
    scriptTimer_ = new QTimer(this);
    scriptTimer_->setObjectName(QStringLiteral("ScriptTimer"));
    scriptTimer_->setSingleShot(true);
    connect(scriptTimer_, &QTimer::timeout, this, [this] {
      if (engine_) engine_->ScriptTimerTimer();
    });
  }
  scriptTimer_->start(milliseconds);
}

void TElWindForm::CancelScriptStep() {
  if (scriptTimer_) scriptTimer_->stop();
}

bool TElWindForm::DrawBackgroundFrame(const std::string& file) {
  backgroundFrame_ = QImage(QString::fromStdString(file));
  area_->update();
  return !backgroundFrame_.isNull();
}

int32_t TElWindForm::ShowScriptEditor(int32_t member, int /*component*/) {
  TScriptEditor editor(engine_->Db(), member, this);
  editor.exec();
  return editor.Member();
}

}  // namespace kv
