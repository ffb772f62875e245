// The tree edited as a person does it: keys, menus, the bottom bar's
// buttons, typing a title, dragging a branch onto another element; the
// mirror opened beside the main window, a drop from it, an element chosen
// for "To a branch", the arrangement for reviewing and the element window
// following the tree's edge.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <functional>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "contents/contents_fixture.h"
#include "contents/ui/branch_options_dialog.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/params_form.h"
#include "contents/ui/path_list_form.h"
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

class TreeEditingWindow : public ::testing::Test, public testing::TSmallTree {
 protected:
  TreeEditingWindow() : form_(windows_.Contents()) {
    ScreenWidth = 1280;
    ScreenHeight = 1024;
    CollectionAccess = amFullAccess;
    UserLevel = ulProfessional;  // the tool bar with the drag mode
    MakeConsistent();
    windows_.UpdateCaption();
    form_.ApplyAccessMode();
    form_.show();
    QApplication::setActiveWindow(&form_);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
    form_.Outline1->setFocus();
  }
  ~TreeEditingWindow() override {
    ScreenWidth = width_;
    ScreenHeight = height_;
    UserLevel = level_;
    DragDropMode = 0;
  }
  QTreeView* Tree() { return form_.Outline1; }
  TContents& Engine() { return form_.Engine(); }
  // In the main tree window, or in the one given.
  int32_t Current(TContentsForm* in = nullptr) {
    return (in ? in : &form_)->Outline1->currentIndex().data(TContentsTree::ElementRole).toInt();
  }
  QPoint At(int32_t element, TContentsForm* in = nullptr) {
    TContentsForm& w = in ? *in : form_;
    const QModelIndex i = w.Engine().Tree().IndexOf(w.Engine().MakeVisible(element, false));
    w.Outline1->scrollTo(i);
    return w.Outline1->visualRect(i).center();
  }
  void Click(int32_t element, TContentsForm* in = nullptr) {
    const QPoint at = At(element, in);
    QTest::mouseClick((in ? in : &form_)->Outline1->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(Current(in), element);
  }
  // The mirror, opened with the main window's split button.
  TContentsForm& OpenMirror() {
    form_.showNormal();
    QTest::mouseClick(form_.SplitWithContents, Qt::LeftButton);
    TContentsForm* mirror = windows_.Mirror();
    EXPECT_NE(mirror, nullptr);
    return mirror != nullptr ? *mirror : form_;
  }
  // Ends the editing of a new title, keeping it.
  void EndEditing() {
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr) << "a title is being edited";
    QTest::keyClick(editor, Qt::Key_Return);
  }
  std::vector<int32_t> Children(int32_t element) {
    TQueue q("", false);
    S.Db.CollectChildren(element, q);
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= q.Count(); ++i) out.push_back(q.GetItem(i));
    return out;
  }
  // A drag of the tree's selection that ends over the element; true when
  // the window took the drop.
  bool Drag(int32_t dragged, int32_t onto) {
    QMimeData data;
    data.setData(TContentsTree::DragMime, Engine().Tree().DragTag);
    const QPoint at = At(onto);
    Click(dragged);  // the drag starts from the pressed node
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(Tree()->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(Tree()->viewport(), &move);
    if (!move.isAccepted()) return false;
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(Tree()->viewport(), &drop);
    return drop.isAccepted();
  }

  const int width_ = ScreenWidth, height_ = ScreenHeight;
  const TUserLevel level_ = UserLevel;
  testing::TShownElements elWind_;
  TSeamGuard<IElementWindowServices> elWindGuard_{ElementWindowSeam, &elWind_};
  testing::TRecordingMessageBus bus_;
  TContentsWindows windows_{S.Db};
  TContentsForm& form_;
};

TEST_F(TreeEditingWindow, ABranchDraggedAwayAndBackStandsWhereItStood) {
  const std::vector<int32_t> before = Children(1);
  ASSERT_TRUE(Drag(Alpha, Gamma));  // the last child of Gamma
  EXPECT_EQ(S.Db.GetParent(Alpha), Gamma);
  EXPECT_EQ(Children(Alpha).size(), 2u) << "the branch moves whole";
  if (const char* shot = std::getenv("KV_SHOT")) form_.grab().save(shot);
  // Into its own branch it is not taken.
  EXPECT_FALSE(Drag(Beta, BetaDeep));
  // Back before Beta, in the mode that places a dragged element before its
  // target.
  form_.ModeCombo->setCurrentIndex(1);
  emit form_.ModeCombo->activated(1);
  EXPECT_EQ(DragDropMode, 1);
  ASSERT_TRUE(Drag(Alpha, Beta));
  EXPECT_EQ(Children(1), before);
  EXPECT_FALSE(Drag(Alpha, 1)) << "nothing stands before the root";
  EXPECT_EQ(Engine().Tree().Root()->Children.front()->Element, Alpha);
  EXPECT_EQ(CheckCollectionConsistency(S.Db), std::vector<std::string>{});
}

// The ancestors window lists the path of an element inside the branch the
// user drags away: the list follows the move, and the move back.
TEST_F(TreeEditingWindow, TheAncestorsWindowFollowsADraggedBranch) {
  TPathListForm& ancestors = windows_.PathList();
  windows_.ShowAncestors(AlphaTwo);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ancestors));
  QApplication::setActiveWindow(&form_);
  auto listed = [&] {
    std::vector<std::pair<std::string, int32_t>> lines;
    for (int i = 0; i < ancestors.ListBox1->count(); ++i)
      lines.emplace_back(ancestors.ListBox1->item(i)->text().toStdString(),
                         ancestors.ListBox1->item(i)->data(Qt::UserRole).toInt());
    return lines;
  };
  const auto before = listed();
  ASSERT_EQ(before.size(), 4u);
  EXPECT_EQ(before[1], std::make_pair(std::string("....Alpha"), Alpha));

  ASSERT_TRUE(Drag(Alpha, Gamma));
  ASSERT_EQ(S.Db.GetParent(Alpha), Gamma);
  const auto after = listed();
  ASSERT_EQ(after.size(), 5u) << "one level deeper";
  EXPECT_EQ(after[1], std::make_pair(std::string("....Gamma"), Gamma));
  EXPECT_EQ(after[2], std::make_pair(std::string("........Alpha"), Alpha));
  EXPECT_EQ(after[3], std::make_pair(std::string("............Alpha two"), AlphaTwo));
  EXPECT_EQ(ancestors.ListBox1->currentRow(), 3) << "the element's own line stays selected";

  form_.ModeCombo->setCurrentIndex(1);
  emit form_.ModeCombo->activated(1);
  ASSERT_TRUE(Drag(Alpha, Beta));
  EXPECT_EQ(listed(), before);
}

TEST_F(TreeEditingWindow, KeysMenusAndButtonsAddInsertRenameAndDelete) {
  // "&Add" adds a child of the default type and starts editing its title.
  Click(Beta);
  QTest::mouseClick(form_.AddButton, Qt::LeftButton);
  const int32_t added = Current();
  ASSERT_EQ(S.Db.GetParent(added), Beta);
  EXPECT_TRUE(S.Db.IsTopic(added));
  EXPECT_EQ(elWind_.Shown.back(), added);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr) << "the new title is being edited";
  editor->selectAll();
  QTest::keyClicks(editor, "Fresh");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(Engine().Tree().Title(Engine().FindNode(added)), S.Db.GetTitleText(added));

  // The Insert key inserts before the selected element.
  Click(Gamma);
  QTest::keyClick(Tree(), Qt::Key_Insert);
  const int32_t inserted = Current();
  EXPECT_EQ(S.Db.GetNextSibling(inserted), Gamma);
  EndEditing();

  // "&New" > "&Item" adds an item under the selection.
  Click(Gamma);
  form_.Action(TContentsCommand::AddItem)->trigger();
  const int32_t item = Current();
  EXPECT_EQ(S.Db.GetParent(item), Gamma);
  EXPECT_TRUE(S.Db.IsItem(item));
  EndEditing();

  // Delete asks, and the branch goes with its children.
  Click(Beta);
  S.Box.Answer(mrYes, "Warning! This element has 3 descendants!");
  S.Box.Answer(mrYes, "Delete element and 3 descendants?");
  QTest::keyClick(Tree(), Qt::Key_Delete);
  EXPECT_TRUE(S.Db.IsDeleted(Beta)) << testing::JoinedLines(S.Box.Texts());
  EXPECT_TRUE(S.Db.IsDeleted(added));
  EXPECT_EQ(Engine().FindNode(Beta), nullptr);
  EXPECT_NE(Current(), 0);
  // Refused, nothing goes.
  Click(Gamma);
  S.Box.Answer(mrYes);
  S.Box.Answer(mrCancel);
  QTest::mouseClick(form_.DeleteButton, Qt::LeftButton);
  EXPECT_FALSE(S.Db.IsDeleted(Gamma));
  EXPECT_EQ(CheckCollectionConsistency(S.Db), std::vector<std::string>{});

  // Learn-only: the editing commands are off.
  CollectionAccess = amLearnOnly;
  form_.ApplyAccessMode();
  EXPECT_FALSE(form_.AddButton->isVisible());
  EXPECT_FALSE(form_.Action(TContentsCommand::Delete)->isEnabled());
  QTest::keyClick(Tree(), Qt::Key_Delete);
  EXPECT_FALSE(S.Db.IsDeleted(Gamma));
  CollectionAccess = amFullAccess;
}

TEST_F(TreeEditingWindow, AProcessCommandAsksItsOptionsInTheDialog) {
  Click(Alpha);
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TNodeDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Processing branch elements");
    dialog->ChildrenOnly->setChecked(true);
    dialog->IncludeTop->setChecked(false);
    dialog->accept();
  });
  S.Box.Answer(mrYes, "Do you want to dismiss all children of \"Alpha\"");
  form_.Action(TContentsCommand::DismissBranch)->trigger();
  EXPECT_TRUE(S.Db.IsDismissed(AlphaOne));
  EXPECT_TRUE(S.Db.IsDismissed(AlphaTwo));
  EXPECT_FALSE(S.Db.IsDismissed(Alpha)) << "the top left out";
}

TEST_F(TreeEditingWindow, TheMirrorStandsBesideTheMainWindowUntilEitherGoes) {
  QFont font = form_.TreeFont();
  font.setPointSize(15);
  form_.SetTreeFont(font);
  TContentsForm& mirror = OpenMirror();
  ASSERT_NE(&mirror, &form_);
  EXPECT_TRUE(mirror.isVisible());
  EXPECT_EQ(BoundsOf(form_), QRect(0, 0, 638, 1021));
  EXPECT_EQ(BoundsOf(mirror), QRect(638, 0, 638, 1021));
  EXPECT_EQ(mirror.windowTitle(), "Contents II: " + QString::fromStdString(S.Db.CollectionName));
  EXPECT_EQ(mirror.TreeFont().pointSize(), 15);
  if (const char* shot = std::getenv("KV_MIRROR_SHOT")) mirror.grab().save(shot);
  EXPECT_FALSE(mirror.SplitWithContents->isEnabled());
  EXPECT_FALSE(mirror.SplitWithElement->isEnabled());
  // Dropping and adding follow the main window's settings: the mirror has
  // no boxes for them, even where its tool bar has room for them.
  form_.resize(1200, 700);
  EXPECT_TRUE(form_.ModeCombo->isVisible());
  mirror.resize(1200, 700);
  EXPECT_FALSE(mirror.ModeCombo->isVisible());
  EXPECT_FALSE(mirror.TypeCombo->isVisible());
  // A resize of the main window takes the mirror along.
  form_.resize(600, 700);
  EXPECT_EQ(BoundsOf(mirror), QRect(600, 0, 680, 700));

  const struct {
    const char* What;
    std::function<void(TContentsForm&)> Act;
  } ways[] = {
      {"the mirror minimized", [](TContentsForm& m) { m.showMinimized(); }},
      {"the main window minimized", [this](TContentsForm&) { form_.showMinimized(); }},
      {"the mirror closed with its key", [](TContentsForm& m) {
         m.activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
         QTest::keyClick(m.Outline1, Qt::Key_F4, Qt::ControlModifier);
       }},
      {"the main window closed", [this](TContentsForm&) { form_.close(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.What);
    QPointer<TContentsForm> opened = &OpenMirror();
    ASSERT_NE(opened.data(), &form_);
    // The mirror waits for a branch to move its element to.
    opened->Engine().MakeVisible(Alpha, true);
    opened->Action(TContentsCommand::MoveToBranch)->trigger();
    ASSERT_TRUE(form_.Engine().ChoiceActive);
    way.Act(*opened);
    SettleWindows();
    EXPECT_EQ(windows_.Mirror(), nullptr);
    EXPECT_TRUE(opened.isNull()) << "the mirror is freed";
    EXPECT_EQ(form_.Engine().Other, nullptr);
    EXPECT_FALSE(form_.Engine().ChoiceActive) << "its choice went with it";
  }
  // The main window itself stays for the whole run.
  EXPECT_FALSE(form_.testAttribute(Qt::WA_DeleteOnClose));
}

// The elements selected in the mirror arrive under the main window's node
// in the order they stand in the tree, however they were selected and
// however many moves the drag made before the drop.
TEST_F(TreeEditingWindow, ADropFromTheMirrorMovesItsSelectionInTreeOrder) {
  TContentsForm& mirror = OpenMirror();
  ASSERT_NE(&mirror, &form_);
  TContents& source = mirror.Engine();
  // Selected against the tree's order, as Ctrl and a click would.
  for (int32_t e : {Gamma, BetaOne, AlphaTwo}) source.MakeVisible(e, false);
  for (int32_t e : {Gamma, BetaOne, AlphaTwo})
    source.Selection().setCurrentIndex(source.Tree().IndexOf(source.FindNode(e)), QItemSelectionModel::Select);
  ASSERT_EQ(source.SelectedElements(), (std::vector<int32_t>{Gamma, BetaOne, AlphaTwo}));
  QMimeData data;
  data.setData(TContentsTree::DragMime, source.Tree().DragTag);
  const QPoint at = At(Alpha);
  QWidget* viewport = form_.Outline1->viewport();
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
  EXPECT_EQ(Children(Alpha), (std::vector<int32_t>{AlphaOne, AlphaTwo, BetaOne, Gamma}));
  EXPECT_EQ(Current(), Alpha);
  for (int32_t e : {AlphaTwo, BetaOne, Gamma}) {
    const TContentsNode* node = source.FindNode(e);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(TContents::NodeElement(node->Parent), Alpha) << e << " is shown where it went in the mirror too";
  }
  EXPECT_EQ(CheckCollectionConsistency(S.Db), std::vector<std::string>{});
}

TEST_F(TreeEditingWindow, ToABranchWaitsForTheElementAcceptedInTheMainWindow) {
  TContentsForm& mirror = OpenMirror();
  ASSERT_NE(&mirror, &form_);
  mirror.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&mirror));
  Click(Alpha, &mirror);
  mirror.Action(TContentsCommand::MoveToBranch)->trigger();
  ASSERT_TRUE(form_.Engine().ChoiceActive);
  EXPECT_FALSE(mirror.Engine().ChoiceActive) << "the main window takes the choice";
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  EXPECT_TRUE(form_.AcceptButton->isEnabled());
  EXPECT_EQ(S.Db.GetParent(Alpha), 1) << "nothing moves before the choice is accepted";
  Click(Gamma);
  QTest::mouseClick(form_.AcceptButton, Qt::LeftButton);
  EXPECT_EQ(Children(Gamma), std::vector<int32_t>{Alpha});
  EXPECT_FALSE(form_.Engine().ChoiceActive);
  EXPECT_FALSE(form_.AcceptButton->isEnabled());
  EXPECT_EQ(Current(&mirror), Gamma) << "the window that asked shows where the branch went";

  // Pressing Synch while a choice waits ends it; nothing moves.
  Click(Beta);
  form_.Action(TContentsCommand::MoveToBranch)->trigger();
  ASSERT_TRUE(form_.Engine().ChoiceActive);
  QTest::mouseClick(form_.Synch, Qt::LeftButton);
  EXPECT_FALSE(form_.Engine().ChoiceActive);
  EXPECT_FALSE(form_.AcceptButton->isEnabled());
  EXPECT_EQ(S.Db.GetParent(Beta), 1);
  EXPECT_EQ(CheckCollectionConsistency(S.Db), std::vector<std::string>{});
}

TEST_F(TreeEditingWindow, ReviewArrangementAndTheElementWindowFollowingTheTree) {
  QWidget element;
  element.setObjectName("ElWind");
  element.resize(600, 400);
  element.show();
  TParamsForm& data = windows_.Params();
  data.show();
  const QPointer<QWidget> previous = ElWind;
  ElWind = &element;
  QTest::mouseClick(form_.SplitWithElement, Qt::LeftButton);
  EXPECT_EQ(BoundsOf(form_), QRect(0, 0, 640, 1024));
  EXPECT_EQ(BoundsOf(element), QRect(640, 0, 640, 400));
  EXPECT_EQ(BoundsOf(data), QRect(640, 400, 640, 624));
  EXPECT_TRUE(form_.Synch->isChecked());
  EXPECT_TRUE(form_.Outline1->testAttribute(Qt::WA_Hover)) << "the tree follows the pointer";

  // The element window at the tree's right edge follows it, the element
  // data window with it.
  form_.resize(600, 1024);
  EXPECT_EQ(BoundsOf(element), QRect(600, 0, 680, 400));
  EXPECT_EQ(BoundsOf(data), QRect(600, 400, 680, 624));
  // Docked means nearer than 50 pixels to the edge, on either side.
  const struct {
    int Offset;
    bool Follows;
  } cases[] = {{49, true}, {-49, true}, {50, false}, {-50, false}};
  for (const auto& c : cases) {
    form_.resize(600, 1000);
    element.move(600 + c.Offset, 0);
    form_.resize(600, 1024);  // the right edge stays at 600
    EXPECT_EQ(element.x(), c.Follows ? 600 : 600 + c.Offset) << c.Offset;
  }
  ElWind = previous;
}

}  // namespace
}  // namespace kv
