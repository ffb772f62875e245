#pragma once
// Mail handed to the desktop's mail program: xdg-email gets the message as
// an argument list (never a command line), so no subject, body or address
// can change what runs; where xdg-email is missing, a message without
// attachments goes out as a mailto: address through the desktop.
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

// The arguments of xdg-email for the message.
std::vector<std::string> MailArguments(const TMailMessage& message);
// The mailto: address of a message (its attachments left out).
std::string MailtoAddress(const TMailMessage& message);
// Hands the message to the mail program, with the mail dialog shown. False
// (with the cause in error) when it could not be handed over.
bool SendMail(const TMailMessage& message, std::string& error);

}  // namespace kv
