// Pages bounded before Qt's HTML reader takes them.
#include "foundation/bounded_html.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <string>

#include "foundation/html_nesting.h"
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
      {"", "<br>a"},         {"", "<p><img src=x.png>"},     {"", "<hr><meta>"},      {"", "<b>a</b><div>b</div>"},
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
  EXPECT_TRUE(testing::ReadText(lists).contains(QStringLiteral("w19999")));
  EXPECT_TRUE(testing::ReadText(lists).contains(QStringLiteral("bottom")));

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

// Qt's reader takes the images of one paragraph in time growing with the
// square of their number: a long run goes on in new paragraphs of at most
// the bound's images, every image and word kept.
TEST(BoundedHtml, LongRunsOfImagesGoOnInNewParagraphs) {
  const size_t n = 5 * MaxQtBlockImages + 30;
  const std::pair<const char*, const char*> pages[] = {
      {"<p>", "<img src=x.png>"},          {"", "<img src=x.png/>w"},
      {"<ul><li>", "<img src=x.png><br>"}, {"<table><tr><td>", "<b><img src=x.png></b>w"},
      {"<p>", "<span><img src=x.png>w</span>"}, {"<div>", "<IMG SRC='x.png'>"},
  };
  for (const auto& [before, unit] : pages) {
    const std::string page = before + testing::Repeated(unit, n) + "<p>after";
    QTextDocument document;
    document.setHtml(BoundedHtml(QString::fromStdString(page)));
    qsizetype images = 0, most = 0;
    int blocks = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++blocks) {
      const qsizetype here = block.text().count(QChar::ObjectReplacementCharacter);
      images += here;
      most = std::max(most, here);
    }
    EXPECT_EQ(images, qsizetype(n)) << before << unit;
    EXPECT_LE(most, qsizetype(MaxQtBlockImages)) << before << unit;
    EXPECT_GE(blocks, int((n + MaxQtBlockImages - 1) / MaxQtBlockImages)) << before << unit;
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("after"))) << before << unit;
    if (std::string(unit).find('w') != std::string::npos) {
      EXPECT_EQ(document.toPlainText().count(QLatin1Char('w')), qsizetype(n)) << before << unit;
    }
  }
  // Runs broken by paragraphs of their own, or within the bound, stay.
  for (const std::string& page : {testing::Repeated("<img src=x.png>", MaxQtBlockImages) + "<p>a",
                                  testing::Repeated(testing::Repeated("<img src=x.png>", 60) + "<div>", 100),
                                  testing::Repeated("<li><img src=x.png><img src=x.png>", 100)}) {
    const QString html = QString::fromStdString(page);
    EXPECT_EQ(BoundedHtml(html), html) << page.substr(0, 40);
  }
}

size_t Occurrences(const QString& text, const char* what) {
  return static_cast<size_t>(text.count(QLatin1String(what), Qt::CaseInsensitive));
}

// Rules of n classes, each on a line.
std::string ClassRules(size_t n) {
  std::string css;
  for (size_t i = 0; i < n; ++i) css += ".c" + std::to_string(i) + " { color: blue }\n";
  return css;
}

bool FirstWordRed(const QString& html) {
  QTextDocument document;
  document.setHtml(html);
  QTextCursor cursor = document.find(QStringLiteral("word"));
  return !cursor.isNull() && cursor.charFormat().foreground().color() == QColor(Qt::red);
}

// Qt's reader matches each element against every rule of every style sheet
// before it: a page keeps the first sheets up to a bound of their number
// and text, the one that crosses it keeps its whole rules up to there, and
// the page itself is shown as it was.
TEST(BoundedHtml, StyleSheetsPastTheBoundGo) {
  const std::string red = "<style>.r { color: red }</style>";
  {
    const QString page = QString::fromStdString(red + testing::Repeated("<STYLE type=text/css>p { color: blue }</style >", 10000) +
                                                "<p class=r>word");
    const QString bounded = BoundedHtml(page);
    EXPECT_EQ(Occurrences(bounded, "<style"), MaxQtStyleSheets);
    EXPECT_EQ(Occurrences(bounded, "</style"), MaxQtStyleSheets);
    EXPECT_TRUE(bounded.endsWith(QStringLiteral("<p class=r>word")));
    EXPECT_TRUE(FirstWordRed(bounded));
  }
  {
    // A megabyte of rules in one sheet keeps its rules to the bound.
    const std::string css = ClassRules(45000);
    ASSERT_GT(css.size(), 1'000'000u);
    const QString bounded = BoundedHtml(QString::fromStdString(red + "<style>" + css + ".b { color: red }</style><p class=r>word"));
    const qsizetype from = bounded.lastIndexOf(QLatin1String("<style>")) + 7;
    const QString kept = bounded.mid(from, bounded.indexOf(QLatin1String("</style>"), from) - from);
    EXPECT_GT(size_t(kept.size()), MaxQtStyleText / 2);
    EXPECT_LE(size_t(kept.size()), MaxQtStyleText);
    EXPECT_TRUE(kept.endsWith(QLatin1Char('}')));
    EXPECT_TRUE(QString::fromStdString(css).startsWith(kept));
    EXPECT_TRUE(bounded.endsWith(QStringLiteral("</style><p class=r>word")));
    EXPECT_TRUE(FirstWordRed(bounded));
  }
  // A sheet past the bound whose text holds markup before a whole rule goes
  // whole, one that never ends keeps its rules to the bound as well; sheets
  // within the bound stay as they are.
  const std::string big = ClassRules(5000);
  const std::pair<std::string, std::string> pages[] = {
      {red + "<style><!-- " + big + " --></style><p class=r>word", red + "<p class=r>word"},
      {red + "<style>x</style>" + "<p class=r>word" + red, red + "<style>x</style>" + "<p class=r>word" + red},
  };
  for (const auto& [page, expected] : pages) {
    const QString bounded = BoundedHtml(QString::fromStdString(page));
    EXPECT_EQ(bounded.toStdString(), expected) << page.substr(0, 60);
    EXPECT_TRUE(FirstWordRed(bounded));
  }
  const std::string open = red + "<p class=r>word<style>";
  const std::string unended = BoundedHtml(QString::fromStdString(open + big)).toStdString();
  ASSERT_EQ(unended.rfind(open, 0), 0u);
  const std::string kept = unended.substr(open.size());
  EXPECT_EQ(big.rfind(kept, 0), 0u);
  EXPECT_EQ(kept.back(), '}');
  EXPECT_GT(kept.size(), MaxQtStyleText / 2);
  EXPECT_LE(kept.size(), MaxQtStyleText);
}

// ---------------------------------------------------------------- runs of text

constexpr QChar ZeroWidthSpace(0x200B);

// A run without a break opportunity reaches Qt's layout in pieces of at
// most the bound, across the page's inline tags too; every character of it
// stays, and nothing goes inside a reference, a character of several bytes
// or the text of a style, script or title.
TEST(BoundedText, LongRunsReachTheLayoutInPieces) {
  const std::string word(300000, 'a');
  const struct {
    std::string text;
    bool html;
    std::string letters;  // what the layout shows, but for the breaks and paragraphs
  } cases[] = {
      {word, false, word},
      {word, true, word},
      {"<p>" + word + "</p>", true, word},
      {"<p>" + testing::Repeated("<b>ab</b><i>cd</i>", 20000), true, testing::Repeated("abcd", 20000)},
      {testing::Repeated("&amp;", 5000) + testing::Repeated("\xC3\xA9", 5000), true,
       std::string(5000, '&') + testing::Repeated("\xC3\xA9", 5000)},
      {testing::Repeated("\xF0\x9F\x98\x80", 5000), false, testing::Repeated("\xF0\x9F\x98\x80", 5000)},
      {"<title>" + word.substr(0, 5000) + "</title><style>p{color:red}" + std::string(5000, 'p') + "</style><p>x",
       true, "x"},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromStdString(c.text);
    QTextDocument document;
    if (c.html) document.setHtml(BoundedHtml(text));
    else document.setPlainText(BoundedPlainText(text));
    EXPECT_LE(size_t(testing::LongestRun(document)), MaxUnbrokenRun) << c.text.substr(0, 40);
    QString letters = document.toPlainText();
    letters.remove(ZeroWidthSpace);
    letters.remove(QLatin1Char('\n'));  // a run past a paragraph's bound goes on in a new one
    EXPECT_TRUE(letters.toStdString() == c.letters) << c.text.substr(0, 40);
  }
  const std::string hidden = "<title>" + word.substr(0, 5000) + "</title><style>p{color:red}" + std::string(5000, 'p') +
                             "</style><script>" + word.substr(0, 5000) + "</script>";
  const std::string shaped = BoundedHtml(QString::fromStdString(hidden + "<p>" + word)).toStdString();
  EXPECT_EQ(shaped.rfind(hidden, 0), 0u) << "what Qt does not show stays as it is";
  EXPECT_NE(shaped.find("&#8203;"), std::string::npos);
}

// Texts a person writes never reach the bounds: words, a long address, a
// paragraph of tens of thousands of words, tags between letters.
TEST(BoundedText, OrdinaryTextsStayAsTheyAre) {
  const std::string address = "https://example.com/" + std::string(MaxUnbrokenRun - 30, 'x');
  const std::string words = testing::Repeated("plain words and more ", 4000);
  for (const std::string& text : {address, words, "<p>" + words + address + "</p><p><b>a</b>b<i>c</i>",
                                  testing::Repeated("<p>" + std::string(MaxUnbrokenRun, 'w'), 50)}) {
    const QString q = QString::fromStdString(text);
    EXPECT_TRUE(BoundedHtml(q) == q) << text.substr(0, 40);
  }
  for (const std::string& text : {address, words, testing::Repeated(std::string(MaxUnbrokenRun, 'w') + "\n", 50)}) {
    const QString q = QString::fromStdString(text);
    EXPECT_TRUE(BoundedPlainText(q) == q) << text.substr(0, 40);
  }
}

// A paragraph longer than the bound goes on in new ones at the start of a
// word, every word kept; the shaped text shaped again stays as it is.
TEST(BoundedText, LongParagraphsGoOnInNewOnes) {
  const std::string words = testing::Repeated("word ", 3 * MaxParagraphText / 5);
  for (const bool html : {false, true}) {
    const QString text = QString::fromStdString(html ? "<p><b>" + words + "</b></p>" : words);
    QTextDocument document;
    const QString shaped = html ? BoundedHtml(text) : BoundedPlainText(text);
    if (html) document.setHtml(shaped);
    else document.setPlainText(shaped);
    EXPECT_GE(document.blockCount(), 3) << html;
    EXPECT_LE(size_t(testing::LongestParagraph(document)), MaxParagraphText + MaxUnbrokenRun) << html;
    EXPECT_EQ(document.toPlainText().count(QStringLiteral("word")), qsizetype(3 * MaxParagraphText / 5)) << html;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
      EXPECT_TRUE(block.text().startsWith(QStringLiteral("word"))) << html << " a paragraph begins with a word";
    if (html) {
      EXPECT_TRUE(document.lastBlock().begin().fragment().charFormat().fontWeight() >= QFont::Bold);
    } else {
      EXPECT_EQ(BoundedPlainText(shaped), shaped);
    }
  }
  const QString word(3 * MaxParagraphText, QLatin1Char('a'));
  const QString shaped = BoundedPlainText(word);
  EXPECT_EQ(BoundedPlainText(shaped), shaped) << "a run shaped again";
}

// Past its size bound a text is cut at a character of its text (a page also
// at a tag), and a last line says how much is not shown.
TEST(BoundedText, TextsPastTheirSizeAreCutWithALine) {
  const QString plain = BoundedPlainText(QString::fromStdString(testing::Repeated("abc ", 1000)), 1000);
  EXPECT_TRUE(plain.startsWith(QString::fromStdString(testing::Repeated("abc ", 250)) + QLatin1Char('\n')));
  EXPECT_TRUE(plain.endsWith(QString::fromStdString(LeftOutNote(3000))));
  EXPECT_NE(LeftOutNote(3000).find("3000 bytes"), std::string::npos);

  // A page is cut past its bytes, its tags or its pictures, whichever comes
  // first: at the tag or character where the bound is passed.
  const auto cutAt = [](const std::string& page) {
    const std::string cut = BoundedHtml(QString::fromStdString(page)).toStdString();
    const size_t note = cut.rfind("<p>[The rest of this text (");
    EXPECT_NE(note, std::string::npos) << page.substr(0, 40);
    if (note == std::string::npos) return std::string::npos;
    EXPECT_EQ(page.compare(0, note, cut, 0, note), 0) << "what is shown is the page's beginning";
    EXPECT_EQ(cut.substr(note), "<p>" + LeftOutNote(page.size() - note) + "</p>");
    return note;
  };
  // Paragraphs of a few thousand characters: within the bounds of tags and
  // of a paragraph, the page passes its bytes first.
  const std::string words = "<p>" + testing::Repeated("plain words and more &amp; ", 100);
  const size_t atBytes = cutAt(testing::Repeated(words, MaxShownPage / words.size() + 10));
  EXPECT_GE(atBytes, MaxShownPage);
  EXPECT_LE(atBytes, MaxShownPage + 30);
  // Short paragraphs: the page passes its tags first.
  const std::string tags = "<p>a ";
  EXPECT_EQ(cutAt(testing::Repeated(tags, MaxShownElements + 10)), MaxShownElements * tags.size());
  const std::string picture = "<p><img src=a.png>";
  EXPECT_EQ(cutAt(testing::Repeated(picture, MaxShownPictures + 10)), MaxShownPictures * picture.size() + 3);
  // A page whose reader left its end unread says how much is not shown.
  EXPECT_EQ(BoundedHtml(QStringLiteral("<p>start"), TTextExtent::Shown, 3000).toStdString(),
            "<p>start<p>" + LeftOutNote(3000) + "</p>");
  // A page of text alone is cut at a character, never inside a reference.
  const std::string text = testing::Repeated("&eacute;", MaxShownPage / 8 + 10);
  const std::string cutText = BoundedHtml(QString::fromStdString(text)).toStdString();
  const size_t at = cutText.find("<p>[");
  ASSERT_NE(at, std::string::npos);
  QString before = QString::fromStdString(cutText.substr(0, at));
  before.remove(QStringLiteral("&#8203;")).remove(QStringLiteral("&#8233;"));
  EXPECT_TRUE(before.toStdString() == testing::Repeated("&eacute;", size_t(before.size()) / 8));
}

}  // namespace
}  // namespace kv
