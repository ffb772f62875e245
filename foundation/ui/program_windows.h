#pragma once
// The program's own windows as the dialogs of the foundation need them: the
// main window gives its font and is brought to the front, the element window
// owns the message boxes, and the form active when the application lost
// activation gets it back. The shell and the element window set these when
// they create their windows; a window that goes away clears itself (the
// pointers are guarded). Engine code never sees them.
#include <QPointer>
#include <QWidget>

namespace kv {

extern QPointer<QWidget> KV8Main;         // the main window
extern QPointer<QWidget> ElWind;          // the element window
extern QPointer<QWidget> LastActiveForm;  // active when the application lost activation

}  // namespace kv
