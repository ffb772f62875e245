#pragma once
// Texts are kept as 8-bit strings in Windows-1252. A text with a character
// Windows-1252 lacks is kept as UTF-8 instead, never folded into "?", so two
// different texts never become one; a stored string is read as UTF-8 when it
// is valid UTF-8 and as Windows-1252 otherwise.
#include <string>
#include <string_view>

class QString;

namespace kv {

// Every byte maps to one character; the five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to U+0081 etc., so every
// byte string survives the round trip.
std::string Cp1252ToUtf8(std::string_view bytes);
// False when the text is not valid UTF-8 or holds a character outside
// Windows-1252; out is then unspecified.
bool Utf8ToCp1252(std::string_view utf8, std::string& out);
// Shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// The stored form of a text given as UTF-8: Windows-1252 when every character
// has a byte there and those bytes do not happen to read as UTF-8; the UTF-8
// itself otherwise. StoredToUtf8(Utf8ToStored(t)) == t for every valid t;
// bytes that are not UTF-8 are returned as they are.
std::string Utf8ToStored(std::string_view utf8);
std::string StoredToUtf8(std::string_view stored);

// The stored form of the first count characters of a stored text: the
// characters are counted as the text reads, so a character is never cut in
// two. A text not longer than that comes back as it is.
std::string LeftStoredCharacters(std::string_view stored, size_t count);

// One character of Windows-1252 and back; -1 when the code page has no byte
// for the character.
char32_t Cp1252CharOfByte(unsigned char byte);
int Cp1252ByteOfChar(char32_t c);

QString StoredToQString(std::string_view stored);
std::string QStringToStored(const QString& text);

// The pair used where texts cross into windows and back: the stored form.
QString AnsiToQString(const std::string& stored);
std::string QStringToAnsi(const QString& text);

}  // namespace kv
