#pragma once
// Mail handed to the desktop's mail program: xdg-email gets the message as
// an argument list (never a command line), so no subject, body or address
// can change what runs; where xdg-email is missing, a message without
// attachments goes out as a mailto: address through the desktop.
//
// Every message for the mail program passes SendMail, and with it every
// address (element mail, replies, answers, scripts, mailto: links): an
// address that could read as an option, add a header or a recipient, carry
// a query ("?attach=...") or name a scheme is refused there, with an
// information box that says why.
#include <string>
#include <vector>

#include "foundation/seam.h"

namespace kv {

struct TMailMessage {
  std::string Name;     // of the addressee
  std::string Address;  // e-mail address; empty: the user fills it in
  std::string Subject;
  std::string Body;
  std::vector<std::string> Attachments;  // files the mail program reads later
};

// Starts the mail program; tests install a recorder.
class IMailLauncher {
 public:
  virtual ~IMailLauncher() = default;
  // Runs program with the arguments as they are and waits for it: its exit
  // code, -1 when it could not start (not installed).
  virtual int Run(const std::string& program, const std::vector<std::string>& arguments) = 0;
  // Opens a mailto: address in the desktop's mail program; false on failure.
  virtual bool OpenMailto(const std::string& address) = 0;
};
extern TSeam<IMailLauncher> MailLauncherSeam;

enum class TMailResult {
  Sent,
  Refused,  // not handed over (an address the mail program must not get, no mail
            // program installed); the user was told why and what to do
  Failed,   // the mail program could not take it; error holds the cause
};

// The arguments of xdg-email for the message.
std::vector<std::string> MailArguments(const TMailMessage& message);
// The mailto: address of a message (its attachments left out).
std::string MailtoAddress(const TMailMessage& message);
// Hands the message to the mail program, with the mail dialog shown.
TMailResult SendMail(const TMailMessage& message, std::string& error);
// The gate of mailto: addresses opened through the desktop (a link followed,
// an address a script opens): false, with the information box, when one of
// its addresses (the addressee, to, cc, bcc) is refused as above or it holds
// a field other than those, subject and body (attach=, a header).
bool AcceptMailto(const std::string& mailto);

}  // namespace kv
