#pragma once
// Fonts and colours as the program keeps them, and the stored form of a font:
// one record of registry\font.dat (and, without its last byte, of older font
// lists). Free of Qt, so that records and settings can carry fonts.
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

// A colour as stored: 0x00BBGGRR, a system colour (top byte 0xFF, the low
// byte its index), clNone or clDefault.
using TColor = int32_t;
inline constexpr TColor clBlack = 0x000000, clRed = 0x0000FF, clWhite = 0xFFFFFF;
inline constexpr TColor clSystemColor = int32_t(0xFF000000);
inline constexpr TColor clWindow = clSystemColor | 5, clWindowText = clSystemColor | 8,
                        clBtnFace = clSystemColor | 15, clBtnShadow = clSystemColor | 16;
inline constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;

// Screen resolution at which point sizes and pixel heights convert.
inline constexpr int ScreenPixelsPerInch = 96;

// A font as the program keeps it: the family, the height in pixels (negative:
// the character height, as sizes in points give it), the style bits, the
// colour and the character set. ToQFont (gui/qt_fonts.h) gives the font to draw with.
struct TFont {
  std::string Name = "System";
  int Height = -13;
  TFontStyles Style = 0;
  TColor Color = clWindowText;
  uint8_t Charset = 1;

  // Points; a value below 1 is a height in pixels.
  int Size() const;
  void SetSize(int points);
  bool operator==(const TFont&) const = default;
};

}  // namespace kv
