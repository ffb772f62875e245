/*
 * Defines the shared window pointers, null until a window is assigned.
 */
#include "foundation/ui/program_windows.h"

namespace kv {

QPointer<QWidget> KV8Main;
QPointer<QWidget> ElWind;
QPointer<QWidget> LastActiveForm;

}  // namespace kv
