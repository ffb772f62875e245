#pragma once
// Colours of grid cells that show a share: the paler the lower the value.
#include <string>

#include "foundation/font_record.h"

namespace kv {

enum class TColorScale { Red, Green, Blue };

// The value's share of low..high (clipped) as the colour of the scale; red in
// the low byte.
TColor ScaleColor(TColorScale scale, double value, double low, double high);
// Texts ending in "%": difficulty on the red scale from 40 to 75, shares on
// the green scale from 70 to 100 and on the blue one from 10 to 200. A text
// that is not a number gives the window colour.
TColor DifficultyColor(const std::string& percentText);
TColor GreenScaleColor(const std::string& percentText);
TColor BlueScaleColor(const std::string& percentText);

}  // namespace kv
