#include "contents/ui/contents_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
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
  void GoToElement(int32_t e) override { Shown.push_back(e); }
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

}  // namespace
}  // namespace kv
