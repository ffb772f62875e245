/*
 * Hands a message to xdg-email and falls back to the desktop's mailto: handler when the launcher
 * reports a negative code. SendMail puts the address text through MailAddressRefusal before either
 * route, then maps the exit code to a TMailResult. AcceptMailto applies the same address rules to
 * a ready-made mailto: address and launches nothing itself. A refusal ends in an information box;
 * a failed mail program is reported only through error.
 */
#include "foundation/mail.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <string_view>

#include "foundation/errors.h"

#include "foundation/shell_open.h"

namespace kv {

namespace {

class TDesktopMailLauncher final : public IMailLauncher {
 public:
  int Run(const std::string& program, const std::vector<std::string>& arguments) override {
    // Looked up first, so that a program that is not installed gives -1, which SendMail tells from
    // an exit code by its sign.
    const QString path = QStandardPaths::findExecutable(QString::fromStdString(program));
    if (path.isEmpty()) return -1;
    return RunProgramAndWait(path.toStdString(), arguments);
  }
  // Execute answers in the manner of ShellExecute: values up to 32 are errors.
  bool OpenMailto(const std::string& address) override { return DesktopShellSeam->Execute(address, "", "", "Open") > 32; }
};

TDesktopMailLauncher DesktopMailLauncher;

// Characters in keep stay as they are. Encoding '&' and '=' stops a subject or body from starting
// another field: "A & B" becomes "A%20%26%20B".
std::string Encoded(const std::string& text, const char* keep = "") {
  return QByteArray::fromStdString(text).toPercentEncoding(keep).toStdString();
}

// Why one address cannot go to the mail program; empty when it can.
std::string RefusalOf(std::string_view address) {
  if (address.empty()) return {};
  if (address[0] == '-') return "it would read as an option of the mail program";
  if (address.find_first_of("\r\n<>\";") != std::string_view::npos) return "it would add a header or a recipient";
  if (address.find_first_of("?&=%") != std::string_view::npos) return "it carries a query, which can attach files";
  if (address.find(':') != std::string_view::npos) return "it names a scheme";
  return {};
}

void ShowMailRefusal(const std::string& address, const std::string& why) {
  ShowInformation("Nothing was handed to the mail program: the e-mail address\r\n" + address +
                  "\r\ncannot be used, as " + why + ".\r\nCorrect the address and try again.");
}

// Why the addresses (several separated by ',') cannot go to the mail
// program; empty when they can.
std::string MailAddressRefusal(const std::string& addresses) {
  for (size_t from = 0;;) {
    const size_t comma = addresses.find(',', from);
    const std::string_view one =
        std::string_view(addresses).substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    const std::string why = RefusalOf(one.substr(std::min(one.find_first_not_of(' '), one.size())));
    if (!why.empty()) return why;
    if (comma == std::string::npos) return {};
    from = comma + 1;
  }
}

// Why a mailto: address cannot go to the desktop's mail program; empty
// when it can.
std::string MailtoRefusal(const std::string& mailto) {
  const QUrl url(QString::fromStdString(mailto));
  std::string why = MailAddressRefusal(url.path(QUrl::FullyDecoded).toStdString());
  for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
    if (!why.empty()) break;
    // Lower case, so that "CC" or "Bcc" meets the address check too.
    const QString field = key.toLower();
    if (field == "to" || field == "cc" || field == "bcc") why = MailAddressRefusal(value.toStdString());
    else if (field != "subject" && field != "body")
      why = "it holds the field \"" + key.toStdString() + "\" (a file to attach or a header)";
  }
  return why;
}

constexpr int kXdgToolMissing = 3;

// A missing outside program is not a fault of this one: the user is told
// what to install.
TMailResult ShowNoMailProgram() {
  ShowInformation(
      "No mail program took the message: none is installed, or xdg-email (package xdg-utils) is missing.\r\n"
      "Install a mail program and xdg-email, then try again.");
  return TMailResult::Refused;
}

}  // namespace

TSeam<IMailLauncher> MailLauncherSeam{&DesktopMailLauncher};

// Each value is a list element of its own and needs no quoting. The address comes last, without an
// option name; when it is empty the list just ends with the options.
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

TMailResult SendMail(const TMailMessage& message, std::string& error) {
  const std::string why = MailAddressRefusal(message.Address);
  if (!why.empty()) {
    error = "Invalid e-mail address: " + message.Address;
    ShowMailRefusal(message.Address, why);
    return TMailResult::Refused;
  }
  const int code = MailLauncherSeam->Run("xdg-email", MailArguments(message));
  if (code == 0) return TMailResult::Sent;
  // xdg-email's 3: it found no mail program to hand the message to.
  if (code == kXdgToolMissing) return ShowNoMailProgram();
  // Code 3 has returned above, so this takes the other positive codes; a negative one goes on to
  // the mailto: route.
  if (code > 0) {
    error = "The mail program failed (code " + std::to_string(code) + ")";
    return TMailResult::Failed;
  }
  // No xdg-email: the desktop's handler of mailto: addresses takes what an
  // address can carry.
  if (message.Attachments.empty() && MailLauncherSeam->OpenMailto(MailtoAddress(message))) return TMailResult::Sent;
  return ShowNoMailProgram();
}

bool AcceptMailto(const std::string& mailto) {
  const std::string why = MailtoRefusal(mailto);
  if (!why.empty()) ShowMailRefusal(mailto, why);
  return why.empty();
}

}  // namespace kv
