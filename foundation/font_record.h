#pragma once
// The stored form of a font: one record of registry\font.dat (and, without its
// last byte, of older font lists).
#include <cstdint>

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

}  // namespace kv
