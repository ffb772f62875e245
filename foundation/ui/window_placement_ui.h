#pragma once
// Saving and restoring the placement of a window (see foundation/window_placement.h).
#include <string>

class QWidget;

namespace kv {

void SaveWindowPlacement(QWidget* form, const std::string& name);
// Without setWidth (setHeight) the window keeps its current width (height).
void RestoreWindowPlacementEx(QWidget* form, const std::string& name, bool setWidth, bool setHeight);
inline void RestoreWindowPlacement(QWidget* form, const std::string& name) {
  RestoreWindowPlacementEx(form, name, true, true);
}

}  // namespace kv
