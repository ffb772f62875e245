// The element window with its real widgets, offscreen: elements of every
// component type shown, modes switched by Alt+click and Esc, a text edited
// and a frame dragged, and the changes found on disk after the collection was
// opened again.
#include "element_window/ui/el_wind_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest/QTest>
#include <algorithm>
#include <optional>
#include <cstdlib>

#include "element_window/ui/component_editor.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "foundation/element_window_services.h"
#include "foundation/ui/qt_message_bus.h"
#include "foundation/text_utils.h"
#include "registries/text_registry.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::ProcessEvents;
using testing::SendMouse;
using testing::Shoot;

using ElWindFormTest = testing::TElWindFormFixture;

// Three elements are made before the window shows the first of them, then visited in turn: the
// shapes for their controls, the article for its texts, the item for the modes, the edits and the
// drag. Only the item is changed, so the last part reads back that one alone.
TEST_F(ElWindFormTest, ShowsEditsSavesAndReopens) {
  // The picture comes first because the item's callback below needs its member number.
  // AddPicture() writes the image file for slot 7 itself.
  const int32_t picture = AddPicture();
  const int32_t item = MakeElement(
      {{ctText, "Capital of Peru?", {20, 20, 300, 40}},
       {ctText, "Lima", {20, 80, 300, 40}, testing::AnswerOnlyDisplay},
       {ctImage, "", {400, 20, 120, 90}}},
      etItem, "Capital of Peru?", [&](TComponentData& d) {
        // Components are numbered from 1 in the order of the list, so 3 is the ctImage entry. The
        // same numbers serve Control(), Frame() and the bounds below.
        d.SetImageMember(3, picture);
        d.SetStretch(3, 1);
      });
  auto* texts = dynamic_cast<TTextRegistry*>(Db().Registries.TextRegistry.get());
  const int32_t rtf = texts->AddRtf("{\\rtf1\\ansi Rich {\\b text} here\\par}");
  // An HTML member keeps its page in its slot's file.
  const int32_t page = texts->AddObjectMember("Some bold words", 8);
  texts->SetMemberFormat(page, 2);
  // The file name has to carry the slot number given to AddObjectMember: slot 8, so 8.HTM. That is
  // how the member finds its page.
  TTempFolder::Write(slots_ / "8.HTM", "<p>Some <b>bold</b> words</p>");
  const int32_t article = MakeElement({{ctRTF, "", {10, 10, 300, 100}}, {ctHTML, "", {10, 120, 300, 100}}}, etTopic,
                                      "Article", [&](TComponentData& d) {
                                        d.SetComponentText(1, rtf, false);
                                        d.SetComponentText(2, page, false);
                                      });
  // The checks below address these by position: 6 is the script, 7 the program, 8 the OLE object,
  // 9 the sound and 11 the spell pad. An entry put in between shifts the numbers after it.
  const int32_t shapes = MakeElement({{ctEllipse, "", {10, 10, 50, 50}},
                                      {ctRect, "", {70, 10, 50, 50}},
                                      {ctRRect, "", {130, 10, 50, 50}},
                                      {ctDownLine, "", {190, 10, 50, 50}},
                                      {ctUpLine, "", {250, 10, 50, 50}},
                                      {ctScript, "", {10, 80, 80, 30}},
                                      {ctProgram, "", {100, 80, 80, 30}},
                                      {ctOLE, "", {190, 80, 100, 30}},
                                      {ctSound, "Listen", {10, 130, 200, 60}},
                                      {ctVideo, "", {220, 130, 200, 120}},
                                      {ctSpell, "", {10, 260, 200, 30}}},
                                     etTopic, "Gallery");

  // Every kind of component has its control.
  W().GoToElement(shapes);
  // Whatever the window has posted to Qt's event queue is handled here, before the widgets are
  // read. The same call follows the other steps for this reason.
  ProcessEvents();
  ASSERT_EQ(W().GetComponentNo(), 11);
  for (int n = 1; n <= 11; ++n) {
    // An assertion that ends the test, since the next lines go through this pointer. The streamed
    // n tells which component failed.
    ASSERT_NE(form_->ComponentControl(n), nullptr) << n;
    EXPECT_TRUE(form_->ComponentControl(n)->isVisible()) << n;
    EXPECT_EQ(form_->ComponentControl(n)->geometry(), QRect(W().GetComponentBounds(n).Left, W().GetComponentBounds(n).Top,
                                                            W().GetComponentBounds(n).Width,
                                                            W().GetComponentBounds(n).Height))
        << n;
  }
  // Control<T>() is a dynamic cast, so the type named here is itself a check of the widget's
  // class. Qt's text() returns the ampersand that marks the shortcut letter, which is why it
  // stands in the expected string.
  EXPECT_EQ(Control<QPushButton>(6)->text(), "&Play");
  EXPECT_EQ(Control<QPushButton>(7)->text(), "&Run");
  EXPECT_EQ(Control<QToolButton>(8)->text(), "OLE object");
  // The sound's control is a compound widget: its caption is a label somewhere among its children,
  // so it is looked up there and not cast from the control itself.
  EXPECT_NE(form_->ComponentControl(9)->findChild<QLabel*>(), nullptr);
  EXPECT_EQ(form_->ComponentControl(9)->findChild<QLabel*>()->text(), "Listen");
  EXPECT_NE(Control<QPlainTextEdit>(11), nullptr);

  W().GoToElement(article);
  ProcessEvents();
  // The \par at the end of the source can leave a paragraph break after the words; trimmed() keeps
  // it out of the comparison.
  EXPECT_EQ(Control<QTextEdit>(1)->toPlainText().trimmed(), "Rich text here");
  EXPECT_EQ(Control<QTextEdit>(2)->toPlainText(), "Some bold words");
  EXPECT_EQ(form_->windowTitle(), "Article");

  // The item: question first, then the answer.
  W().GoToElement(item);
  ProcessEvents();
  EXPECT_EQ(Control<QLabel>(1)->text(), "Capital of Peru?");
  // The picture is 40 by 30 and its place 120 by 90, three times as large both ways. The pixel at
  // (60, 45) is the middle of the place, which a picture drawn at its own size from the top left
  // corner would not reach.
  QImage shown = Control<QWidget>(3)->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(60, 45)), QColor(Qt::red)) << "the picture fills its place";
  // Component 2 was made with AnswerOnlyDisplay, so it has to be hidden while the question is
  // asked and come back with the answer. The bottom page changes along with it, from "Show Answer"
  // to "Grade".
  W().SetMode(emFirstQuestion);
  ProcessEvents();
  EXPECT_EQ(Page(), "Show Answer");
  EXPECT_FALSE(Control<QLabel>(2)->isVisible());
  W().SetMode(emFirstAnswer);
  ProcessEvents();
  EXPECT_EQ(Page(), "Grade");
  EXPECT_TRUE(Control<QLabel>(2)->isVisible());
  QTest::keyClick(form_.get(), Qt::Key_Escape);
  ProcessEvents();
  EXPECT_EQ(W().ElementMode, emPresentation);
  EXPECT_EQ(Page(), "Display");

  // Alt+click puts the answer into editing: its frame holds the text.
  AltClick(Control<QLabel>(2));
  ASSERT_NE(Frame(2), nullptr);
  EXPECT_TRUE(Frame(2)->isVisible());
  EXPECT_EQ(W().GetComponentState(2), emEditing);
  QPlainTextEdit* memo = Frame(2)->Memo();
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->toPlainText(), "Lima");
  EXPECT_FALSE(memo->isReadOnly());
  // With the cursor at the end the typed characters are appended: "Lima" and ", Peru" give the
  // "Lima, Peru" expected below.
  memo->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo, ", Peru");
  // Esc goes to the window, not to the memo. It ends the editing, hides the frame and hands the
  // text back to the label.
  QTest::keyClick(form_.get(), Qt::Key_Escape);
  ProcessEvents();
  EXPECT_FALSE(Frame(2)->isVisible());
  EXPECT_EQ(Control<QLabel>(2)->text(), "Lima, Peru");
  // The exact value matters: a text change marks the element alone, and the template bit stays
  // clear until a component is moved.
  EXPECT_EQ(W().ModifyStatus, mbElement);

  // Alt+click twice drags the picture; dragging its inside moves it.
  AltClick(Control<QWidget>(3));
  // The first Alt+click brought up the frame, so the second is sent to the frame and not to the
  // picture's control. It lands at (30, 30), well inside.
  AltClick(Frame(3), {30, 30});
  ASSERT_EQ(W().GetComponentState(3), emDragging);
  TComponentEditor* frame = Frame(3);
  const QPoint from(40, 40);
  // Positions are relative to the frame. The drag runs from (40, 40) to (70, 55), and the release
  // reports no held button, as Qt does once the last one is up.
  SendMouse(frame, QEvent::MouseButtonPress, from, Qt::LeftButton);
  SendMouse(frame, QEvent::MouseMove, from + QPoint(30, 15), Qt::LeftButton);
  SendMouse(frame, QEvent::MouseButtonRelease, from + QPoint(30, 15), Qt::NoButton);
  // The component moves by the same 30 and 15: left 400 + 30 = 430, top 20 + 15 = 35. Width and
  // height stay at 120 and 90, which tells a move from a sizing.
  EXPECT_EQ(W().GetComponentBounds(3), (TRect{430, 35, 120, 90}));
  // The bits add up: mbElement was already set by the text edit, and the move brings in
  // mbTemplate.
  EXPECT_EQ(W().ModifyStatus, mbTemplate | mbElement);

  // Leaving the element saves it; the collection opened again shows it.
  W().GoToElement(article);
  // The order matters: the item is left first, so that it is saved, and only then is the
  // collection closed. Reopen() destroys the window, so frame and memo must not be used past this
  // point; controls are fetched again by number.
  Reopen();
  W().GoToElement(item);
  ProcessEvents();
  EXPECT_EQ(Control<QLabel>(2)->text(), "Lima, Peru");
  EXPECT_EQ(Control<QWidget>(3)->geometry(), QRect(430, 35, 120, 90));
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// Checks the keys that an edit and the window both have a use for. The plain memo and the rich
// edit are separate widget classes, so Enter on a selection is tried on both.
TEST_F(ElWindFormTest, EditedTextKeysUndoAndEnterOnASelection) {
  auto* texts = dynamic_cast<TTextRegistry*>(Db().Registries.TextRegistry.get());
  const int32_t rtf = texts->AddRtf("{\\rtf1\\ansi Rich question" + std::string(100, ' ') + "\\par}");
  const int32_t item = MakeElement({{ctText, "Capital of Peru?", {20, 20, 300, 40}},
                                    {ctRTF, "", {20, 80, 300, 60}},
                                    {ctText, "Lima", {20, 160, 300, 40}, testing::AnswerOnlyDisplay}},
                                   etItem, "Capital of Peru?", [&](TComponentData& d) { d.SetComponentText(2, rtf, false); });
  // Nothing to learn: the item does not wait in the pending queue.
  ASSERT_TRUE(Db().DismissElement(item));
  W().GoToElement(item);
  ProcessEvents();
  // The Enter checks below depend on this page, where the default button is "Learn"; on another
  // page the same key would mean something else.
  ASSERT_EQ(Page(), "Display");

  // Alt+Backspace takes back what was typed.
  AltClick(Control<QLabel>(1));
  QPlainTextEdit* memo = Frame(1)->Memo();
  ASSERT_NE(memo, nullptr);
  memo->setFocus();
  memo->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo, " Peru");
  EXPECT_EQ(memo->toPlainText(), "Capital of Peru? Peru");
  // One key press takes back the whole run of five characters, " Peru", because Qt's text edits
  // join consecutive typing into one undo step.
  QTest::keyClick(memo, Qt::Key_Backspace, Qt::AltModifier);
  EXPECT_EQ(memo->toPlainText(), "Capital of Peru?");

  // Enter without a selection breaks the line; on a selection it is the
  // window's default button (here "Learn", with nothing to learn) and the
  // text stays.
  const auto learned = [this] {
    // The texts are kept in a local so that begin() and end() belong to the same list. The count
    // covers the whole test, so a caller compares with the running total: 1 after the memo, 2
    // after the rich edit.
    const std::vector<std::string> said = Scratch.Box.Texts();
    return std::count(said.begin(), said.end(), "Nothing more to learn");
  };
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_EQ(memo->toPlainText(), "Capital of Peru?\n");
  // The line break is undone first, so that the check on the selection starts from the original
  // text.
  QTest::keyClick(memo, Qt::Key_Backspace, Qt::AltModifier);
  ASSERT_EQ(memo->toPlainText(), "Capital of Peru?");
  memo->selectAll();
  // An edit that handled this key itself would replace the selected text with a line break; the
  // unchanged text below shows that it did not.
  QTest::keyClick(memo, Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(learned(), 1);
  EXPECT_EQ(memo->toPlainText(), "Capital of Peru?");

  // The rich edit does the same on its selection.
  Reopen();
  W().GoToElement(item);
  ProcessEvents();
  AltClick(Control<QTextEdit>(2), {5, 5});
  QTextEdit* rich = Control<QTextEdit>(2);
  // For rich text the frame has no copy to edit: the control itself becomes the frame's child
  // while it is edited.
  ASSERT_EQ(rich->parentWidget(), Frame(2));
  rich->setFocus();
  rich->selectAll();
  QTest::keyClick(rich, Qt::Key_Return);
  EXPECT_EQ(rich->toPlainText().trimmed(), "Rich question");
  ProcessEvents();
  // The second message adds to the one from before Reopen(), since the box keeps its texts while
  // the collection is closed and opened.
  EXPECT_EQ(learned(), 2);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// Looks at the frames from three sides: read-only memos under amLearnOnly, which mouse actions
// change the geometry, and what a frame does that was never tied to a component.
TEST_F(ElWindFormTest, FramesByAccessAndState) {
  const int32_t e = MakeElement({{ctText, "Read me", {20, 20, 200, 40}}, {ctEllipse, "", {300, 20, 60, 60}}});
  {
    // The guard lives to the end of this block, so the access mode is narrowed only for the two
    // modes tried here.
    TAccessModeGuard learnOnly(amLearnOnly);
    W().GoToElement(e);
    for (uint8_t mode : {emEditing, emDragging}) {
      W().SetMode(mode);
      ProcessEvents();
      ASSERT_NE(Frame(1), nullptr);
      // The mode is a uint8_t, which a stream would print as a character; int() makes it a
      // readable number.
      EXPECT_TRUE(Frame(1)->Memo()->isReadOnly()) << "mode " << int(mode);
    }
    // Back to presentation while the guard still holds, so that no frame is left in editing or
    // dragging when the access mode changes.
    W().SetMode(emPresentation);
  }

  // In editing the inside of a frame is the memo's; only dragging moves it.
  W().SetMode(emEditing);
  ProcessEvents();
  TComponentEditor* frame = Frame(1);
  const QRect before = frame->geometry();
  QPlainTextEdit* memo = frame->Memo();
  // The events go to the viewport because a QPlainTextEdit is a scroll area and receives its mouse
  // input there.
  SendMouse(memo->viewport(), QEvent::MouseButtonPress, {20, 10}, Qt::LeftButton);
  SendMouse(memo->viewport(), QEvent::MouseMove, {60, 30}, Qt::LeftButton);
  SendMouse(memo->viewport(), QEvent::MouseButtonRelease, {60, 30}, Qt::NoButton);
  EXPECT_EQ(frame->geometry(), before);
  // Dragging the mouse over text only selects it, and that must not mark the element as changed.
  EXPECT_EQ(W().ModifyStatus, 0);

  // Its border sizes it in any state.
  const QPoint corner(frame->width() - 2, frame->height() - 2);
  SendMouse(frame, QEvent::MouseButtonPress, corner, Qt::LeftButton);
  SendMouse(frame, QEvent::MouseMove, corner + QPoint(20, 10), Qt::LeftButton);
  SendMouse(frame, QEvent::MouseButtonRelease, corner + QPoint(20, 10), Qt::NoButton);
  // The corner was pulled by 20 and 10, so the size grows from 200 by 40 to 220 by 50 while the
  // top left corner stays at (20, 20). The press was two pixels from the frame's edge, on its
  // border.
  EXPECT_EQ(W().GetComponentBounds(1), (TRect{20, 20, 220, 50}));

  // A frame built by hand, outside the window's own list, has no component number and so reports
  // itself as #0. It lives on the stack and is gone before the fixture closes the window.
  TComponentEditor loose(W(), form_->ComponentArea(), ctText);
  // The refusal comes as a message in the box, not as an exception, so the test goes on and reads
  // the last error.
  loose.ApplyState(emEditing);
  ASSERT_FALSE(Scratch.Box.Errors().empty());
  EXPECT_EQ(Scratch.Box.Errors().back(), "State cannot be changed on an uninitialized Editor #0");
}

// Takes one component of each text kind through showing, editing, saving and opening again. They
// are edited in three ways: the plain text in a memo of the frame, the rich text by moving its
// control into the frame, the page in its own place.
TEST_F(ElWindFormTest, PlainRtfAndHtmlTextsAreEditedSavedAndReopened) {
  auto* texts = dynamic_cast<TTextRegistry*>(Db().GetRegistry(rkText));
  // The bold word is there to show later that saving keeps the formatting, not just the words. The
  // hundred spaces at the end are why the comparisons of this text use trimmed().
  const int32_t rtf = texts->AddRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Rich {\\b start}" + std::string(100, ' ') + "}");
  const int32_t page = texts->AddObjectMember("Page start", 9);
  texts->SetMemberFormat(page, 2);
  // The title lies in the head, which the edit does not show. It has to survive a change made to
  // the body.
  TTempFolder::Write(slots_ / "9.HTM", "<html><head><title>Kept</title></head><body><p>Page <i>start</i></p></body></html>");
  const int32_t e = MakeElement({{ctText, "Plain start", {10, 10, 300, 40}},
                                 {ctRTF, "", {10, 60, 300, 80}},
                                 {ctHTML, "", {10, 150, 300, 80}},
                                 {ctSpell, "Answer", {10, 240, 200, 30}}},
                                etTopic, "Texts", [&](TComponentData& d) {
                                  d.SetComponentText(2, rtf, false);
                                  d.SetComponentText(3, page, false);
                                });
  W().GoToElement(e);
  ProcessEvents();
  EXPECT_EQ(Control<QLabel>(1)->text(), "Plain start");
  EXPECT_EQ(Control<QTextEdit>(2)->toPlainText().trimmed(), "Rich start");
  EXPECT_TRUE(Control<QTextEdit>(2)->isReadOnly());
  EXPECT_EQ(Control<QTextEdit>(3)->toPlainText(), "Page start");
  Shoot(*form_, "texts-shown");

  // The plain text in its frame's memo.
  AltClick(Control<QLabel>(1));
  QPlainTextEdit* memo = Frame(1)->Memo();
  memo->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo, ", typed");
  QTest::keyClick(form_.get(), Qt::Key_Escape);
  ProcessEvents();
  EXPECT_EQ(Control<QLabel>(1)->text(), "Plain start, typed");

  // The rich edit moves into its frame and takes typing there.
  AltClick(Control<QTextEdit>(2), {5, 5});
  QTextEdit* rich = Control<QTextEdit>(2);
  ASSERT_EQ(rich->parentWidget(), Frame(2));
  EXPECT_FALSE(rich->isReadOnly());
  // Typing goes in at the start because the padding spaces lie at the end: "New " before "Rich
  // start" reads "New Rich start" after trimming, with no gap in between.
  rich->moveCursor(QTextCursor::Start);
  QTest::keyClicks(rich, "New ");
  Shoot(*form_, "rtf-editing");
  QTest::keyClick(form_.get(), Qt::Key_Escape);
  ProcessEvents();
  // The pointer stays good throughout, since the same widget is moved into the frame and out
  // again.
  EXPECT_NE(rich->parentWidget(), Frame(2)) << "back in the component area";
  EXPECT_TRUE(rich->isReadOnly());

  // A click into the page edits it in place.
  QTextEdit* web = Control<QTextEdit>(3);
  // A plain click is enough here, without Alt, and it is sent to the viewport, where a QTextEdit
  // takes its mouse input.
  QTest::mouseClick(web->viewport(), Qt::LeftButton, Qt::NoModifier, {3, 5});
  ProcessEvents();
  EXPECT_EQ(W().GetComponentState(3), emEditing);
  EXPECT_FALSE(web->isReadOnly());
  web->moveCursor(QTextCursor::End);
  QTest::keyClicks(web, " and more");
  Shoot(*form_, "html-editing");
  QTest::keyClick(form_.get(), Qt::Key_Escape);
  ProcessEvents();
  EXPECT_EQ(W().GetComponentState(3), emPresentation);

  // The spell pad checks the answer typed into it.
  auto* pad = Control<QPlainTextEdit>(4);
  // The answer is typed in lower case although the component holds "Answer", and the result comes
  // in capitals. Return starts the check and must not reach the pad as text, or its content would
  // end in a line break.
  QTest::keyClicks(pad, "answer");
  QTest::keyClick(pad, Qt::Key_Return);
  ProcessEvents();
  auto* result = form_->findChild<QPlainTextEdit*>("SpellResult");
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(result->isVisible());
  EXPECT_EQ(result->toPlainText(), "ANSWER");
  EXPECT_EQ(W().Grade, 4);
  EXPECT_EQ(pad->toPlainText(), "answer") << "the Enter leaves no line break";
  Shoot(*form_, "texts-edited");

  // Leaving the element saves it; opened again, every text is there.
  W().GoToElement(1);
  // The window and the registries are made anew here, so texts, rich, web, pad and result are not
  // used below; the registry is fetched again as reopened.
  Reopen();
  W().GoToElement(e);
  ProcessEvents();
  EXPECT_EQ(Control<QLabel>(1)->text(), "Plain start, typed");
  EXPECT_EQ(Control<QTextEdit>(2)->toPlainText().trimmed(), "New Rich start");
  EXPECT_EQ(Control<QTextEdit>(3)->toPlainText(), "Page start and more");
  auto* reopened = dynamic_cast<TTextRegistry*>(Db().GetRegistry(rkText));
  std::string stored;
  // The member numbers are read from the element as saved, not taken from rtf and page, so the
  // test does not depend on an edited text keeping its member.
  const int32_t rich2 = W().ComponentData->GetTextMember(2);
  ASSERT_TRUE(reopened->GetMemberRtf(rich2, stored));
  EXPECT_NE(stored.find("\\b"), std::string::npos) << "the bold word stays bold";
  int32_t page2 = W().ComponentData->GetTextMember(3);
  EXPECT_EQ(reopened->GetMemberFormat(page2), 2);
  std::string file;
  TMemberFileStatus status = mfsNone;
  // The member's file path comes back in file, and the page is then read from disk, past the
  // window and its widgets.
  reopened->GetMemberFile(page2, 0, file, false, status);
  const std::string html = TTempFolder::Read(file);
  EXPECT_NE(html.find("<title>Kept</title>"), std::string::npos) << "the page keeps its head";
  // The mark that makes a page editable belongs to the editing alone and must not be in the saved
  // file, in any mix of upper and lower case.
  EXPECT_EQ(FindIgnoreCase(html, "contentEditable=true"), std::string::npos);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// F3 in an edited page opens the find dialog beside the window; each Find
// Next selects the next match by the options, and a missing one is reported.
TEST_F(ElWindFormTest, TextSearchThroughTheFindDialog) {
  auto* texts = dynamic_cast<TTextRegistry*>(Db().GetRegistry(rkText));
  const int32_t page = texts->AddObjectMember("Searched page", 11);
  texts->SetMemberFormat(page, 2);
  TTempFolder::Write(slots_ / "11.HTM", "<html><body><p>One two, Two twofold two.</p></body></html>");
  const int32_t e = MakeElement({{ctHTML, "", {10, 10, 400, 100}}}, etTopic, "Search",
                                [&](TComponentData& d) { d.SetComponentText(1, page, false); });
  W().GoToElement(e);
  ProcessEvents();
  QTextEdit* web = Control<QTextEdit>(1);
  QTest::mouseClick(web->viewport(), Qt::LeftButton, Qt::NoModifier, {3, 5});
  ProcessEvents();
  // F3 is to be pressed in a page that is being edited, so the test stops here if the click did
  // not start that.
  ASSERT_EQ(W().GetComponentState(1), emEditing);
  QTest::keyClick(web, Qt::Key_F3);
  ProcessEvents();
  // The dialog is found by object name among the window's children. It is not modal, so the page
  // stays usable while it is open.
  auto* dialog = form_->findChild<QDialog*>("TextSearchDlg");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  Shoot(*dialog, "find-dialog");

  auto* text = dialog->findChild<QLineEdit*>("FindText");
  auto* findNext = dialog->findChild<QPushButton*>("FindNext");
  EXPECT_FALSE(findNext->isEnabled()) << "nothing to find yet";
  // Typed key by key, as a user would, which also enables the button; a click on a disabled button
  // does nothing.
  QTest::keyClicks(text, "two");
  dialog->findChild<QCheckBox*>("MatchCase")->setChecked(true);
  dialog->findChild<QCheckBox*>("WholeWord")->setChecked(true);
  // The search goes on from the cursor, and the click above left it somewhere in the text. From
  // the start the matches come in a known order.
  web->moveCursor(QTextCursor::Start);
  // In "One two, Two twofold two." the candidates begin at 4, 9, 13 and 21. Match case drops the
  // "Two" at 9 and whole word drops "twofold" at 13, which leaves 4 and 21.
  const struct {
    int start;  // of the selection after Find Next
  } steps[] = {{4}, {21}};
  for (const auto& s : steps) {
    QTest::mouseClick(findNext, Qt::LeftButton);
    EXPECT_EQ(web->textCursor().selectionStart(), s.start);
    EXPECT_EQ(web->textCursor().selectedText(), "two");
  }
  EXPECT_TRUE(Scratch.Box.Informations().empty());
  // The last match is selected already and the search does not wrap round to 4, so a third click
  // finds nothing and says so.
  QTest::mouseClick(findNext, Qt::LeftButton);
  ASSERT_EQ(Scratch.Box.Informations().size(), 1u);
  // rfind with position 0 matches only at the start, so this checks how the message begins and
  // leaves its ending open.
  EXPECT_EQ(Scratch.Box.Informations()[0].rfind("Search string not found: \"two\"\r\n\r\nComponent #1", 0), 0u);

  // Upwards, without case: "Two" before the selection.
  dialog->findChild<QCheckBox*>("MatchCase")->setChecked(false);
  dialog->findChild<QRadioButton*>("Up")->setChecked(true);
  // Going up from the selection at 21, "twofold" at 13 is still dropped by whole word, and "Two"
  // at 9 now counts because case is ignored.
  QTest::mouseClick(findNext, Qt::LeftButton);
  EXPECT_EQ(web->textCursor().selectionStart(), 9);
  EXPECT_EQ(W().FindString, "two");

  // Opened again, it offers the text last searched for.
  dialog->hide();
  // The hidden dialog is shown again, not replaced, so the pointers to it and to its text field
  // still hold.
  W().MISearchTextClick();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(text->text(), "two");
}

// A new item is titled by its first text once the user typed one; later the
// title follows that text, and the answer leaves it alone.
TEST_F(ElWindFormTest, ANewItemIsTitledByItsFirstText) {
  W().GoToElement(1);
  ProcessEvents();
  QTest::mouseClick(form_->Button("AddNew"), Qt::LeftButton);
  ProcessEvents();
  const int32_t e = W().ElementNo;
  // A number above 1 shows that the window left element 1 for the new one. Until it has a text,
  // its title is made of its number and its type.
  ASSERT_GT(e, 1);
  EXPECT_EQ(form_->windowTitle().toStdString(), "#" + std::to_string(e) + " (Item)");
  // The new item's question and answer wait in editing.
  ASSERT_EQ(W().GetComponentNo(), 2);
  // Clicks into a component's text, as a user would, and types at its end. An ASSERT in a lambda
  // leaves only the lambda, which has to return void for it.
  auto type = [&](int n, const char* typed) {
    QTextEdit* text = Control<QTextEdit>(n);
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, {5, 5});
    ProcessEvents();
    ASSERT_EQ(W().GetComponentState(n), emEditing);
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, typed);
  };
  type(1, "Capital of Peru?");
  type(2, "Lima");
  QTest::keyClick(form_.get(), Qt::Key_Escape);
  QTest::keyClick(form_.get(), Qt::Key_Escape);
  ProcessEvents();
  ASSERT_EQ(W().ElementMode, emPresentation);
  EXPECT_EQ(form_->windowTitle().toStdString(), "Capital of Peru?");
  // The title is checked twice in each round, in the window's caption and in the collection,
  // because either could lag behind the other.
  EXPECT_EQ(Db().GetTitleText(e), "Capital of Peru?");

  // Typing is followed by Esc because the title is compared after the edit has ended, not while it
  // is going on. The text is appended: "Capital of Peru?" becomes "Capital of Peru? (city)".
  auto edit = [&](int n, const char* typed) {
    type(n, typed);
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    ProcessEvents();
  };
  edit(1, " (city)");
  EXPECT_EQ(form_->windowTitle().toStdString(), "Capital of Peru? (city)");
  EXPECT_EQ(Db().GetTitleText(e), "Capital of Peru? (city)");
  edit(2, ", the capital");
  EXPECT_EQ(Db().GetTitleText(e), "Capital of Peru? (city)") << "the answer does not retitle the item";
  Shoot(*form_, "new-item-titled");

  // A title of the user's own is kept when the texts change.
  const int32_t named = MakeElement({{ctText, "Some text", {20, 20, 300, 40}}}, etTopic, "Chosen title");
  // This title differs from the element's first text from the start, whereas the new item above
  // had taken its title from its text.
  W().GoToElement(named);
  ProcessEvents();
  AltClick(Control<QLabel>(1));
  QPlainTextEdit* memo = Frame(1)->Memo();
  memo->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo, " and more");
  QTest::keyClick(form_.get(), Qt::Key_Escape);
  ProcessEvents();
  EXPECT_EQ(Db().GetTitleText(named), "Chosen title");
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// Components added to a new item take free space beside or below its
// question and answer, never on top of them.
TEST_F(ElWindFormTest, AddedComponentsTakeFreeSpace) {
  W().GoToElement(1);
  QTest::mouseClick(form_->Button("AddNew"), Qt::LeftButton);
  ProcessEvents();
  ASSERT_EQ(W().GetComponentNo(), 2);
  int width = 0, height = 0;
  // Only the width is used as a limit below. Downwards the area can scroll, so a component may lie
  // past its height.
  form_->GetComponentAreaSize(width, height);
  auto* scroll = form_->findChild<QScrollArea*>("ScrollBox1");
  const struct {
    uint8_t type, state;
    double size;
  } added[] = {{ctText, emEditing, 0.4}, {ctImage, emDragging, 0.5}, {ctSpell, emDragging, 0.1},
               {ctSound, emDragging, 0.3}};
  // The components stay as they are added, so each later one has less free space to find and more
  // neighbours to avoid.
  for (const auto& a : added) {
    ASSERT_TRUE(ElementWindowSeam->AddComponent(a.type, a.state, a.size));
    ProcessEvents();
    // The component added last has the highest number, so the count is also its number.
    const int n = W().GetComponentNo();
    const TRect r = W().GetComponentBounds(n);
    const QRect placed(r.Left, r.Top, r.Width, r.Height);
    SCOPED_TRACE(::testing::Message() << "component " << n << " at " << r.Left << "," << r.Top << " " << r.Width
                                      << "x" << r.Height);
    // QRect::right() is the last column inside, left + width - 1, so "less than width" still
    // allows a component that ends exactly at the edge.
    EXPECT_TRUE(placed.left() >= 0 && placed.right() < width) << "within the window's width";
    // The component area scrolls to a component placed below its end.
    QWidget* viewport = scroll->viewport();
    // Bounds are relative to the component area, which slides under the viewport. mapTo() gives
    // its present offset: scrolled down by 100, a component at top 450 is seen at 350. Being
    // partly visible is enough.
    EXPECT_TRUE(viewport->rect().intersects(placed.translated(form_->ComponentArea()->mapTo(viewport, QPoint()))))
        << "in sight";
    // Compares with the components added earlier in the loop too, not only with the question and
    // the answer. Rectangles that merely touch do not intersect: one covering columns 0 to 99 and
    // one starting at 100 pass.
    for (int k = 1; k < n; ++k) {
      const TRect o = W().GetComponentBounds(k);
      EXPECT_FALSE(placed.intersects(QRect(o.Left, o.Top, o.Width, o.Height))) << "over component " << k;
    }
  }
  Shoot(*form_, "components-added");
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

// A damaged link names a negative element: the user is told, and the element
// shown stays.
TEST_F(ElWindFormTest, ADamagedElementLinkIsReportedAndTheElementStays) {
  const TUserLevel level = UserLevel;
  UserLevel = ulProfessional;
  // The level is a global that the window does not look at by itself here; it is applied only
  // after the new value is set.
  W().Learning().ApplyAccessAndLevel();
  const int32_t e = MakeElement({{ctText, "Follow me", {20, 20, 300, 40}}}, etTopic, "Links", [](TComponentData& d) {
    // Two different numbers, -7 on the component and -3 on the element, so that the messages show
    // which of the links was followed.
    d.SetHyperlink(1, -7);
    d.Parameters.Hyperlink = -3;
  });
  W().GoToElement(e);
  ProcessEvents();

  QTest::mouseClick(Control<QLabel>(1), Qt::LeftButton, {}, {5, 5});
  ProcessEvents();
  EXPECT_EQ(W().ElementNo, e);
  // The count is asserted first because the next line indexes the list.
  ASSERT_EQ(Scratch.Box.Errors().size(), 1u);
  EXPECT_EQ(Scratch.Box.Errors()[0], "Wrong element number\r\nElement: -7");

  // The element's own link goes, and the user is told.
  QToolButton* link = form_->NavigationButton("HyperlinkBtn");
  // The button is enabled for a negative link as well, so the user can press it and the window has
  // to cope with the number.
  ASSERT_TRUE(link->isEnabled());
  QTest::mouseClick(link, Qt::LeftButton);
  ProcessEvents();
  EXPECT_EQ(W().ElementNo, e);
  // The link is cleared to 0 and the user gets an information, unlike the component's link, which
  // gave an error. The error count therefore stays at 1 below.
  EXPECT_EQ(W().ComponentData->Parameters.Hyperlink, 0);
  ASSERT_EQ(Scratch.Box.Informations().size(), 1u);
  EXPECT_EQ(Scratch.Box.Informations()[0], "The element #-3 has already been deleted");
  EXPECT_EQ(Scratch.Box.Errors().size(), 1u);
  UserLevel = level;
}

}  // namespace
}  // namespace kv
