#pragma once
// The template element window of the template registry's window: the
// element window over a template member, made inside the registry window's
// right panel, which owns it and which it fills.
#include <cstdint>
#include <memory>

class QWidget;

namespace kv {

class TDatabase;
class TElWindForm;

// Makes the template element window in panel (added to the panel's layout,
// or to a layout of its own that it fills) and shows it. The panel owns it.
TElWindForm* MakeTemplateElementWindow(TDatabase& db, QWidget* panel);
// Shows template member in the window; the edits of the template shown so
// far are stored first (with full access only).
void ShowTemplateInWindow(TElWindForm& window, int32_t member);

class ITemplatePreview;
// The template registry window's preview over the open collection: the
// template element window in the given panel. The program sets the registry
// window's MakeTemplatePreview to this while its main window lives.
std::unique_ptr<ITemplatePreview> MakeTemplateElementPreview(QWidget* panel);

}  // namespace kv
