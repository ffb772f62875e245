#include "foundation/html_replace.h"

#include <gtest/gtest.h>

#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

TEST(ReplaceInHTML, ChangesOnlyTheTextBetweenTags) {
  struct Case {
    const char *source, *find, *replace;
    uint32_t flags;
    const char* result;
    int count;
  } cases[] = {
      // A tag inside the occurrence keeps its place between the replacement's characters.
      {"ab<b>c</b>", "abc", "XYZ", 0, "XY<b>Z</b>", 1},
      {"x a<i>b</i>c y", "abc", "Q", 0, "x Q<i></i> y", 1},
      {"<p>ab</p>", "ab", "xyz", 0, "<p>xyz</p>", 1},
      {"abc", "abc", "x", 0, "x", 1},
      // The text between tags holds entities; so do the search and the replacement.
      {"a&amp;b", "a&b", "<c>", 0, "&lt;c&gt;", 1},
      {"a&b", "a&b", "c", 0, "a&b", 0},
      // Attribute values and tag names are no text.
      {"<a href=\"abc\">abc</a>", "abc", "d", 0, "<a href=\"abc\">d</a>", 1},
      {"<abc>", "abc", "d", 0, "<abc>", 0},
      // Case: only a to z fold, and only without match case.
      {"ABC abc", "abc", "x", 0, "x x", 2},
      {"ABC abc", "abc", "x", hfMatchCase, "ABC x", 1},
      {"\xC9t\xE9", "\xE9t\xE9", "x", 0, "\xC9t\xE9", 0},
      // Repeated and overlapping occurrences: leftmost first, none twice.
      {"aaa", "aa", "X", 0, "Xa", 1},
      {"aaaa", "aa", "X", 0, "XX", 2},
      {"ababc", "abc", "-", 0, "ab-", 1},
      {"", "abc", "x", 0, "", 0},
      {"abc", "", "x", 0, "abc", 0},
      {"ab", "abc", "x", 0, "ab", 0},
  };
  for (const auto& c : cases) {
    std::string result = "unchanged";
    EXPECT_EQ(ReplaceInHTML(c.source, c.find, c.replace, result, c.flags), c.count) << c.source << " / " << c.find;
    EXPECT_EQ(result, c.result) << c.source << " / " << c.find;
  }
}

TEST(ReplaceInHTML, FileIsRewrittenOnlyWithAReplacementAndAMissingFileIsReported) {
  testing::TScriptedMessageBox box;
  TTempFolder folder;
  const std::string page = folder / "page.htm";
  TTempFolder::Write(page, "<p>one <b>t</b>wo</p>");
  EXPECT_EQ(ReplaceInHTMLFile(page, "two", "2", 0), 1);
  EXPECT_EQ(TTempFolder::Read(page), "<p>one <b>2</b></p>");
  EXPECT_EQ(ReplaceInHTMLFile(page, "three", "3", 0), 0);
  EXPECT_EQ(TTempFolder::Read(page), "<p>one <b>2</b></p>");
  EXPECT_TRUE(box.Errors().empty());

  EXPECT_EQ(ReplaceInHTMLFile(folder / "missing.htm", "a", "b", 0), -1);
  ASSERT_EQ(box.Errors().size(), 1u);
  EXPECT_EQ(box.Errors()[0].rfind("Error replacing texts in an HTML file\r\n" + (folder / "missing.htm"), 0), 0u);
}

}  // namespace
}  // namespace kv
