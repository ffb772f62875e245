// Extract and cloze surgery on the three kinds of text documents.
#include "element_window/extract_surgery.h"

#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextTable>
#include <functional>
#include <memory>

#include "element_window/rich_edit.h"
#include "element_window/web.h"

namespace kv {
namespace {

// Paragraphs "Alpha beta." / "Gamma delta." / a 2x1 table "Cell one" |
// "Cell two" / "Omega."
const char* const SurgeryPage =
    "<p>Alpha <b>beta</b>.</p><p>Gamma delta.</p>"
    "<table><tr><td>Cell one</td><td>Cell two</td></tr></table><p>Omega.</p>";

// Kind 0 is the plain text, 1 the rich edit and 2 the HTML control.
std::unique_ptr<TTextDocument> SurgeryDocument(int kind) {
  std::unique_ptr<TTextDocument> d;
  if (kind == 0) d = std::make_unique<TPlainTextDocument>();
  else if (kind == 1) d = std::make_unique<TRichEdit>();
  else d = std::make_unique<TWeb>();
  // The plain text has each table cell on a line of its own, so that one expected string fits all
  // three kinds.
  if (kind == 0) d->SetPlainText("Alpha beta.\r\nGamma delta.\r\nCell one\r\nCell two\r\nOmega.");
  else d->Document().setHtml(QString::fromUtf8(SurgeryPage));
  return d;
}

// Where a text stands in the document's own measure.
int At(const TTextDocument& d, const char* text) {
  // A text that is not found gives -1, since the search then returns a null cursor.
  return static_cast<int>(d.Document().find(QString::fromUtf8(text)).selectionStart());
}

std::string Plain(const TTextDocument& d) { return d.PlainText(); }

// Select writes the start and length of the passage for a given document, because positions are
// only known once the document exists.
struct TSelectionCase {
  const char* Name;
  std::function<void(const TTextDocument&, int&, int&)> Select;
  std::string Expected;  // the child's text
};

TEST(ExtractSurgeryTest, TheChildHoldsExactlyTheSelection) {
  auto from = [](const char* first, const char* last) {
    return [=](const TTextDocument& d, int& s, int& l) {
      s = At(d, first);
      // The passage runs from the start of first to the end of last. For "beta" to "Gamma" in the
      // plain text that is 12 + 5 - 6 = 11 characters, the paragraph break counting as one.
      l = At(d, last) + static_cast<int>(std::string(last).size()) - s;
    };
  };
  const TSelectionCase cases[] = {
      {"start", from("Alpha", "Alpha"), "Alpha"},
      {"middle", from("beta", "Gamma"), "beta.\r\nGamma"},
      {"end", from("Omega", "Omega."), "Omega."},
      {"inside a cell", from("one", "one"), "one"},
      {"past the end", [](const TTextDocument& d, int& s, int& l) { s = At(d, "Omega"), l = 1000; }, "Omega."},
  };
  for (int kind = 0; kind < 3; ++kind)
    for (const TSelectionCase& c : cases) {
      // A new document for each case, because the replacement below destroys its contents.
      auto d = SurgeryDocument(kind);
      int s = 0, l = 0;
      c.Select(*d, s, l);
      // The fragment is a copy, so it survives the clearing of the very document it was taken
      // from.
      const QTextDocumentFragment passage = PassageOf(*d, s, l);
      ReplaceDocumentWith(*d, passage);
      EXPECT_EQ(Plain(*d), c.Expected) << c.Name << " in kind " << kind;
      EXPECT_TRUE(d->Modified());
    }
}

TEST(ExtractSurgeryTest, RichPassagesKeepTheirFormatAndTables) {
  auto d = SurgeryDocument(2);
  // The passage ends right after the last cell's text, which leaves "Omega." outside.
  const int s = At(*d, "Alpha"), e = At(*d, "two") + 3;
  ReplaceDocumentWith(*d, PassageOf(*d, s, e - s));
  EXPECT_NE(d->Document().toHtml().indexOf("font-weight"), -1) << "the bold word stays bold";
  QTextCursor c(&d->Document());
  // currentTable() answers for the cursor's position, so the cursor has to stand inside a cell.
  c.setPosition(At(*d, "Cell one"));
  EXPECT_NE(c.currentTable(), nullptr) << "the cells stay a table";
  EXPECT_EQ(Plain(*d).find("Omega"), std::string::npos);
}

TEST(ExtractSurgeryTest, EmptyAndOutOfRangeSelectionsTakeNothing) {
  auto d = SurgeryDocument(1);
  EXPECT_TRUE(PassageOf(*d, 3, 0).isEmpty());
  // The start is cut back to the end of the document, which leaves a length of 0.
  EXPECT_TRUE(PassageOf(*d, 100000, 5).isEmpty());
  int s = -4, l = 3;
  ClampPassage(*d, s, l);
  // Only the start is moved. The length stays 3 and is not reduced by the 4 positions cut off
  // before the document.
  EXPECT_EQ(s, 0);
  EXPECT_EQ(l, 3);
}

TEST(ExtractSurgeryTest, ClozeMarkerReplacesThePassage) {
  for (int kind = 0; kind < 3; ++kind) {
    auto d = SurgeryDocument(kind);
    const int s = At(*d, "delta");
    // The 5 is the length of "delta". The marker happens to be 5 characters long too, and that is
    // the length checked below.
    ReplacePassage(*d, s, 5, ClozeMarker);
    EXPECT_NE(Plain(*d).find("Gamma [...]."), std::string::npos) << kind << ": " << Plain(*d);
    EXPECT_EQ(d->SelStart(), s);
    EXPECT_EQ(d->SelLength(), 5) << "the marker stays selected for its style";
  }
}

TEST(ExtractSurgeryTest, MarkupInTheSelectedTextIsEscapedInTheAnswerPage) {
  TPlainTextDocument question;
  question.SetPlainText("The tag <script>alert(1)</script> & more");
  // "The tag " takes 8 characters, and the script element with its tags 8 + 8 + 9 = 25.
  const int s = 8, l = 25;
  TWeb answer;
  ReplaceDocumentWith(answer, PassageOf(question, s, l));
  EXPECT_EQ(answer.PlainText(), "<script>alert(1)</script>");
  const std::string html = answer.GetHTML(false);
  // The markup was text in the question and must stay text in the page, so its brackets appear
  // only as entities.
  EXPECT_EQ(html.find("<script>"), std::string::npos) << html;
  EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos) << html;
}

}  // namespace
}  // namespace kv
