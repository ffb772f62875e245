// Reads damaged mail as the mail import does: the bytes as one Maildir mail
// (LF and CRLF alike) and as an mbox file of mails. Every attachment name is
// a plain base name, the header block and body the import stores hold no
// script and no markup from the mail's own texts, no address of the body
// names the collection's own elements or files, and the mails of an mbox
// have identities of their own.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "exchange/mail_import.h"
#include "exchange/mail_message.h"
#include "foundation/text_utils.h"
#include "fuzz/fuzz_support.h"

namespace {

void Check(const kv::TMailItem& item) {
  for (const kv::TMailAttachment& a : item.Attachments) {
    const std::string& n = a.Name;
    bool bad = n.empty() || n == "." || n == ".." || n.find_first_of("/\\") != std::string::npos || n[0] == '.';
    for (char c : n) bad = bad || static_cast<unsigned char>(c) < 32 || c == 127;
    if (bad) std::abort();
  }
  kv::TMailItem plain = item;
  plain.HtmlBody.clear();
  // Only the fixed tags of the header block and <br> are markup.
  const std::string header = kv::MailHeaderHTML(item) + kv::MailBodyHTML(plain);
  if (header.find("<script") != std::string::npos || header.find("<a ") != std::string::npos) std::abort();
  const std::string body = kv::MailBodyHTML(item);
  if (body.find("<script") != std::string::npos) std::abort();
  // A mail whose parts were left out says so.
  if (item.PartsLeftOut && body.find(kv::kMailPartsLeftOut) == std::string::npos) std::abort();
  for (const char* attribute : {"href=\"", "src=\""})
    for (size_t at = body.find(attribute); at != std::string::npos; at = body.find(attribute, at + 1)) {
      const size_t start = at + std::string(attribute).size();
      const std::string value = body.substr(start, body.find('"', start) - start);
      if (kv::FindIgnoreCase(value, "kelvandor") != std::string::npos) std::abort();
    }
  (void)kv::StripSubjectPrefixes(item.Subject);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kv::fuzz;
  InitializeProcess();
  if (!SeedFolder().empty()) {
    WriteSeed("plain", "From: Ann <ann@example.org>\nTo: bob@example.net\nSubject: =?UTF-8?B?UkU6IFRpZGVz?=\n\nHi\n");
    WriteSeed("mixed",
              "From ann Tue Mar  5 10:20:30 2024\r\nFrom: a@b.de\r\nContent-Type: multipart/mixed; boundary=X\r\n\r\n"
              "--X\r\nContent-Type: text/html\r\n\r\n<p onclick=x>a</p>\r\n--X\r\nContent-Disposition: attachment; "
              "filename=\"../x.sh\"\r\n\r\necho\r\n--X--\r\n");
    std::string deep = "From: a@b.de\nContent-Type: multipart/mixed; boundary=t\n\n--t\n\ntop\n--t\n";
    for (int i = 0; i < 1100; ++i)
      deep += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\n\n--b" + std::to_string(i) + "\n";
    WriteSeed("deep", deep + "\ninnermost\n--t--\n");
    WriteSeed("twice", "From a Tue Mar  5 10:20:30 2024\nMessage-ID: <m@x>\nContent-Type: text/html\n\n"
                       "<a href=\"%4Belvandorslotfile=(1)\">x</a>\n\nFrom a Tue Mar  5 10:20:30 2024\nMessage-ID: <m@x>\n\ny\n");
  }
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  return kv::fuzz::MutateNesting(data, size, maxSize, seed, kv::fuzz::HtmlOpeners);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kv::TMailItem item;
  if (kv::ParseMailMessage(bytes, item)) Check(item);
  std::set<std::string> identities;
  for (const kv::TMailItem& mail : kv::ParseMbox(bytes)) {
    Check(mail);
    if (!identities.insert(mail.Id).second) std::abort();
  }
  return 0;
}
