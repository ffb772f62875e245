/*
 * Builds a private desktop out of environment variables and files in a temporary folder, then
 * installs the real shell over it. Addresses come back through Qt's URL handlers to the Open slot,
 * while started programs leave their arguments in files that WaitForFile picks up. The shell that
 * was installed before is kept and put back at the end.
 */
#include "testing/test_desktop.h"

#include <sys/stat.h>

#include <QDesktopServices>
#include <QStandardPaths>
#include <chrono>
#include <thread>

#include "foundation/ui/desktop_shell.h"

namespace kv::testing {

namespace fs = std::filesystem;

namespace {
// Schemes whose addresses the test catches.
const char* const kSchemes[] = {"file", "http", "https", "mailto", "ftp", "smb", "steam"};
}  // namespace

// The MIME folder has to be located before the XDG variables change, since the lookup follows them
// and would afterwards search the test's own folders.
TTestDesktop::TTestDesktop() {
  // The MIME types of the system, seen from the test's own data folder.
  const QString mime = QStandardPaths::locate(QStandardPaths::GenericDataLocation, "mime",
                                              QStandardPaths::LocateDirectory);
  fs::create_directories(folder_.Path() / "share" / "applications");
  fs::create_directories(folder_.Path() / "home" / "applications");
  fs::create_directories(folder_.Path() / "config");
  std::error_code ec;
  // A failed link is ignored through ec; the desktop then simply has no system MIME types.
  if (!mime.isEmpty()) fs::create_directory_symlink(mime.toStdString(), folder_.Path() / "share" / "mime", ec);
  visual_.emplace("VISUAL", "");
  editor_.emplace("EDITOR", "");
  configHome_.emplace("XDG_CONFIG_HOME", Path("config"));
  configDirs_.emplace("XDG_CONFIG_DIRS", Path("etc"));
  dataHome_.emplace("XDG_DATA_HOME", Path("home"));
  dataDirs_.emplace("XDG_DATA_DIRS", Path("share"));
  desktop_.emplace("XDG_CURRENT_DESKTOP", "");
  // Qt calls the slot by this name at run time, so renaming Open would not be caught by the
  // compiler.
  for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, this, "Open");
  previous_ = DesktopShellSeam.Get();
  InstallDesktopShell();
}

TTestDesktop::~TTestDesktop() {
  DesktopShellSeam.Install(previous_);
  for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
}

std::string TTestDesktop::Put(const std::string& name, const std::string& content, unsigned mode) {
  const std::string p = Path(name);
  TTempFolder::Write(p, content);
  ::chmod(p.c_str(), mode);
  return p;
}

std::string TTestDesktop::Recorder(const std::string& name, const std::string& out) {
  // The arguments go to a .tmp file that is then renamed, so once out exists it is complete. The
  // path stands in single quotes in the script and must not contain one itself.
  return Put(name,
             "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + ".tmp'; mv '" + out + ".tmp' '" + out +
                 "'\n",
             0755);
}

std::optional<std::string> TTestDesktop::WaitForFile(const std::string& out, int milliseconds) {
  // Looks every 10 ms, so 5000 makes up to 500 waits and anything below 10 makes none; the check
  // after the loop catches a file that came during the last wait.
  for (int i = 0; i < milliseconds / 10 && !fs::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!fs::exists(out)) return std::nullopt;
  return TTempFolder::Read(out);
}

void TTestDesktop::SetTextApplication(const std::string& id, const std::string& exec, bool terminal) {
  TTempFolder::Write(folder_.Path() / "share" / "applications" / id,
                     "[Desktop Entry]\nType=Application\nName=Notes\nExec=" + exec +
                         "\nTerminal=" + (terminal ? "true" : "false") + "\nMimeType=text/plain;\n");
  // Ids add up over calls and the list is rewritten whole, in call order: a.desktop, then
  // b.desktop gives text/plain=a.desktop;b.desktop;
  textApplications_.push_back(id);
  std::string list;
  for (const std::string& a : textApplications_) list += a + ";";
  TTempFolder::Write(folder_.Path() / "config" / "mimeapps.list", "[Default Applications]\ntext/plain=" + list + "\n");
}

}  // namespace kv::testing
