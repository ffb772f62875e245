// The tree windows arranged on the screen as a person uses them: the mirror
// opened beside the main window, a drop from it, an element chosen there
// for "To a branch", the arrangement for reviewing and the element window
// following the tree's edge.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <functional>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "contents/contents_fixture.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/params_form.h"
#include "foundation/collection_access.h"
#include "foundation/queue.h"
#include "foundation/ui/program_windows.h"
#include "foundation/window_placement.h"

namespace kv {
namespace {

QRect BoundsOf(const QWidget& w) { return {w.x(), w.y(), w.width(), w.height()}; }

// What the event loop does between two user actions: a window let go is
// freed.
void SettleWindows() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class TreeWindowsOnScreen : public ::testing::Test, public testing::TSmallTree {
 protected:
  TreeWindowsOnScreen() : main_(windows_.Contents()) {
    ScreenWidth = 1280;
    ScreenHeight = 1024;
    CollectionAccess = amFullAccess;
    UserLevel = ulProfessional;  // the tool bar with the split buttons
    MakeConsistent();
    windows_.UpdateCaption();
    main_.ApplyAccessMode();
    main_.show();
    QApplication::setActiveWindow(&main_);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main_));
  }
  ~TreeWindowsOnScreen() override {
    ScreenWidth = width_;
    ScreenHeight = height_;
    UserLevel = level_;
  }
  TContentsForm& OpenMirror() {
    main_.showNormal();
    QTest::mouseClick(main_.SplitWithContents, Qt::LeftButton);
    TContentsForm* mirror = windows_.Mirror();
    EXPECT_NE(mirror, nullptr);
    return mirror != nullptr ? *mirror : main_;
  }
  static int32_t CurrentIn(TContentsForm& w) {
    return w.Outline1->currentIndex().data(TContentsTree::ElementRole).toInt();
  }
  static QPoint PointOf(TContentsForm& w, int32_t element) {
    const QModelIndex i = w.Engine().Tree().IndexOf(w.Engine().MakeVisible(element, false));
    w.Outline1->scrollTo(i);
    return w.Outline1->visualRect(i).center();
  }
  static void ClickOn(TContentsForm& w, int32_t element) {
    QTest::mouseClick(w.Outline1->viewport(), Qt::LeftButton, {}, PointOf(w, element));
    EXPECT_EQ(CurrentIn(w), element);
  }
  std::vector<int32_t> ChildrenOf(int32_t element) {
    std::vector<int32_t> out;
    for (int32_t c = S.Db.GetFirstChild(element); c != 0; c = S.Db.GetNextSibling(c)) out.push_back(c);
    return out;
  }

  const int width_ = ScreenWidth, height_ = ScreenHeight;
  const TUserLevel level_ = UserLevel;
  testing::TShownElements elWind_;
  TSeamGuard<IElementWindowServices> elWindGuard_{ElementWindowSeam, &elWind_};
  testing::TRecordingMessageBus bus_;
  TContentsWindows windows_{S.Db};
  TContentsForm& main_;
};

TEST_F(TreeWindowsOnScreen, TheMirrorStandsBesideTheMainWindowUntilEitherGoes) {
  QFont font = main_.TreeFont();
  font.setPointSize(15);
  main_.SetTreeFont(font);
  TContentsForm& mirror = OpenMirror();
  ASSERT_NE(&mirror, &main_);
  EXPECT_TRUE(mirror.isVisible());
  EXPECT_EQ(BoundsOf(main_), QRect(0, 0, 638, 1021));
  EXPECT_EQ(BoundsOf(mirror), QRect(638, 0, 638, 1021));
  EXPECT_EQ(mirror.windowTitle(), "Contents II: " + QString::fromStdString(S.Db.CollectionName));
  EXPECT_EQ(mirror.TreeFont().pointSize(), 15);
  if (const char* shot = std::getenv("KV_SHOT")) mirror.grab().save(shot);
  EXPECT_FALSE(mirror.SplitWithContents->isEnabled());
  EXPECT_FALSE(mirror.SplitWithElement->isEnabled());
  // Dropping and adding follow the main window's settings: the mirror has
  // no boxes for them, even where its tool bar has room for them.
  main_.resize(1200, 700);
  EXPECT_TRUE(main_.ModeCombo->isVisible());
  mirror.resize(1200, 700);
  EXPECT_FALSE(mirror.ModeCombo->isVisible());
  EXPECT_FALSE(mirror.TypeCombo->isVisible());
  // A resize of the main window takes the mirror along.
  main_.resize(600, 700);
  EXPECT_EQ(BoundsOf(mirror), QRect(600, 0, 680, 700));

  const struct {
    const char* What;
    std::function<void(TContentsForm&)> Act;
  } ways[] = {
      {"the mirror minimized", [](TContentsForm& m) { m.showMinimized(); }},
      {"the main window minimized", [this](TContentsForm&) { main_.showMinimized(); }},
      {"the mirror closed with its key", [](TContentsForm& m) {
         m.activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
         QTest::keyClick(m.Outline1, Qt::Key_F4, Qt::ControlModifier);
       }},
      {"the main window closed", [this](TContentsForm&) { main_.close(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.What);
    QPointer<TContentsForm> opened = &OpenMirror();
    ASSERT_NE(opened.data(), &main_);
    way.Act(*opened);
    SettleWindows();
    EXPECT_EQ(windows_.Mirror(), nullptr);
    EXPECT_TRUE(opened.isNull()) << "the mirror is freed";
    EXPECT_EQ(main_.Engine().Other, nullptr);
  }
  // The main window itself stays for the whole run.
  EXPECT_FALSE(main_.testAttribute(Qt::WA_DeleteOnClose));
}

// The elements selected in the mirror arrive under the main window's node
// in the order they stand in the tree, however they were selected and
// however many moves the drag made before the drop.
TEST_F(TreeWindowsOnScreen, ADropFromTheMirrorMovesItsSelectionInTreeOrder) {
  TContentsForm& mirror = OpenMirror();
  ASSERT_NE(&mirror, &main_);
  TContents& source = mirror.Engine();
  // Selected against the tree's order, as Ctrl and a click would.
  for (int32_t e : {Gamma, BetaOne, AlphaTwo}) source.MakeVisible(e, false);
  for (int32_t e : {Gamma, BetaOne, AlphaTwo})
    source.Selection().setCurrentIndex(source.Tree().IndexOf(source.FindNode(e)), QItemSelectionModel::Select);
  ASSERT_EQ(source.SelectedElements(), (std::vector<int32_t>{Gamma, BetaOne, AlphaTwo}));
  QMimeData data;
  data.setData(TContentsTree::DragMime, source.Tree().DragTag);
  const QPoint at = PointOf(main_, Alpha);
  QWidget* viewport = main_.Outline1->viewport();
  QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(viewport, &enter);
  for (int k = 0; k < 3; ++k) {
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    EXPECT_TRUE(move.isAccepted());
  }
  QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(viewport, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(ChildrenOf(Alpha), (std::vector<int32_t>{AlphaOne, AlphaTwo, BetaOne, Gamma}));
  EXPECT_EQ(CurrentIn(main_), Alpha);
  for (int32_t e : {AlphaTwo, BetaOne, Gamma}) {
    const TContentsNode* node = source.FindNode(e);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(TContents::NodeElement(node->Parent), Alpha) << e << " is shown where it went in the mirror too";
  }
  EXPECT_EQ(CheckCollectionConsistency(S.Db), std::vector<std::string>{});
}

TEST_F(TreeWindowsOnScreen, ToABranchWaitsForTheElementAcceptedInTheMainWindow) {
  TContentsForm& mirror = OpenMirror();
  ASSERT_NE(&mirror, &main_);
  mirror.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&mirror));
  ClickOn(mirror, Alpha);
  mirror.Action(TContentsCommand::MoveToBranch)->trigger();
  ASSERT_TRUE(main_.Engine().ChoiceActive);
  EXPECT_FALSE(mirror.Engine().ChoiceActive) << "the main window takes the choice";
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
  EXPECT_TRUE(main_.AcceptButton->isEnabled());
  EXPECT_EQ(S.Db.GetParent(Alpha), 1) << "nothing moves before the choice is accepted";
  ClickOn(main_, Gamma);
  QTest::mouseClick(main_.AcceptButton, Qt::LeftButton);
  EXPECT_EQ(ChildrenOf(Gamma), std::vector<int32_t>{Alpha});
  EXPECT_FALSE(main_.Engine().ChoiceActive);
  EXPECT_FALSE(main_.AcceptButton->isEnabled());
  EXPECT_EQ(CurrentIn(mirror), Gamma) << "the window that asked shows where the branch went";

  // Pressing Synch while a choice waits ends it; nothing moves.
  ClickOn(main_, Beta);
  main_.Action(TContentsCommand::MoveToBranch)->trigger();
  ASSERT_TRUE(main_.Engine().ChoiceActive);
  QTest::mouseClick(main_.Synch, Qt::LeftButton);
  EXPECT_FALSE(main_.Engine().ChoiceActive);
  EXPECT_FALSE(main_.AcceptButton->isEnabled());
  EXPECT_EQ(S.Db.GetParent(Beta), 1);
  EXPECT_EQ(CheckCollectionConsistency(S.Db), std::vector<std::string>{});
}

TEST_F(TreeWindowsOnScreen, ReviewArrangementAndTheElementWindowFollowingTheTree) {
  QWidget element;
  element.setObjectName("ElWind");
  element.resize(600, 400);
  element.show();
  TParamsForm& data = windows_.Params();
  data.show();
  const QPointer<QWidget> previous = ElWind;
  ElWind = &element;
  QTest::mouseClick(main_.SplitWithElement, Qt::LeftButton);
  EXPECT_EQ(BoundsOf(main_), QRect(0, 0, 640, 1024));
  EXPECT_EQ(BoundsOf(element), QRect(640, 0, 640, 400));
  EXPECT_EQ(BoundsOf(data), QRect(640, 400, 640, 624));
  EXPECT_TRUE(main_.Synch->isChecked());
  EXPECT_TRUE(main_.Outline1->testAttribute(Qt::WA_Hover)) << "the tree follows the pointer";

  // The element window at the tree's right edge follows it, the element
  // data window with it.
  main_.resize(600, 1024);
  EXPECT_EQ(BoundsOf(element), QRect(600, 0, 680, 400));
  EXPECT_EQ(BoundsOf(data), QRect(600, 400, 680, 624));
  // Docked means nearer than 50 pixels to the edge, on either side.
  const struct {
    int Offset;
    bool Follows;
  } cases[] = {{49, true}, {-49, true}, {50, false}, {-50, false}};
  for (const auto& c : cases) {
    main_.resize(600, 1000);
    element.move(600 + c.Offset, 0);
    main_.resize(600, 1024);  // the right edge stays at 600
    EXPECT_EQ(element.x(), c.Follows ? 600 : 600 + c.Offset) << c.Offset;
  }
  ElWind = previous;
}

}  // namespace
}  // namespace kv
