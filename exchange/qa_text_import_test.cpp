// Question-and-answer text: the parser over a table of files, and an import
// into a scratch collection.
#include <gtest/gtest.h>

#include <sstream>

#include "collection/component_data.h"
#include "collection/element_links.h"
#include "exchange/qa_text_import.h"
#include "exchange/text_import_lines.h"
#include "foundation/collection_access.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

// Checks the question-and-answer import at two levels. ParseQA feeds a text held in memory through
// the line reader and the parser and returns plain structs, which a table of cases compares with
// the expected items. The QATextImport fixture then runs the whole import on files written to a
// scratch collection and looks at the elements, the pending queue and the error messages it
// leaves. Those tests set process-wide state, the current category and the collection access, and
// put it back once the import has run.
struct TParsedItem {
  std::string Question;
  std::vector<std::string> Answers;  // the answer, then the choices
  bool operator==(const TParsedItem&) const = default;
};

// Lets a failed comparison print the item in readable form: question "one" with answer "1" comes
// out as {Q=one | 1}.
std::ostream& operator<<(std::ostream& out, const TParsedItem& item) {
  out << "{Q=" << item.Question;
  for (const std::string& a : item.Answers) out << " | " << a;
  return out << "}";
}

// Drives the parser in the order it needs: each line goes to Line, and Finish is called once after
// the last one, since the final item has no following question line to complete it.
std::vector<TParsedItem> ParseQA(const std::string& file, bool decode) {
  std::istringstream in(file);
  TQATextParser parser(decode);
  std::vector<TParsedItem> items;
  TItemTexts texts;
  auto take = [&] {
    // The expected texts of the table are those after this step, not the ones the parser hands
    // over.
    NormalizeItemTexts(texts);
    TParsedItem item{texts.Question, {}};
    // Only the first AnswerCount entries belong to the item. With a count of 0 the list stays
    // empty, as the case with the "AX:" line expects.
    for (int i = 0; i < texts.AnswerCount; ++i) item.Answers.push_back(texts.Answers[static_cast<size_t>(i)]);
    items.push_back(item);
  };
  std::string line;
  while (NextImportLine(in, line))
    if (parser.Line(line, texts)) take();
  if (parser.Finish(texts)) take();
  return items;
}

// One row of the table. Decode is passed to the parser's constructor, and an empty Expected means
// the file yields no item at all.
struct TQACase {
  const char* Name;
  std::string File;
  bool Decode;
  std::vector<TParsedItem> Expected;
};

TEST(QATextParser, ReadsItemsAsWritten) {
  const std::vector<TQACase> cases = {
      {"tag and blank dropped", "Q: Capital of France?\r\nA: Paris\r\n", true, {{"Capital of France?", {"Paris"}}}},
      {"no blank after the colon keeps the answer whole", "Q:Capital?\nA:Paris", true, {{"Capital?", {"Paris"}}}},
      {"byte-order mark and LF endings", "\xEF\xBB\xBFQ: one\nA: 1\nQ: two\nA: 2\n", true,
       {{"one", {"1"}}, {"two", {"2"}}}},
      {"character 2 is a line break", "Q: first\x02second\nA: x\x02y", true, {{"first\r\nsecond", {"x\r\ny"}}}},
      {"two question lines", "Q: line one\nQ: line two\nA: answer", true, {{"line one\r\nline two", {"answer"}}}},
      {"a question without an answer joins the next", "Q: lone\n\nQ: next\nA: a\n", true,
       {{"lone\r\nnext", {"a"}}}},
      {"choices make a test", "Q: pick\nA1: red\nA2: green\nA3: blue\n", true, {{"pick", {"red", "green", "blue"}}}},
      {"an answer and one choice", "Q: pick\nA: right\nA1: wrong\n", true, {{"pick", {"right", "wrong"}}}},
      {"tags in any case, other lines skipped", "note\nq: small\nB: other\nEnd\na: tag\n", true,
       {{"small", {"tag"}}}},
      {"an unknown answer kind answers without text", "Q: first\nAX: unused\nQ: second\nA: b\n", true,
       {{"first", {}}, {"second", {"b"}}}},
      {"UTF-8 as character references", "Q: caf\xC3\xA9\nA: \xE2\x82\xAC\n", true, {{"caf&#233;", {"&#8364;"}}}},
      {"undecoded bytes stay", "Q: caf\xE9\nA: x\n", false, {{"caf\xE9", {"x"}}}},
      // Plain text: no character of the file is read as markup.
      {"markup characters as references", "Q: a<b and c>d\nA: x&y <tag> &#233;\n", true,
       {{"a&#60;b and c&#62;d", {"x&#38;y &#60;tag&#62; &#38;#233;"}}}},
      {"markup characters as references undecoded", "Q: <b>\xE9</b>\nA1: &amp;\nA2: 1 > 0\n", false,
       {{"&#60;b&#62;\xE9&#60;/b&#62;", {"&#38;amp;", "1 &#62; 0"}}}},
      {"a tag is read before its text is changed", "Q:<\nQ<: two\nA:&\n", true, {{"&#60;<br>: two", {"&#38;"}}}},
      // A text stored as HTML keeps its line breaks visible; a plain one as typed.
      {"breaks of a text with references", "Q: 1 < 2\nQ: second\nA: caf\xC3\xA9\x02\x02" "end\n", true,
       {{"1 &#60; 2<br>second", {"caf&#233;<br><br>end"}}}},
      {"no answer at the end: nothing", "Q: only a question\n", true, {}},
  };
  // A mismatch does not end the loop, so one run reports every failing case, each by its name.
  for (const TQACase& c : cases) EXPECT_EQ(ParseQA(c.File, c.Decode), c.Expected) << c.Name;
}

class QATextImport : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works on a collection that
  // did not open.
  void SetUp() override { ASSERT_TRUE(S.Open()); }
  // Reads the text back from the database by element and component number. The tests below find
  // the answers from component 2 on: 2 for a single answer, 2 and 3 for a test with two choices.
  std::string Text(int32_t element, int component) {
    TComponentData d(S.Db.ComponentData->Database);
    d.LoadElement(element);
    return d.GetComponentText(component);
  }
  testing::TScratchCollection S;
};

// Imports one plain item and one multiple-choice item and follows them through the tree: the first
// child of the hook, then its next sibling, which also proves that the file's order is kept.
TEST_F(QATextImport, ItemsGoBelowTheCategoryHookWithTheirTexts) {
  const int32_t hook = S.AddElement(etTopic, 1, "Geography");
  CurrentCategoryRecord.Root = 1;
  CurrentCategoryRecord.Hook = hook;
  const std::string file = (S.Folder.Path() / "capitals.txt").string();
  TTempFolder::Write(file, "Q: Capital of France?\r\nA:Paris\r\nQ: Colour of the sky?\r\nA1: blue\r\nA2: red\r\n");
  // Counted after the hook was added, so the difference of 2 further down is the two imported
  // items alone.
  const int32_t before = S.Db.DataRecord.TotalElements;
  ASSERT_TRUE(ImportQAText(S.Db, file, true));
  // The category record is global, so it is reset before the checks that could leave the test
  // early.
  CurrentCategoryRecord = TCategoryRecord{};
  ASSERT_EQ(S.Db.DataRecord.TotalElements, before + 2);
  const int32_t first = S.Db.GetFirstChild(hook);
  ASSERT_GT(first, 0);
  EXPECT_EQ(S.Db.GetTitleText(first), "Capital of France?");
  EXPECT_EQ(Text(first, 2), "Paris");
  const int32_t second = S.Db.GetNextSibling(first);
  ASSERT_GT(second, 0);
  EXPECT_TRUE(S.Db.PendingQueue->Contains(second));
  // The test's choices are shuffled: both are there.
  const std::string a = Text(second, 2), b = Text(second, 3);
  EXPECT_TRUE((a == "blue" && b == "red") || (a == "red" && b == "blue")) << a << " / " << b;
  EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
}

// Both failures must return false, show one error each and leave the element count as it was.
TEST_F(QATextImport, AMissingFileOrAReadOnlyCollectionIsReportedAndAddsNothing) {
  const int32_t before = S.Db.DataRecord.TotalElements;
  EXPECT_FALSE(ImportQAText(S.Db, (S.Folder.Path() / "none.txt").string(), true));
  const std::string file = (S.Folder.Path() / "one.txt").string();
  TTempFolder::Write(file, "Q: q\nA: a\n");
  CollectionAccess = amReadOnly;
  // A non-fatal check: even when it fails the test goes on to the next line, which restores full
  // access for whatever runs later.
  EXPECT_FALSE(ImportQAText(S.Db, file, true));
  CollectionAccess = amFullAccess;
  ASSERT_EQ(S.Box.Errors().size(), 2u);
  // The search for the title starts and must match at position 0, so this is a test of how the
  // message begins; what follows the title is left open.
  for (const std::string& e : S.Box.Errors()) EXPECT_EQ(e.rfind("Error importing Q&A texts", 0), 0u) << e;
  EXPECT_EQ(S.Db.DataRecord.TotalElements, before);
}

}  // namespace
}  // namespace kv
