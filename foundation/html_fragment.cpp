#include "foundation/html_fragment.h"

#include <array>
#include <cctype>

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

}  // namespace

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
