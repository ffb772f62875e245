#pragma once
// The dialogs through which the main window's engine asks the user for a
// collection file or a password. The program installs the Qt dialogs; tests
// script them. Without an installed implementation every dialog is
// cancelled, so that nothing is opened or unlocked unasked.
#include <functional>
#include <string>

#include "foundation/seam.h"

namespace kv {

class IShellDialogs {
 public:
  virtual ~IShellDialogs() = default;
  // A collection file in folder: an existing one, or with mustExist false
  // also a new name, proposed as defaultName. Empty when cancelled.
  virtual std::string BrowseForCollection(const std::string& folder, const std::string& defaultName,
                                          bool mustExist) = 0;
  // A file name to write in folder, proposed as defaultName, with a filter
  // such as "Item Template|*.TPL" and a title. Empty when cancelled.
  virtual std::string AskNewFileName(const std::string& folder, const std::string& defaultName,
                                     const std::string& filter, const std::string& title) = 0;
  // The password prompt with its request text. Each typed text goes to
  // accept; the prompt stays open while accept refuses it (accept reports
  // why). True once a text was accepted, false when cancelled. The typed
  // text is never shown.
  virtual bool PasswordPrompt(const std::string& request,
                              const std::function<bool(const std::string&)>& accept) = 0;
};

class TNoShellDialogs final : public IShellDialogs {
 public:
  std::string BrowseForCollection(const std::string&, const std::string&, bool) override { return {}; }
  std::string AskNewFileName(const std::string&, const std::string&, const std::string&,
                             const std::string&) override {
    return {};
  }
  bool PasswordPrompt(const std::string&, const std::function<bool(const std::string&)>&) override {
    return false;
  }
};

extern TSeam<IShellDialogs> ShellDialogsSeam;

}  // namespace kv
