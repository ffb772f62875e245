#pragma once
// The password prompt behind PasswordPromptSeam: TPasswordDlg, modal.
#include "shell/password_prompt.h"

namespace kv {

class TQtPasswordPrompt final : public IPasswordPrompt {
 public:
  bool PasswordPrompt(const std::string& request, const std::function<bool(const std::string&)>& accept) override;
};

}  // namespace kv
