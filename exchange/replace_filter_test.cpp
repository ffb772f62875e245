// Replace filters: every section and option over .flt texts, the table
// limit and a file that cannot be read.
#include <gtest/gtest.h>

#include <sstream>

#include "exchange/replace_filter.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// Checks the replace filter in three ways: a table of texts run through FilterString, the tables
// and flags left after parsing, and loading from real files. The first two build their filter from
// a string through FilterOf, the last writes files to a temporary folder. Each test sets up a
// scripted message box first, so that errors and warnings raised by the filter can be compared as
// text.
TReplaceFilter FilterOf(const std::string& flt) {
  TReplaceFilter f;
  std::istringstream in(flt);
  f.LoadFrom(in);
  return f;
}

// Changed is separate from Expected because collecting a comment counts as a change: "a {note} b"
// stays as it is, yet the result is true.
struct TFilterCase {
  const char* Name;
  std::string Filter;
  std::string Text;
  bool CutToEnd;
  std::string Expected;
  std::string Comment;
  bool Changed;
};

TEST(ReplaceFilter, CutsReplacesAndCollectsAsTheFileSays) {
  testing::TScriptedMessageBox box;
  // Some results need care: cutting foo from "a foo b foo" leaves two blanks in the middle while
  // the end is trimmed; A to B and then B to C turns "A" into "C"; and "a-a" with a to aa becomes
  // "aa-a", only the first find being replaced.
  const std::vector<TFilterCase> cases = {
      {"cut every occurrence", "[CUT]\nfoo\n", "a foo b foo", true, "a  b", "", true},
      {"cut into the comment", "[cut]\nfoo COMMENT\n", "xfooyfoo", true, "xy", "foo | foo", true},
      {"delimited block removed, blanks joined", "[DELIMITERS]\n( )\n", "keep (DROP) this", true, "keep this", "",
       true},
      {"delimiters compare without case", "[DELIMITERS]\n<B> </B>\n", "x<b>bold</b>y", true, "xy", "", true},
      {"unclosed start cuts to the end", "[DELIMITERS]\n( )\n", "keep (drop", true, "keep", "", true},
      {"unclosed start left when not cutting to the end", "[DELIMITERS]\n( )\n", "keep (drop", false, "keep (drop",
       "", false},
      {"delimited span to the comment, text kept", "[DELIMITERS]\n{ } comment\n", "a {note} b", true, "a {note} b",
       "note", true},
      {"pairs in file order", "[REPLACE]\nA B\nB C\n", "A", true, "C", "", true},
      {"a replacement holding its find text is not replaced again", "[REPLACE]\na aa\n", "a-a", true, "aa-a", "",
       true},
      {"character codes and quoted tokens", "[REPLACE]\n#13 ' '\n#$41 x\n'old text' 'new text'\n",
       "old text\rA", true, "new text x", "", true},
      {"missing replacement removes", "[REPLACE]\nzap\n", "zapped", true, "ped", "", true},
      {"REVERSE swaps whole pairs", "[OPTIONS]\nreverse\n[REPLACE]\nshort 'a replacement longer than twenty'\n",
       "a replacement longer than twenty!", true, "short!", "", true},
      {"ends trimmed after a change", "[CUT]\n~\n", "| ~ text ~ |", true, "text", "", true},
      {"include, exclude and other options change nothing", "[INCLUDE]\na b\n[EXCLUDE]\nb\n[OPTIONS]\nSLIM\nNO-WAV\n",
       "a b", true, "a b", "", false},
      {"an empty filter changes nothing", "", "text", true, "text", "", false},
  };
  for (const TFilterCase& c : cases) {
    // A new filter for each case, because the section in force would carry over from the case
    // before.
    const TReplaceFilter f = FilterOf(c.Filter);
    // The comment must start empty, as FilterString appends to it.
    std::string s = c.Text, comment;
    EXPECT_EQ(f.FilterString(s, c.CutToEnd, comment), c.Changed) << c.Name;
    EXPECT_EQ(s, c.Expected) << c.Name;
    EXPECT_EQ(comment, c.Comment) << c.Name;
  }
  EXPECT_TRUE(box.Errors().empty()) << testing::JoinedLines(box.Errors());
}

TEST(ReplaceFilter, SectionsOptionsAndWarningsAreKept) {
  testing::TScriptedMessageBox box;
  const TReplaceFilter f = FilterOf(
      "; before any section: an include entry\n[Include]\nnotes.txt more\n[EXCLUDE]\n  whole line  \n"
      "[OPTIONS]\nFULL\nRESET\nORDATA\nNO-WAV\nNO-BMP\nKEEP-NULL\n[REPLACE]\nA B\nB C\n[CUT]\nD\n[DELIMITERS]\nx\n");
  // Entries before any section header go to Include, the initial section. Only the first token of
  // a line is kept: "notes.txt more" gives "notes.txt".
  EXPECT_EQ(f.Include, (std::vector<std::string>{";", "notes.txt"}));
  // Unlike Include, Exclude keeps the line whole, outer blanks included.
  EXPECT_EQ(f.Exclude, (std::vector<std::string>{"  whole line  "}));
  EXPECT_EQ(f.Slim, 0);
  // Five flags of 1 each; the sum would drop if one option were not recognized.
  EXPECT_EQ(f.Reset + f.OrData + f.NoWav + f.NoBmp + f.KeepNull, 5);
  EXPECT_EQ(f.Reverse, 0);
  // Two pairs from [REPLACE] and one from [CUT] share this table.
  EXPECT_EQ(f.Replace.size(), 3u);
  EXPECT_TRUE(f.Delimiters.empty()) << "a delimiter needs both texts";
  // Fatal on a mismatch, since the next line reads element 0.
  ASSERT_EQ(box.Informations().size(), 1u);
  // The numbers count the replace entries, not the lines of the file, where this pair stands much
  // further down.
  EXPECT_EQ(box.Informations()[0], "Warning! Futile conversion\r\nA->B->C\r\nLines: 1 and 2");
  EXPECT_EQ(ReportFilterChanges(0), "Nothing changed");
  EXPECT_EQ(ReportFilterChanges(1), "1 registry member has been modified");
  EXPECT_EQ(ReportFilterChanges(3), "3 registry members have been modified");
}

TEST(ReplaceFilter, TablesStopAtTheirLimitAndAnUnreadableFileIsReported) {
  testing::TScriptedMessageBox box;
  std::string flt = "[CUT]\n";
  // Makes cut0 to cut131, two more than the table holds.
  for (int i = 0; i < 132; ++i) flt += "cut" + std::to_string(i) + "\n";
  TTempFolder folder;
  const std::string file = (folder.Path() / "many.flt").string();
  TTempFolder::Write(file, flt);
  TReplaceFilter f;
  ASSERT_TRUE(f.LoadFilter(file));
  EXPECT_EQ(f.Replace.size(), TReplaceFilter::MaxEntries);
  EXPECT_EQ(f.Replace.back().Find, "cut129");
  // One message for each refused entry: 132 - 130 = 2. The load itself still succeeds.
  EXPECT_EQ(box.Errors(), std::vector<std::string>(2, "Too many filter strings\r\n(max=130)"));
  // A new load replaces the tables.
  TTempFolder::Write(file, "[REPLACE]\nx y\n");
  ASSERT_TRUE(f.LoadFilter(file));
  EXPECT_EQ(f.Replace.size(), 1u);
  // Drops the two limit errors, so that the count below covers the missing file alone.
  box.Clear();
  const std::string missing = (folder.Path() / "none.flt").string();
  EXPECT_FALSE(f.LoadFilter(missing));
  ASSERT_EQ(box.Errors().size(), 1u);
  // A starts-with test: what follows the file name in the message is left open.
  EXPECT_EQ(box.Errors()[0].rfind("Cannot load filter\r\n" + missing, 0), 0u);
}

}  // namespace
}  // namespace kv
