// Laying out an element with the mouse and keys: a component tool dropped
// and drawn, frames moved, and the limits of the layout.
#include <QLabel>
#include <QtTest/QTest>

#include "element_window/ui/component_drag_fixture.h"
#include "element_window/ui/el_wind_form_fixture.h"

namespace kv {
namespace {

using testing::ProcessEvents;
using testing::SendMouse;
using testing::Shoot;

class ElWindLayoutEditingTest : public testing::TElWindFormFixture {
 protected:
  // A component tool of the type let go over the component area.
  void DropTool(uint8_t type, QPoint at) {
    QWidget* area = form_->ComponentArea();
    EXPECT_TRUE(testing::DropOn(area, at, TComponentDragData(TComponentDragKind::Tool, type, 0)));
    ProcessEvents();
  }
  QString Status() { return form_->findChild<QLabel*>("TopicStatus")->text(); }
};

TEST_F(ElWindLayoutEditingTest, ADroppedToolDrawsTheNewComponent) {
  const int32_t e = MakeElement({{ctText, "Old", {10, 10, 200, 40}}});
  W().GoToElement(e);
  ProcessEvents();
  QWidget* area = form_->ComponentArea();

  DropTool(ctRect, {300, 200});
  ASSERT_TRUE(W().Creating);
  SendMouse(area, QEvent::MouseMove, {220, 260}, Qt::NoButton);
  EXPECT_EQ(Status(), "X=220 Y=260");
  QWidget* shadow = area->findChild<QWidget*>("Shadow");
  EXPECT_TRUE(shadow->isVisible());
  EXPECT_EQ(shadow->geometry(), QRect(220, 200, 80, 60)) << "drawn towards the bottom left";
  EXPECT_EQ(area->children().constLast(), shadow) << "over the components";
  Shoot(*form_, "drawing-a-component");
  QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(220, 260));
  ProcessEvents();
  EXPECT_FALSE(W().Creating);
  ASSERT_EQ(W().GetComponentNo(), 2);
  EXPECT_EQ(W().GetType(2), ctRect);
  EXPECT_EQ(W().GetComponentBounds(2), (TRect{220, 200, 80, 60}));
  EXPECT_EQ(W().GetComponentState(2), emEditing);
  EXPECT_EQ(W().CurrentComponent, 2);
  EXPECT_NE(W().ModifyStatus, 0);
  Shoot(*form_, "drawn-component");

  // Lines: the direction decides which of the two; a click on the drop
  // point makes a component without a size.
  const struct {
    QPoint from, to;
    uint8_t type;
    TRect bounds;
  } lines[] = {
      {{200, 150}, {100, 50}, ctDownLine, {100, 50, 100, 100}},  // drawn from the bottom right to the top left
      {{100, 150}, {200, 50}, ctUpLine, {100, 50, 100, 100}},    // from the bottom left to the top right
      {{120, 300}, {120, 300}, ctUpLine, {120, 300, 0, 0}},
  };
  for (const auto& line : lines) {
    DropTool(ctDownLine, line.from);
    SendMouse(area, QEvent::MouseMove, line.to, Qt::NoButton);
    QTest::mouseClick(area, Qt::LeftButton, {}, line.to);
    ProcessEvents();
    const int n = W().GetComponentNo();
    EXPECT_EQ(W().GetType(n), line.type) << n;
    EXPECT_EQ(W().GetComponentBounds(n), line.bounds) << n;
  }
}

TEST_F(ElWindLayoutEditingTest, TheHundredAndFirstComponentIsRefused) {
  std::vector<testing::TPart> parts(MaxComponents, testing::TPart{ctRect, "", {0, 0, 5, 5}});
  const int32_t e = MakeElement(parts);
  W().GoToElement(e);
  ProcessEvents();
  ASSERT_EQ(W().GetComponentNo(), MaxComponents);
  DropTool(ctEllipse, {100, 100});
  QTest::mouseClick(form_->ComponentArea(), Qt::LeftButton, {}, QPoint(150, 150));
  ProcessEvents();
  EXPECT_EQ(W().GetComponentNo(), MaxComponents);
  ASSERT_FALSE(Scratch.Box.Errors().empty());
  EXPECT_EQ(Scratch.Box.Errors().back(), "Too many components");
  EXPECT_FALSE(W().Creating) << "the click ends creation mode";
}

TEST_F(ElWindLayoutEditingTest, FramesStayAtTheTopAndLeftEdges) {
  const int32_t e = MakeElement({{ctRect, "", {30, 20, 100, 60}}, {ctRect, "", {300, 200, 100, 60}}});
  W().GoToElement(e);
  W().SetMode(emDragging);
  ProcessEvents();

  // A click selects: the frame becomes current and shows its bounds.
  TComponentEditor* frame = Frame(2);
  SendMouse(frame, QEvent::MouseButtonPress, {40, 30}, Qt::LeftButton);
  SendMouse(frame, QEvent::MouseButtonRelease, {40, 30}, Qt::NoButton);
  EXPECT_EQ(W().CurrentComponent, 2);
  EXPECT_EQ(Status(), "X=300, Y=200, W=100, H=60");

  // Its inside moves it, never past the left and top edges.
  frame = Frame(1);
  SendMouse(frame, QEvent::MouseButtonPress, {40, 30}, Qt::LeftButton);
  SendMouse(frame, QEvent::MouseMove, {-60, -50}, Qt::LeftButton);
  SendMouse(frame, QEvent::MouseButtonRelease, {-60, -50}, Qt::NoButton);
  EXPECT_EQ(W().GetComponentBounds(1), (TRect{0, 0, 100, 60}));
  // Its top-left corner sizes it up to the edges.
  SendMouse(frame, QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton);
  SendMouse(frame, QEvent::MouseMove, {-30, -30}, Qt::LeftButton);
  SendMouse(frame, QEvent::MouseButtonRelease, {-30, -30}, Qt::NoButton);
  EXPECT_EQ(W().GetComponentBounds(1), (TRect{0, 0, 100, 60}));
  // Its bottom-right corner makes it larger.
  const QPoint corner(frame->width() - 2, frame->height() - 2);
  SendMouse(frame, QEvent::MouseButtonPress, corner, Qt::LeftButton);
  SendMouse(frame, QEvent::MouseMove, corner + QPoint(25, 15), Qt::LeftButton);
  SendMouse(frame, QEvent::MouseButtonRelease, corner + QPoint(25, 15), Qt::NoButton);
  EXPECT_EQ(W().GetComponentBounds(1), (TRect{0, 0, 125, 75}));

  // The arrow keys neither.
  QTest::keyClick(form_.get(), Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyClick(form_.get(), Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
  ProcessEvents();
  EXPECT_EQ(W().GetComponentBounds(1), (TRect{0, 0, 125, 75}));
  EXPECT_EQ(W().GetComponentBounds(2), (TRect{299, 199, 100, 60}));
  Shoot(*form_, "frames-at-the-edges");
}

}  // namespace
}  // namespace kv
