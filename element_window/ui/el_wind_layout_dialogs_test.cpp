// The alignment, component order and display-at dialogs, reached through
// the element window's menus and answered as a person answers them.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

#include "collection/database.h"
#include "element_window/el_wind_commands.h"
#include "element_window/ui/align_dialog.h"
#include "element_window/ui/display_at_dialog.h"
#include "element_window/ui/el_wind_layout_fixture.h"
#include "element_window/ui/order_editor.h"

namespace kv {
namespace {

using C = TElementCommand;
using testing::ProcessEvents;
using testing::Shoot;

// Drives each layout dialog from its menu command to its effect on the element. A test first
// queues its reply with Answer, then calls Open. The command blocks in the dialog's modal loop,
// where the queued poll finds the dialog and runs the reply. The reply has to close the dialog
// with a button or a key, or Open does not return. After that the tests compare the window's
// components, and often the stored element, with what was chosen, and repeat the steps with a
// cancelled dialog to see that nothing changed.
class ElWindLayoutDialogsTest : public testing::TElWindLayoutFixture {
 protected:
  // Chosen, and a dialog came for it.
  void Open(C command) {
    Choose(command);
    // Answer cleared the flag, so it tells of the latest reply queued. A failed assertion in
    // Choose returns from Choose alone, and this check still runs.
    EXPECT_TRUE(answered_) << "no dialog for " << CommandRow(command).Caption;
  }
  // Finds the button by its object name, not its caption. The assertion leaves just this function,
  // so a wrong name leaves the dialog open.
  static void Press(QDialog& d, const char* name) {
    auto* button = d.findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  TRect Bounds(int k) { return W().GetComponentBounds(k); }
};

TEST_F(ElWindLayoutDialogsTest, AlignmentAndSizeActsOnTheFramesInEditingAndDragging) {
  const int32_t e = MakeElement({{ctText, "One", {40, 10, 200, 40}},
                                 {ctText, "Two", {25, 80, 100, 40}},
                                 {ctText, "Three", {60, 150, 150, 40}}});
  W().GoToElement(e);
  W().SetMode(emDragging);
  // Comes after SetMode, which sets the mode for the whole element; this takes component 3 out of
  // it again.
  W().SetComponentState(3, emPresentation);  // not selected
  ProcessEvents();

  Answer<TAlignDlg>([](TAlignDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Alignment and Size");
    EXPECT_TRUE(d.isModal());
    for (const char* preset : {"HNoChange", "VNoChange", "WNoChange", "HeightNoChange"}) {
      EXPECT_TRUE(d.findChild<QRadioButton*>(preset)->isChecked()) << preset;
    }
    // A radio button takes clicks on its mark and label, and the default click at the widget's
    // centre can miss both when the widget is wide. A point near the left edge hits.
    QTest::mouseClick(d.findChild<QRadioButton*>("LeftSides"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(d.findChild<QRadioButton*>("VGrow"), Qt::LeftButton, {}, QPoint(5, 5));
    Shoot(d, "alignment-dialog");
    Press(d, "OK");
  });
  Open(C::AlignmentTool);
  // The selected frames start at 40 and 25, and both end at 25. Their heights were 40 already, so
  // the second choice leaves them as they are.
  EXPECT_EQ(Bounds(1), (TRect{25, 10, 200, 40}));
  EXPECT_EQ(Bounds(2), (TRect{25, 80, 100, 40}));
  EXPECT_EQ(Bounds(3), (TRect{60, 150, 150, 40})) << "browsing: not selected";

  Answer<TAlignDlg>([](TAlignDlg& d) {
    QTest::mouseClick(d.findChild<QRadioButton*>("HCenter"), Qt::LeftButton, {}, QPoint(5, 5));
    Press(d, "Cancel");
  });
  Open(C::AlignmentTool);
  EXPECT_EQ(Bounds(1).Left, 25) << "cancelled";

  // Centred in the window: its width, whatever the component area's.
  Answer<TAlignDlg>([](TAlignDlg& d) {
    QTest::mouseClick(d.findChild<QRadioButton*>("HCenter"), Qt::LeftButton, {}, QPoint(5, 5));
    Press(d, "OK");
  });
  Open(C::AlignmentTool);
  // Half the frame's width of 100 is taken off the middle: in a window 800 wide the left would be
  // 400 - 50 = 350.
  EXPECT_EQ(Bounds(2).Left, form_->width() / 2 - 50);
  W().SaveComponents();
  int left = 0, top = 0, width = 0, height = 0;
  Stored(e)->GetComponentBounds(2, left, top, width, height);
  EXPECT_EQ(left, form_->width() / 2 - 50) << "saved with the element";
}

TEST_F(ElWindLayoutDialogsTest, TheOrderEditorReordersTheComponents) {
  const int32_t e = MakeElement({{ctText, "Alpha", {10, 10, 200, 40}},
                                 {ctImage, "", {10, 60, 50, 50}},
                                 {ctText, "Gamma", {10, 120, 200, 40}, testing::AnswerOnlyDisplay}});
  W().GoToElement(e);
  ProcessEvents();

  Answer<TOrderEditor>([](TOrderEditor& d) {
    EXPECT_EQ(d.windowTitle(), "Component Order Editor");
    QTableWidget* grid = d.Grid();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->horizontalHeaderItem(6)->text(), "Registered name");
    EXPECT_EQ(grid->item(1, 6)->text(), "-");
    EXPECT_EQ(grid->item(2, 3)->text(), "T") << "answer";
    // Dragging the last row to the top renumbers the rows from the top.
    grid->verticalHeader()->moveSection(2, 0);
    // Moving a section changes the visual order, while item() still takes logical rows. After
    // moveSection(2, 0) visual row 0 is logical row 2 (Gamma) and visual row 2 is logical row 1
    // (the image), so each position is translated first.
    const QHeaderView* rows = grid->verticalHeader();
    EXPECT_EQ(grid->item(rows->logicalIndex(0), 0)->text(), "1");
    EXPECT_EQ(grid->item(rows->logicalIndex(0), 6)->text(), "Gamma");
    EXPECT_EQ(grid->item(rows->logicalIndex(2), 0)->text(), "3");
    Shoot(d, "order-editor");
    Press(d, "OK");
  });
  Open(C::ComponentOrder);
  EXPECT_EQ(W().ComponentData->GetRegisteredName(1, true), "Gamma");
  // Alpha, image, Gamma became Gamma, Alpha, image.
  EXPECT_EQ(W().GetType(3), ctImage);
  EXPECT_TRUE(W().IsAnswerComponent(1)) << "the display set moves with its component";
  ASSERT_NE(form_->ComponentControl(1), nullptr) << "the controls are built again";
  // Read without a call to SaveComponents: OK in the order editor has already stored the new
  // order.
  const auto stored = Stored(e);
  EXPECT_EQ(TextOf(*stored, 1), "Gamma");
  EXPECT_EQ(TextOf(*stored, 2), "Alpha");

  Answer<TOrderEditor>([](TOrderEditor& d) {
    d.Grid()->verticalHeader()->moveSection(0, 2);
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  Open(C::ComponentOrder);
  EXPECT_EQ(TextOf(*Stored(e), 1), "Gamma") << "cancelled";
}

TEST_F(ElWindLayoutDialogsTest, ANewOrderOfTemplateExtrasBecomesTheElementsOwn) {
  const int32_t templ = MakeTemplate("Question", {{ctText, "", {5, 5, 300, 60}}, {ctImage, "", {5, 100, 60, 60}}});
  const int32_t e = MakeElement({{ctText, "Own", {5, 5, 300, 60}}});
  // Set before the element is shown, so that the window loads its own text as component 1 and the
  // template's image as component 2.
  Db().SetTemplate(e, templ);
  W().GoToElement(e);
  ProcessEvents();
  ASSERT_EQ(W().GetComponentNo(), 2);
  ASSERT_TRUE(W().ComponentData->IsTemplateExtra(2));

  Answer<TOrderEditor>([](TOrderEditor& d) {
    // Row 1 is the second component, the one that came from the template.
    EXPECT_EQ(d.Grid()->item(1, 5)->text(), "T");
    d.Grid()->verticalHeader()->moveSection(1, 0);
    Press(d, "OK");
  });
  Open(C::ComponentOrder);
  EXPECT_EQ(Db().GetTemplate(e), 0) << "the template's look became the element's own";
  const auto stored = Stored(e);
  ASSERT_EQ(stored->ComponentNo, 2);
  EXPECT_EQ(stored->GetComponentType(1), ctImage);
  EXPECT_EQ(TextOf(*stored, 2), "Own");
}

TEST_F(ElWindLayoutDialogsTest, DisplayAtAndPlayAtEditTheSetsOfTheCurrentComponent) {
  const int32_t e = MakeElement({{ctText, "Text", {10, 10, 200, 40}}, {ctSound, "Tune", {10, 60, 200, 40}}});
  W().GoToElement(e);
  W().SetCurrentComponent(1);
  ProcessEvents();
  EXPECT_FALSE(form_->CommandAction(C::PlayAt)->isVisible()) << "sounds only";

  Answer<TShowTimeDialog>([](TShowTimeDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Display at");
    for (size_t i = 0; i < DisplayAtBoxes.size(); ++i) EXPECT_TRUE(d.Box(i)->isChecked());
    d.Box(0)->setChecked(false);
    Press(d, "Cancel");
  });
  Open(C::DisplayAt);
  // With every box checked the set is 0xFF; unchecking box 0 before Cancel leaves no trace.
  EXPECT_EQ(W().ComponentData->GetDisplayAt(1), 0xFF) << "cancelled";

  Answer<TShowTimeDialog>([](TShowTimeDialog& d) {
    Press(d, "Clear");
    Shoot(d, "display-at-dialog");
    Press(d, "OK");
  });
  Open(C::DisplayAt);
  // Clear empties the boxes, but the two low bits have no box and stay set.
  EXPECT_EQ(W().ComponentData->GetDisplayAt(1), 0x03) << "visible only in editing and dragging";
  W().SetMode(emPresentation);
  EXPECT_FALSE(form_->ComponentControl(1)->isVisible());

  // A sound's new set is remembered for new sounds; "Play at" edits its own.
  W().SetCurrentComponent(2);
  ProcessEvents();
  Answer<TShowTimeDialog>([](TShowTimeDialog& d) {
    testing::Tick(d.Box(0));  // "At browsing" off
    Press(d, "OK");
  });
  Open(C::DisplayAt);
  // Box 0 stands for bit 2: 0xFF without 0x04 is 0xFB.
  EXPECT_EQ(W().ComponentData->GetDisplayAt(2), 0xFB);
  EXPECT_EQ(Db().Settings.SoundDisplayAt, 0xFB);
  // Kept before the dialog opens, since the expected result is worked out from the sound's earlier
  // set.
  const TDisplayAt played = W().ComponentData->GetPlayAt(2);
  Answer<TShowTimeDialog>([](TShowTimeDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Play at");
    testing::Tick(d.Box(5));  // "After grading" the other way
    Press(d, "OK");
  });
  Open(C::PlayAt);
  // Box 5 stands for bit 7, which is flipped after the two low bits are set: 0xFF would give 0x7F,
  // and 0x00 would give 0x83.
  EXPECT_EQ(W().ComponentData->GetPlayAt(2), (played | 0x03) ^ 0x80) << "editing and dragging always";
  // Both commands open the same dialog class but edit separate sets, so the display set keeps its
  // value from the step before.
  EXPECT_EQ(W().ComponentData->GetDisplayAt(2), 0xFB);
}

}  // namespace
}  // namespace kv
