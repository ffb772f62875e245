// Documents, addresses and programs handed to the desktop.
#include "foundation/shell_open.h"

#include <QProcess>
#include <QUrl>
#include <cctype>

#include "foundation/errors.h"
#include "foundation/file_entries.h"
#include "foundation/file_ops.h"
#include "foundation/mail.h"
#include "foundation/runnable_files.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/message_paths.h"

namespace kv {

namespace fs = std::filesystem;
using namespace file_entries;

namespace {

class THeadlessShell final : public IDesktopShell {
 public:
  int Execute(const std::string&, const std::string&, const std::string&, const std::string&) override {
    return SE_ERR_NOASSOC;
  }
  int StartProgram(const std::string&, const std::vector<std::string>&) override { return SE_ERR_NOASSOC; }
};
THeadlessShell headlessShell;

// The scheme of an address in lower case ("https", "mailto"); empty for a
// path. One letter before the colon is a Windows drive.
std::string SchemeOf(const std::string& name) {
  const size_t colon = name.find(':');
  if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(name[0]))) return {};
  for (size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return LowerCaseAscii(name.substr(0, colon));
}

// Web pages and mail open as the user expects; any other scheme hands the
// address to whatever program claims it (a file share, a terminal, a
// package installer), so the user is asked first.
bool AgreedToOpen(const std::string& address, const std::string& scheme) {
  if (scheme == "http" || scheme == "https" || scheme == "mailto") return true;
  return AskYesNoCancelDefaultNo("This address is not a web or mail address:\r\n" + address +
                                 "\r\nAnother program on this computer would open it.\r\nDo you want to open it?") ==
         mrYes;
}

// The verb on the target; "Edit" with no association and no verb fall back
// to "Open". A failure is reported once.
int Execute(const std::string& target, const std::string& parameters, const std::string& folder,
            const std::string& verb) {
  int code = DesktopShellSeam->Execute(target, parameters, folder, verb);
  if (code > 32) return code;
  if (verb.empty() || (Upper(verb) == "EDIT" && code == SE_ERR_NOASSOC)) {
    code = DesktopShellSeam->Execute(target, {}, {}, "Open");
    if (code > 32) return code;
  }
  // A file or address nothing opens (or no editor edits) lacks an outside
  // program, which is no fault of this one: the user is told what to
  // install.
  if (code == SE_ERR_NOASSOC && IsAddress(target))
    ShowInformation("No program on this computer opens the address\r\n" + target +
                    "\r\nInstall a web browser (for a mail address, a mail program), then try again.");
  else if (code == SE_ERR_NOASSOC && !FileExistsPlain(target))
    ShowShellExecuteError(SE_ERR_FNF, target);  // no program could have opened it
  else if (code == SE_ERR_NOASSOC)
    ShowInformation("No program on this computer opens the file\r\n" + PathForMessage(target) +
                    "\r\nInstall a program for files of its kind, then try again.");
  else if (code == SE_ERR_ASSOCINCOMPLETE)
    ShowInformation("No text editor on this computer edits the file\r\n" + PathForMessage(target) +
                    "\r\nInstall a text editor, then try again.");
  else
    ShowShellExecuteError(code, target);
  return code;
}

}  // namespace

TSeam<IDesktopShell> DesktopShellSeam(&headlessShell);

bool IsAddress(const std::string& name) {
  const std::string scheme = SchemeOf(name);
  return !scheme.empty() && scheme != "file";
}

int ShellExecuteFile(const std::string& file, const std::string& parameters, const std::string& folder,
                     const std::string& verb) {
  const std::string scheme = SchemeOf(file);
  if (scheme == "file") {
    const std::string local = QUrl(QString::fromStdString(file)).toLocalFile().toStdString();
    return Execute(local.empty() ? file : local, parameters, folder, verb);
  }
  if (!scheme.empty() && !AgreedToOpen(file, scheme)) return SE_ERR_ACCESSDENIED;
  // A mail address passes the mail program's own check of addresses.
  if (scheme == "mailto" && !AcceptMailto(file)) return SE_ERR_ACCESSDENIED;
  return Execute(file, parameters, folder, verb);
}

int ShellOpenFile(const std::string& file) { return ShellExecuteFile(file, {}, {}, "Open"); }
int ShellEditFile(const std::string& file) { return ShellExecuteFile(file, {}, {}, "Edit"); }
int ShellOpenDefault(const std::string& file) { return ShellExecuteFile(file, {}, {}, {}); }

void ShowFinishedFile(const std::string& file) {
  const int code = DesktopShellSeam->Execute(file, {}, {}, "Open");
  if (code > 32) return;
  if (code != SE_ERR_NOASSOC) return ShowShellExecuteError(code, file);
  // The box's link opens the folder.
  ShowInformationWithLink("The file\r\n" + PathForMessage(file) +
                              "\r\nis ready, but no program on this computer opens files of its kind.\r\n"
                              "Install one (a web browser for web pages), or open the folder that holds the file.",
                          FolderForMessage(file));
}

int ShellRunFile(const std::string& file) {
  if (RunnableKind(file) != TRunnable::Executable) return ShellOpenDefault(file);
  const int code = DesktopShellSeam->StartProgram(file, {});
  if (code <= 32) ShowShellExecuteError(code, file);
  return code;
}

int RunProgramAndWait(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs) {
  QProcess process;
  QStringList args;
  for (const auto& a : arguments) args << QString::fromStdString(a);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(QString::fromStdString(NativePathOf(program)), args);
  if (!process.waitForStarted(-1)) return -1;
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(-1);
    return -1;
  }
  if (process.exitStatus() != QProcess::NormalExit) return -1;
  return process.exitCode();
}

}  // namespace kv
