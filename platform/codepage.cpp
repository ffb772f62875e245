/*
 * Converts texts between Windows-1252, UTF-8 and the stored form, which is one of these two and
 * carries no mark of which. A reader tells them apart by testing for valid UTF-8, so Utf8ToStored
 * must not choose Windows-1252 bytes that pass that test. The conversions work one character at a
 * time: CharOfByte and ByteOfChar map through the table, AppendUtf8 encodes and NextChar decodes
 * and validates. The QString functions are built on the stored form.
 */
#include "platform/codepage.h"

#include <QString>

#include <array>
#include <stdexcept>

namespace kv {

namespace {

// Characters of the bytes 0x80..0x9F; the undefined ones stand for themselves.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80..0x9F the byte is the character's number: 0xE9 is U+00E9, while 0x80 is looked up
// as kHigh[0], U+20AC.
char32_t CharOfByte(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b; }

// -1 when Windows-1252 has no byte for c.
int ByteOfChar(char32_t c) {
  // U+0080..U+009F are left to the table, which holds only five of them: U+0081 gives 0x81, but
  // U+0080 gives -1.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == c) return static_cast<int>(0x80 + i);
  return -1;
}

}  // namespace

char32_t Cp1252CharOfByte(unsigned char byte) { return CharOfByte(byte); }
int Cp1252ByteOfChar(char32_t c) { return ByteOfChar(c); }

namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC becomes E2 82 AC: the top four bits, then twice six bits.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one character at pos and moves past it; false on anything that is
// not the shortest UTF-8 form of a scalar value.
bool NextChar(std::string_view s, size_t& pos, char32_t& c) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  // Needs pos < s.size(); callers test that in their loops.
  unsigned char b = byte(pos);
  size_t length;
  char32_t min;
  if (b < 0x80) {
    c = b;
    ++pos;
    return true;
  } else if (b >= 0xC2 && b <= 0xDF) {
    // min is the smallest character that needs this length. C0 and C1 are left out above because
    // they could only begin overlong forms.
    length = 2, c = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3, c = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4, c = b & 0x07, min = 0x10000;
  } else {
    return false;
  }
  // Checked before the following bytes are read, so a sequence cut short at the end is refused
  // without reading past it.
  if (s.size() - pos < length) return false;
  for (size_t i = 1; i < length; ++i) {
    unsigned char t = byte(pos + i);
    if ((t & 0xC0) != 0x80) return false;
    c = (c << 6) | (t & 0x3F);
  }
  // Refuses what the lead byte alone cannot rule out: E0 80 AF decodes to 0x2F, below 0x800, and
  // F4 90 80 80 to 0x110000.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  // pos moves only on success; after a failure it still points at the bad sequence.
  pos += length;
  return true;
}

bool IsAscii(std::string_view s) {
  for (char ch : s)
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  return true;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  // A first guess only: one byte can become three, and the string then grows.
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char ch : bytes) AppendUtf8(out, CharOfByte(static_cast<unsigned char>(ch)));
  return out;
}

bool Utf8ToCp1252(std::string_view utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t c;
    if (!NextChar(utf8, pos, c)) return false;
    int b = ByteOfChar(c);
    if (b < 0) return false;
    out += static_cast<char>(b);
  }
  return true;
}

bool IsValidUtf8(std::string_view bytes) {
  char32_t c;
  for (size_t pos = 0; pos < bytes.size();)
    if (!NextChar(bytes, pos, c)) return false;
  return true;
}

std::string Utf8ToStored(std::string_view utf8) {
  // ASCII is the same in both encodings, and bytes that are not UTF-8 have no characters to
  // convert.
  if (IsAscii(utf8) || !IsValidUtf8(utf8)) return std::string(utf8);
  std::string ansi;
  // Windows-1252 bytes that form valid UTF-8 would be read back as UTF-8.
  if (Utf8ToCp1252(utf8, ansi) && !IsValidUtf8(ansi)) return ansi;
  return std::string(utf8);
}

std::string StoredToUtf8(std::string_view stored) {
  // A lone E9 is incomplete as UTF-8 and so is read as Windows-1252.
  return IsValidUtf8(stored) ? std::string(stored) : Cp1252ToUtf8(stored);
}

std::string LeftStoredCharacters(std::string_view stored, size_t count) {
  const std::string utf8 = StoredToUtf8(stored);
  size_t pos = 0;
  char32_t c;
  // StoredToUtf8 gives valid UTF-8 for any input, so the throw marks a broken invariant, not bad
  // data.
  for (size_t n = 0; n < count && pos < utf8.size(); ++n)
    if (!NextChar(utf8, pos, c)) throw std::logic_error("A decoded text is not UTF-8");
  // Returns the original bytes, as encoding them again could change UTF-8 that also fits
  // Windows-1252.
  if (pos >= utf8.size()) return std::string(stored);
  // The part cut off may have been the reason for UTF-8, so the encoding is chosen anew for what
  // remains.
  return Utf8ToStored(std::string_view(utf8).substr(0, pos));
}

QString StoredToQString(std::string_view stored) {
  std::string utf8 = StoredToUtf8(stored);
  // The explicit length keeps zero bytes within the text.
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string QStringToStored(const QString& text) { return Utf8ToStored(text.toStdString()); }

QString AnsiToQString(const std::string& stored) { return StoredToQString(stored); }

std::string QStringToAnsi(const QString& text) { return QStringToStored(text); }

}  // namespace kv
