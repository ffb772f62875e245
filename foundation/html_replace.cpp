#include "foundation/html_replace.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/text_utils.h"
#include "platform/atomic_replace.h"

namespace kv {

namespace {

char Fold(char c, bool matchCase) { return !matchCase && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// An occurrence being matched: where it began in the output, how much of the
// search text it has matched, and its replacement so far (with the tags met
// inside it).
struct TMatchRecord {
  size_t Start = 0;  // index into the output
  size_t Matched = 0;
  std::string Replacement;
};

}  // namespace

int ReplaceInHTML(std::string_view source, std::string_view find, std::string_view replace, std::string& result,
                  uint32_t flags) {
  try {
    const std::string f = HtmlEscape(find, false), r = HtmlEscape(replace, false);
    const bool matchCase = (flags & hfMatchCase) != 0;
    if (f.empty()) {
      result.assign(source);
      return 0;
    }
    const char first = Fold(f[0], matchCase);
    std::string out;
    out.reserve(source.size());
    std::vector<TMatchRecord> open;  // oldest first
    bool inTag = false;
    int count = 0;
    for (const char c : source) {
      if (c == '<') inTag = true;
      out += c;
      if (inTag) {
        for (TMatchRecord& m : open) m.Replacement += c;
      } else {
        const char folded = Fold(c, matchCase);
        if (folded == first) open.push_back({out.size() - 1, 0, {}});
        // Newest first; only the oldest can complete at one character.
        for (size_t i = open.size(); i-- > 0;) {
          TMatchRecord& m = open[i];
          if (Fold(f[m.Matched], matchCase) != folded) {
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
          }
          if (m.Matched < r.size()) m.Replacement += r[m.Matched];
          ++m.Matched;
          if (m.Matched == f.size()) {
            out.resize(m.Start);
            out += m.Replacement;
            if (r.size() > f.size()) out.append(r, f.size());
            ++count;
            // Every other open occurrence overlaps this one, and the text it
            // began in has just been replaced.
            open.clear();
            break;
          }
        }
      }
      if (c == '>') inTag = false;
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
