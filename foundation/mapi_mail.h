#pragma once
// The mail routines every mail of the program goes through: the rules for
// names and addresses, the recipients of an address text, and the message
// with attachments, with files or with a file as its body. The texts are in
// the collection's code page, as the callers keep them; the mail program gets
// them in UTF-8 (foundation/mail.h). Every mail shows the mail program's
// compose window: nothing leaves without the user's word.
#include <string>
#include <vector>

#include "foundation/mail.h"

namespace kv {

// The recipients of an address text: ',' and ';' separate them; blanks,
// commas and semicolons are trimmed from each; empty pieces go.
std::vector<std::string> SplitRecipients(const std::string& text);

// Name and address as a mail goes out: an empty name becomes the address;
// an address without '@' takes the name when the name holds one.
void ApplyMailAddressRules(std::string& name, std::string& address);

// The message (texts in the collection's code page) handed to the mail
// program after the address rules; the recipients go one by one through the
// check of SendMail, so no address text adds options, headers or another
// recipient's query. Failed with the cause in error. Without attachments
// this is the plain message of the mail helpers.
TMailResult SendMapiMail(const TMailMessage& message, std::string& error);

// The message with the whole of a text file as its body (message.Body is
// replaced). Failed with the cause in error.
TMailResult SendFileByMail(TMailMessage message, const std::string& fileName, std::string& error);

// The message with its files attached. A failure is reported ("Error sending
// files", the addressee and the cause); false unless it was sent.
bool SendFilesByMail(const TMailMessage& message);

}  // namespace kv
