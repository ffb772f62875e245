#pragma once
// Writing RTF: a rich text as an RTF document that the program's RTF reader
// and other word processors read back with its text and formatting.
// Characters of Windows-1252 are written as themselves or \'hh, all others as
// \uN with a "?" for readers without Unicode.
#include <string>

#include "foundation/rtf_document.h"

namespace kv {

std::string WriteRtf(const TRtfDocument& document);

// A UTF-8 text as it stands in the body of an RTF document: \ { } escaped,
// tabs and line breaks as \tab and \line, CR dropped, the code page as \'hh,
// every other character as \uN?.
std::string RtfEscapeText(const std::string& utf8);

}  // namespace kv
