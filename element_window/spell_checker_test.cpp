/*
 * Tests the word walk with a table of texts, and the checker with a three-word dictionary written
 * to a temporary folder, so the results do not depend on what is installed.
 */
#include "element_window/spell_checker.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_folder.h"

namespace kv {
namespace {

TEST(SpellWordWalk, AWordTakesTheSeparatorThatEndsIt) {
  struct Case {
    const char* text;
    int from;
    const char* selected;  // the word with its separator
    const char* word;      // what the dictionary is asked
  } cases[] = {
      {"teh cat", 0, "teh ", "teh"},
      {"teh cat", 4, "cat", "cat"},       // the end of the text counts as a space
      {"cat. Dog", 0, "cat.", "cat"},     // sent with its full stop
      {"abc123 x", 0, "abc123 ", "abc123"},  // digits belong to words
      {"don't-stop_it", 0, "don't-stop_it", "don't-stop_it"},
      {"na\xC3\xAFve!", 0, "na\xC3\xAFve!", "na\xC3\xAFve"},
      {"a  b", 1, " ", ""},               // a lone separator: no word
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    // For "teh cat" from 4 the length is 4, counting the space assumed after the end, while 3
    // characters remain; mid() cuts the excess. Offsets count UTF-16 units, not the UTF-8 bytes of
    // the table.
    const QString selected = text.mid(c.from, WordWithSeparatorLength(text, c.from));
    EXPECT_EQ(selected.toStdString(), c.selected) << c.text;
    EXPECT_EQ(WordWithoutSeparators(selected).toStdString(), c.word) << c.text;
  }
  for (char c : std::string("\t !\"#$%&()*+,./:;<=>?@[\\]^`{|}~")) EXPECT_TRUE(IsWordSeparator(QChar(c))) << c;
  for (char c : std::string("'-_09azAZ")) EXPECT_FALSE(IsWordSeparator(QChar(c))) << c;
}

TEST(SpellChecker, ChecksAndSuggestsFromTheDictionary) {
  TTempFolder folder;
  const std::string base = (folder.Path() / "tiny").string();
  // SET UTF-8 keeps the checker on the path without conversion; TRY lists the letters Hunspell
  // tries when it builds suggestions.
  std::ofstream(base + ".aff") << "SET UTF-8\nTRY esianrtolcdugmfphbyvkw\n";
  // The first line of a .dic file is its word count, not a word.
  std::ofstream(base + ".dic") << "3\nthe\ncat\nsat\n";
  TSpellChecker checker(base);
  ASSERT_TRUE(checker.Ready());
  EXPECT_TRUE(checker.Check("cat"));
  EXPECT_TRUE(checker.Check("abc123")) << "a word with digits is never wrong";
  EXPECT_FALSE(checker.Check("teh"));
  const std::vector<std::string> suggestions = checker.Suggest("teh");
  // Stops the test here when the list is empty, since front() needs an element.
  ASSERT_FALSE(suggestions.empty());
  EXPECT_EQ(suggestions.front(), "the");
  EXPECT_FALSE(TSpellChecker((folder.Path() / "missing").string()).Ready());
}

}  // namespace
}  // namespace kv
