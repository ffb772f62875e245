#include "registries/name_order.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kv {
namespace {

TEST(NameOrder, UpperCaseFirstThenLowerCaseBeforeUpper) {
  struct TCase {
    std::string Before, After;
  };
  const TCase cases[] = {
      {"apple", "Banana"},                  // the upper case decides before the bytes
      {"apple", "Apple"},                   // same upper case: lower case first
      {"Apple", "APPLE"},
      {"app", "apple"},                     // a beginning stands before the longer name
      {"\x9a", "\x8a"},                     // s caron and its capital
      {"\xff", "\x9f"},                     // y diaeresis and its capital
      {"\xe9t\xe9", "\xc9T\xc9"},           // e acute
      {"\xd7", "\xf7"},                     // the division sign has no capital: its own byte
      {"Question 12 of the benchmark", "Question 12 of the Benchmark"},  // lower case first, past eight bytes
      {"Question 12 of the benchmark, a", "Question 12 of the benchmark, B"},
      {"Question 123456789 x", "Question 123456789 Y"},  // differing after eight equal bytes
  };
  for (const auto& [before, after] : cases) {
    EXPECT_TRUE(NameIndexLess(before, after)) << before << " / " << after;
    EXPECT_FALSE(NameIndexLess(after, before)) << after << " / " << before;
  }
  EXPECT_FALSE(NameIndexLess("Same name", "Same name"));
}

// The comparison a lookup makes agrees with the order the index is rebuilt
// in (whole upper-case forms, then the bytes descending) for names with
// long shared beginnings, letters of both cases and bytes with and without
// a capital at every place.
TEST(NameOrder, LookupComparisonAgreesWithTheRebuildOrder) {
  const std::string letters = "aAbB \x9a\x8a\xff\x9f\xe0\xc0\xf7";
  std::mt19937 random(17);
  const auto name = [&] {
    std::string s = random() % 2 ? "Question 1234 of the " : "";
    for (size_t n = random() % 12; n > 0; --n) s += letters[random() % letters.size()];
    return s;
  };
  const auto rebuildLess = [](const std::string& a, const std::string& b) {
    if (const int c = UpperCp1252(a).compare(UpperCp1252(b)); c != 0) return c < 0;
    return a.compare(b) > 0;
  };
  for (int i = 0; i < 20'000; ++i) {
    const std::string a = name(), b = i % 4 == 0 ? a.substr(0, random() % (a.size() + 1)) : name();
    ASSERT_EQ(NameIndexLess(a, b), rebuildLess(a, b)) << "'" << a << "' / '" << b << "'";
  }
}

}  // namespace
}  // namespace kv
