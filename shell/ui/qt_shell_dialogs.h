#pragma once
// The Qt dialogs behind ShellDialogsSeam: the desktop's file dialog for
// collections and template files, and the password prompt.
#include <QString>

#include "shell/shell_dialogs.h"

namespace kv {

class TQtShellDialogs final : public IShellDialogs {
 public:
  std::string BrowseForCollection(const std::string& folder, const std::string& defaultName, bool mustExist) override;
  std::string AskNewFileName(const std::string& folder, const std::string& defaultName, const std::string& filter,
                             const std::string& title) override;
  bool PasswordPrompt(const std::string& request, const std::function<bool(const std::string&)>& accept) override;
};

// "Item Template|*.TPL" -> "Item Template (*.TPL)" for the file dialog.
QString FileDialogFilter(const std::string& filter);

}  // namespace kv
