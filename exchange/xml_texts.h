#pragma once
// Questions and answers as XML learning material carries them. An HTML text
// leaves and comes in only through the allow-list, a page saved whole as its
// body. A plain text travels as it is where a reader takes it for plain text
// again, and as HTML that shows it where it would not (a line break, or
// what looks like a tag): nothing typed is lost or taken for markup.
#include <cstdint>
#include <string>

namespace kv {

class TDatabase;
struct TComponentText;

// The text the file gets (UTF-8).
std::string XmlTextOf(const TComponentText& text);

// The stored text of a text of the file: characters the collection's code
// page lacks as numeric references; a plain text with angle brackets as
// HTML that shows it.
std::string StoredTextOfXml(const std::string& utf8);
// A title of the file (plain text) in the collection's code page.
std::string StoredTitleOfXml(const std::string& utf8);

// The element's question and answer as an import compares them: what its
// own export would bring back.
void ElementXmlTexts(TDatabase& db, int32_t element, std::string& question, std::string& answer);

}  // namespace kv
