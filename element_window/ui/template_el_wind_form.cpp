/*
 * Puts an element window for templates into a panel and wraps it as the preview that the template
 * registry's window works with. MakeTemplateElementPreview makes a frame in the panel and the
 * window in that frame; the preview then passes showing and saving on to the window's engine.
 */
#include "element_window/ui/template_el_wind_form.h"

#include <QLayout>
#include <QVBoxLayout>

#include "element_window/template_el_wind.h"
#include "element_window/ui/el_wind_form.h"
#include "registries/ui/registry_form.h"
#include "collection/database.h"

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
  // A window made in another role has another engine; the call then does nothing.
  auto* engine = dynamic_cast<TTemplateElWind*>(&window.Engine());
  if (!engine) return;
  engine->ShowTemplate(member);
  window.RefreshCommands();
}

namespace {

class TTemplateElementPreview final : public ITemplatePreview {
 public:
  TTemplateElementPreview(QWidget* frame, TElWindForm* window) : frame_(frame), window_(window) {}
  QWidget* Widget() override { return frame_; }
  void ShowTemplate(int32_t member) override { ShowTemplateInWindow(*window_, member); }
  void SaveTemplate() override { window_->Engine().SaveComponents(); }

 private:
  // Neither pointer is owned: the frame belongs to the panel and the window to the frame, so the
  // preview must not be used after the panel is gone.
  QWidget* frame_;
  TElWindForm* window_;
};

}  // namespace

std::unique_ptr<ITemplatePreview> MakeTemplateElementPreview(QWidget* panel) {
  // Without an open collection there is no preview, and callers must expect nullptr.
  if (!Database || !Database->CollectionOpen) return nullptr;
  // The window fills a frame of its own, which the registry window places
  // (its panel may be a stack that takes pages only through its own calls).
  auto* frame = new QWidget(panel);
  return std::make_unique<TTemplateElementPreview>(frame, MakeTemplateElementWindow(*Database, frame));
}

}  // namespace kv
