#include "exchange/xml_texts.h"

#include "collection/component_data.h"
#include "collection/database.h"
#include "foundation/html_fragment.h"
#include "foundation/text_utils.h"
#include "platform/codepage.h"

namespace kv {

namespace {

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// A plain text with angle brackets, stored as a page that shows it: the
// stored texts keep markup only in pages, and numeric references mark it
// as one.
std::string PlainTextAsStoredPage(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  const std::string html = PlainTextAsHtml(text);
  for (size_t at = 0; at < html.size(); ++at) {
    if (html.compare(at, 4, "&lt;") == 0) {
      out += "&#60;";
      at += 3;
    } else if (html.compare(at, 4, "&gt;") == 0) {
      out += "&#62;";
      at += 3;
    } else if (html.compare(at, 5, "&amp;") == 0) {
      out += "&#38;";
      at += 4;
    } else {
      out += html[at];
    }
  }
  return out;
}

}  // namespace

std::string XmlTextOf(const TComponentText& text) {
  const std::string utf8 = StoredToUtf8(text.Text);
  if (text.Html) {
    std::string html = utf8;
    RemoveLineBreaks(html, "<br>");
    return SanitizedHtmlFragment(html);
  }
  return HasLineBreak(utf8) || IsHtmlText(utf8) ? PlainTextAsHtml(utf8) : utf8;
}

std::string StoredTitleOfXml(const std::string& utf8) {
  // Characters the code page holds stay as they are; others become numeric
  // references.
  std::string ansi;
  if (Utf8ToCp1252(utf8, ansi)) return ansi;
  std::u16string wide;
  Utf8OrAnsiToWide(utf8, wide);
  WideToHtmlEntities(wide, ansi);
  return ansi;
}

std::string StoredTextOfXml(const std::string& utf8) {
  if (IsHtmlText(utf8)) return StoredTitleOfXml(SanitizedHtmlFragment(utf8));
  if (utf8.find_first_of("<>") == std::string::npos) return StoredTitleOfXml(utf8);
  return StoredTitleOfXml(PlainTextAsStoredPage(utf8));
}

void ElementXmlTexts(TDatabase& db, int32_t element, std::string& question, std::string& answer) {
  question.clear();
  answer.clear();
  if (element < 1 || element > db.GetElementCount() || db.IsDeleted(element)) return;
  TComponentData own(&db.View()), merged(&db.View()), templ(&db.View());
  db.MergeComponentData(element, own, merged, templ);
  TComponentText q, a;
  merged.GetQuestionAnswerSource(q, a);
  question = StoredTextOfXml(XmlTextOf(q));
  answer = StoredTextOfXml(XmlTextOf(a));
}

}  // namespace kv
