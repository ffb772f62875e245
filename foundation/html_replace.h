#pragma once
// Find and replace in HTML text without touching its markup. Only the text
// between tags is searched: a tag inside an occurrence ("ab<b>c</b>") neither
// breaks it nor is lost, it keeps its place between the replacement's
// characters. Tags (with quoted attribute values that may hold ">"),
// comments and the content of style and script elements are markup.
//
// The text between tags is compared character by character: a character
// reference ("&amp;", "&#233;", "&eacute;") is one character, the one it
// stands for, and is never matched by its name; a reference to an unknown
// name, a bare "&" and a bare ">" match nothing. "&", "<" and ">" of the
// search text therefore meet only their references. The page is read as
// UTF-8 when it is valid UTF-8, else as Windows-1252; the replacement is
// written with "&", "<", ">" and every character beyond ASCII as
// references. One pass over the source.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// Find options of the callers; without hfMatchCase letters a to z compare
// with their capitals (no other character changes).
enum THtmlFindFlag : uint32_t { hfMatchCase = 0x20 };

// Every occurrence of find in the text of source replaced by replace, into
// result; the number of replacements. An empty find replaces nothing. A
// failure is reported ("Error replacing texts in an HTML string"), result
// stays as it was and the count is -1.
int ReplaceInHTML(std::string_view source, std::string_view find, std::string_view replace, std::string& result,
                  uint32_t flags);

// The same on a whole file, rewritten (atomically) only when something was
// replaced. A failure is reported ("Error replacing texts in an HTML file"
// and the file name) and leaves the file as it was; -1.
int ReplaceInHTMLFile(const std::string& fileName, std::string_view find, std::string_view replace,
                      uint32_t flags);

}  // namespace kv
