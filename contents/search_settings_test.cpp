// The saved search definitions of search.ini.
#include "contents/search_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/collection_access.h"
#include "platform/ini_file.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// Gives each test a search.ini path in a temporary folder, scripted message boxes and full access.
// Folder must be declared before Definitions, because members are built in order and Path() reads
// Folder.
class SearchDefinitions : public ::testing::Test {
 protected:
  std::string Path() const { return (Folder.Path() / "search.ini").string(); }
  TTempFolder Folder;
  testing::TScriptedMessageBox Box;
  TAccessModeGuard access_{amFullAccess};
  TSearchDefinitions Definitions{Path()};
};

TEST_F(SearchDefinitions, ADefinitionReadsBackAsSavedAndTheListStaysSorted) {
  TSearchDefinition saved;
  saved.SearchText = "Straße";
  saved.MustFind = {"été", "Ω"};
  saved.MayFind = {"one"};
  saved.MustNotFind = {"two", "three"};
  saved.CaseSensitive = true;
  saved.MatchWords = true;
  ASSERT_TRUE(Definitions.Save("Zoology", saved));
  ASSERT_TRUE(Definitions.Save("Last used", TSearchDefinition{}));
  ASSERT_TRUE(Definitions.Save("Zoology", saved));  // listed once
  EXPECT_EQ(Definitions.List(), (std::vector<std::string>{"Last used", "Zoology"}));
  TSearchDefinition read;
  // A phrase left in the target shows that Load replaces the lists rather than adding to them.
  read.MayFind = {"left over"};
  ASSERT_TRUE(Definitions.Load("Zoology", read));
  EXPECT_EQ(read.SearchText, saved.SearchText);
  EXPECT_EQ(read.MustFind, saved.MustFind);
  EXPECT_EQ(read.MayFind, saved.MayFind);
  EXPECT_EQ(read.MustNotFind, saved.MustNotFind);
  EXPECT_TRUE(read.CaseSensitive && read.MatchWords);
  EXPECT_FALSE(Definitions.Load("Botany", read));
  // The file as another writer left it: unsorted, a gap ends a list.
  {
    // The block ends this writer's life before the definitions are read again.
    TIniFile ini(Path());
    // Two names are stored so far, so "Def 3" continues the numbering, although "Alpha" sorts
    // first.
    ini.WriteString("Search definitions", "Def 3", "Alpha");
    // The saved list fills numbers 1 and 2. Reading stops at the missing 3 and never reaches 4.
    ini.WriteString("Zoology", "Must find 4", "after the gap");
  }
  EXPECT_EQ(Definitions.List(), (std::vector<std::string>{"Alpha", "Last used", "Zoology"}));
  ASSERT_TRUE(Definitions.Load("Zoology", read));
  EXPECT_EQ(read.MustFind, saved.MustFind);
}

TEST_F(SearchDefinitions, DeletingAsksAndTheListSectionCannotBeOverwritten) {
  ASSERT_TRUE(Definitions.Save("Plants", TSearchDefinition{}));
  // The first answer also names the question expected; refusing must leave the definition listed.
  Box.Answer(mrNo, "Delete \"Plants\"?");
  EXPECT_FALSE(Definitions.Delete("Plants"));
  EXPECT_EQ(Definitions.List().size(), 1u);
  Box.Answer(mrYes);
  EXPECT_TRUE(Definitions.Delete("Plants"));
  EXPECT_TRUE(Definitions.List().empty());
  EXPECT_FALSE(TIniFile(Path()).SectionExists("Plants"));
  ASSERT_TRUE(Definitions.Save("Plants", TSearchDefinition{}));
  // Differs from the list's section name only in case and must still be refused.
  EXPECT_FALSE(Definitions.Save("search DEFINITIONS", TSearchDefinition{}));
  EXPECT_EQ(Definitions.List(), std::vector<std::string>{"Plants"});
  EXPECT_FALSE(Definitions.Save("A]B", TSearchDefinition{}));
  // The two refused saves report one error each; the deletion answered with No reports none.
  EXPECT_EQ(Box.Errors().size(), 2u);
}

TEST_F(SearchDefinitions, ALineBreakInsideAValueReadsAsTheBlankItIsSavedAs) {
  // Binary mode writes the lone carriage returns unchanged. "May find 2" holds nothing but one,
  // which turns into a blank, is trimmed away and ends the list after "c d".
  std::ofstream(Path(), std::ios::binary) << "[Search definitions]\r\nDef 1=Cut\r\n[Cut]\r\n"
                                             "Search string=a\rb\r\nMay find 1=c\rd\r\nMay find 2=\r\r\n";
  TSearchDefinition read;
  ASSERT_TRUE(Definitions.Load("Cut", read));
  EXPECT_EQ(read.SearchText, "a b");
  EXPECT_EQ(read.MayFind, std::vector<std::string>{"c d"});
  ASSERT_TRUE(Definitions.Save("Cut", read));
  TSearchDefinition again;
  ASSERT_TRUE(Definitions.Load("Cut", again));
  EXPECT_EQ(again.SearchText, read.SearchText);
  EXPECT_EQ(again.MayFind, read.MayFind);
}

TEST_F(SearchDefinitions, AReadOnlyCollectionGetsNoFile) {
  // Overrides the fixture's full access for the length of this test.
  TAccessModeGuard readOnly{amReadOnly};
  EXPECT_FALSE(Definitions.Save("Last used", TSearchDefinition{}));
  EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST(SearchPattern, TheFindTextLeadsTheMayFindPhrasesFoldedUnlessCaseSensitive) {
  TSearchDefinition d;
  d.MultiTerm = true;
  d.SearchText = "été";
  // The second phrase equals the folded find text, so it has to move to the front instead of
  // appearing twice.
  d.MayFind = {"x", "ÉTÉ"};
  d.MustNotFind = {"ω"};
  PrepareSearchPattern(d);
  EXPECT_EQ(d.SearchPattern, "ÉTÉ");
  EXPECT_EQ(d.MayFind, (std::vector<std::string>{"ÉTÉ", "X"}));
  EXPECT_EQ(d.MustNotFind, std::vector<std::string>{"Ω"});
  TSearchDefinition empty;
  empty.MultiTerm = true;
  // With no find text the first phrase takes its place, already folded.
  empty.MayFind = {"first"};
  PrepareSearchPattern(empty);
  EXPECT_EQ(empty.SearchText, "FIRST");
}

}  // namespace
}  // namespace kv
