// Components dragged onto and out of the element window: the component the
// main window's clipbox holds is copied where it is dropped, a component
// Shift-dragged goes towards the clipbox, and drops the window cannot take
// change nothing.
#include <QMimeData>
#include <QtTest/QTest>

#include "element_window/ui/component_drag_fixture.h"
#include "element_window/ui/el_wind_form_fixture.h"
#include "foundation/shell_services.h"
#include "registries/registry.h"

namespace kv {
namespace {

using testing::DropOn;
using testing::ProcessEvents;

// A clipbox holding a component, or none.
class THoldingShell final : public TNoShell {
 public:
  // Copies Held into the caller's struct and keeps it, so the same component can be dropped more
  // than once. With nothing held the out parameter stays as it was, and only the return value
  // tells the two cases apart.
  bool HeldComponent(THeldComponent& held) override {
    if (!Holding) return false;
    held = Held;
    return true;
  }
  bool Holding = false;
  THeldComponent Held;
};

class ElWindComponentDragsTest : public testing::TElWindFormFixture {
 protected:
  // The tests lower CollectionAccess, which outlives the fixture. Resetting it here and not at the
  // end of a test also covers a test that an ASSERT ends early.
  ~ElWindComponentDragsTest() override { CollectionAccess = amFullAccess; }
  // The clipbox takes component n of the element as the main window does.
  void Hold(int32_t element, int n) {
    // Keeps the element's data alive while its record is read through the raw pointer taken on the
    // next line.
    std::unique_ptr<TComponentData> data = Stored(element);
    const uint8_t* record = data->GetComponentRecord(n);
    shell_.Held.Type = data->GetComponentType(n);
    // The number of bytes to copy depends on the component type, so Type must be filled in before
    // this line.
    shell_.Held.Record.assign(record, record + ComponentRecordSize(shell_.Held.Type));
    // Left and top are asked for but not handed on, because the drop point decides the place. Of
    // the bounds {10, 10, 200, 40} only the width 200 and the height 40 reach the clipbox.
    int left = 0, top = 0;
    data->GetComponentBounds(n, left, top, shell_.Held.Width, shell_.Held.Height);
    shell_.Holding = true;
  }
  // The result says only whether the drop event was accepted. The form makes the copy from a zero
  // timer after the drop has returned, so the events must be processed before a test looks at the
  // components.
  bool DropClipBox(QPoint at) {
    const bool taken = DropOn(form_->ComponentArea(), at, TComponentDragData(TComponentDragKind::ClipBox, 0, 0));
    ProcessEvents();
    return taken;
  }
  std::vector<int32_t> Users(int32_t member) {
    std::vector<int32_t> users;
    Db().Registries.TextRegistry->GetNoOfUser(member, users, false);
    return users;
  }

  THoldingShell shell_;
  // Declared after shell_ and therefore destroyed before it, so the guard never outlives the shell
  // it points to.
  TSeamGuard<IShellServices> shellGuard_{ShellSeam, &shell_};
};

TEST_F(ElWindComponentDragsTest, TheClipBoxComponentIsCopiedWhereItIsDropped) {
  const int32_t source = MakeElement({{ctText, "Capital of Chile", {10, 10, 200, 40}}});
  const int32_t target = MakeElement({{ctRect, "", {10, 10, 50, 50}}});
  Hold(source, 1);
  // The copy is expected to use this same text member, so the target must turn up among its users
  // after the drop.
  const int32_t member = Stored(source)->GetComponentMember(1, rkText);
  W().GoToElement(target);
  ProcessEvents();

  ASSERT_TRUE(DropClipBox({300, 150}));
  ASSERT_EQ(W().GetComponentNo(), 2);
  EXPECT_EQ(W().GetType(2), ctText);
  EXPECT_EQ(W().GetComponentBounds(2), (TRect{300, 150, 200, 40})) << "at the drop point with the held size";
  EXPECT_EQ(W().GetComponentText(2), "Capital of Chile");
  EXPECT_EQ(W().GetComponentState(2), emEditing);
  EXPECT_EQ(W().CurrentComponent, 2);
  EXPECT_NE(W().ModifyStatus, 0);
  const std::vector<int32_t> users = Users(member);
  EXPECT_NE(std::find(users.begin(), users.end(), target), users.end()) << "the element uses the text now";
  testing::Shoot(*form_, "clipbox-component-dropped");
  W().SaveComponents();
  // Read back from storage after the save: the rectangle that was there and the copied text make
  // two.
  EXPECT_EQ(Stored(target)->ComponentNo, 2);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();

  // An empty clipbox has nothing to give.
  shell_.Holding = false;
  // The result is not looked at here; that nothing was given shows in the unchanged count of two
  // and in the error below.
  DropClipBox({100, 300});
  EXPECT_EQ(W().GetComponentNo(), 2);
  ASSERT_FALSE(Scratch.Box.Errors().empty());
  EXPECT_EQ(Scratch.Box.Errors().back(), "Invalid component data allocation");
}

TEST_F(ElWindComponentDragsTest, DropsTheWindowCannotTakeChangeNothing) {
  const int32_t source = MakeElement({{ctText, "Lima", {10, 10, 200, 40}}});
  // The clipbox is filled first, so that the refusals further down come from the access mode and
  // not from an empty clipbox.
  Hold(source, 1);
  W().GoToElement(MakeElement({{ctRect, "", {10, 10, 50, 50}}}));
  ProcessEvents();
  QWidget* area = form_->ComponentArea();
  // Data of the same format from another program.
  QMimeData foreign;
  // The format name matches but the payload is a single zero byte, so the name alone must not be
  // enough for a drop to be accepted.
  foreign.setData("application/x-kelvandor-component", QByteArray(1, 0));
  EXPECT_FALSE(DropOn(area, {200, 200}, foreign));
  // Without full access neither a tool nor the clipbox is taken.
  for (TAccessMode access : {amReadOnly, amLearnOnly}) {
    CollectionAccess = access;
    EXPECT_FALSE(DropOn(area, {200, 200}, TComponentDragData(TComponentDragKind::Tool, ctRect, 0))) << access;
    EXPECT_FALSE(DropClipBox({200, 200})) << access;
  }
  // A tool drop that had been taken would have started creation mode, and a clipbox drop would
  // have added a second component to the rectangle.
  EXPECT_FALSE(W().Creating);
  EXPECT_EQ(W().GetComponentNo(), 1);
  EXPECT_TRUE(Scratch.Box.Errors().empty()) << Scratch.Box.Errors().front();
}

TEST_F(ElWindComponentDragsTest, ShiftDragsAComponentTowardsTheClipBox) {
  const int32_t e = MakeElement({{ctText, "One", {10, 10, 200, 40}}, {ctText, "Two", {10, 80, 200, 40}}});
  W().GoToElement(e);
  ProcessEvents();
  std::vector<std::pair<TComponentDragKind, int32_t>> drags;
  // The callback holds a reference to drags, which is therefore declared first and outlives the
  // catcher. It notes the kind and the source element of each drag.
  testing::TDragCatcher catcher([&](const TComponentDragData& data) { drags.emplace_back(data.Kind, data.Element); });
  // The point is relative to the component's own control, not to the component area.
  QTest::mousePress(form_->ComponentControl(2), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
  QTest::mouseRelease(form_->ComponentControl(2), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
  ProcessEvents();
  EXPECT_EQ(drags, (std::vector<std::pair<TComponentDragKind, int32_t>>{{TComponentDragKind::Component, e}}));
  EXPECT_EQ(W().CurrentComponent, 2) << "the dragged component is the current one";
  EXPECT_NE(W().GetComponentState(2), emEditing) << "the press only drags";

  CollectionAccess = amLearnOnly;
  QTest::mouseClick(form_->ComponentControl(1), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
  ProcessEvents();
  // The list still holds the one drag from before, so this Shift+click on the first component
  // added none.
  EXPECT_EQ(drags.size(), 1u) << "only with full access";
}

}  // namespace
}  // namespace kv
