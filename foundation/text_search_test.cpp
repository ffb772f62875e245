/*
 * Tests the two character tables first, code by code, then the searches that rest on them, in
 * 8-bit and in UTF-16 buffers. Expected positions count from the start of the buffer in both
 * directions. SearchString comes last, and there only zero or non-zero matters.
 */
#include "foundation/text_search.h"

#include <gtest/gtest.h>

#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

TEST(TextSearch, WordDelimitersAreTheListedCodes) {
  std::string delimiters;
  // Control codes stay out of the string, which would be unreadable with them; the loop below
  // checks them one by one.
  for (int c = 0; c < 256; ++c)
    if (WordDelimiters[c] && c >= 32) delimiters += static_cast<char>(c);
  EXPECT_EQ(delimiters, " !\"#$%&()*+,./:;<=>?@[\\]^`{|}~");
  for (int c = 0; c < 32; ++c) EXPECT_TRUE(WordDelimiters[c]) << c;
  for (int c = 127; c < 256; ++c) EXPECT_FALSE(WordDelimiters[c]) << c;
}

// The rows take both ends of a to z, one accented letter, the codes that keep their value and the
// four letters whose capitals do not lie 32 below them.
TEST(TextSearch, UpperCaseMapIsTheCodePagesOwn) {
  const struct {
    unsigned char From, To;
  } cases[] = {
      {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'1', '1'},
      {0xE9, 0xC9},  // é
      {0xF7, 0xF7},  // the division sign has no capital
      {0xDF, 0xDF},  // sharp s stays one letter
      {0xB5, 0xB5},  // micro sign: its capital is not in the code page
      {0x9A, 0x8A},  // š
      {0x9C, 0x8C},  // œ
      {0x9E, 0x8E},  // ž
      {0xFF, 0x9F},  // ÿ
  };
  // The cast makes a failure print the code as a number and not as a raw character.
  for (const auto& c : cases) EXPECT_EQ(AnsiUpperChar(c.From), c.To) << int(c.From);
}

TEST(TextSearch, SearchBufferCases) {
  // Backward has no flag of its own; it is the absence of soDown.
  const TSearchOptions down = soDown, up = 0;
  const struct {
    const char* What;
    std::string Buffer;
    long SelStart, SelLength;
    TSearchOptions Options;
    std::string Pattern;
    long Found;
  } cases[] = {
      {"forward from after the selection", "abcabc", 0, 3, down, "abc", 3},
      {"forward at the start", "abcabc", 0, 0, down, "abc", 0},
      {"forward finds nothing past the end", "abcabc", 4, 0, down, "abc", -1},
      {"backward from the end", "abcabc", 6, 0, up, "abc", 3},
      {"backward from the second", "abcabc", 3, 0, up, "abc", 0},
      {"backward before the start", "abcabc", 2, 0, up, "abc", -1},
      {"case folded", "Ab CD", 0, 0, down, "cd", 3},
      {"case kept", "Ab CD", 0, 0, down | soMatchCase, "cd", -1},
      {"accented letters folded", "l'\xC9T\xC9", 0, 0, down, "\xE9t\xE9", 2},
      {"accented letters kept", "l'\xC9T\xC9", 0, 0, down | soMatchCase, "\xE9t\xE9", -1},
      {"whole word skips the word at the start", "cat cat", 0, 0, down | soWholeWord, "cat", 4},
      {"whole word not inside a word", "concatenate", 0, 0, down | soWholeWord, "cat", -1},
      {"whole word at the end", "a cat", 0, 0, down | soWholeWord, "cat", 2},
      {"apostrophe belongs to the word", "x don't", 0, 0, down | soWholeWord, "don", -1},
      {"hyphen belongs to the word", "an x-ray", 0, 0, down | soWholeWord, "ray", -1},
      {"underscore belongs to the word", "a b_c", 0, 0, down | soWholeWord, "c", -1},
      {"digits belong to the word", "a 12b b", 0, 0, down | soWholeWord, "b", 6},
      {"backward whole word", "a cat, a dog", 12, 0, up | soWholeWord, "cat", 2},
      {"backward whole word not at a word's start", "a bobcat", 8, 0, up | soWholeWord, "cat", -1},
      {"backward whole word not before word characters", "catfish", 7, 0, up | soWholeWord, "cat", -1},
      {"empty buffer", "", 0, 0, down, "a", -1},
      {"empty pattern", "abc", 0, 0, down, "", -1},
      {"pattern longer than the buffer", "ab", 0, 0, down, "abc", -1},
      {"start beyond the buffer", "abc", 9, 0, up, "a", -1},
  };
  // Two rows traced: backward from 3 in "abcabc" starts at 3 - 3 = 0, the only position tried. In
  // "a 12b b" the word 12b is passed as a whole, so the b at 4 does not count and the one at 6 is
  // found.
  for (const auto& c : cases)
    EXPECT_EQ(SearchBuffer(c.Buffer, c.SelStart, c.SelLength, c.Options, c.Pattern), c.Found) << c.What;
}

// In the first search Ó goes through the code page's map, while Ł and Ź, which have no byte there,
// take their Unicode capitals. In the last, ł counts as a letter, so "łb" is one word and the b at
// 3 is passed over for the one at 5.
TEST(TextSearch, WideBuffersFoldCharactersOutsideTheCodePageByUnicode) {
  EXPECT_EQ(SearchBuffer(u"miasto \u0141\u00D3D\u0179", 0, 0, soDown, u"\u0142\u00F3d\u017A"), 7);
  EXPECT_EQ(SearchBuffer(u"miasto \u0141\u00D3D\u0179", 0, 0, soDown | soMatchCase, u"\u0142\u00F3d\u017A"), -1);
  // Š (U+0160) is the code page's 0x8A: folded by the code page's map.
  EXPECT_EQ(SearchBuffer(u"\u0160kola", 0, 0, soDown, u"\u0161KOLA"), 0);
  // A character outside the code page belongs to words.
  EXPECT_EQ(SearchBuffer(u"a \u0142b b", 0, 0, soDown | soWholeWord, u"b"), 5);
}

TEST(TextSearch, SearchStringFindsAWholeWordAtTheStart) {
  testing::TScriptedMessageBox box;
  EXPECT_NE(SearchString("cat food", "cat", soDown | soWholeWord), 0);
  EXPECT_NE(SearchString("cat food", "cat", soWholeWord), 0) << "backward too";
  EXPECT_EQ(SearchString("concatenate", "cat", soDown | soWholeWord), 0);
  EXPECT_NE(SearchString("concatenate", "cat", soDown), 0);
  EXPECT_EQ(SearchString("", "cat", soDown), 0);
  EXPECT_EQ(SearchString("cat", "", soDown), 0);
  // SearchString also returns 0 after reporting an exception; with no box shown, the zeros above
  // are real misses.
  EXPECT_TRUE(box.Shown().empty());
}

}  // namespace
}  // namespace kv
