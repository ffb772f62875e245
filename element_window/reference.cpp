// Parsing, printing and citing the reference labels of a text.
#include "element_window/reference.h"

#include <string_view>

#include "foundation/day_numbers.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

const TCharSet Spaces = MakeCharSet(" ");

void TrimChars(std::string& s, std::string_view chars) { TrimCharSet(s, MakeCharSet(chars), true, true); }

// Leaves s whole when end does not occur.
void CutBefore(std::string& s, std::string_view end) {
  if (const size_t at = s.find(end); at != std::string::npos) s.erase(at);
}

bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// Drops "[...]" and "<...>" blocks, unless nothing would be left.
void RemoveBracketBlocks(std::string& s) {
  std::string stripped = s;
  RemoveTagBlocks(stripped, "[", "]");
  RemoveTagBlocks(stripped, "<", ">");
  std::string probe = stripped;
  TrimCharSet(probe, Spaces, true, true);
  // The trimmed probe only decides; s gets the untrimmed text, so callers trim afterwards. "Ann
  // [home]" becomes "Ann ", while "[Ann]" stays as it is.
  if (!probe.empty()) s = stripped;
}

std::string Html(const std::string& s) { return HtmlEscape(s, false); }
std::string Attr(const std::string& s) { return HtmlEscape(s, true); }

// A link to a safe address, else the address as text.
std::string LinkHtml(const std::string& address, const std::string& caption) {
  if (!IsSafeLink(address)) return Html(caption);
  return "<a href=\"" + Attr(address) + "\">" + Html(caption) + "</a>";
}

std::string MailLink(const std::string& address) {
  // An address with spaces or a second scheme is not one mail program
  // would take; it is shown, not linked.
  if (address.find_first_of(" :\"'<>") != std::string::npos) return Html(address);
  // An empty address leaves the bare scheme, which IsSafeLink refuses, so the result is empty text
  // instead of a dead link.
  return LinkHtml("mailto:" + address, address);
}

// An image tag rebuilt from its SRC alone, for web addresses only.
std::string ImageHtml(const std::string& tag) {
  std::string src;
  const size_t at = FindIgnoreCase(tag, "src=");
  if (at != std::string::npos) {
    src = tag.substr(at + 4);
    CutBefore(src, ">");
    TrimChars(src, " \"'");
  }
  const std::string lower = LowerCaseAscii(src);
  // A tag without a SRC leaves src empty and ends here too, shown as escaped text.
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return Html(tag);
  return "<img src=\"" + Attr(src) + "\">";
}

const char* const Crlf = "\r\n";

}  // namespace

// Compares without regard to case or outer spaces, and wants something after the scheme: "mailto:"
// alone is refused.
bool IsSafeLink(const std::string& address) {
  std::string a = address;
  TrimChars(a, " ");
  const std::string lower = LowerCaseAscii(a);
  for (const char* scheme : {"http://", "https://", "mailto:"})
    if (lower.rfind(scheme, 0) == 0 && lower.size() > std::string_view(scheme).size()) return true;
  return false;
}

// Finds the first occurrence of the label, case-sensitively, and returns the rest of its line.
// Break and paragraph tags count as line ends, so in HTML text a value stops at them.
std::string GetHeaderField(const std::string& text, const std::string& label) {
  const size_t at = label.empty() ? std::string::npos : text.find(label);
  if (at == std::string::npos) return {};
  std::string value = text.substr(at + label.size());
  ReplaceAllEx(value, "<br>", "\r\n", 0);
  ReplaceAllEx(value, "<p>", "\r\n", 0);
  // Breaks before the value are skipped, so it may stand on the line below its label.
  // ReferenceToText prints images that way.
  TrimCharSet(value, MakeCharSet("\r\n "), true, false);
  if (const size_t end = value.find_first_of("\r\n"); end != std::string::npos) value.erase(end);
  // An image keeps its whole tag, since a shortened one could lose its end; other values are
  // limited to MaxReferenceValue.
  if (label == "#Image:") {
    std::string tag;
    ExtractImgSrcTag(value, tag);
    value = tag;
  } else {
    ShortenAnsiString(value, MaxReferenceValue);
  }
  TrimCharSet(value, Spaces, true, true);
  return value;
}

// Removes the labels but keeps the words around them: "Bees #Author: Ann" becomes "Bees  Ann".
void StripReferenceLabels(std::string& text) {
  for (const char* label : {"#Title:", "#Author:", "#Date:", "#Source:", "#Link:", "#E-mail:"})
    ReplaceAllEx(text, label, "", 0);
  ShortenAnsiString(text, MaxReferenceValue);
}

// A header needs From, one of To and Subject, and one of Sent and Date. From and Subject without a
// date do not count as mail.
bool IsEMailHeader(const std::string& text) {
  const std::string u = UpperCaseAscii(text);
  return Contains(u, "FROM:") && (Contains(u, "TO:") || Contains(u, "SUBJECT:")) &&
         (Contains(u, "SENT:") || Contains(u, "DATE:"));
}

std::string GetSenderFromText(const std::string& text) {
  std::string sender = GetHeaderField(text, "From:");
  // The search is case-sensitive, so "Message from:" is not already found by "From:".
  if (sender.empty()) sender = GetHeaderField(text, "Message from:");
  CutBefore(sender, "[");
  TrimCharSet(sender, Spaces, true, true);
  std::string subject = GetHeaderField(text, "Subject:");
  // Drops the reply prefix with its space: sender Ann and subject "Re: Bees" give "Ann [e-mail:
  // Bees]".
  if (UpperCaseAscii(subject.substr(0, 3)) == "RE:") subject.erase(0, 4);
  if (subject.empty()) return sender;
  return sender + " [e-mail: " + subject + "]";
}

// Collects the fields in order of preference. As fill touches only an empty field, the order of
// the calls decides which label wins; moving one changes the result. Each label is looked up in
// text first, then in memberText.
TReference ParseReference(const std::string& text, const std::string& memberText, const std::string& defaultTitle) {
  TReference r;
  auto find = [&](const std::string& label) {
    std::string v = GetHeaderField(text, label);
    if (v.empty() && !memberText.empty()) v = GetHeaderField(memberText, label);
    return v;
  };
  auto fill = [&](std::string& field, const std::string& label) {
    if (field.empty()) field = find(label);
  };
  // The member text, when given, decides whether this is mail; only then are the plain mail labels
  // such as "Sent:" and "Cc:" read.
  const bool mail = IsEMailHeader(memberText.empty() ? text : memberText);
  if (mail) fill(r.From, "From:");
  for (const char* label : {"#Author:", "#From:", "Reply-To:"}) fill(r.From, label);

  // The author is copied while From still holds the value as found, so that Author goes through
  // its own address extraction below.
  if (!r.From.empty()) r.Author = r.From;
  fill(r.Author, "#Author:");
  if (mail) fill(r.Author, "From:");
  if (r.Author.empty()) {
    // The opening quote is part of the label, so the value starts with the name and is cut at the
    // closing quote.
    r.Author = find("From: \"");
    CutBefore(r.Author, "\"");
  }

  ExtractMailAddress(r.From, r.FromEMail);
  TrimCharSet(r.From, Spaces, true, true);
  // Without an address in From, the bracketed mailto form is tried, then an angle-bracketed
  // Reply-To.
  if (r.FromEMail.empty()) {
    r.FromEMail = find("[mailto:");
    CutBefore(r.FromEMail, "]");
    TrimChars(r.FromEMail, " []");
  }
  if (r.FromEMail.empty()) {
    r.FromEMail = find("Reply-To: <");
    CutBefore(r.FromEMail, ">");
    TrimChars(r.FromEMail, " <>");
  }

  ExtractMailAddress(r.Author, r.AuthorEMail);
  RemoveBracketBlocks(r.Author);
  TrimChars(r.Author, " \";");
  fill(r.AuthorEMail, "#E-mail:");

  fill(r.To, "#To:");
  if (mail) {
    // Unlike fill, this overrides: in mail the "To:" line beats a "#To:" label already read.
    if (std::string to = find("To:"); !to.empty()) r.To = to;
  }
  TrimCharSet(r.To, Spaces, true, true);
  ExtractMailAddress(r.To, r.ToEMail);
  RemoveBracketBlocks(r.To);
  TrimChars(r.To, " ;");
  // A recipient given only as an address serves as both name and address, and the next line covers
  // the reverse case.
  if (Contains(r.To, "@") && r.ToEMail.empty()) r.ToEMail = r.To;
  if (r.To.empty()) r.To = r.ToEMail;

  fill(r.Date, "#Date:");
  if (mail) {
    fill(r.Date, "Sent:");
    fill(r.Date, "Date:");
    fill(r.CC, "Cc:");
  }
  if (r.From.empty() && !Contains(r.FromEMail, "@")) r.From = r.FromEMail;

  fill(r.Title, "#Title:");
  // A title on the same line as further labels would carry them along, so they are removed before
  // the test for an empty title. The default title is used last, as given.
  StripReferenceLabels(r.Title);
  if (mail && r.Title.empty()) {
    r.Title = find("Subject:");
    StripReferenceLabels(r.Title);
  }
  if (r.Title.empty()) r.Title = defaultTitle;

  fill(r.Source, "#Source:");
  fill(r.Link, "#Link:");
  if (Contains(text, "#Image") || Contains(memberText, "#Image:")) r.Image = find("#Image:");
  // Done last, because the steps above still need From as it was read; here it becomes the display
  // name.
  r.From = GetReferenceName(r);
  return r;
}

std::string GetReferenceName(const TReference& r) {
  std::string name;
  // The first candidate that is not empty wins, names of the sender before the author's, and
  // addresses last.
  for (const std::string* candidate : {&r.From, &r.Author, &r.FromEMail, &r.AuthorEMail})
    if (name.empty()) name = *candidate;
  RemoveBracketBlocks(name);
  // A name that is nothing but a bracket block survives the removal above; this trim then takes
  // the brackets off, so "[Ann]" gives "Ann".
  TrimChars(name, " \";<>[]");
  return name;
}

// Prints only the fields that have a value, each on a line ending in CRLF. The Element form
// carries links and an image; the other form names the collection and gets a separator and a
// footer.
std::string ReferenceToText(const TReference& r, TReferenceForm form, const TReferenceSetting& setting) {
  const bool element = form == TReferenceForm::Element;
  std::string t;
  auto line = [&](const std::string& label, const std::string& html) { t += label + html + Crlf; };
  if (!r.Title.empty()) line(element ? "#Title: " : "#Subject: ", Html(r.Title));

  std::string a, b;
  // When From merely repeats the address, the author's name takes its place before the bracketed
  // address.
  if (!r.From.empty()) a = Html(r.From != r.FromEMail ? r.From : r.Author);
  if (!a.empty() && !r.FromEMail.empty()) a += " [" + MailLink(r.FromEMail) + "]";
  if (!r.Author.empty()) {
    b = Html(r.Author);
    if (!r.AuthorEMail.empty()) b += " [" + MailLink(r.AuthorEMail) + "]";
    else if (!r.FromEMail.empty() && r.Author == r.From) b += " [" + MailLink(r.FromEMail) + "]";
  }
  // The Element form prefers the author and the other form the sender; each falls back on the
  // other when its choice is empty.
  const std::string& author = element ? (b.empty() ? a : b) : (a.empty() ? b : a);
  if (!author.empty()) line("#Author: ", author);

  if (!r.To.empty()) line("#To: ", Html(r.To) + (r.ToEMail.empty() ? "" : " [" + MailLink(r.ToEMail) + "]"));
  if (!r.CC.empty()) line(std::string(Crlf) + "#CC: ", Html(r.CC));
  if (!r.Date.empty()) line("#Date: ", Html(r.Date));
  if (!r.Source.empty()) line("#Source: ", Html(r.Source));
  if (!r.Link.empty()) line("#Link: ", LinkHtml(r.Link, r.Link));
  if (element && !r.AuthorEMail.empty()) line("#E-mail: ", MailLink(r.AuthorEMail));

  // The element number only accompanies other fields: a reference with none of the lines above
  // prints no number.
  if (!t.empty() && r.Element != 0) {
    const std::string kind = r.FromEMail.empty() ? "#Element: " : "#Message: ";
    const std::string number = std::to_string(r.Element), article = std::to_string(r.Article);
    // The article is named only when it is valid and differs from the element, which would
    // otherwise be listed twice.
    const bool otherArticle = setting.ArticleValid && r.Article != 0 && r.Article != r.Element;
    if (element) {
      line(kind, "<a href=\"KelvandorElementNo=(" + number + ")\">" + number + "</a>: " + Html(setting.ElementTitle));
      if (otherArticle)
        line("#Article: ",
             "<a href=\"KelvandorElementNo=(" + article + ")\">" + article + "</a>: " + Html(setting.ArticleTitle));
    } else {
      line(kind, "#" + number + " of " + Html(setting.CollectionName) + ".Kno");
      if (otherArticle) line("#Article: ", "#" + article + ": " + Html(setting.ArticleTitle));
    }
  }
  if (element && !r.Image.empty()) line("#Image: <br>", ImageHtml(r.Image));
  // An empty reference stays an empty string, without separator or footer.
  if (!element && !t.empty()) {
    t += "#Generated: " + Html(setting.Generated) + Crlf + "#Software: " + Html(setting.Software);
    t = std::string(Crlf) + std::string(50, '=') + Crlf + t;
  }
  return t;
}

std::string FormatCitation(const TReference& r, bool asHTML) {
  auto text = [&](const std::string& s) { return asHTML ? Html(s) : s; };
  const int year = FindYearInText(r.Date);
  // Author Ann, year 1999, title Bees and source Hives give "Ann (1999) Bees. Hives."; year 0
  // means none was found and leaves "Ann Bees. Hives."
  std::string c = text(r.Author) + (year != 0 ? " (" + std::to_string(year) + ") " : " ");
  // LinkHtml falls back to the plain title when the address fails IsSafeLink.
  c += asHTML && !r.Link.empty() ? LinkHtml(r.Link, r.Title) : text(r.Title);
  if (!r.Source.empty()) c += asHTML ? ". <i>" + Html(r.Source) + "</i>." : ". " + r.Source + ".";
  return c;
}

}  // namespace kv
