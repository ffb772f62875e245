// Documents and programs handed to the desktop.
#include "foundation/shell_open.h"

#include <QProcess>

#include "foundation/errors.h"
#include "foundation/file_entries.h"
#include "foundation/shell_services.h"

namespace kv {

namespace fs = std::filesystem;
using namespace file_entries;

namespace {

class THeadlessShell final : public IDesktopShell {
 public:
  int Execute(const std::string&, const std::string&, const std::string&, const std::string&) override {
    return SE_ERR_NOASSOC;
  }
};
THeadlessShell headlessShell;

}  // namespace

TSeam<IDesktopShell> DesktopShellSeam(&headlessShell);

int ShellExecuteFile(const std::string& file, const std::string& parameters, const std::string& folder,
                     const std::string& verb) {
  int code = DesktopShellSeam->Execute(file, parameters, folder, verb);
  if (code > 32) return code;
  if (Upper(verb) == "EDIT" || verb.empty()) return ShellOpenFile(file);
  ShowShellExecuteError(code, file);
  return code;
}

int ShellOpenFile(const std::string& file) { return ShellExecuteFile(file, {}, {}, "Open"); }
int ShellEditFile(const std::string& file) { return ShellExecuteFile(file, {}, {}, "Edit"); }
int ShellOpenDefault(const std::string& file) { return ShellExecuteFile(file, {}, {}, {}); }

int RunProgramAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  QProcess process;
  QStringList args;
  for (const auto& a : arguments) args << QString::fromStdString(a);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(QString::fromStdString(NativePathOf(program)), args);
  if (!process.waitForStarted(-1)) return -1;
  process.waitForFinished(-1);
  if (process.exitStatus() != QProcess::NormalExit) return -1;
  return process.exitCode();
}

}  // namespace kv
