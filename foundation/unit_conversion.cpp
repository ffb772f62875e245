#include "foundation/unit_conversion.h"

#include <cmath>
#include <cstdio>
#include <regex>

#include "foundation/conversions.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

using U = TImperialUnit;

constexpr TUnitRow kUnits[] = {
    {U::Ounce, "Ounce", " g"},         {U::Pounds, "Pounds", " kg"},    {U::Stone, "Stone", " kg"},
    {U::Inch, "Inch", " cm"},          {U::Feet, "Feet", " m"},         {U::Yard, "Yard", " m"},
    {U::Mile, "Mile", " km"},          {U::Knot, "Knot", " km/h"},      {U::Pint, "Pint", " l"},
    {U::Quart, "Quart", " l"},         {U::Gallon, "Gallon", " l"},     {U::Barrel, "Barrel", " l"},
    {U::Bushel, "Bushel", " l"},       {U::Acre, "Acre", " ha"},        {U::Fahrenheit, "Fahrenheit", " C"},
    {U::SquareFeet, "Square feet", " sq m"}, {U::SquareMiles, "Square miles", " sq km"},
};

// True when the commas group the digits before the decimal point in
// threes: "5,280", "1,234,567.25".
bool CommasGroupDigits(std::string_view s) {
  static const std::regex grouped(R"(^[+-]?\d{1,3}(,\d{3})+(\.\d*)?$)");
  return std::regex_match(s.begin(), s.end(), grouped);
}

// The part of the selection as the reader takes it: "0" before a leading
// point, then the blanks and punctuation around the number trimmed.
std::string CleanPart(std::string part) {
  TrimCharSet(part, MakeCharSet(" "), true, true);
  if (!part.empty() && part[0] == '.') part.insert(0, "0");
  TrimCharSet(part, MakeCharSet(" +,.;"), true, true);
  return part;
}

}  // namespace

std::span<const TUnitRow> UnitTable() { return kUnits; }

void ValGroupedDecimal(std::string_view text, double& value, int& code) {
  if (!CommasGroupDigits(text)) {
    ValDecimal(text, value, code);
    return;
  }
  std::string plain;
  for (char c : text)
    if (c != ',') plain += c;
  ValDecimal(plain, value, code);
}

bool ConvertUnitText(std::string_view selection, TImperialUnit unit, std::string& result, std::string& badNumber) {
  // A leading run of colons is skipped, the line ends trimmed, and a part in
  // single quotes is taken whole.
  std::string s(selection), a;
  CutFirstToken(s, ':', a);
  std::string b = s;
  if (!b.empty() && b[0] == ':') b.erase(0, 1);  // the colon after a quoted part
  a = CleanPart(a);
  b = CleanPart(b);
  double x = 0, y = 0;
  int code = 0;
  ValGroupedDecimal(a, x, code);
  if (code != 0) {
    badNumber = a;
    return false;
  }
  ValGroupedDecimal(b, y, code);
  if (code != 0) y = 0;
  double r = 0;
  switch (unit) {
    case U::Ounce: r = OuncesToGrams(x); break;
    case U::Pounds: r = PoundsToKilograms(x) + OuncesToGrams(y) / 1000; break;
    case U::Stone: r = StonesToKilograms(x) + PoundsToKilograms(y); break;
    case U::Inch: r = InchesToCentimeters(x); break;
    case U::Feet: r = FeetToMeters(x) + InchesToCentimeters(y) / 100; break;
    case U::Yard: r = YardsToMeters(x) + FeetToMeters(y); break;
    case U::Mile: r = MilesToKilometers(x) + FeetToMeters(y) / 1000; break;
    case U::Knot: r = NauticalMilesToKilometers(x); break;
    case U::Pint: r = PintsToLiters(x); break;
    case U::Quart: r = QuartsToLiters(x); break;
    case U::Gallon: r = GallonsToLiters(x); break;
    case U::Barrel: r = BarrelsToLiters(x); break;
    case U::Bushel: r = BushelsToLiters(x); break;
    case U::Acre: r = AcresToHectares(x); break;
    case U::Fahrenheit: r = FahrenheitToCelsius(x); break;
    case U::SquareFeet: r = std::pow(FeetToMeters(std::sqrt(x)), 2); break;
    case U::SquareMiles: r = std::pow(MilesToKilometers(std::sqrt(x)), 2); break;
  }
  // "0.###": at most three decimals, no trailing zeros, a point.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", r);
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  for (const TUnitRow& row : kUnits)
    if (row.Unit == unit) result = text + row.Suffix;
  return true;
}

}  // namespace kv
