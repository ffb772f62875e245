#pragma once
// Texts in other encodings than they were read in: the UTF-8 form of a text
// shown byte for byte, a text whose UTF-8 was mis-read byte for byte
// repaired, and a text read again in a Windows code page. Texts in and out
// are UTF-8 (the stored form converts with platform/codepage.h).
#include <string>
#include <string_view>

namespace kv {

// The UTF-8 bytes of the text each read as one Windows-1252 character
// ("é" gives "Ã©"); an ASCII text stays as it is.
std::string Utf8BytesAsAnsi(std::string_view utf8);

// The reverse: a text whose characters are all Windows-1252 and whose bytes
// there form UTF-8 becomes that UTF-8 ("Ã©" gives "é"); any other text comes
// back as it is.
std::string RepairMisreadUtf8(std::string_view utf8);

// The bytes read in the Windows code page (1250, 866, 932, 28595, 65001 ...)
// through the C library's converter; false when the system has no converter
// for it or the bytes are not text of that code page.
bool DecodeCodePage(std::string_view bytes, int codePage, std::string& utf8);

// The bytes of a text in Windows-1252, when it has them all; else its UTF-8
// bytes.
std::string AnsiBytesOf(std::string_view utf8);

}  // namespace kv
