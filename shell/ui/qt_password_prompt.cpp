/*
 * Runs the password dialog modally over the main window and returns true only when it was
 * accepted; the about box is updated on either outcome.
 */
#include "shell/ui/qt_password_prompt.h"

#include "foundation/shell_services.h"
#include "foundation/ui/program_windows.h"
#include "shell/ui/password_dialog.h"

namespace kv {

bool TQtPasswordPrompt::PasswordPrompt(const std::string& request,
                                       const std::function<bool(const std::string&)>& accept) {
  TPasswordDlg dialog(request, accept, KV8Main);
  const bool ok = dialog.exec() == QDialog::Accepted;
  ShellSeam->UpdateAboutBox();
  return ok;
}

}  // namespace kv
