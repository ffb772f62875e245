/*
 * Converts text between UTF-8 and the single-byte Windows-1252 code page, using one 32-entry table
 * for bytes 0x80..0x9F; outside that range a byte equals its code point. NextCodePoint does the
 * UTF-8 decoding for both the validity check and the conversion to the code page, so both refuse
 * the same sequences. The two member name functions choose between the encodings by that check.
 */
#include "registries/text_codec.h"

#include <array>
#include <cstdint>

namespace kv {

namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five undefined bytes.
constexpr uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t CodePointOf(unsigned char c) {
  // An undefined byte stands for itself, 0x81 for U+0081, so no byte is lost and Utf8ToCp1252 can
  // turn it back.
  if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80] ? kHigh[c - 0x80] : c;
  return c;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Next code point of valid UTF-8 at i; false at an invalid sequence.
bool NextCodePoint(const std::string& s, size_t& i, uint32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  int extra;
  uint32_t min;
  if (c < 0x80) { cp = c; ++i; return true; }
  if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; min = 0x80; }
  else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; min = 0x800; }
  else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; min = 0x10000; }
  else return false;
  // i + extra is the index of the last continuation byte, so a sequence cut off by the end of the
  // string fails before it is read.
  if (i + extra >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // min refuses overlong forms: C0 80 decodes to 0, which is below 0x80. Surrogates are refused as
  // well.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += extra + 1;
  return true;
}

}  // namespace

bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  uint32_t cp;
  while (i < s.size())
    if (!NextCodePoint(s, i, cp)) return false;
  return true;
}

std::string Cp1252ToUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) AppendUtf8(out, CodePointOf(c));
  return out;
}

bool Utf8ToCp1252(const std::string& utf8, std::string& out) {
  out.clear();
  size_t i = 0;
  uint32_t cp;
  while (i < utf8.size()) {
    if (!NextCodePoint(utf8, i, cp)) return false;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    bool found = false;
    // U+20AC matches entry 0 and gives 0x80; U+0081 matches the zero entry 1 by its position and
    // gives 0x81.
    for (int k = 0; k < 32; ++k)
      if (kHigh[k] == cp || (kHigh[k] == 0 && cp == 0x80u + k)) {
        out += static_cast<char>(0x80 + k);
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

std::string EncodeMemberName(const std::string& utf8) {
  if (!IsValidUtf8(utf8)) return utf8;  // already bytes of the code page
  std::string ansi;
  if (Utf8ToCp1252(utf8, ansi)) return ansi;
  return utf8;
}

std::string DecodeMemberName(const std::string& stored) {
  bool high = false;
  for (unsigned char c : stored)
    if (c >= 0x80) { high = true; break; }
  if (!high) return stored;
  // This test must come first, because Cp1252ToUtf8 accepts any bytes: C3 A9 is read as one
  // character here, not as two.
  if (IsValidUtf8(stored)) return stored;
  return Cp1252ToUtf8(stored);
}

unsigned char UpperCp1252(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  // 0xF7 is the division sign; subtracting 0x20 would turn it into the multiplication sign 0xD7.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
  }
}

std::string UpperCp1252(const std::string& s) {
  std::string u(s);
  for (auto& ch : u) ch = static_cast<char>(UpperCp1252(static_cast<unsigned char>(ch)));
  return u;
}

}  // namespace kv
