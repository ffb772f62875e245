#pragma once
// How member names travel between the program (UTF-8) and the registry files
// (8-bit bytes). A name the Windows-1252 code page can hold is stored in it;
// any other is stored as UTF-8, so that two different names never fold into
// one stored text. Reading takes valid UTF-8 with a byte above 127 as UTF-8,
// everything else as Windows-1252.
#include <string>

namespace kv {

// Stored bytes of a UTF-8 name.
std::string EncodeMemberName(const std::string& utf8);
// UTF-8 text of stored bytes.
std::string DecodeMemberName(const std::string& stored);

bool IsValidUtf8(const std::string& s);
// Windows-1252 bytes to UTF-8 (undefined bytes become the C1 code points).
std::string Cp1252ToUtf8(const std::string& s);
// UTF-8 to Windows-1252; false when some character has no byte there.
bool Utf8ToCp1252(const std::string& utf8, std::string& out);

// Upper case of a Windows-1252 byte (one fixed table, not the locale's).
unsigned char UpperCp1252(unsigned char c);
std::string UpperCp1252(const std::string& s);

}  // namespace kv
