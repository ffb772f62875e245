#pragma once
// The password prompt through which the main window's engine asks for a
// collection's password. The program installs the Qt dialog; tests script it.
// Without an installed prompt every prompt is cancelled, so that nothing is
// unlocked unasked.
#include <functional>
#include <string>

#include "foundation/seam.h"

namespace kv {

class IPasswordPrompt {
 public:
  virtual ~IPasswordPrompt() = default;
  // Shows the request. Each typed text goes to accept; the prompt stays open
  // while accept refuses it (accept reports why). True once a text was
  // accepted, false when cancelled. The typed text is never shown.
  virtual bool PasswordPrompt(const std::string& request,
                              const std::function<bool(const std::string&)>& accept) = 0;
};

class TNoPasswordPrompt final : public IPasswordPrompt {
 public:
  bool PasswordPrompt(const std::string&, const std::function<bool(const std::string&)>&) override { return false; }
};

extern TSeam<IPasswordPrompt> PasswordPromptSeam;

}  // namespace kv
