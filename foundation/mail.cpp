#include "foundation/mail.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QString>

#include "foundation/shell_open.h"

namespace kv {

namespace {

class TDesktopMailLauncher final : public IMailLauncher {
 public:
  int Run(const std::string& program, const std::vector<std::string>& arguments) override {
    const QString path = QStandardPaths::findExecutable(QString::fromStdString(program));
    if (path.isEmpty()) return -1;
    return RunProgramAndWait(path.toStdString(), arguments);
  }
  bool OpenMailto(const std::string& address) override { return DesktopShellSeam->Execute(address, "", "", "Open") > 32; }
};

TDesktopMailLauncher DesktopMailLauncher;

std::string Encoded(const std::string& text, const char* keep = "") {
  return QByteArray::fromStdString(text).toPercentEncoding(keep).toStdString();
}

// The address xdg-email and mailto: take: "Name <address>" needs no more
// than the address itself, which must not read as an option.
bool ValidAddress(const std::string& address) {
  return address.empty() || (address[0] != '-' && address.find_first_of("\r\n<>\"") == std::string::npos);
}

}  // namespace

TSeam<IMailLauncher> MailLauncherSeam{&DesktopMailLauncher};

std::vector<std::string> MailArguments(const TMailMessage& message) {
  std::vector<std::string> arguments = {"--utf8", "--subject", message.Subject, "--body", message.Body};
  for (const std::string& file : message.Attachments) {
    arguments.push_back("--attach");
    arguments.push_back(file);
  }
  if (!message.Address.empty()) arguments.push_back(message.Address);
  return arguments;
}

std::string MailtoAddress(const TMailMessage& message) {
  return "mailto:" + Encoded(message.Address, "@") + "?subject=" + Encoded(message.Subject) +
         "&body=" + Encoded(message.Body);
}

bool SendMail(const TMailMessage& message, std::string& error) {
  if (!ValidAddress(message.Address)) {
    error = "Invalid e-mail address: " + message.Address;
    return false;
  }
  const int code = MailLauncherSeam->Run("xdg-email", MailArguments(message));
  if (code == 0) return true;
  if (code > 0) {
    error = "The mail program failed (code " + std::to_string(code) + ")";
    return false;
  }
  // No xdg-email: the desktop's handler of mailto: addresses takes what an
  // address can carry.
  if (!message.Attachments.empty()) {
    error = "No mail program takes attachments here (xdg-email is not installed)";
    return false;
  }
  if (MailLauncherSeam->OpenMailto(MailtoAddress(message))) return true;
  error = "No mail program is installed";
  return false;
}

}  // namespace kv
