/*
 * Looks up the font and background colour of a marking style in a fixed table whose rows stand in
 * style order, so style n is row n - 1. Both functions check the range 1 to 8 before indexing.
 */
#include "element_window/processed_styles.h"

namespace kv {

namespace {

struct TStyleRow {
  const char* Name;
  TFontStyles Style;
  int Size;
  TColor Color;  // -1: the previous font's colour
  TColor Back;
};

// Colours are 0x00BBGGRR.
constexpr TStyleRow kStyles[] = {
    {"Arial", fsItalic, 10, 0x808000, 0xE1E17B},            // 1 teal
    {"Arial", fsItalic, 14, 0x000080, 0xBDBDDF},            // 2 maroon
    {"Arial", fsStrikeOut, 5, 0x808080, 0xB6C4CD},          // 3 grey
    {"Arial", fsBold, 12, 0x0000FF, 0x00FFFF},              // 4 red
    {"Arial", fsUnderline, 10, 0x800080, 0xFFFF91},         // 5 purple
    {"Times New Roman", 0, 10, 0xFF0000, 0xFFBB77},         // 6 blue
    {"Times New Roman", fsBold, 10, 0x0000FF, 0xC1C1FF},    // 7 red
    {"Arial", fsItalic, 10, -1, 0xFFFFDD},                  // 8 keeps the colour
};

}  // namespace

TFont ProcessedStyleFont(uint8_t style, const TFont& previous) {
  TFont font = previous;
  font.Name = "Arial";
  font.Style = fsItalic;
  // These defaults are the result for a style out of range, with the colour of previous kept. A
  // row replaces the style flags instead of adding to them: style 4 is bold, not bold italic.
  font.SetSize(10);
  if (style < 1 || style > 8) return font;
  const TStyleRow& row = kStyles[style - 1];
  font.Name = row.Name;
  font.Style = row.Style;
  font.SetSize(row.Size);
  if (row.Color >= 0) font.Color = row.Color;
  return font;
}

TColor ProcessedStyleBackColor(uint8_t style) { return style >= 1 && style <= 8 ? kStyles[style - 1].Back : clWindow; }

}  // namespace kv
