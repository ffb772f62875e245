/*
 * Turns a double into text by way of a picture. The picture is read first for four facts: the
 * fewest and the most decimals, whether thousands are grouped and whether a lone zero stands
 * before the point. The magnitude is rounded and printed with the most decimals, then trimmed and
 * grouped as text, and the sign comes last.
 */
#include "foundation/number_format.h"

#include <cmath>
#include <cstdio>

namespace kv {

std::string FormatFloat(std::string_view picture, double value) {
  const size_t point = picture.find('.');
  const std::string_view whole = picture.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : picture.substr(point + 1);
  int minDecimals = 0, maxDecimals = 0;
  for (char c : fraction) {
    if (c == '0') minDecimals = ++maxDecimals;
    if (c == '#') ++maxDecimals;
  }
  const bool grouped = whole.find(',') != std::string_view::npos;
  const bool leadingZero = whole.find('0') != std::string_view::npos;
  if (!std::isfinite(value)) return value != value ? "NAN" : value > 0 ? "INF" : "-INF";

  // Rounded away from zero on the decimal digits, as the texts always were.
  const double scale = std::pow(10.0, maxDecimals);
  // The factor lifts a product that binary storage left just under a half: 1.005 * 100 gives
  // 100.49999999999999, which would otherwise round down to 1.00 instead of 1.01.
  double rounded = std::round(std::fabs(value) * scale * (1 + 4 * 2.220446049250313e-16)) / scale;
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", maxDecimals, rounded);
  std::string digits = buffer;
  std::string intPart = digits.substr(0, digits.find('.'));
  std::string fracPart = maxDecimals > 0 ? digits.substr(digits.find('.') + 1) : std::string();
  while (static_cast<int>(fracPart.size()) > minDecimals && fracPart.back() == '0') fracPart.pop_back();
  if (intPart == "0" && !leadingZero) intPart.clear();
  if (grouped && intPart.size() > 3) {
    std::string g;
    for (size_t i = 0; i < intPart.size(); ++i) {
      if (i > 0 && (intPart.size() - i) % 3 == 0) g += ',';
      g += intPart[i];
    }
    intPart = g;
  }
  std::string text = intPart;
  if (!fracPart.empty()) text += "." + fracPart;
  if (text.empty()) text = "0";
  // A negative value that rounds to nothing loses its sign: -0.00004 in "0.####" reads "0".
  const bool zero = text.find_first_not_of("0.,") == std::string::npos;
  if (value < 0 && !zero) text.insert(text.begin(), '-');
  return text;
}

}  // namespace kv
