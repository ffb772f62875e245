#include "contents/ui/contents_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QAction>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "collection/database.h"
#include "contents/contents_fixture.h"
#include "contents/ui/contents_windows.h"
#include "foundation/element_window_services.h"

namespace kv {
namespace {

class TShownRecord final : public TNoElementWindow {
 public:
  std::vector<int32_t> Shown;
  std::string Edited;  // the keys of EditFirst, with the element shown then
  void GoToElement(int32_t e) override { Shown.push_back(e); }
  void EditFirst(char key) override { Edited += key + std::to_string(Shown.empty() ? 0 : Shown.back()) + " "; }
};

class ContentsWindow : public ::testing::Test, public testing::TSmallTree {
 protected:
  ContentsWindow() : form_(windows_.Contents()) {
    windows_.UpdateCaption();
    form_.show();
    QApplication::setActiveWindow(&form_);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
    form_.Outline1->setFocus();
  }
  QTreeView* Tree() { return form_.Outline1; }
  int32_t Current() { return Tree()->currentIndex().data(TContentsTree::ElementRole).toInt(); }
  void Key(Qt::Key key) { QTest::keyClick(Tree(), key); }

  TShownRecord elWind_;
  TSeamGuard<IElementWindowServices> elWindGuard_{ElementWindowSeam, &elWind_};
  testing::TRecordingMessageBus bus_;
  TContentsWindows windows_{S.Db};
  TContentsForm& form_;
};

TEST_F(ContentsWindow, KeyboardWalkFollowedByTheElementWindow) {
  EXPECT_EQ(form_.windowTitle(), "Contents: scratch");
  TContentsOptions options;
  options.Synch = true;
  windows_.SetContentsOptions(options);
  EXPECT_TRUE(form_.Synch->isChecked());

  const QModelIndex root = Tree()->model()->index(0, 0);
  QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualRect(root).center());
  EXPECT_EQ(Current(), 1);
  EXPECT_FALSE(Tree()->isExpanded(root));
  Key(Qt::Key_Right);  // unfolds the root
  EXPECT_TRUE(Tree()->isExpanded(root));
  Key(Qt::Key_Down);
  EXPECT_EQ(Current(), Alpha);
  EXPECT_EQ(elWind_.Shown, (std::vector<int32_t>{Alpha}));
  EXPECT_FALSE(form_.Engine().IsRestored(Alpha));
  Key(Qt::Key_Right);  // reads Alpha's children and unfolds it
  EXPECT_TRUE(form_.Engine().IsRestored(Alpha));
  EXPECT_TRUE(form_.Engine().IsExpanded(Alpha));
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(Current(), AlphaTwo);
  EXPECT_EQ(elWind_.Shown.back(), AlphaTwo);

  // The data page shows the selection.
  form_.ToolBar->setCurrentIndex(1);
  EXPECT_EQ(form_.DataPanel->text().toStdString().rfind(" Child=0 Desc=0 Pending item", 0), 0u);
  form_.ToolBar->setCurrentIndex(0);

  // Enter on an element without children shows it in the element window.
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(Current(), Gamma);
  Key(Qt::Key_Return);
  EXPECT_EQ(bus_.Count(UM_GoToElement), 1u);

  // Another window asks to show an element: its path opens.
  ContentsSeam->MakeVisible(BetaDeep, true);
  EXPECT_EQ(Current(), BetaDeep);
  EXPECT_TRUE(Tree()->isExpanded(form_.Engine().Tree().IndexOf(form_.Engine().FindNode(BetaOne))));
  EXPECT_TRUE(Tree()->visualRect(Tree()->currentIndex()).isValid());

  // Ctrl+Up goes to the parent; Esc hides the window.
  QTest::keyClick(Tree(), Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(Current(), BetaOne);
  QTest::qWait(1);
  if (const char* shot = std::getenv("KV_SHOT")) form_.grab().save(shot);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(form_.isVisible());
}

TEST_F(ContentsWindow, LevelsShowAndHideControls) {
  TAccessModeGuard access(amFullAccess);
  const TUserLevel level = UserLevel;
  UserLevel = ulBeginner;
  form_.ApplyAccessMode();
  EXPECT_FALSE(form_.ToolBar->isVisible());
  EXPECT_FALSE(form_.BottomBar->isVisible());
  EXPECT_FALSE(Tree()->model()->index(0, 0).data(Qt::DecorationRole).isValid());
  UserLevel = ulProfessional;
  form_.ApplyAccessMode();
  EXPECT_TRUE(form_.ToolBar->isVisible());
  EXPECT_TRUE(form_.BottomBar->isVisible());
  EXPECT_TRUE(Tree()->model()->index(0, 0).data(Qt::DecorationRole).isValid());
  UserLevel = level;
}

TEST_F(ContentsWindow, EditKeysShowTheSelectedElementAndEditIt) {
  TAccessModeGuard access(amFullAccess);
  form_.ShowOptions();
  form_.Engine().MakeVisible(Gamma, true);
  Key(Qt::Key_Q);
  Key(Qt::Key_E);
  EXPECT_EQ(elWind_.Edited, "Q" + std::to_string(Gamma) + " E" + std::to_string(Gamma) + " ");
  // A is the element window's, not the tree's type-ahead.
  Key(Qt::Key_A);
  EXPECT_EQ(Current(), Gamma);

  // Read-only: nothing is edited, and the selection stays.
  CollectionAccess = amReadOnly;
  form_.ApplyAccessMode();
  elWind_.Edited.clear();
  Key(Qt::Key_Q);
  EXPECT_EQ(elWind_.Edited, "");
  EXPECT_EQ(Current(), Gamma);
  EXPECT_FALSE(form_.Action(TContentsCommand::Postpone)->isEnabled());
}

TEST_F(ContentsWindow, ContextMenuComesFromTheCommandTable) {
  // Every row has its action, in the menu its placement names.
  for (const TContentsCommandRow& row : ContentsCommands()) {
    QAction* a = form_.Action(row.Id);
    ASSERT_NE(a, nullptr) << row.Caption;
    EXPECT_EQ(a->text(), row.Caption);
    bool inMenu = false;
    for (QAction* top : form_.PopupMenu1->actions()) {
      if (top == a) inMenu = true;
      if (top->menu() != nullptr && top->menu()->actions().contains(a)) inMenu = true;
    }
    EXPECT_EQ(inMenu, row.Placement != TContentsPlacement::Hidden) << row.Caption;
  }
  // A checked item shows and changes the engine's option.
  QAction* sorted = form_.Action(TContentsCommand::Sorted);
  EXPECT_FALSE(sorted->isChecked());
  sorted->trigger();
  EXPECT_TRUE(form_.Engine().Options.Sorted);
  EXPECT_TRUE(sorted->isChecked());
  sorted->trigger();
  EXPECT_FALSE(form_.Engine().Options.Sorted);
  EXPECT_FALSE(sorted->isChecked());
}

TEST_F(ContentsWindow, CtrlAltPPostponesTheSelectedBranch) {
  TAccessModeGuard access(amFullAccess);
  form_.ShowOptions();
  form_.Engine().MakeVisible(Alpha, true);
  QString title;
  QTimer::singleShot(0, [&] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      title = dialog->windowTitle();
      dialog->close();
    }
  });
  QTest::keyClick(Tree(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(title.isEmpty()) << "no postpone dialog opened";
}

TEST(ContentsCommands, AvailabilityFollowsAccessAndOptions) {
  struct Case {
    TContentsCommand Id;
    TContentsCommandContext Context;
    TContentsCommandState State;
  };
  TContentsCommandContext readOnly;
  readOnly.Access = amReadOnly;
  TContentsCommandContext learnOnly;
  learnOnly.Access = amLearnOnly;
  TContentsCommandContext closed;
  closed.CollectionOpen = false;
  TContentsCommandContext sorted;
  sorted.Sorted = true;
  const Case cases[] = {
      {TContentsCommand::Postpone, {}, {true, true, false}},
      {TContentsCommand::Postpone, learnOnly, {true, false, false}},
      {TContentsCommand::EditAll, readOnly, {true, false, false}},
      {TContentsCommand::GoToParent, readOnly, {true, true, false}},
      {TContentsCommand::ViewElement, closed, {true, false, false}},
      {TContentsCommand::Sorted, sorted, {true, true, true}},
      {TContentsCommand::AutoScroll, sorted, {true, true, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ContentsCommandState(c.Id, c.Context), c.State) << ContentsCommandRow(c.Id).Caption;
}

}  // namespace
}  // namespace kv
