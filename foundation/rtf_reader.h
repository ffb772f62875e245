#pragma once
// Plain text of an RTF document: enough RTF for what the program writes and
// what users paste (font and colour tables, character formatting, paragraphs,
// code-page \'hh and Unicode \uN escapes). Destinations it does not show
// (tables of fonts, colours and styles, pictures, objects, \* groups) are
// skipped; malformed input never fails, it gives what could be read.
#include <string>

namespace kv {

// UTF-8 text; paragraphs end in CR LF, as a rich-edit control gives them.
std::string RtfToPlainText(const std::string& rtf);

// True when the bytes start like an RTF document.
bool LooksLikeRtf(const std::string& bytes);

}  // namespace kv
