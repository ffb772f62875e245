#include "foundation/substring_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kv {
namespace {

// Against std::string::find over every piece of random texts of a small
// alphabet (where repeats, and so the automaton's cloned states, abound).
TEST(SubstringIndex, FindsWhatFindFindsInTextsAppendedPieceByPiece) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    TSubstringIndex index;
    std::string whole;
    for (int piece = 0; piece < 4; ++piece) {
      std::string text;
      for (int n = random() % 30; n > 0; --n) text += static_cast<char>("ab\0/"[random() % (round % 2 ? 2 : 4)]);
      index.Append(text);
      whole += text;
      for (size_t from = 0; from < whole.size(); ++from)
        for (size_t length = 1; from + length <= whole.size() && length < 12; ++length)
          ASSERT_TRUE(index.Contains(whole.substr(from, length)));
      for (int probe = 0; probe < 50; ++probe) {
        std::string pattern;
        for (int n = 1 + random() % 8; n > 0; --n) pattern += "abc"[random() % 3];
        ASSERT_EQ(index.Contains(pattern), whole.find(pattern) != std::string::npos) << pattern << " in " << whole;
      }
    }
  }
  EXPECT_TRUE(TSubstringIndex().Contains(""));
  EXPECT_FALSE(TSubstringIndex().Contains("a"));
}

}  // namespace
}  // namespace kv
