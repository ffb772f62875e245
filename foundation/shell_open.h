#pragma once
// Documents and programs handed to the desktop.
#include <string>
#include <vector>

#include "foundation/seam.h"

namespace kv {

// The desktop's handling of documents and programs. The program installs the
// desktop implementation; without it nothing is started and the code 31 (no
// association) comes back.
class IDesktopShell {
 public:
  virtual ~IDesktopShell() = default;
  // Runs the verb ("Open", "Edit" or empty) on the file. A result above 32
  // means started; 32 or less is the failure code.
  virtual int Execute(const std::string& file, const std::string& parameters, const std::string& folder,
                      const std::string& verb) = 0;
};
extern TSeam<IDesktopShell> DesktopShellSeam;

// Shell failure codes.
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_NOASSOC = 31;

int ShellExecuteFile(const std::string& file, const std::string& parameters, const std::string& folder,
                     const std::string& verb);
int ShellOpenFile(const std::string& file);
int ShellEditFile(const std::string& file);
int ShellOpenDefault(const std::string& file);
// Runs the program with the arguments (no shell between) and waits for its
// end. The exit code, or -1 when the program cannot be started.
int RunProgramAndWait(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace kv
