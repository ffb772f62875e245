#pragma once
// Imperial units in a selected text converted to metric ones: the "Units"
// submenu of the element window. A selection is one number ("12") or two
// separated by a colon ("5:11" feet and inches); the result is the metric
// value with at most three decimals and its unit ("1.803 m").
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv {

enum class TImperialUnit : uint8_t {
  Ounce,
  Pounds,  // pounds:ounces
  Stone,   // stones:pounds
  Inch,
  Feet,  // feet:inches
  Yard,  // yards:feet
  Mile,  // miles:feet
  Knot,
  Pint,
  Quart,
  Gallon,
  Barrel,
  Bushel,
  Acre,
  Fahrenheit,
  SquareFeet,
  SquareMiles,
};

struct TUnitRow {
  TImperialUnit Unit;
  const char* Caption;  // the menu item
  const char* Suffix;   // after the metric value
};
std::span<const TUnitRow> UnitTable();

// Reads a number as the number readers do (ValDecimal: a decimal point, or a
// decimal comma when the point form fails), except that commas grouping the
// digits in threes ("5,280", "1,234.5") are thousands separators and are
// dropped first. Code as ValDecimal: 0 on success.
void ValGroupedDecimal(std::string_view text, double& value, int& code);

// The metric value of the selection; false when its first number cannot be
// read (badNumber then holds that part as it was read).
bool ConvertUnitText(std::string_view selection, TImperialUnit unit, std::string& result, std::string& badNumber);

}  // namespace kv
