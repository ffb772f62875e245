#pragma once
// "Next window" (Ctrl+F6): which of the program's main windows comes to the
// front after the active one.
#include "foundation/shell_services.h"

namespace kv {

enum class TMainWindowKind : uint8_t { Other, ElementWindow, Dock, Contents, Statistics, ElementData };

// From the element window to the dock when it is visible, else to the
// knowledge tree; from the dock to the tree; from the tree to the element
// window at the levels Beginner and Basic, else to the statistics window;
// from the statistics to the element data, and from there back to the
// element window. Without a statistics window (statisticsExists false) the
// tree goes on to the element data. From any other window (or none), back
// to the element window.
TMainWindowKind NextWindow(TMainWindowKind active, TUserLevel level, bool dockVisible, bool statisticsExists);

}  // namespace kv
