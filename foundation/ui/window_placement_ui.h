#pragma once
// Saving and restoring the placement of a window (see foundation/window_placement.h).
#include <string>

class QWidget;

namespace kv {

void SaveWindowPlacement(QWidget* form, const std::string& name);
// Fits a window as it stands wholly into the free area of the screen it is
// on, its frame included: no window is placed wider or taller than that
// area, nor past its edges (the routine stored placements go through too).
void FitWindowToScreen(QWidget* window);
// Places a window that has no stored place each time it is shown: at least
// the size its content asks, centred over the window that owns it, below
// that window's menu bar, within the free area of the screen
// (OpeningPlacement).
void PlaceWhenShown(QWidget* window);
void PlaceOpeningWindow(QWidget* window);
// Places a window at a default rectangle (client size, frame at left, top):
// within the free area of its screen and below the main window's strip,
// shortened to the room there, so that a default never hides its menu.
void PlaceAtDefault(QWidget* window, int left, int top, int width, int height);
// Without setWidth (setHeight) the window keeps its current width (height).
// A window without stored bounds takes the default as PlaceAtDefault does.
void RestoreWindowPlacementEx(QWidget* form, const std::string& name, bool setWidth, bool setHeight);
inline void RestoreWindowPlacement(QWidget* form, const std::string& name) {
  RestoreWindowPlacementEx(form, name, true, true);
}

}  // namespace kv
