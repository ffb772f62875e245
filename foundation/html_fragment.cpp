#include "foundation/html_fragment.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <gumbo.h>

#include "foundation/html_sanitizer.h"

namespace kv {

namespace {

// The length of an html, head or body tag without attributes ("<body>",
// "</HTML >") that starts at `at`; 0 when none starts there.
size_t DocumentTagLength(std::string_view text, size_t at) {
  size_t i = at + 1;
  if (i < text.size() && text[i] == '/') ++i;
  for (const std::string_view name : std::array<std::string_view, 3>{"html", "head", "body"}) {
    if (text.size() - i < name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < name.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(text[i + k])) == name[k];
    if (!same) continue;
    size_t end = i + name.size();
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t' || text[end] == '\r' || text[end] == '\n'))
      ++end;
    if (end < text.size() && text[end] == '>') return end + 1 - at;
  }
  return 0;
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool IsHtmlElement(std::string_view name) {
  return !name.empty() && gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size())) != GUMBO_TAG_UNKNOWN;
}

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(text[at + k])) != word[k]) return false;
  return true;
}

// The longest tag looked for: the search stays linear in the text's length.
constexpr size_t LongestTag = 4096;

// Whether a tag of HTML starts at `at` (a '<'); `end` is then past it.
bool TagAt(std::string_view whole, size_t at, size_t& end) {
  const std::string_view text = whole.substr(0, std::min(whole.size(), at + LongestTag));
  size_t i = at + 1;
  if (StartsWithNoCase(text, i, "!--") || StartsWithNoCase(text, i, "!doctype")) return true;
  const bool closing = i < text.size() && text[i] == '/';
  if (closing) ++i;
  const size_t name = i;
  while (i < text.size() && IsNameChar(text[i])) ++i;
  if (!IsHtmlElement(text.substr(name, i - name))) return false;
  // Attributes, each with a value: "<b and c>" is text, "<img src=x>" a tag.
  for (;;) {
    const size_t before = i;
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i < text.size() && text[i] == '>') break;
    if (i + 1 < text.size() && text[i] == '/' && text[i + 1] == '>') {
      ++i;
      break;
    }
    if (closing || i == before) return false;
    const size_t attribute = i;
    while (i < text.size() && !IsSpace(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/') ++i;
    if (i == attribute) return false;
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i >= text.size() || text[i] != '=') return false;
    ++i;
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
      const size_t close = text.find(text[i], i + 1);
      if (close == std::string_view::npos) return false;
      i = close + 1;
    } else {
      const size_t value = i;
      while (i < text.size() && !IsSpace(text[i]) && text[i] != '>') ++i;
      if (i == value) return false;
    }
  }
  end = i + 1;
  return true;
}

// A named reference ("&amp;", "&eacute;") starts at `at` (an '&').
bool NamedReferenceAt(std::string_view text, size_t at) {
  size_t i = at + 1;
  if (i >= text.size() || !std::isalpha(static_cast<unsigned char>(text[i]))) return false;
  while (i < text.size() && IsNameChar(text[i]) && i - at <= 10) ++i;
  return i < text.size() && text[i] == ';' && i - at - 1 >= 2;
}

// A numeric reference ("&#60;", "&#x3C;") starts at `at`; its length, 0 when none.
size_t NumericReferenceLength(std::string_view text, size_t at) {
  size_t i = at + 1;
  if (i >= text.size() || text[i] != '#') return 0;
  ++i;
  const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  const size_t digits = i;
  while (i < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[i])) : std::isdigit(static_cast<unsigned char>(text[i]))))
    ++i;
  return i > digits && i < text.size() && text[i] == ';' ? i + 1 - at : 0;
}

}  // namespace

bool IsHtmlText(std::string_view text) {
  for (size_t at = 0; at < text.size(); ++at) {
    size_t end = at;
    if (text[at] == '<' && TagAt(text, at, end)) return true;
    if (text[at] == '&' && NamedReferenceAt(text, at)) return true;
  }
  return false;
}

std::string PlainTextAsHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '&') {
      if (const size_t n = NumericReferenceLength(text, at)) {
        out.append(text.substr(at, n));
        at += n - 1;
      } else {
        out += "&amp;";
      }
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '\r' || c == '\n') {
      out += "<br>";
      if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    } else {
      out += c;
    }
  }
  return out;
}

std::string SanitizedHtmlFragment(std::string_view html) {
  const std::string allowed = SanitizeHtml(html);
  // The sanitizer writes a page anew without its document tags once it left
  // something out; a page it kept as written has them bare (an attribute or
  // a head with content would have been left out), so dropping the bare
  // tags leaves the body.
  std::string out;
  out.reserve(allowed.size());
  for (size_t at = 0; at < allowed.size();) {
    const size_t tag = allowed[at] == '<' ? DocumentTagLength(allowed, at) : 0;
    if (tag != 0) {
      at += tag;
      continue;
    }
    out += allowed[at++];
  }
  return out;
}

}  // namespace kv
