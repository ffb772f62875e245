/*
 * Turns a number, or a percent text, into a shade that runs from white at the low bound to the
 * full scale colour at the high one. The three text functions differ only in scale and bounds and
 * leave the parsing to PercentColor.
 */
#include "collection/scale_colors.h"

#include <algorithm>

#include "foundation/conversions.h"
#include "foundation/rounding.h"

namespace kv {

TColor ScaleColor(TColorScale scale, double value, double low, double high) {
  // low and high must differ, as their difference is the divisor.
  const double share = std::clamp((value - low) / (high - low), 0.0, 1.0);
  // A share of 0.5 gives 127.5, so g is 128 and h is 90; Red then yields 255, 165, 127.
  const int g = static_cast<int>(RoundHalfEven(share * 255));
  const int h = static_cast<int>(RoundHalfEven(g * 0.7));
  int r = 255, gr = 255, b = 255;
  switch (scale) {
    case TColorScale::Red: gr = 255 - h; b = 255 - g; break;
    case TColorScale::Green: r = 255 - h; b = 255 - g; break;
    case TColorScale::Blue: r = 255 - g; gr = 255 - h; break;
  }
  return r | (gr << 8) | (b << 16);
}

namespace {
TColor PercentColor(const std::string& text, TColorScale scale, double low, double high) {
  if (text.empty()) return clWindow;
  double value = 0;
  int code = 0;
  ValDecimal(std::string_view(text).substr(0, text.size() - 1), value, code);
  return code != 0 ? clWindow : ScaleColor(scale, value, low, high);
}
}  // namespace

TColor DifficultyColor(const std::string& text) { return PercentColor(text, TColorScale::Red, 40, 75); }
TColor GreenScaleColor(const std::string& text) { return PercentColor(text, TColorScale::Green, 70, 100); }
TColor BlueScaleColor(const std::string& text) { return PercentColor(text, TColorScale::Blue, 10, 200); }

}  // namespace kv
