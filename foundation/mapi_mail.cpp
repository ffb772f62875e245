/*
 * Prepares mails for SendMail: fills in name and address, converts the texts from the stored code
 * page to UTF-8 and joins the recipients with commas. SendFileByMail and SendFilesByMail both go
 * through SendMapiMail; the first loads the body from a file beforehand, the second turns the
 * result into a bool and an error box.
 */
#include "foundation/mapi_mail.h"

#include <filesystem>

#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace kv {

namespace {

std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" ,;");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" ,;") - b + 1);
}

}  // namespace

std::vector<std::string> SplitRecipients(const std::string& text) {
  std::vector<std::string> list;
  std::string piece;
  // Runs one step past the end so that the last piece, which no separator follows, is stored too:
  // "a;b" stores at i = 1 and i = 3.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ',' || text[i] == ';') {
      piece = Trimmed(piece);
      if (!piece.empty()) list.push_back(piece);
      piece.clear();
    } else {
      piece += text[i];
    }
  }
  return list;
}

void ApplyMailAddressRules(std::string& name, std::string& address) {
  if (name.empty() && !address.empty()) name = address;
  if (address.find('@') == std::string::npos && name.find('@') != std::string::npos) address = name;
}

TMailResult SendMapiMail(const TMailMessage& stored, std::string& error) {
  std::string name = stored.Name, address = stored.Address;
  ApplyMailAddressRules(name, address);
  TMailMessage message{StoredToUtf8(name), {}, StoredToUtf8(stored.Subject), StoredToUtf8(stored.Body),
                       stored.Attachments};
  // The recipients one by one, each checked by SendMail.
  for (const std::string& r : SplitRecipients(StoredToUtf8(address)))
    message.Address += (message.Address.empty() ? "" : ",") + r;
  return SendMail(message, error);
}

TMailResult SendFileByMail(TMailMessage message, const std::string& fileName, std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(fileName, ec)) {
    error = "Cannot find the file " + fileName;
    return TMailResult::Failed;
  }
  message.Body = ReadFileToString(fileName);
  return SendMapiMail(message, error);
}

bool SendFilesByMail(const TMailMessage& message) {
  std::string error;
  switch (SendMapiMail(message, error)) {
    case TMailResult::Sent: return true;
    // SendMail has already told the user why; an error box here would be a second one.
    case TMailResult::Refused: return false;
    case TMailResult::Failed: break;
  }
  // SendMapiMail changed only its own copies, so the rules run again to show the addressee as it
  // was used.
  std::string name = message.Name, address = message.Address;
  ApplyMailAddressRules(name, address);
  ShowError("Error sending files\r\nTo: " + name + "\r\nAddr: " + address + "\r\n" + error);
  return false;
}

}  // namespace kv
