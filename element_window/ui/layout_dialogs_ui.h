#pragma once
// The element window's layout dialogs, shown modally over the window.
#include <memory>

#include "element_window/layout_dialogs.h"

class QWidget;

namespace kv {

// window: the element window (its width and height are what alignment
// measures against); area: its component area.
std::unique_ptr<ILayoutDialogs> MakeLayoutDialogs(QWidget* window, QWidget* area);

}  // namespace kv
