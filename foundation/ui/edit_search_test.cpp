/*
 * Checks on real Qt widgets that searching moves the selection from match to match, and that
 * replacing everything ends and can be undone at once. The search test is a sequence in which each
 * call starts from the selection left by the one before, so its order matters.
 */
#include "foundation/ui/edit_search.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kv {
namespace {

TEST(EditSearch, SearchesFromTheSelectionAndSelectsTheMatch) {
  QLineEdit line("one two one");
  line.setCursorPosition(0);
  EXPECT_TRUE(SearchInControl(&line, "ONE", soDown));
  EXPECT_EQ(line.selectionStart(), 0);
  EXPECT_EQ(line.selectedText(), "one");
  // The first "one" is selected now, so the search starts behind it and finds the one at 8.
  EXPECT_TRUE(SearchInControl(&line, "one", soDown));
  EXPECT_EQ(line.selectionStart(), 8);
  EXPECT_FALSE(SearchInControl(&line, "one", soDown));
  EXPECT_EQ(line.selectionStart(), 8) << "no match leaves the selection";
  // Without soDown the search runs backward, from 8 to the match at 0.
  EXPECT_TRUE(SearchInControl(&line, "one", 0));
  EXPECT_EQ(line.selectionStart(), 0) << "backward from the selection";
  EXPECT_FALSE(SearchInControl(&line, "", soDown));
  QLineEdit empty;
  EXPECT_FALSE(SearchInControl(&empty, "a", soDown));

  QPlainTextEdit plain("Été\nété");
  // The pattern is in the stored single-byte form. Matching case rules out the capitalised word,
  // leaving the one at 4, behind three letters and the line break.
  EXPECT_TRUE(SearchInControl(&plain, "\xE9t\xE9", soDown | soMatchCase));
  EXPECT_EQ(plain.textCursor().selectionStart(), 4);
  QTextEdit rich;
  rich.setHtml("<p>cat</p><p>concatenate <b>cat</b></p>");
  EXPECT_TRUE(SearchInControl(&rich, "cat", soDown | soWholeWord));
  EXPECT_EQ(rich.textCursor().selectedText(), "cat");
  // "cat" and its paragraph break take 0 to 3, "concatenate" and a blank 4 to 15.
  EXPECT_EQ(rich.textCursor().selectionStart(), 16) << "the word at the start is skipped";
}

TEST(EditSearch, ReplaceAllEndsAndIsOneUndoStep) {
  const struct {
    const char* Text;
    const char* Find;
    const char* Replacement;
    TSearchOptions Types;
    const char* Result;
    bool Replaced;
  } cases[] = {
      {"aaa", "a", "ab", 0, "ababab", true},
      {"aaa", "", "x", 0, "aaa", false},
      {"Cat concatenate cat", "cat", "dog", soWholeWord, "dog concatenate dog", true},
      {"Cat cat", "cat", "dog", soMatchCase, "Cat dog", true},
      {"none", "x", "y", 0, "none", false},
  };
  for (const auto& c : cases) {
    QTextEdit editor;
    editor.setPlainText(c.Text);
    EXPECT_EQ(ReplaceAllInRichEdit(&editor, c.Find, c.Replacement, c.Types), c.Replaced) << c.Text;
    EXPECT_EQ(editor.toPlainText().toStdString(), c.Result) << c.Text;
    if (c.Replaced) {
      // A single undo must bring back the whole text, even after the three replacements in "aaa".
      editor.undo();
      EXPECT_EQ(editor.toPlainText().toStdString(), c.Text) << "one undo takes every replacement back";
    }
  }
}

}  // namespace
}  // namespace kv
