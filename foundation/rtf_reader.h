#pragma once
// Reading RTF: enough of it for what the program writes and what users paste
// (font and colour tables, character formatting, paragraphs with alignment,
// indents and bullets, code-page \'hh and Unicode \uN escapes). Destinations
// it does not show (style sheets, pictures, objects, \* groups other than
// bullets) are skipped; malformed input never fails, it gives what could be
// read.
#include <string>

#include "foundation/rtf_document.h"

namespace kv {

TRtfDocument ReadRtf(const std::string& rtf);

// UTF-8 text; paragraphs end in CR LF, as a rich-edit control gives them.
// Bullets and list numbers are formatting, not text.
std::string RtfToPlainText(const std::string& rtf);

// True when the bytes start like an RTF document.
bool LooksLikeRtf(const std::string& bytes);

}  // namespace kv
