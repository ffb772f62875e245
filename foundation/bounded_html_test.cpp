// Pages bounded before Qt's HTML reader takes them.
#include "foundation/bounded_html.h"

#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <string>

#include "foundation/html_sanitizer.h"
#include "testing/deep_pages.h"

namespace kv {
namespace {


size_t StartTags(const QString& html) {
  size_t n = 0;
  for (qsizetype i = 0; i + 1 < html.size(); ++i)
    if (html[i] == QLatin1Char('<') && html[i + 1].isLetter()) ++n;
  return n;
}

// Many elements side by side are closed by the reader one before the next
// (by their end tags, by the next paragraph, item, row or cell, or as
// elements without content): however many there are, nothing goes.
TEST(BoundedHtml, ElementsSideBySideStayHoweverMany) {
  const size_t n = 3 * MaxHtmlNesting;
  const std::pair<const char*, const char*> pages[] = {
      {"", "<p>a"},          {"", "<p>a<b>b<i>c<span>d"}, {"", "<ol><li>a<li>b<ul><li>c</ul></ol>"}, {"", "<ul><li>a</ul>"},
      {"<table>", "<tr><td>a<td>b"}, {"", "<td>a<b>b"},   {"<dl>", "<dt>a<dd>b"},  {"<select>", "<option>a"},
      {"", "<br>a"},         {"", "<img src=x.png>"},     {"", "<hr><meta>"},      {"", "<b>a</b><div>b</div>"},
      {"", "<div/>a"},       {"", "<!-- <b> -->a"},       {"", "<div><span>a</div>"},
  };
  for (const auto& [before, unit] : pages) {
    const QString page = QString::fromStdString(before + testing::Repeated(unit, n));
    EXPECT_EQ(BoundedHtml(page), page) << unit;
  }
}

// Pages nested beyond the bound keep every word and lose the start tags
// past the bound (a paragraph or item there closes no other to stand beside
// it); what follows the deep part, once closed, keeps its tags.
TEST(BoundedHtml, DeepPagesKeepTheirTextWithinTheBound) {
  const size_t n = 20000;
  for (const char* unit : {"<b>w", "<div>w", "<x>w", "<ul>w", "<center><p>w", "<dl><dd>a<div>w", "<blockquote>w",
                           "<p>a<div>w", "<li>a<b>w", "<p>a<h1>w", "<ul><li>w"}) {
    const std::string html = "<section>" + testing::Repeated(unit, n) + "</z></section><p><u>after</u>";
    const QString bounded = BoundedHtml(QString::fromStdString(html));
    EXPECT_LE(StartTags(bounded), MaxHtmlNesting + 2) << unit;
    EXPECT_GE(StartTags(bounded), MaxHtmlNesting / 2) << unit << ": not more than needed";
    QTextDocument document;
    document.setHtml(bounded);
    EXPECT_EQ(document.toPlainText().count(QLatin1Char('w')), qsizetype(n)) << unit;
    QTextCursor after = document.find(QStringLiteral("after"));
    ASSERT_FALSE(after.isNull()) << unit;
    EXPECT_TRUE(after.charFormat().fontUnderline()) << unit;
  }
}

// Nested lists show at most the bound's levels; nested tables, whose
// layout doubles its time with each level, at most the table bound; the
// cells of a table left out stay as text.
TEST(BoundedHtml, ListsAndTablesInQtsDocument) {
  QTextDocument lists;
  lists.setHtml(BoundedHtml(QString::fromStdString(testing::NestedLists(20000))));
  EXPECT_LE(testing::DeepestListLevel(lists), int(MaxHtmlNesting));
  EXPECT_GE(testing::DeepestListLevel(lists), int(MaxHtmlNesting / 4));
  EXPECT_TRUE(lists.toPlainText().contains(QStringLiteral("w19999")));
  EXPECT_TRUE(lists.toPlainText().contains(QStringLiteral("bottom")));

  QTextDocument tables;
  tables.setHtml(BoundedHtml(QString::fromStdString(testing::NestedTables(60) + "</td></tr></table>after")));
  EXPECT_EQ(testing::DeepestTableLevel(tables), int(MaxHtmlTableNesting));
  for (const char* cell : {"t0", "t7", "t8", "t59", "after"})
    EXPECT_TRUE(tables.toPlainText().contains(QLatin1String(cell))) << cell;

  // Tables side by side, and those made up for rows without one, are no
  // deeper than the tables they stand in.
  const QString sideBySide = QString::fromStdString(testing::Repeated("<table><tr><td>a</td></tr></table>", 40) +
                                                    testing::Repeated("<tr><td>b", 40));
  EXPECT_EQ(BoundedHtml(sideBySide), sideBySide);
}

// Qt's reader takes the items of one list in time growing with the square
// of their number: past a bound they go on as lines of the last item, every
// word kept.
TEST(BoundedHtml, LongListsGoOnAsLines) {
  for (const char* item : {"<li>w", "<li>w</li>"}) {
    QTextDocument document;
    document.setHtml(BoundedHtml(QString::fromStdString("<ul>" + testing::Repeated(item, 20000) + "</ul><p>after")));
    const QTextList* list = document.begin().textList();
    ASSERT_NE(list, nullptr) << item;
    EXPECT_GE(list->count(), 100) << item;
    EXPECT_LE(list->count(), 1000) << item;
    const QString text = document.toPlainText();
    EXPECT_EQ(text.count(QLatin1Char('w')), 20000) << item;
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nafter"))) << item;
  }
}

}  // namespace
}  // namespace kv
