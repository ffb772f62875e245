/*
 * Runs a table of pictures and values through FormatFloat, covering halves, trimmed zeros,
 * grouping and the sign of a value that rounds to zero.
 */
#include "foundation/number_format.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(FormatFloat, PicturesShowTheirDigits) {
  struct Case {
    const char* picture;
    double value;
    const char* text;
  } cases[] = {
      {"0.##", 1.01, "1.01"},     {"0.##", 1.5, "1.5"},        {"0.##", 2, "2"},
      {"0.##", 0.125, "0.13"},    {"0.00", 1, "1.00"},         {"0.00", 12.345, "12.35"},
      {"#0.#", 10, "10"},         {"#0.#", 9.96, "10"},        {"0.#", 0.04, "0"},
      {"0.####", -0.00004, "0"},  {"0.####", -0.01235, "-0.0124"}, {"0.###", 1.3, "1.3"},
      {"0", 2.5, "3"},            {"0", -2.5, "-3"},           {"###,###,##0.###", 1234567.5, "1,234,567.5"},
      {"#.##", 0.5, ".5"},
  };
  // The picture and value are streamed out because a failure in any row names the same line.
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.picture, c.value), c.text) << c.picture << " " << c.value;
}

}  // namespace
}  // namespace kv
