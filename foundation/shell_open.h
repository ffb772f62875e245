#pragma once
// Documents, addresses and programs handed to the desktop.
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
  // Runs the verb ("Open", "Edit" or empty) on the file or the address.
  // "Open" and no verb hand a document to the application of its type and
  // an address to its handler; they never run a file (a program, a script,
  // a desktop entry, a Windows program: SE_ERR_ACCESSDENIED). "Edit" gives
  // the file to the user's editor; a text document never goes anywhere else
  // (SE_ERR_ASSOCINCOMPLETE when there is no editor), any other file may go
  // on to "Open" (SE_ERR_NOASSOC). A result above 32 means started; 32 or
  // less is the failure code.
  virtual int Execute(const std::string& file, const std::string& parameters, const std::string& folder,
                      const std::string& verb) = 0;
  // Starts a program or script of this system (RunnableKind Executable)
  // with the arguments as they are, no shell between, and does not wait.
  // Any other file is not started (SE_ERR_ACCESSDENIED).
  virtual int StartProgram(const std::string& program, const std::vector<std::string>& arguments) = 0;
};
extern TSeam<IDesktopShell> DesktopShellSeam;

// Shell failure codes.
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_ASSOCINCOMPLETE = 27;
constexpr int SE_ERR_NOASSOC = 31;

// An address names its scheme ("https://", "mailto:"); a one-letter scheme
// is a Windows drive, and "file:" addresses are files.
bool IsAddress(const std::string& name);

// Addresses of the web and of mail open without a question; any other
// scheme first asks the user, naming the address (default No). A "file:"
// address is the file it names. A failure is reported; an address the user
// declined is not, and gives SE_ERR_ACCESSDENIED.
int ShellExecuteFile(const std::string& file, const std::string& parameters, const std::string& folder,
                     const std::string& verb);
int ShellOpenFile(const std::string& file);
int ShellEditFile(const std::string& file);
int ShellOpenDefault(const std::string& file);
// Shows a file that finished work has just written (a report, an export, a
// help page) with the desktop's viewer of its kind. Where no viewer is
// installed the work still stands, so this is not an error: an information
// box says where the file is, and its link opens the folder. Any other
// failure is reported as ShellOpenFile reports it.
void ShowFinishedFile(const std::string& file);
// A file the user agreed to run: a program or script of this system starts
// without arguments and without a shell; any other file is opened as a
// document (so a desktop entry or a Windows program still does not run).
int ShellRunFile(const std::string& file);
// Runs the program with the arguments (no shell between) and waits for its
// end. The exit code, or -1 when the program cannot be started. A program
// still running after timeoutMs (-1: no limit) is stopped and gives -1.
int RunProgramAndWait(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs = -1);

}  // namespace kv
