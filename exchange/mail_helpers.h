#pragma once
// The country of an address, the answer to a question by mail with its FAQ
// entry, and the letter that recommends the program. Texts are in the
// collection's code page, as the callers keep them; every mail goes through
// the mail routines of foundation/mapi_mail.h.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/mapi_mail.h"

namespace kv {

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

// The letter that tells a friend about the program, with the program's
// version and the date and time at its end.
std::string RecommendationLetter();
// The letter to a friend: after "Send e-mail now?" it goes to the mail
// program with no addressee (the user names the friend there). When the
// user says No, or the mail fails, the letter is written to recommend.txt
// in the program folder and that file is opened instead.
void RecommendByMail();

}  // namespace kv
