// Picture tests in the element window with its real widgets, offscreen: a
// picture item learned by clicks into hit areas, a drag-and-match item
// learned by dragging its labels, and the "Hit-Area Editor" reached through
// the component menu, as a person uses them.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest/QTest>

#include "element_window/component_tests.h"
#include "element_window/el_wind_commands.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "element_window/ui/hit_editor.h"

namespace kv {
namespace {

using testing::ProcessEvents;
using testing::SendMouse;
using testing::Shoot;

// Adds the learner's moves to the window fixture: starting the learning, clicking into a component
// and dragging a label. Each helper processes the pending events before it returns, so a test can
// check the window's state right after the call.
class PictureTestsForm : public testing::TElWindFormFixture {
 protected:
  PictureTestsForm() { QApplication::setActiveWindow(form_.get()); }

  // A new pending item of the parts, with change applied before it is saved.
  template <class F>
  int32_t PendingParts(const std::vector<testing::TPart>& parts, F change) {
    // The element comes first because both ParentElement and Save need its number.
    const int32_t e = Scratch.AddPendingElement(etItem, 1);
    TComponentData data(Host);
    data.ParentElement = e;
    data.ResetElementParameters(true);
    Fill(data, parts);
    // Runs after Fill, because the callbacks address components by number, as in SetStretch(2, 1),
    // and before RegisterMembers and Save, so that what they set is stored with the element.
    change(data);
    data.RegisterMembers();
    data.Modified = true;
    data.Save(e);
    return e;
  }
  // "Learn" on the Display page: the first pending item's question.
  void Learn() {
    QTest::mouseClick(form_->Button("Learn"), Qt::LeftButton);
    ProcessEvents();
    ASSERT_EQ(Page(), "Show Answer");
  }
  // The point is in the component's own coordinates, unlike the target of Drag, which is a point
  // of the component area.
  void ClickAt(int component, QPoint at) {
    QTest::mouseClick(form_->ComponentControl(component), Qt::LeftButton, {}, at);
    ProcessEvents();
  }
  // Presses a label, drags it through the area and lets it go at `to` (a
  // point of the component area).
  void Drag(int label, QPoint to) {
    QWidget* control = form_->ComponentControl(label);
    // The grip at (5,5) decides where the label ends: its corner comes to rest at `to` minus
    // (5,5).
    SendMouse(control, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    const QPoint local = control->mapFrom(form_->ComponentArea(), to);
    // Goes half way first, so the label is seen to move in steps. The target is mapped again for
    // the second move because the label has moved under the mouse meanwhile. For a label at
    // (10,10) and the target (70,100), the local point is (60,90) and the first move sends
    // (30,45); a label that follows then stands at (35,50), where the same target is local
    // (35,50).
    SendMouse(control, QEvent::MouseMove, local / 2, Qt::LeftButton);
    SendMouse(control, QEvent::MouseMove, control->mapFrom(form_->ComponentArea(), to), Qt::LeftButton);
    SendMouse(control, QEvent::MouseButtonRelease, control->mapFrom(form_->ComponentArea(), to), Qt::NoButton);
    ProcessEvents();
  }
};

// Learns two equal items, one with a click inside the polygon and one with a click outside it, so
// that both grades are seen.
TEST_F(PictureTestsForm, APictureItemLearnedByClicksIntoItsHitArea) {
  const int32_t picture = AddPicture();
  auto pictureItem = [&] {
    return PendingParts({{ctText, "Where is the lake?", {10, 10, 300, 30}},
                         {ctImage, "", {10, 50, 200, 150}},
                         {ctImage, "", {250, 50, 200, 150}},
                         {ctText, "In the north", {10, 220, 300, 30}, testing::AnswerOnlyDisplay}},
                        [&](TComponentData& d) {
                          // Components count from 1 in the order of the parts: 2 and 3 are the
                          // pictures, and 4 is the text shown with the answer.
                          d.SetImageMember(2, picture);
                          d.SetImageMember(3, picture);
                          d.SetStretch(2, 1);
                          d.SetStretch(3, 1);
                        });
  };
  const int32_t first = pictureItem(), second = pictureItem();
  // The lake: a pentagon of the second picture, as a script gives it.
  const std::vector<QPoint> lake{{50, 20}, {150, 20}, {180, 80}, {100, 140}, {20, 80}};

  Learn();
  ASSERT_EQ(W().ElementNo, first);
  // Set once the question is shown, and set again for the second item, since the first click ends
  // the test and clears it.
  W().Tests().SetHitTest(3, lake);
  // The point would lie inside the lake, but it is clicked in the other picture; the page must
  // stay on the question.
  ClickAt(2, QPoint(100, 70));
  EXPECT_EQ(Page(), "Show Answer") << "the other picture is no part of the test";
  Shoot(*form_, "hit_test_question");
  // At height 70 the lake reaches from x = 25 to x = 175, so x = 100 is inside. The same point as
  // before now grades the item, which shows that the component counts as well as the position.
  ClickAt(3, QPoint(100, 70));
  EXPECT_EQ(W().Grade, 4);
  EXPECT_NE(Page(), "Show Answer");
  EXPECT_EQ(W().Tests().State().HitTestComponent, 0) << "one click per test";
  Shoot(*form_, "hit_test_graded");
  QTest::keyClick(form_.get(), Qt::Key_Return);  // Next repetition
  ProcessEvents();

  ASSERT_EQ(W().ElementNo, second);
  ASSERT_EQ(Page(), "Show Answer");
  W().Tests().SetHitTest(3, lake);
  // The lake's largest x is 180, so a click at x = 190 misses it.
  ClickAt(3, QPoint(190, 140));
  EXPECT_EQ(W().Grade, 2) << "outside the lake";
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(PictureTestsForm, ADragAndMatchItemLearnedByDraggingItsLabels) {
  const int32_t picture = AddPicture();
  const int32_t e = PendingParts({{ctText, "Paris", {10, 10, 80, 24}},
                                  {ctText, "Rome", {100, 10, 80, 24}},
                                  {ctImage, "", {10, 60, 300, 200}},
                                  {ctText, "Well placed", {10, 280, 300, 30}, testing::AnswerOnlyDisplay}},
                                 [&](TComponentData& d) {
                                   d.SetImageMember(3, picture);
                                   d.SetStretch(3, 1);
                                 });
  const int labels[] = {1, 2};
  const int targets[] = {3};
  // Paris at (20,20)-(120,60) of the picture, Rome at (150,100)-(280,180).
  const QPoint rectangles[] = {{20, 20}, {120, 60}, {280, 180}, {150, 100}};
  // Area points, made of the picture's corner (10,60) and a point within the picture. Paris
  // becomes (70,100), from (60,40) in the first rectangle, and Rome becomes (210,200), from
  // (200,140) in the second.
  const QPoint paris = QPoint(10, 60) + QPoint(60, 40), rome = QPoint(10, 60) + QPoint(200, 140);

  Learn();
  ASSERT_EQ(W().ElementNo, e);
  // The rectangles are pairs of corners in the order of the labels. The second pair names its
  // lower right corner first, so corners given in that order are covered too.
  W().Tests().SetDragMatch(TDragMatchKind::Single, labels, targets, rectangles, false);
  Drag(1, paris);
  EXPECT_EQ(Page(), "Show Answer") << "one label placed, one to come";
  EXPECT_EQ(form_->ComponentControl(1)->pos(), paris - QPoint(5, 5)) << "the label follows the mouse";
  Drag(2, rome);
  Shoot(*form_, "drag_match_done");
  // The grade comes only with the second label, and the test is cleared with it.
  EXPECT_EQ(W().Grade, 4);
  EXPECT_NE(Page(), "Show Answer");
  EXPECT_EQ(W().Tests().State().DragMatchKind, TDragMatchKind::None);
  // Shown again, the labels stand where they are stored.
  W().GoToElement(MakeElement({{ctText, "Elsewhere", {10, 10, 100, 30}}}, etTopic, "Elsewhere"));
  ProcessEvents();
  W().GoToElement(e);
  ProcessEvents();
  EXPECT_EQ(form_->ComponentControl(1)->pos(), QPoint(10, 10));

  // A label dropped on the other's place fails the test at once.
  W().Tests().SetDragMatch(TDragMatchKind::Single, labels, targets, rectangles, false);
  // Rome goes into Paris's rectangle. One drag is enough for the failing grade, although label 1
  // was not moved; the grade was 4 before, so the 2 comes from this drop.
  Drag(2, paris);
  EXPECT_EQ(W().Grade, 2);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(PictureTestsForm, TheHitAreaEditorFromTheComponentMenu) {
  const int32_t picture = AddPicture();
  const int32_t e = MakeElement({{ctImage, "", {10, 10, 40, 30}}}, etTopic, "Picture",
                                [&](TComponentData& d) { d.SetImageMember(1, picture); });
  W().GoToElement(e);
  ProcessEvents();
  // The component menu opens on a right click from the level Middle up.
  const TUserLevel level = UserLevel;
  UserLevel = ulMiddle;
  QTest::mouseClick(form_->ComponentControl(1), Qt::RightButton, {}, QPoint(5, 5));
  // Put back before the ASSERT lines, which leave the test on failure and would otherwise keep the
  // raised level.
  UserLevel = level;
  ProcessEvents();
  QMenu* menu = form_->ComponentMenu();
  ASSERT_TRUE(menu->isVisible());
  QAction* item = form_->CommandAction(TElementCommand::EditHitArea);
  QMenu* image = form_->Menu(TCommandGroup::ComponentImage);
  ASSERT_TRUE(menu->actions().contains(image->menuAction()));
  ASSERT_TRUE(image->menuAction()->isVisible() && image->menuAction()->isEnabled());
  ASSERT_TRUE(image->actions().contains(item)) << "in the image submenu";
  ASSERT_TRUE(item->isVisible() && item->isEnabled());
  menu->close();

  std::string memo, clipboard, rectangles;
  bool drawn = false;
  // Queued before the command is triggered, because the editor is modal and the timer has to fire
  // inside its event loop. Without an editor the lambda returns early, the strings stay empty and
  // the expectations after the trigger fail.
  QTimer::singleShot(0, [&] {
    auto* editor = dynamic_cast<THitEditor*>(QApplication::activeModalWidget());
    if (!editor) return;
    QWidget* image = editor->findChild<QWidget*>("Image1");
    // The first edge runs from (5,5) to (35,5), so the pixel (20,5) read below lies on the outline
    // and away from the clicked corners.
    for (QPoint p : {QPoint(5, 5), QPoint(35, 5), QPoint(20, 25)}) QTest::mouseClick(image, Qt::LeftButton, {}, p);
    memo = editor->findChild<QPlainTextEdit*>("Memo1")->toPlainText().toStdString();
    // The teal outline is on the picture.
    drawn = editor->Drawing().pixelColor(20, 5) == QColor(0, 128, 128);
    editor->grab().save("/tmp/h40hit_hit_editor.png");
    QTest::mouseClick(editor->findChild<QPushButton*>("Copy"), Qt::LeftButton);
    clipboard = QApplication::clipboard()->text().toStdString();
    // In this mode two clicks make one rectangle, written as left, top, right, bottom. The memo
    // must then hold the rectangle alone, without the three points of the polygon.
    editor->findChild<QComboBox*>("ComboBox1")->setCurrentText("DragMatch");
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(30, 20));
    rectangles = editor->findChild<QPlainTextEdit*>("Memo1")->toPlainText().toStdString();
    // Ends the modal loop, so that the trigger below can return and the captured strings can be
    // compared.
    QTest::mouseClick(editor->findChild<QPushButton*>("Close_"), Qt::LeftButton);
  });
  item->trigger();
  ProcessEvents();
  EXPECT_EQ(memo, "[(5,5)(35,5)(20,25)]");
  EXPECT_EQ(clipboard, memo);
  EXPECT_TRUE(drawn);
  EXPECT_EQ(rectangles, "[(2,2,30,20)]");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace kv
