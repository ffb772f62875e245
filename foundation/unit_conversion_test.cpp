#include "foundation/unit_conversion.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using U = TImperialUnit;

TEST(UnitConversion, SelectionsReadAndConvertedByTheTable) {
  struct Case {
    const char* selection;
    U unit;
    const char* result;
  } cases[] = {
      {"5:11", U::Feet, "1.803 m"},          // 5 x 0.3048 + 11 x 0.0254
      {".5", U::Inch, "1.27 cm"},            // a leading point reads as 0.5
      {"10", U::Ounce, "283.5 g"},           {"2:8", U::Pounds, "1.134 kg"},
      {"1:7", U::Stone, "9.525 kg"},         {"2:1", U::Yard, "2.125 m"},
      {"1:1000", U::Mile, "1.914 km"},       {"10", U::Knot, "18.5 km/h"},
      {"1", U::Pint, "0.47 l"},              {"1", U::Quart, "0.95 l"},
      {"2", U::Gallon, "7.58 l"},            {"1", U::Barrel, "158.98 l"},
      {"1", U::Bushel, "35.239 l"},          {"10", U::Acre, "4 ha"},
      {"212", U::Fahrenheit, "100 C"},       {"-40", U::Fahrenheit, "-40 C"},
      {"100", U::SquareFeet, "9.29 sq m"},   {"1", U::SquareMiles, "2.589 sq km"},
      {"  6 \r\n", U::Feet, "1.829 m"},      // line ends and blanks go
      {"::5:11", U::Feet, "1.803 m"},        // a leading run of colons is skipped
      {"5:abc", U::Feet, "1.524 m"},         // an unreadable second number is 0
      {"5,280", U::Feet, "1609.344 m"},      // digits grouped in threes
      {"1,5", U::Inch, "3.81 cm"},           // a decimal comma, as the number readers take it
      {"+3;", U::Inch, "7.62 cm"},           // punctuation around the number
      {"'5':11", U::Feet, "1.803 m"},        // a quoted part is taken whole
  };
  for (const Case& c : cases) {
    std::string result, bad;
    EXPECT_TRUE(ConvertUnitText(c.selection, c.unit, result, bad)) << c.selection;
    EXPECT_EQ(result, c.result) << c.selection;
  }
}

TEST(UnitConversion, AnUnreadableFirstNumberIsReportedAsRead) {
  std::string result, bad;
  EXPECT_FALSE(ConvertUnitText("abc", U::Feet, result, bad));
  EXPECT_EQ(bad, "abc");
  EXPECT_TRUE(result.empty());
}

TEST(UnitConversion, GroupingCommasFollowOneRuleWithTheNumberReaders) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"1,234,567.25", 1234567.25}, {"5,280", 5280}, {"0,5", 0.5}, {"12,50", 12.5}, {"7", 7}};
  for (const Case& c : cases) {
    double v = -1;
    int code = -1;
    ValGroupedDecimal(c.text, v, code);
    EXPECT_EQ(code, 0) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
  double v = 0;
  int code = 0;
  ValGroupedDecimal("1,2,3", v, code);
  EXPECT_NE(code, 0) << "commas that group nothing are no number";
}

}  // namespace
}  // namespace kv
