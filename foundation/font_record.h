#pragma once
// The stored form of a font: one record of registry\font.dat (and, without its
// last byte, of older font lists).
#include <cstdint>
#include <string>

#include "foundation/codecs.h"

namespace kv {

// Bits of TFontRecord::Style and of TFont::Style.
enum TFontStyle : uint8_t {
  fsBold = 1,
  fsItalic = 2,
  fsUnderline = 4,
  fsStrikeOut = 8,
};
using TFontStyles = uint8_t;

#pragma pack(push, 1)
struct TFontRecord {
  TShortString<50> Name;
  uint8_t Style;    // TFontStyle bits
  int32_t Color;    // TColor
  int16_t Size;     // points; below 1 a height in pixels
  uint8_t Charset;
};
#pragma pack(pop)
static_assert(sizeof(TFontRecord) == 59, "font.dat records are 59 bytes");

// A font as settings keep it (prefix + " Name", " Size", " Color", " Style",
// " Charset"); the windows turn it into a QFont.
inline constexpr int32_t clBlack = 0x000000;
inline constexpr int32_t clRed = 0x0000FF;  // TColor: blue, green, red from the high byte down
struct TFont {
  std::string Name = "Arial";
  int16_t Size = 10;
  int32_t Color = clBlack;
  TFontStyles Style = 0;
  uint8_t Charset = 1;  // DEFAULT_CHARSET
};

}  // namespace kv
