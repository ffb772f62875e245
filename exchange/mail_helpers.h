#pragma once
// The rules every mail the program sends follows (recipients, names and
// addresses), the country of an address, and the answer to a question by
// mail with its FAQ entry. Texts are in the collection's code page, as the
// callers keep them; the mail program gets them in UTF-8.
#include <cstdint>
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

// A mail handed to the mail program with its compose window shown, after the
// address rules; the recipients (separated by ',' or ';') go one by one
// through the check of SendMail, so no address text adds options, headers
// or a query. Failed with the cause in error.
TMailResult SendMapiMail(std::string name, std::string address, const std::string& subject,
                         const std::string& attachment, const std::string& body, std::string& error);

// The characters after the last '.', the whole text when there is none.
std::string TopLevelDomain(const std::string& address);
// The country (or kind) of an address by its top-level domain, any case;
// empty when the domain is not known (".com" included).
std::string CountryOfAddress(const std::string& address);

// An answer to a user's question, as the "E-mail Response" dialog holds it.
struct TFAQAnswer {
  std::string Name;       // of the addressee
  std::string Address;
  std::string Subject;
  std::string Date;       // of the question; empty: today
  std::string Question;
  std::string Answer;
  std::string SenderName;     // signs the answer
  std::string ReferenceBlock;  // the reference in mail form
  int32_t Element = 0;        // the element the question is kept in
};

// Name filled from the address ("ann" of "ann@example.org") or "Unknown";
// an empty date becomes today ("mmm dd, yyyy").
void CompleteFAQAnswer(TFAQAnswer& a);
// The mail's text: who asked, the question, who responded, the answer and
// the reference block.
std::string FAQAnswerBody(const TFAQAnswer& a);
// One line of HTML for the FAQ file; every text escaped. id names the
// anchor (element number + "-" + a random number).
std::string FAQEntry(const TFAQAnswer& a, const std::string& id);
// The FAQ file must be an HTML page: its name ends in .htm or .html.
bool IsFAQFileName(const std::string& path);
// Appends the entry as one line to faqFile (created when missing), then to
// faq.htm in the temporary folder. Throws with the cause.
void AppendFAQEntry(const std::string& faqFile, const std::string& tempFolder, const std::string& entry);

// The whole answer: completed, its entry appended to the FAQ files (a
// failure is reported and the mail still goes), then the mail to the
// addressee with the subject "FAQ #element: subject". True when the mail
// program took it; a failure is reported.
bool SendFAQAnswer(TFAQAnswer& a, const std::string& faqFile, const std::string& tempFolder);

}  // namespace kv
