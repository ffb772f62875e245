// The search engine on a collection with real registry files: the scan of
// the names file across read borders, whole words, case on decoded
// characters, subsets, renamed members, multi-term searches and sifting.
#include "contents/search_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "collection/item_texts.h"
#include "contents/registry_scan.h"
#include "foundation/collection_access.h"
#include "foundation/queue.h"
#include "registries/registry.h"
#include "registries/registry_factory.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

class SearchEngine : public ::testing::Test {
 protected:
  SearchEngine() { EXPECT_TRUE(S.Open()); }
  ~SearchEngine() override { SearchSettings = {}; }

  // An item whose question is the text.
  int32_t Item(const std::string& text) {
    const int32_t e = S.AddElement(etItem, 1, text);
    TItemTexts texts;
    SetItemTexts(texts, text, "answer");
    S.Db.BuildComponentsFromTexts(e, texts);
    return e;
  }
  TRegistry& Texts() { return dynamic_cast<TRegistry&>(*S.Db.GetRegistry(rkText)); }
  int32_t Member(const std::string& text) {
    int32_t p = 0;
    EXPECT_TRUE(Texts().FindMember(text, p)) << text;
    return p;
  }
  std::set<int32_t> Found(const std::string& text, bool caseSensitive = false, bool words = false) {
    SearchSettings = {};
    SearchSettings.SearchText = text;
    SearchSettings.CaseSensitive = caseSensitive;
    SearchSettings.MatchWords = words;
    EXPECT_TRUE(Engine.RunEngine(true));
    return Result();
  }
  std::set<int32_t> Result() {
    TQueue q(Engine.ResultFile(), false);
    std::set<int32_t> out;
    for (int32_t i = 1; i <= q.Count(); ++i) out.insert(q.GetItem(i));
    return out;
  }

  TRegistryFactory Factory;
  testing::TScratchCollection S{0, &Factory};
  TAccessModeGuard access_{amFullAccess};
  TSearchEngine Engine{S.Db};
};

TEST_F(SearchEngine, FindsWholeWordsAndFoldsCaseOnTheDecodedCharacters) {
  const int32_t catDog = Item("CAT, DOG"), catalog = Item("CATALOG"), cats = Item("CAT'S"),
                catLike = Item("CAT-LIKE"), wildcat = Item("the wildcat"), summer = Item("Été à Paris"),
                shout = Item("ÉTÉ"), hot = Item("un été chaud"), sisyphus = Item("Ο ΣΊΣΥΦΟΣ"),
                divide = Item("6 ÷ 3");
  struct Case {
    const char* Text;
    bool CaseSensitive, Words;
    std::set<int32_t> Expected;
  } cases[] = {
      {"cat", false, false, {catDog, catalog, cats, catLike, wildcat}},
      // The apostrophe and the hyphen belong to words.
      {"cat", false, true, {catDog}},
      {"cat", true, false, {wildcat}},
      {"été", false, false, {summer, shout, hot}},
      {"été", true, false, {hot}},
      {"ÉTÉ", false, true, {summer, shout, hot}},
      // Greek is stored as UTF-8: folded as characters, not bytes.
      {"σίσυφος", false, false, {sisyphus}},
      // Clearing bit 5 of bytes would make "÷" of "×".
      {"×", false, false, {}},
      {"÷", false, false, {divide}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Found(c.Text, c.CaseSensitive, c.Words), c.Expected) << c.Text << " " << c.CaseSensitive << c.Words;
    EXPECT_EQ(Engine.NothingFound(), c.Expected.empty()) << c.Text;
  }
}

TEST_F(SearchEngine, EveryReadBorderFindsTheSameMembersAndALongMemberEnds) {
  for (int i = 0; i < 12; ++i) Item("filler number " + std::to_string(i) + " needle " + std::string(i, 'x'));
  const std::string longText = std::string(300, 'y') + " needle at the end";
  const int32_t longItem = Item(longText);
  TRegistryScanRequest request;
  request.Pattern = "NEEDLE";
  const auto all = ScanRegistry(Texts(), request).Positions;
  ASSERT_EQ(all.size(), 13u);
  EXPECT_NE(std::find(all.begin(), all.end(), Member(longText)), all.end());
  (void)longItem;
  // Every read size cuts the file in other places, the long member always
  // across several reads.
  for (size_t chunk = 8; chunk <= 120; ++chunk) {
    request.ChunkSize = chunk;
    EXPECT_EQ(ScanRegistry(Texts(), request).Positions, all) << chunk;
  }
}

TEST_F(SearchEngine, OnlyTheSearchedSubsetAndTheMembersOwnTextsAreFound) {
  Item("red apple");
  Item("green apple");
  Item("ripe pear");
  Texts().StoreSubset(2, {Member("green apple")});
  TRegistryScanRequest request;
  request.Pattern = "APPLE";
  request.Subset = 2;
  EXPECT_EQ(ScanRegistry(Texts(), request).Positions, std::vector<int32_t>{Member("green apple")});
  // A renamed member leaves its old entry in the names file: not found by it.
  const int32_t pear = Member("ripe pear");
  Texts().RenameMember(pear, "ripe quince", false);
  request.Subset = 0;
  request.Pattern = "PEAR";
  EXPECT_TRUE(ScanRegistry(Texts(), request).Positions.empty());
  request.Pattern = "QUINCE";
  EXPECT_EQ(ScanRegistry(Texts(), request).Positions, std::vector<int32_t>{pear});
}

TEST_F(SearchEngine, HitsBecomeTheNextSubsetWithNameOrderKeysAndARegistrySearchIsSortedByThem) {
  Item("zebra b");
  Item("zebra a");
  Item("zebra c");
  const int32_t a = Member("zebra a"), b = Member("zebra b"), c = Member("zebra c");
  const std::string subset = Texts().GetSubsetFileName(1).string(), keyFile = Texts().GetFileStem() + ".ord";
  const auto values = [](const std::string& file) {
    TQueue q(file, false);
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= q.Count(); ++i) out.push_back(q.GetItem(i));
    return out;
  };
  // An element search leaves the hits in the order of the names file, each
  // with a key that is larger the earlier its name comes.
  EXPECT_EQ(Found("zebra").size(), 3u);
  EXPECT_EQ(values(subset), (std::vector<int32_t>{b, a, c}));
  const std::vector<int32_t> keys = values(keyFile);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_GT(keys[1], keys[0]);
  EXPECT_GT(keys[0], keys[2]);
  EXPECT_LE(keys[1], Texts().HighestPosition());
  EXPECT_EQ(Texts().CurrentSubset(), 0);
  // A registry search sorts the subset by the keys, shows it and drops them.
  SearchSettings = {};
  SearchSettings.SearchText = "zebra";
  EXPECT_TRUE(Engine.RunEngine(false));
  EXPECT_EQ(values(subset), (std::vector<int32_t>{a, b, c}));
  EXPECT_FALSE(std::filesystem::exists(keyFile));
  EXPECT_EQ(Texts().CurrentSubset(), 1);
  EXPECT_EQ(Texts().PositionAtIndex(1), a);
}

TEST_F(SearchEngine, MultiTermSearchesAddMayFindAndSiftByMustAndMustNot) {
  const int32_t cat = Item("a cat"), dog = Item("a dog"), both = Item("a cat and a dog"), bird = Item("a bird");
  struct Case {
    std::vector<std::string> Must, May, MustNot;
    std::set<int32_t> Expected;
  } cases[] = {
      {{}, {"cat", "bird"}, {}, {cat, both, bird}},
      {{}, {"cat", "bird"}, {"dog"}, {cat, bird}},
      // Must-find phrases ignore the May-find ones.
      {{"cat", "dog"}, {"bird"}, {}, {both}},
      {{"dog"}, {}, {"cat"}, {dog}},
      {{}, {"fish", "bird"}, {}, {bird}},
  };
  for (const Case& c : cases) {
    SearchSettings = {};
    SearchSettings.MultiTerm = true;
    SearchSettings.MustFind = c.Must;
    SearchSettings.MayFind = c.May;
    SearchSettings.MustNotFind = c.MustNot;
    PrepareSearchPattern(SearchSettings);
    EXPECT_TRUE(Engine.RunEngine(true));
    EXPECT_EQ(Result(), c.Expected) << c.Must.size() << c.May.size() << c.MustNot.size();
  }
}

TEST_F(SearchEngine, ACancelledSiftKeepsOnlyThePassingElementsExaminedSoFar) {
  std::vector<int32_t> items;
  // Texts of their own: the result lists the users member by member.
  for (int i = 0; i < 60; ++i) items.push_back(Item((i % 2 ? "odd word " : "even word ") + std::to_string(i)));
  testing::TScriptedProgress progress;
  // The first poll of the sift passes; the second, at element 26, cancels.
  progress.CancelAfterPolls(1);
  SearchSettings = {};
  SearchSettings.MultiTerm = true;
  SearchSettings.MustFind = {"word"};
  SearchSettings.MustNotFind = {"odd"};
  PrepareSearchPattern(SearchSettings);
  // The scan of a small file polls nothing.
  Engine.RunEngine(true);
  std::set<int32_t> expected;
  for (int i = 0; i < 25; i += 2) expected.insert(items[i]);
  EXPECT_EQ(Result(), expected);
}

TEST(SearchText, IsCutAtACharacterBoundary) {
  const std::string euro = "\xE2\x82\xAC";  // three bytes
  struct Case {
    std::string Text;
    size_t Max;
    std::string Expected;
  } cases[] = {
      {"abc", 3, "abc"},
      {"abcd", 3, "abc"},
      {"ab" + euro, 3, "ab"},
      {"ab" + euro, 4, "ab"},
      {"ab" + euro, 5, "ab" + euro},
      {std::string(119, 'a') + "é", 120, std::string(119, 'a')},
  };
  for (const auto& c : cases) EXPECT_EQ(CutAtCharacter(c.Text, c.Max), c.Expected) << c.Text;
}

}  // namespace
}  // namespace kv
