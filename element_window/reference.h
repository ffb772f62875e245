#pragma once
// The bibliographic reference of a text read in the element window: labelled
// lines ("#Title: ", "#Author: ", "#Link: " ...) anywhere in the text, and
// the headers of a pasted mail. Parsed into TReference, printed back as the
// labelled block that travels with every extract, and formatted as a
// citation. Pure text routines: the window hands in the texts and titles.
//
// Everything parsed comes from outside text. Whatever of it is printed as
// HTML is escaped, and a value becomes a link only for http, https and
// mailto addresses; any other link is printed as escaped text.
#include <cstdint>
#include <string>

namespace kv {

struct TReference {
  std::string From;
  std::string FromEMail;
  std::string Author;
  std::string AuthorEMail;
  std::string To;
  std::string ToEMail;
  std::string Title;
  std::string Date;
  std::string Source;
  std::string Link;
  std::string Image;  // an image tag keeping only its SRC attribute
  std::string CC;
  std::string Question;  // of an FAQ response; the parser leaves it alone
  std::string Answer;
  int32_t Element = 0;
  int32_t Article = 0;  // the element's source article
};

// Longest value a label gives.
inline constexpr size_t MaxReferenceValue = 300;

// The value behind the first Label (case-sensitive) up to the end of its
// line ("<br>" and "<p>" end a line too), at most 300 characters; empty when
// the label is absent. "#Image:" gives its image tag.
std::string GetHeaderField(const std::string& text, const std::string& label);
// Removes the common labels (any case) and cuts the text to 300 characters.
void StripReferenceLabels(std::string& text);
bool IsEMailHeader(const std::string& text);
// "Sender [e-mail: subject]" of a pasted mail: the description of a task
// made from it.
std::string GetSenderFromText(const std::string& text);
// Fields from Text first, then from the text of its member (empty: none).
TReference ParseReference(const std::string& text, const std::string& memberText, const std::string& defaultTitle);
// The first of From, Author, FromEMail and AuthorEMail, without bracketed
// parts.
std::string GetReferenceName(const TReference& reference);

// What printing needs beyond the record: titles of the element and its
// article (ArticleValid: a valid element other than Element), the
// collection's name, and for the mail form the moment and the program.
struct TReferenceSetting {
  std::string ElementTitle;
  std::string ArticleTitle;
  bool ArticleValid = false;
  std::string CollectionName;
  std::string Generated;  // "dddddd, tt" of now
  std::string Software;
};

enum class TReferenceForm : uint8_t { Element = 0, Mail = 1 };

// The labelled block, each line ending in CR LF, HTML-safe.
std::string ReferenceToText(const TReference& reference, TReferenceForm form, const TReferenceSetting& setting);
// "Author (year) Title. Source."; as HTML the title links to a safe Link.
std::string FormatCitation(const TReference& reference, bool asHTML);

// True for addresses that may stand in an href: http, https and mailto.
bool IsSafeLink(const std::string& address);

}  // namespace kv
