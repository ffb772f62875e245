#include "foundation/ui/window_placement_ui.h"

#include <QWidget>

#include "foundation/errors.h"
#include "foundation/window_placement.h"
#include "platform/ini_file.h"

namespace kv {

namespace {
int StateOf(const QWidget* form) {
  if (form->isMinimized()) return wsMinimized;
  if (form->isMaximized()) return wsMaximized;
  return wsNormal;
}

void ApplyState(QWidget* form, int state) {
  Qt::WindowStates s = form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == wsMinimized) s |= Qt::WindowMinimized;
  if (state == wsMaximized) s |= Qt::WindowMaximized;
  form->setWindowState(s);
}

void ApplyBounds(QWidget* form, const TWindowPlacement& p, bool setWidth, bool setHeight) {
  form->move(p.Left, p.Top);
  form->resize(setWidth ? p.Width : form->width(), setHeight ? p.Height : form->height());
}
}  // namespace

void SaveWindowPlacement(QWidget* form, const std::string& name) {
  try {
    TIniFile* ini = PlacementIni(name);
    if (!ini || !form) return;
    TWindowPlacement p;
    p.State = StateOf(form);
    // A minimized or maximized window keeps its last normal placement.
    p.Left = form->x();
    p.Top = form->y();
    p.Width = form->width();
    p.Height = form->height();
    WritePlacement(*ini, name, p);
  } catch (const std::exception& e) {
    ShowExceptionError("Error saving window placement", e);
  }
}

void RestoreWindowPlacementEx(QWidget* form, const std::string& name, bool setWidth, bool setHeight) {
  try {
    TWindowPlacement p;
    if (!ReadPlacement(PlacementIni(name), name, StateOf(form), p)) return;
    ApplyBounds(form, p, setWidth, setHeight);
    ApplyState(form, p.State);
    if (p.State != wsMinimized && !form->isVisible()) {
      // The element browser is placed without repainting in between.
      const bool lockPainting = form->inherits("kv::TBrowser");
      if (lockPainting) form->setUpdatesEnabled(false);
      form->setVisible(true);
      if (p.State == wsNormal) ApplyBounds(form, p, setWidth, setHeight);
      if (lockPainting) form->setUpdatesEnabled(true);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error restoring window", e);
  }
}

}  // namespace kv
