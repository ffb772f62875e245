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
      // An entity is one character: the search meets it whole, as the
      // character it stands for, never its name.
      {"R&amp;D", "amp", "volt", 0, "R&amp;D", 0},
      {"<p>R&amp;D amplifier</p>", "amp", "volt", 0, "<p>R&amp;D voltlifier</p>", 1},
      {"&lt;b&gt; a&nbsp;b &#65; x&bogus;y", "lt", "X", 0, "&lt;b&gt; a&nbsp;b &#65; x&bogus;y", 0},
      {"a&nbsp;b nbsp", "nbsp", "sp", 0, "a&nbsp;b sp", 1},
      {"x&bogus;y", "bogus", "z", 0, "x&bogus;y", 0},
      {"x&#0;y &#", "0", "z", 0, "x&#0;y &#", 0},
      // Named, decimal and hexadecimal references of one character.
      {"caf&eacute; caf&#233; caf&#xE9;", "caf\xE9", "tea", 0, "tea tea tea", 3},
      {"&#65;&#x62;C", "abc", "x", 0, "x", 1},
      {"a&amp;b a&#38;b", "a&b", "+", 0, "+ +", 2},
      // A page in UTF-8 is read as UTF-8; a replacement's character beyond
      // ASCII is written as its reference, right in either encoding.
      {"caf\xC3\xA9!", "caf\xE9", "x", 0, "x!", 1},
      {"tea", "tea", "caf\xE9", 0, "caf&#233;", 1},
      // A tag inside the occurrence keeps its place, an entity is replaced whole.
      {"b<i>&eacute;</i>e", "b\xE9" "e", "xyz", 0, "x<i>y</i>z", 1},
      // Quoted attribute values may hold ">"; comments and style sheets are no text.
      {"<a title=\"1>2 abc\">abc</a>", "abc", "d", 0, "<a title=\"1>2 abc\">d</a>", 1},
      {"<a title='x>abc' href=abc>abc</a>", "abc", "d", 0, "<a title='x>abc' href=abc>d</a>", 1},
      {"<!-- a > abc -->abc", "abc", "d", 0, "<!-- a > abc -->d", 1},
      {"<STYLE>p.abc {}</STYLE><p class=abc>abc</p>", "abc", "d", 0,
       "<STYLE>p.abc {}</STYLE><p class=abc>d</p>", 1},
      {"<script>abc<b>abc</b></script>abc", "abc", "d", 0, "<script>abc<b>abc</b></script>d", 1},
      {"<style>abc", "abc", "d", 0, "<style>abc", 0},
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
