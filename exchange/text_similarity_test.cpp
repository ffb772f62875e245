// The similarity of two texts: each measure on hand-counted cases, the word
// delimiters, and the weighted, symmetric result.
#include "exchange/text_similarity.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

struct TMeasureCase {
  const char* X;
  const char* Y;
  double Expected;
};

TEST(TextSimilarity, LetterWindowsOfTheSecondTextAreLookedUpInTheFirst) {
  const struct {
    const char* X;
    const char* Y;
    size_t N;
    double Expected;
  } cases[] = {
      {"same", "same", 5, 1.0},   // equal texts
      {"ab", "abc", 5, 0.8},      // no window; x lies inside y
      {"abc", "ab", 5, 0.0},      // no window; y does not hold x
      {"", "ab", 5, 0.0},         // an empty x is not "inside"
      {"abcd", "abcx", 2, 2.0 / 3},  // ab, bc found; cx not
      {"ABCD", "abcd", 2, 0.0},   // case counts
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NGramMatch(c.X, c.Y, c.N), c.Expected) << c.X << " / " << c.Y;
}

TEST(TextSimilarity, WordsAreCutAtTheDelimitersOnly) {
  const TMeasureCase cases[] = {
      {"dog", "cat,dog;bird", 1.0 / 3},
      {"it", "it's", 0.0},       // the apostrophe belongs to the word
      {"x", "x-y", 0.0},         // so does the hyphen
      {"x", "x_y", 0.0},         // and the underscore
      {"caf", "caf\xE9", 0.0},   // and every character from 127 up
      {"a b", "a.b", 1.0},       // a point cuts
      {"a", "a\tb", 0.5},        // control characters cut
      {"x", "", 0.0},            // one empty word, found nowhere
      {"", "", 1.0},             // equal texts
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(WordMatch(c.X, c.Y), c.Expected) << c.X << " / " << c.Y;
}

TEST(TextSimilarity, MarkupCountsOnlyInTheFirstMeasureAndTheProductIsSymmetric) {
  // Raw five-letter windows find nothing; the five plain measures are all 1.
  const double directed = 1.75 / 2.2;
  EXPECT_DOUBLE_EQ(DirectedSimilarity("<b>cat</b>", "cat"), directed);
  EXPECT_DOUBLE_EQ(DirectedSimilarity("cat", "<b>cat</b>"), directed);
  EXPECT_DOUBLE_EQ(TextSimilarity("<b>cat</b>", "cat"), directed * directed);
  EXPECT_DOUBLE_EQ(TextSimilarity("\r\n Paris is the capital\r\n", "Paris is the capital"), 1.0);
  EXPECT_LT(TextSimilarity("Cat", "cat"), 1.0);
  const double ab = TextSimilarity("the capital of France", "capital of France is Paris");
  EXPECT_DOUBLE_EQ(ab, TextSimilarity("capital of France is Paris", "the capital of France"));
  EXPECT_GT(ab, 0.0);
  EXPECT_LT(ab, 1.0);
}

}  // namespace
}  // namespace kv
