#pragma once
// Texts nested far deeper or repeating a construct far longer than any
// reader of the program takes in time growing faster than their size, and
// the depth Qt's text document shows of a page: the level of its deepest
// list and the number of tables its deepest cell stands in. Tests, fuzz
// targets and benchmarks share them.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <string>

namespace kv::testing {

// unit, n times over.
inline std::string Repeated(const std::string& unit, size_t n) {
  std::string out;
  out.reserve(unit.size() * n);
  for (size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// levels lists each in the item of the one before; item i says "wi", the
// deepest item "bottom".
inline std::string NestedLists(int levels) {
  std::string page;
  for (int i = 0; i < levels; ++i) page += "<ul><li>w" + std::to_string(i);
  return page + "<ul><li>bottom";
}

// levels tables each in the cell of the one before, cell i saying "ti".
inline std::string NestedTables(int levels) {
  std::string page;
  for (int i = 0; i < levels; ++i) page += "<table><tr><td>t" + std::to_string(i);
  return page;
}

inline int DeepestListLevel(const QTextDocument& document) {
  int deepest = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    if (const QTextList* list = block.textList()) deepest = std::max(deepest, list->format().indent());
  return deepest;
}

inline int DeepestTableLevel(const QTextDocument& document) {
  int deepest = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    int tables = 0;
    for (QTextFrame* frame = QTextCursor(block).currentFrame(); frame; frame = frame->parentFrame())
      if (qobject_cast<QTextTable*>(frame)) ++tables;
    deepest = std::max(deepest, tables);
  }
  return deepest;
}

// The text of a document as a person reads it: without the zero-width
// spaces that break a long run for Qt's layout.
inline QString ReadText(const QTextDocument& document) { return document.toPlainText().remove(QChar(0x200B)); }

// The longest run of characters without a break opportunity that Qt's
// layout gets of the document, and its longest paragraph (in characters,
// and in UTF-16 units).
inline int LongestRun(const QTextDocument& document) {
  int longest = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    int run = 0;
    for (const QChar c : block.text()) {
      if (c.isLowSurrogate()) continue;  // the rest of a character
      if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x200B) || c == QChar::LineSeparator) run = 0;
      else longest = std::max(longest, ++run);
    }
  }
  return longest;
}

inline int LongestParagraph(const QTextDocument& document) {
  int longest = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    longest = std::max(longest, block.length() - 1);
  return longest;
}

}  // namespace kv::testing
