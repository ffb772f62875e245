#pragma once
// One mail read from a local mailbox: the headers the import shows, its
// bodies in UTF-8 and its attachments, parsed with GMime. Parsing never
// throws on bad input: a text that is no mail gives false.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

struct TMailAttachment {
  std::string Name;     // a safe base name (SafeAttachmentName), never empty
  std::string Content;  // the decoded bytes
};

struct TMailItem {
  std::string Id;           // stable identity in its mailbox (file name or Message-ID)
  std::string MessageId;
  std::string SenderName;   // display name, else the address; empty without From
  std::string SenderAddress;
  std::string ReplyAddress;  // first Reply-To address, else the sender's
  std::string Recipients;   // the To list as written for people
  std::string FirstRecipient;  // address of the first To recipient
  int64_t Date = 0;         // seconds since 1970, UTC; 0 without a date
  std::string Subject;      // decoded
  std::string PlainBody;
  std::string HtmlBody;     // as the mail has it; sanitise before keeping
  std::vector<TMailAttachment> Attachments;
  // Every header of the mail in its order, name and decoded value, as the
  // whole mail is shown.
  std::vector<std::pair<std::string, std::string>> Headers;
  // Parts nested deeper than the mail parser reads were left out: the text
  // of the parts it reached is kept, and the mail says what is missing.
  bool PartsLeftOut = false;
};

// Parses one message (CRLF or LF line ends). False when bytes hold no mail.
bool ParseMailMessage(std::string_view bytes, TMailItem& item);

// Parses every message of an mbox text, in order. Messages without a
// Message-ID get an identity from their content, so the same mail keeps it.
// Identities are unique in the mbox: a Message-ID met again is counted
// ("<id>#2"), so two mails that share one stay two mails.
std::vector<TMailItem> ParseMbox(std::string_view bytes);

// The subject as listed: a leading "FW:" and then a leading "RE:" go, each
// with the blank after it, so that a forwarded reply loses both. Only these
// capitals are prefixes: "Re: " stays as written.
std::string StripSubjectPrefixes(std::string subject);

// A name from a mail made a plain base name: no folders, no '/', '\\',
// "..", control characters or leading dots; "attachment" when nothing stays.
std::string SafeAttachmentName(std::string_view name);

}  // namespace kv
