/*
 * Defines the dialog seam over a static object that cancels everything.
 */
#include "shell/shell_dialogs.h"

namespace kv {

namespace {
TNoShellDialogs noDialogs;
}  // namespace

TSeam<IShellDialogs> ShellDialogsSeam(&noDialogs);

}  // namespace kv
