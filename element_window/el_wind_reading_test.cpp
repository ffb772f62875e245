// Extracts, clozes and read-points through the element window's commands.
#include <gtest/gtest.h>

#include <QTextCursor>
#include <algorithm>
#include <cmath>

#include "element_window/el_wind_commands.h"
#include "element_window/el_wind_fixture.h"
#include "foundation/queue.h"
#include "scheduling/algorithm_services.h"

namespace kv {
namespace {

using C = TElementCommand;

// Helpers for driving the window as a user would: make an article, select a passage in it, run a
// command. They share the fixture's one window, so each helper that shows an element changes what
// W() and Text() refer to afterwards.
class ElWindReadingTest : public testing::TElWindFixture {
 protected:
  // A topic whose one RTF text holds the article.
  int32_t Article(const std::string& text, uint8_t type = ctRTF) {
    // The text is the only component, which is why the tests address it as number 1.
    return MakeElement({{type, text, {10, 10, 600, 500}}}, etTopic, "Tides");
  }
  TTextDocument& Text(int n) { return *W().TextControl(n); }
  // Shows the element with the passage of component n selected for editing.
  void SelectPassage(int32_t element, int n, const std::string& passage) {
    W().GoToElement(element);
    // The commands under test act on a text that is being edited and is the current component, so
    // both are set before the selection is made.
    W().SetComponentState(n, emEditing);
    W().SetCurrentComponent(n);
    // The passage is searched for, so that tests need no offsets. A QTextDocument search for a
    // string does not cross paragraphs, so a passage has to lie within one.
    const QTextCursor found = Text(n).Document().find(QString::fromUtf8(passage));
    // A failed ASSERT leaves only this helper; the calling test runs on, with the failure
    // recorded.
    ASSERT_FALSE(found.isNull()) << Text(n).PlainText();
    Text(n).SetSelection(found.selectionStart(), found.selectionEnd() - found.selectionStart());
  }
  // What the element's component n holds when it is shown.
  std::string ShownText(int32_t element, int n) {
    // This moves the window, so a test that goes on working with another element has to show that
    // one again.
    W().GoToElement(element);
    return Text(n).PlainText();
  }
};

// Follows one extract from the passage to the stored child: its title, reference, queue place and
// A-Factor, then the read-point left in the article, and finally an extract made from the extract.
TEST_F(ElWindReadingTest, ExtractMakesAChildWithThePassageAndItsReference) {
  const int32_t e = Article("#Title: Tides of Fundy\r\nFirst paragraph.\r\nSecond paragraph.\r\nThird.");
  Db().SetAFactor(e, 2.5);
  SelectPassage(e, 1, "Second paragraph.");
  // Noted before the command runs, because the extract moves the caret and the read-point is
  // checked against this position.
  const int start = Text(1).SelStart();
  const int before = Db().GetChildrenCount(e);

  RunElementCommand(W(), C::QueueExtract);

  ASSERT_EQ(Db().GetChildrenCount(e), before + 1);
  const int32_t child = Db().GetLastChild(e);
  EXPECT_EQ(W().ElementNo, e) << "the window returns to the article";
  EXPECT_EQ(Db().GetTitleText(child).rfind("Second paragraph.", 0), 0u) << "the title comes from the extract's text: "
                                                                       << Db().GetTitleText(child);
  EXPECT_EQ(Db().GetReference(child), e) << "the extract points to its article";
  EXPECT_TRUE(Db().PendingQueue->Contains(child));
  // 17 is the length of "Second paragraph.", and 2.5 is the article's A-Factor set above.
  EXPECT_NEAR(Db().GetAFactor(child), NewExtractAFactor(17, 2.5), 0.001);
  EXPECT_NEAR(Db().GetAFactor(e), 2.5, 0.0005) << "a rich text extract leaves the article's A-Factor";
  // The read-point stands on the last character of the passage.
  const TElementParameters p = W().ComponentData->Parameters;
  EXPECT_EQ(int{p.ReadPointComponent}, 1);
  // The passage takes up start to start + 16, so its last character is at start + 16, and the
  // caret behind it is at start + 17.
  EXPECT_EQ(int32_t{p.ReadPointStart}, start + 16);
  EXPECT_EQ(int{p.ReadPointLength}, 1);
  EXPECT_EQ(Text(1).SelStart(), start + 17);
  // Up to here the read-point was checked in the window's own data; saving lets the next line
  // check the stored element too.
  W().SaveComponents();
  EXPECT_EQ(int32_t{Stored(e)->Parameters.ReadPointStart}, start + 16) << "the read-point is stored with the element";

  const std::string extract = ShownText(child, 1);
  // The passage comes first, closed by a line break, and the reference after it. The neighbouring
  // paragraphs must not have come along.
  EXPECT_EQ(extract.rfind("Second paragraph.\r\n", 0), 0u) << extract;
  EXPECT_NE(extract.find("#Title: Tides of Fundy"), std::string::npos) << "the reference follows: " << extract;
  EXPECT_EQ(extract.find("First"), std::string::npos);
  EXPECT_EQ(extract.find("Third"), std::string::npos);

  // An extract of the extract still points to the article.
  SelectPassage(child, 1, "Second");
  RunElementCommand(W(), C::RememberExtract);
  const int32_t grandchild = Db().GetLastChild(child);
  ASSERT_NE(grandchild, 0);
  // The reference is e, not the child: it names the source article however deep the extract lies,
  // which is what lets LocateExtracts find both by one number.
  EXPECT_EQ(Db().GetReference(grandchild), e);
  EXPECT_TRUE(Db().IsMemorized(grandchild)) << "Remember extract memorizes it";
}

// The counterpart of the rich text case above, where the A-Factor stays at 2.5: here the extract
// brings it down to about 2.4255.
TEST_F(ElWindReadingTest, HtmlExtractLowersTheArticlesAFactor) {
  const int32_t e = Article("<p>One two three.</p><p>Four five.</p>", ctHTML);
  Db().SetAFactor(e, 2.5);
  SelectPassage(e, 1, "Four five.");
  RunElementCommand(W(), C::QueueExtract);
  const int32_t child = Db().GetLastChild(e);
  ASSERT_NE(child, 0);
  EXPECT_NEAR(Db().GetAFactor(e), 2.4255, 0.001);
  EXPECT_EQ(ShownText(child, 1).rfind("Four five.", 0), 0u);
}

// The cloze is checked from both sides: the article must keep its sentence, while the child
// becomes a memorized item with the gap in component 1 and the missing word in component 2.
TEST_F(ElWindReadingTest, ClozeReplacesThePassageAndAddsAnAnswer) {
  const int32_t e = MakeElement({{ctRTF, "The capital of Peru is Lima, on the coast.", {10, 10, 600, 500}}}, etTopic,
                                "Peru");
  SelectPassage(e, 1, "Lima");
  RunElementCommand(W(), C::RememberCloze);

  const int32_t child = Db().GetLastChild(e);
  ASSERT_NE(child, 0);
  EXPECT_EQ(W().ElementNo, e);
  EXPECT_EQ(Db().GetItemInfo(child).ElementType, etItem);
  EXPECT_TRUE(Db().IsMemorized(child));
  EXPECT_EQ(ShownText(e, 1), "The capital of Peru is Lima, on the coast.") << "the article keeps its text";
  // ShownText has just moved the window to the article, so the child has to be shown before its
  // components are read.
  W().GoToElement(child);
  ASSERT_EQ(W().GetComponentNo(), 2);
  EXPECT_EQ(Text(1).PlainText(), "The capital of Peru is [...], on the coast.");
  EXPECT_EQ(Text(2).PlainText(), "Lima");
  EXPECT_TRUE(W().IsAnswerComponent(2));
  EXPECT_FALSE(W().IsQuestionComponent(2));
  // The answer sits at 80% of the area, the question ends 10 pixels above.
  const TRect answer = W().GetComponentBounds(2), question = W().GetComponentBounds(1);
  EXPECT_EQ(answer.Top, 480);
  EXPECT_EQ(question.Top + question.Height, 470);
}

// Each command must leave the element count alone when the text is edited but holds only a caret,
// and no valid element may appear when the text is merely shown.
TEST_F(ElWindReadingTest, NothingSelectedMakesNothing) {
  const int32_t e = Article("Words to read.");
  const int32_t count = Db().GetElementCount();
  for (C command : {C::RememberExtract, C::QueueExtract, C::RememberCloze, C::QueueCloze}) {
    SelectPassage(e, 1, "Words");
    // Length 0 collapses the selection to a caret, while the text stays in editing and current
    // from SelectPassage.
    Text(1).SetSelection(3, 0);
    RunElementCommand(W(), command);
    EXPECT_EQ(Db().GetElementCount(), count) << CommandRow(command).Caption;
  }
  // Shown but not edited: no text takes part.
  W().GoToElement(e);
  W().SetComponentState(1, emPresentation);
  RunElementCommand(W(), C::RememberExtract);
  // Looks at the numbers past the old count: a higher count is accepted here as long as no new
  // number belongs to a valid element.
  for (int32_t made = count + 1; made <= Db().GetElementCount(); ++made) EXPECT_FALSE(Db().IsValidElement(made));
}

TEST_F(ElWindReadingTest, AFailureHalfwayDeletesTheHalfMadeChild) {
  const int32_t e = Article("Alpha beta gamma.");
  SelectPassage(e, 1, "beta");
  const int children = Db().GetChildrenCount(e);
  const int32_t count = Db().GetElementCount();
  // The count is set far above what one command should use up, so that trying again does not get
  // the text shown. It goes back to 0 before the checks.
  View.ViewerFailures = 1000;  // the child's text cannot be shown
  RunElementCommand(W(), C::QueueExtract);
  View.ViewerFailures = 0;
  EXPECT_EQ(Db().GetChildrenCount(e), children) << "no half-made child stays";
  // A number handed out for the child may remain, but it must not be a valid element.
  for (int32_t made = count + 1; made <= Db().GetElementCount(); ++made) EXPECT_FALSE(Db().IsValidElement(made));
  EXPECT_EQ(W().ElementNo, e);
  const std::vector<std::string> errors = Scratch.Box.Errors();
  EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                          [](const std::string& t) { return t.rfind("Error extracting selection", 0) == 0; }));
  // Reads the stored element, not the window, so damage already written to the article would show.
  EXPECT_EQ(TextOf(*Stored(e), 1), "Alpha beta gamma.") << "the article is whole";
}

TEST_F(ElWindReadingTest, ReadPointsAreSetFollowedAndCleared) {
  struct {
    // A bare caret is stored as the character before it: 10 gives 9 with length 1. At 0 there is
    // none before, so 0 with length 1 is stored. A real selection, 4 with length 3, is kept as it
    // is.
    int Start, Length;
    int StoredStart, StoredLength;
  } cases[] = {{10, 0, 9, 1}, {0, 0, 0, 1}, {4, 3, 4, 3}};
  for (uint8_t type : {ctRTF, ctHTML}) {
    const int32_t e = Article("A text long enough to read in parts.", type);
    for (const auto& c : cases) {
      SelectPassage(e, 1, "A text");
      Text(1).SetSelection(c.Start, c.Length);
      RunElementCommand(W(), C::SetReadPoint);
      const TElementParameters p = W().ComponentData->Parameters;
      EXPECT_EQ(int{p.ReadPointComponent}, 1);
      EXPECT_EQ(int32_t{p.ReadPointStart}, c.StoredStart) << int(type) << " at " << c.Start;
      EXPECT_EQ(int{p.ReadPointLength}, c.StoredLength);
    }
    // Entering the element again brings the caret back to the read-point.
    W().SaveComponents();
    // Leaving for another element makes the return a fresh entry, so the caret cannot simply be
    // where the last case left it.
    W().GoToElement(1);
    W().GoToElement(e);
    W().SetComponentState(1, emPresentation);
    // The message carries the number of the element it was meant for; e + 1000 is not the one on
    // show, so the caret must not move to 4.
    W().HandleMessage(UM_GoToReadPoint, 0, e + 1000);
    EXPECT_NE(Text(1).SelStart(), 4) << "a message for another element is ignored";
    W().HandleMessage(UM_GoToReadPoint, 0, e);
    // 4 and 3 come from the last row of the table, which was the last read-point set.
    EXPECT_EQ(Text(1).SelStart(), 4);
    EXPECT_EQ(Text(1).SelLength(), 3);
    EXPECT_EQ(W().CurrentComponent, 1);

    RunElementCommand(W(), C::ClearReadPoint);
    // Component 0 means there is no read-point, as the components count from 1.
    EXPECT_EQ(int{W().ComponentData->Parameters.ReadPointComponent}, 0);
    EXPECT_EQ(W().GetComponentState(1), emPresentation);
  }
  // A plain text takes no read-point.
  const int32_t plain = Article("Plain words.", ctText);
  SelectPassage(plain, 1, "words");
  RunElementCommand(W(), C::SetReadPoint);
  EXPECT_EQ(int{W().ComponentData->Parameters.ReadPointComponent}, 0);
}

// The start of the ignored passage becomes the read-point, and its styling is detected by
// comparing the font colour before and after the command.
TEST_F(ElWindReadingTest, IgnoredTextIsMarkedAndBecomesTheReadPoint) {
  const int32_t e = Article("Keep this. Skip that.");
  SelectPassage(e, 1, "Skip that.");
  const int start = Text(1).SelStart();
  const TColor plainColour = Text(1).FontAt(TFont{}).Color;
  RunElementCommand(W(), C::Ignore);
  EXPECT_EQ(int32_t{W().ComponentData->Parameters.ReadPointStart}, start);
  // One character inside the passage is selected, so the colour read belongs to the ignored text
  // and not to the sentence before it.
  Text(1).SetSelection(start + 1, 1);
  EXPECT_NE(Text(1).FontAt(TFont{}).Color, plainColour) << "the ignored text is styled";
}

}  // namespace
}  // namespace kv
