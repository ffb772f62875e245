#pragma once
// The desktop's handling of documents and programs behind DesktopShellSeam:
// "Open" through the desktop's default application for documents and
// addresses (never for a file that would run), "Edit" through the user's
// editor ($VISUAL, else $EDITOR, split into words as a shell splits them,
// else for text the desktop's application for plain text), and programs
// started directly with an argument list (never through a shell).
#include "foundation/shell_open.h"

namespace kv {

class TDesktopShell final : public IDesktopShell {
 public:
  int Execute(const std::string& file, const std::string& parameters, const std::string& folder,
              const std::string& verb) override;
  int StartProgram(const std::string& program, const std::vector<std::string>& arguments) override;
};

// Installs the desktop implementation into DesktopShellSeam for the run.
void InstallDesktopShell();

}  // namespace kv
