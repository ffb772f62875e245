// The lexicon of the texts' words and the translations of texts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "registries/lexicon_registry.h"
#include "registries/text_registry.h"
#include "registries/translation_registry.h"
#include "testing/registry_fixture.h"
#include "testing/registry_test_host.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The host holds the three registries by kind, because they look for each other that way: deleting
// a text asks for the translation registry, and browsing a word asks for the text registry.
class LexiconTranslationTest : public testing::TRegistryFixture {
 protected:
  LexiconTranslationTest() : TRegistryFixture(9) {
    host_.Registries[rkText] = &texts_;
    host_.Registries[rkLexicon] = &lexicon_;
    host_.Registries[rkTranslation] = &translations_;
  }
  // Gives an empty list for an unknown word too, so a test that a word is gone asks FindMember
  // instead.
  std::vector<int32_t> Users(TRegistry& r, const std::string& name) {
    int32_t p = 0;
    if (!r.FindMember(name, p)) return {};
    std::vector<int32_t> users;
    r.GetNoOfUser(p, users, false);
    return users;
  }

  testing::TTestRegistryHost host_;
  // Stands before texts_, which takes its address and feeds it the words of new texts.
  TLexiconRegistry lexicon_{dir_.string()};
  TTextRegistry texts_{rkText, &lexicon_, "text", dir_.string()};
  TTranslationRegistry translations_{"GERMAN", dir_.string()};
};

TEST(NextWord, CutsWordsAtEverySeparator) {
  // The literal "a\x7f" "b+c" is in two parts because a hexadecimal escape runs on as long as
  // digits follow, and b is one.
  struct Case {
    std::string text;
    std::vector<std::string> words;
  } cases[] = {
      {"  Hello, world!", {"Hello", "world"}},
      {"it's a well-known snake_case", {"it's", "a", "well-known", "snake_case"}},
      {"caf\xC3\xA9 na\xC3\xAFve", {"caf\xC3\xA9", "na\xC3\xAFve"}},
      {"tab\there\r\nnew;line(2)", {"tab", "here", "new", "line", "2"}},
      {"a\x7f" "b+c", {"a\x7f" "b", "c"}},
      {" ... ", {}},
  };
  for (const auto& c : cases) {
    std::string rest = c.text, word;
    std::vector<std::string> words;
    // The first call stands in the loop's start, so " ... " ends it before a word is stored.
    for (NextWord(rest, word); !word.empty(); NextWord(rest, word)) words.push_back(word);
    EXPECT_EQ(words, c.words) << c.text;
    // Separators behind the last word must be gone as well, since the lexicon's own loops run
    // until the rest is empty.
    EXPECT_TRUE(rest.empty()) << c.text;
  }
}

TEST_F(LexiconTranslationTest, LexiconFollowsTextsOnlyWhileCompiled) {
  CompileLexicon = false;
  texts_.AddMember("quiet words");
  // The text itself was added; only its words were not.
  EXPECT_EQ(lexicon_.IndexCount(), 0);

  CompileLexicon = true;
  const int32_t cat = texts_.AddMember("the cat and the dog");
  const int32_t bird = texts_.AddMember("the bird");
  // "the" stands twice in the first text, yet that text is listed once.
  EXPECT_EQ(Users(lexicon_, "the"), (std::vector<int32_t>{cat, bird}));
  EXPECT_EQ(Users(lexicon_, "dog"), std::vector<int32_t>{cat});
  // The index is in order of the names, so its first place, counted from 1, holds "and", a word of
  // the first text alone.
  EXPECT_EQ(lexicon_.GetUseCount(lexicon_.PositionAtIndex(1)), 1) << "and";

  // A deleted text leaves each of its words; words of no other text go.
  texts_.DeleteMember(cat, false);
  int32_t p = 0;
  EXPECT_FALSE(lexicon_.FindMember("dog", p));
  EXPECT_FALSE(lexicon_.FindMember("cat", p));
  EXPECT_EQ(Users(lexicon_, "the"), std::vector<int32_t>{bird});
  CompileLexicon = false;
  // The text goes while the flag is off, so "the" keeps a user that no longer exists.
  texts_.DeleteMember(bird, false);
  EXPECT_EQ(Users(lexicon_, "the"), std::vector<int32_t>{bird}) << "not compiling: the lexicon stays";
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(LexiconTranslationTest, TranslationsStandAtTheirTextsPositions) {
  const int32_t house = texts_.AddMember("house");
  const int32_t tree = texts_.AddMember("tree");
  EXPECT_EQ(GetTranslation(house), "???");
  EXPECT_FALSE(IsTranslated(house));

  // With position 0 the text is found by its name; "tree" exists, so its own position comes back
  // and no second text is made.
  EXPECT_EQ(ReplaceTranslation(texts_, 0, "tree", "Baum"), tree);
  EXPECT_GE(translations_.CountMemberRecords(), tree) << "filled up to the text's position";
  EXPECT_EQ(GetTranslation(tree), "Baum");
  EXPECT_TRUE(IsTranslated(tree));
  EXPECT_EQ(GetTranslation(house), "???") << "a filler member reads as no translation";

  // A new text is added; names may repeat.
  const int32_t wood = ReplaceTranslation(texts_, 0, "wood tree", "Baum");
  EXPECT_GT(wood, 0);
  // Two texts share one translation: unlike in the other registries, the equal name is not made
  // unique.
  EXPECT_EQ(GetTranslation(wood), "Baum");
  EXPECT_EQ(GetTranslation(tree), "Baum");

  // "?" counts as none and deletes the translation.
  ReplaceTranslation(texts_, 0, "wood tree", "?");
  EXPECT_EQ(GetTranslation(wood), "???");
  EXPECT_TRUE(translations_.IsMemberDeleted(wood));

  // A deleted text takes its translation with it.
  texts_.DeleteMember(tree, false);
  EXPECT_TRUE(translations_.IsMemberDeleted(tree));
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(LexiconTranslationTest, UntranslatedMembersBecomeASubset) {
  const int32_t a = texts_.AddMember("alpha");
  texts_.AddMember("beta");
  const int32_t c = texts_.AddMember("gamma");
  ReplaceTranslation(texts_, 0, "beta", "Beta");
  // Fills subset 2 without being relied on to switch to it; the test does that itself before
  // reading places in the index.
  SelectUntranslated(texts_, 2);
  texts_.SetSubset(2);
  ASSERT_EQ(texts_.SubsetCount(2), 2);
  EXPECT_EQ(texts_.PositionAtIndex(1), a);
  EXPECT_EQ(texts_.PositionAtIndex(2), c);
  const std::string unt = TTempFolder::Read(dir_ / "registry" / "text.UNT");
  // Two positions of four bytes each: the translated "beta" is not among them.
  ASSERT_EQ(unt.size(), 8u);
  int32_t first;
  // Copied out, because the bytes of a string need not be aligned for a 32-bit integer.
  std::memcpy(&first, unt.data(), 4);
  EXPECT_EQ(first, a);
}

TEST_F(LexiconTranslationTest, BrowsingAWordsTextsCollectsTheirElements) {
  CompileLexicon = true;
  // The second argument is the element using the text; these numbers are what the browse has to
  // end with, not the positions of the texts.
  texts_.AddItem("red apple", 11);
  texts_.AddItem("red rose", 12);
  texts_.AddItem("green leaf", 13);
  CompileLexicon = false;
  host_.Subsets = (dir_ / "subsets").string();
  fs::create_directories(host_.Subsets);
  int32_t red = 0;
  ASSERT_TRUE(lexicon_.FindMember("red", red));
  EXPECT_TRUE(lexicon_.BrowseWordUsers(red));
  const std::string file = (dir_ / "subsets" / "lexicon.sub").string();
  // The log holds a single entry, so the browser was opened once and on the file just written.
  EXPECT_EQ(host_.Log, std::vector<std::string>{"browse " + file});
  const std::string elements = TTempFolder::Read(file);
  // Elements 11 and 12 at four bytes each; 13 uses a text without "red".
  ASSERT_EQ(elements.size(), 8u);
  int32_t e[2];
  std::memcpy(e, elements.data(), 8);
  EXPECT_EQ(e[0], 11);
  EXPECT_EQ(e[1], 12);
  // The subset made for browsing must not stay selected in the text registry.
  EXPECT_EQ(texts_.CurrentSubset(), 0);
}

}  // namespace
}  // namespace kv
