#pragma once
// The desktop's handling of documents and programs behind DesktopShellSeam:
// "Open" through the desktop's default application, "Edit" through the
// user's editor ($VISUAL, else $EDITOR), and programs started directly with
// their parameters as an argument list (never through a shell).
#include "foundation/shell_open.h"

namespace kv {

class TDesktopShell final : public IDesktopShell {
 public:
  int Execute(const std::string& file, const std::string& parameters, const std::string& folder,
              const std::string& verb) override;
};

// Installs the desktop implementation into DesktopShellSeam for the run.
void InstallDesktopShell();

}  // namespace kv
