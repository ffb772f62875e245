#include "element_window/ui/template_el_wind_form.h"

#include <QLayout>
#include <QVBoxLayout>

#include "element_window/template_el_wind.h"
#include "element_window/ui/el_wind_form.h"

namespace kv {

TElWindForm* MakeTemplateElementWindow(TDatabase& db, QWidget* panel) {
  auto* window = new TElWindForm(db, panel, TElWindRole::Template);
  window->setObjectName(QStringLiteral("TemplateElWind"));
  QLayout* layout = panel->layout();
  if (!layout) {
    layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  layout->addWidget(window);
  window->show();
  return window;
}

void ShowTemplateInWindow(TElWindForm& window, int32_t member) {
  auto* engine = dynamic_cast<TTemplateElWind*>(&window.Engine());
  if (!engine) return;
  engine->ShowTemplate(member);
  window.RefreshCommands();
}

}  // namespace kv
