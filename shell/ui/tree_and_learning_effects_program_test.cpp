// Commands a newcomer fires from the knowledge tree and the Learn menu, in
// the running program: each shows what it did.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

#include "collection/database.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "element_window/el_wind.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"
#include "testing/widget_input.h"

namespace kv::testing {
namespace {

class NewcomerEffects : public MainWindow {
 protected:
  // A topic with an item below it, at the Professional level, the tree
  // open on the topic.
  void Open(TProgram& p) {
    p.Start();
    ASSERT_TRUE(p.Db().CollectionOpen);
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
    p.Key(Qt::Key_N, Qt::AltModifier);
    Topic = p.Window->Engine().ElementNo;
    ASSERT_TRUE(p.Db().IsTopic(Topic)) << "Alt+N makes a topic and shows it";
    p.Key(Qt::Key_A, Qt::AltModifier);
    Item = p.Window->Engine().ElementNo;
    ASSERT_NE(Item, Topic);
    ASSERT_TRUE(p.Db().MoveElement(Item, Topic, mmLastChild));
    Tree = &p.Main.ContentsWindows().Contents();
    Tree->Engine().RebuildAndShow(Topic, true);
    Tree->show();
    Select(Topic);
  }
  void Select(int32_t element) {
    Tree->Engine().MakeVisible(element, true);
    Tree->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Tree));
    Tree->Outline1->setFocus();
  }
  void Choose(std::initializer_list<const char*> path) {
    QAction* item = MenuPathItem(Tree->PopupMenu1, path);
    ASSERT_NE(item, nullptr) << *(path.end() - 1);
    ASSERT_TRUE(item->isVisible() && item->isEnabled()) << *(path.end() - 1);
    item->trigger();
    QApplication::processEvents();
  }

  TContentsForm* Tree = nullptr;
  int32_t Topic = 0, Item = 0;
};

TEST_F(NewcomerEffects, TheTreesNewTopicViewElementFindNextAndAutoScrollShowWhatTheyDid) {
  TProgram p(Settings(), Bus);
  Open(p);
  TDatabase& db = p.Db();
  TElWind& w = p.Window->Engine();

  // New > Topic: a topic below the selection, shown in the element window.
  const int32_t count = db.GetElementCount();
  Choose({"&New", "Topic"});
  ASSERT_EQ(db.GetElementCount(), count + 1);
  const int32_t added = w.ElementNo;
  EXPECT_TRUE(db.IsTopic(added));
  EXPECT_EQ(db.GetParent(added), Topic);
  EXPECT_EQ(Tree->Engine().GetSelectedElement(), added) << "the tree selects it";

  // View > Element: the selected element in the element window, in front.
  Select(Item);
  Choose({"&View", "&Element"});
  QApplication::processEvents();
  EXPECT_EQ(w.ElementNo, Item);
  EXPECT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));

  // Find next with nothing searched asks for the text, then finds it.
  db.SetTitleText(Item, "Oslo harbour");
  Tree->Engine().UpdateContentsTitles(Item, "");
  Select(Item);
  Select(Topic);
  const size_t questions = Box.InputPresets().size();
  Box.Input("Oslo");
  Choose({"&Search", "Find next"});
  EXPECT_EQ(Box.InputPresets().size(), questions + 1);
  EXPECT_EQ(Tree->Engine().GetSelectedElement(), Item) << JoinedLines(Box.Informations());

  // Auto-scroll: checked, and the data panel says what it switched.
  QAction* scroll = MenuPathItem(Tree->PopupMenu1, {"Customi&ze", "&Auto-scroll"});
  ASSERT_NE(scroll, nullptr);
  const bool was = scroll->isChecked();
  Choose({"Customi&ze", "&Auto-scroll"});
  EXPECT_NE(scroll->isChecked(), was);
  EXPECT_NE(Tree->DataPanel->text().indexOf("Auto-scroll"), -1);
  EXPECT_TRUE(p.Close());
}

TEST_F(NewcomerEffects, NewMaterialWithPendingItemsAsksTheFirstOfThemAndAnArticleOfNothingSaysSo) {
  TProgram p(Settings(), Bus);
  Open(p);
  TDatabase& db = p.Db();
  TElWind& w = p.Window->Engine();
  // Two items wait in the pending queue; the element window shows the
  // topic.
  const int32_t first = AddPendingElement(db, etItem, Topic), second = AddPendingElement(db, etItem, Topic);
  ASSERT_EQ(db.PendingQueue->Count(), 2);
  w.GoToElement(Topic);
  QApplication::processEvents();
  ASSERT_EQ(p.Page(), "Display");
  p.ClickMenu({"MILearn", "MISelectedStages", "MILearnNew"});
  QApplication::processEvents();
  EXPECT_TRUE(w.ElementNo == first || w.ElementNo == second) << w.ElementNo;
  EXPECT_NE(p.Page(), "Display") << "learning goes on from the bottom page";

  // Edit > Add to category > Article with nothing in the clipboard: the
  // article made says so.
  QApplication::clipboard()->clear();
  const int32_t count = db.GetElementCount();
  p.ClickMenu({"MIEdit", "MIAddToCategory", "MIArticleCat"});
  ASSERT_EQ(db.GetElementCount(), count + 1);
  EXPECT_EQ(w.GetComponentText(1), "No text was found in the clipboard");
  EXPECT_TRUE(Box.Errors().empty()) << JoinedLines(Box.Errors());
  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv::testing
