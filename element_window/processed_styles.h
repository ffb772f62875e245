#pragma once
// The fixed styles with which incremental reading and other tools mark the
// text of RTF and HTML components: 1 extracted, 2 clozed, 3 ignored or
// reference text, 4 the cloze marker, 5 to 7 mailed fragments, 8 text
// inserted by a unit conversion. HTML marks also get a background colour.
#include <cstdint>

#include "foundation/font_record.h"

namespace kv {

enum TProcessedTextStyle : uint8_t {
  ptsNone = 0,
  ptsExtracted = 1,
  ptsClozed = 2,
  ptsIgnored = 3,
  ptsClozeMarker = 4,
  ptsMail1 = 5,
  ptsMail2 = 6,
  ptsMail3 = 7,
  ptsConverted = 8,
};

// The font of a style: Arial, italic, 10 points, changed by the style.
// Style 8 keeps the colour of previous (the font last loaded).
TFont ProcessedStyleFont(uint8_t style, const TFont& previous);
// The background an HTML mark gets; clWindow for other values.
TColor ProcessedStyleBackColor(uint8_t style);

}  // namespace kv
