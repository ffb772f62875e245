// The tree edited as a person does it: keys, menus, the bottom bar's
// buttons, typing a title, and dragging a branch onto another element.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "contents/contents_fixture.h"
#include "contents/ui/branch_options_dialog.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "foundation/collection_access.h"
#include "foundation/queue.h"

namespace kv {
namespace {

class TreeEditingWindow : public ::testing::Test, public testing::TSmallTree {
 protected:
  TreeEditingWindow() : form_(windows_.Contents()) {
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
    UserLevel = level_;
    DragDropMode = 0;
  }
  QTreeView* Tree() { return form_.Outline1; }
  TContents& Engine() { return form_.Engine(); }
  int32_t Current() { return Tree()->currentIndex().data(TContentsTree::ElementRole).toInt(); }
  QPoint At(int32_t element) {
    const QModelIndex i = Engine().Tree().IndexOf(Engine().MakeVisible(element, false));
    Tree()->scrollTo(i);
    return Tree()->visualRect(i).center();
  }
  void Click(int32_t element) {
    const QPoint at = At(element);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(Current(), element);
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

}  // namespace
}  // namespace kv
