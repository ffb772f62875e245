#include "foundation/html_replace.h"

#include <QList>
#include <QString>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/text_utils.h"
#include "platform/atomic_replace.h"
#include "platform/codepage.h"

namespace kv {

namespace {

// A piece of text that stands for no character a search can meet: a
// reference to an unknown name, a bare "&" or ">".
constexpr char32_t kNoCharacter = 0xFFFFFFFF;

char32_t Fold(char32_t c, bool matchCase) { return !matchCase && c >= 'a' && c <= 'z' ? c - 32 : c; }

// The characters of a text in its stored form.
std::u32string StoredCharacters(std::string_view stored) {
  const std::string utf8 = StoredToUtf8(stored);
  const QList<uint> characters = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUcs4();
  return std::u32string(characters.begin(), characters.end());
}

// A character as the text between tags holds it: the markup characters and
// everything beyond ASCII as references, right in any encoding of the page.
std::string HtmlCharacter(char32_t c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: break;
  }
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  return "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
}

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// One character of the text between tags at i: its length in the page and
// the character it stands for. A reference ("&amp;", "&#233;", "&eacute;")
// is one character, taken whole.
struct TTextUnit {
  size_t Length;
  char32_t Character;
};

TTextUnit ReadTextUnit(std::string_view page, size_t i, bool utf8) {
  const auto c = static_cast<unsigned char>(page[i]);
  if (c == '&') {
    size_t j = i + 1;
    if (j < page.size() && page[j] == '#') ++j;
    while (j < page.size() && j - i <= 33 && IsNameCharacter(page[j])) ++j;
    if (j < page.size() && page[j] == ';' && j > i + 1) {
      char32_t character = 0;
      if (!CharacterReference(page.substr(i + 1, j - i - 1), character)) character = kNoCharacter;
      return {j - i + 1, character};
    }
    return {1, kNoCharacter};
  }
  if (c == '>') return {1, kNoCharacter};
  if (c < 0x80) return {1, c};
  if (!utf8) return {1, Cp1252CharOfByte(c)};
  // The page was checked to be UTF-8: the lead byte gives the length.
  const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  char32_t character = c & (0x3F >> (length - 1));
  for (size_t k = 1; k < length && i + k < page.size(); ++k)
    character = (character << 6) | (static_cast<unsigned char>(page[i + k]) & 0x3F);
  return {std::min(length, page.size() - i), character};
}

// The end of the markup that begins at i (i itself when none does): a tag,
// whose quoted attribute values may hold ">", a comment, or a style or
// script element whole, whose content is no text either.
size_t MarkupEnd(std::string_view page, size_t i) {
  if (page[i] != '<') return i;
  if (page.substr(i, 4) == "<!--") {
    const size_t close = page.find("-->", i + 4);
    return close == std::string_view::npos ? page.size() : close + 3;
  }
  size_t j = i + 1;
  const size_t nameStart = j;
  while (j < page.size() && IsNameCharacter(page[j])) ++j;
  const std::string name = LowerCaseAscii(page.substr(nameStart, j - nameStart));
  while (j < page.size() && page[j] != '>') {
    if (page[j++] != '=') continue;
    while (j < page.size() && (page[j] == ' ' || page[j] == '\t' || page[j] == '\r' || page[j] == '\n')) ++j;
    if (j < page.size() && (page[j] == '"' || page[j] == '\'')) {
      const size_t close = page.find(page[j], j + 1);
      j = close == std::string_view::npos ? page.size() : close + 1;
    }
  }
  if (j == page.size()) return j;
  ++j;
  if (name != "style" && name != "script") return j;
  const size_t close = FindIgnoreCase(page, "</" + name, j);
  if (close == std::string_view::npos) return page.size();
  const size_t end = page.find('>', close);
  return end == std::string_view::npos ? page.size() : end + 1;
}

// An occurrence being matched: where it began in the output, how many
// characters of the search text it has matched, and its replacement so far
// (with the markup met inside it).
struct TMatchRecord {
  size_t Start = 0;  // index into the output
  size_t Matched = 0;
  std::string Replacement;
};

}  // namespace

int ReplaceInHTML(std::string_view source, std::string_view find, std::string_view replace, std::string& result,
                  uint32_t flags) {
  try {
    const std::u32string f = StoredCharacters(find), r = StoredCharacters(replace);
    const bool matchCase = (flags & hfMatchCase) != 0;
    if (f.empty()) {
      result.assign(source);
      return 0;
    }
    const bool utf8 = IsValidUtf8(source);
    const char32_t first = Fold(f[0], matchCase);
    std::string out;
    out.reserve(source.size());
    std::vector<TMatchRecord> open;  // oldest first
    int count = 0;
    for (size_t i = 0; i < source.size();) {
      const size_t markupEnd = MarkupEnd(source, i);
      if (markupEnd > i) {
        const std::string_view markup = source.substr(i, markupEnd - i);
        out += markup;
        for (TMatchRecord& m : open) m.Replacement += markup;
        i = markupEnd;
        continue;
      }
      const TTextUnit unit = ReadTextUnit(source, i, utf8);
      out += source.substr(i, unit.Length);
      i += unit.Length;
      if (unit.Character == kNoCharacter) {
        open.clear();
        continue;
      }
      const char32_t folded = Fold(unit.Character, matchCase);
      if (folded == first) open.push_back({out.size() - unit.Length, 0, {}});
      // Newest first; only the oldest can complete at one character.
      for (size_t k = open.size(); k-- > 0;) {
        TMatchRecord& m = open[k];
        if (Fold(f[m.Matched], matchCase) != folded) {
          open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
          continue;
        }
        if (m.Matched < r.size()) m.Replacement += HtmlCharacter(r[m.Matched]);
        ++m.Matched;
        if (m.Matched == f.size()) {
          out.resize(m.Start);
          out += m.Replacement;
          for (size_t rest = f.size(); rest < r.size(); ++rest) out += HtmlCharacter(r[rest]);
          ++count;
          // Every other open occurrence overlaps this one, and the text it
          // began in has just been replaced.
          open.clear();
          break;
        }
      }
    }
    result = std::move(out);
    return count;
  } catch (const std::exception& e) {
    ShowExceptionError("Error replacing texts in an HTML string", e);
    return -1;
  }
}

int ReplaceInHTMLFile(const std::string& fileName, std::string_view find, std::string_view replace,
                      uint32_t flags) {
  try {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) throw std::runtime_error("File not found");
    const std::string html = ReadFileToString(fileName);
    std::string replaced;
    const int count = ReplaceInHTML(html, find, replace, replaced, flags);
    if (count > 0) ReplaceFile(fileName, replaced);
    return count;
  } catch (const std::exception& e) {
    ShowExceptionError("Error replacing texts in an HTML file\r\n" + fileName, e);
    return -1;
  }
}

}  // namespace kv
