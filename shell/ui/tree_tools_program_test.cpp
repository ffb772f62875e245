// The running program offscreen: a title renamed with the title editor over
// the element window, an element chosen in the knowledge tree for the
// element window's "&Hyperlink" and "&Move" and as the branch a browser's set
// moves to, and the tree's drag mode kept from one run to the next.
#include <algorithm>

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "collection/component_data.h"
#include "collection/database.h"
#include "contents/edit_settings.h"
#include "platform/ini_file.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/path_list_form.h"
#include "contents/ui/process_menu.h"
#include "shell/ui/main_window_fixture.h"
#include "testing/widget_input.h"

namespace kv::testing {
namespace {

// Runs what the event loop runs between two keys: a closed editor is freed.
void Settle() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class TitleAndChoice : public MainWindow {
 protected:
  QPlainTextEdit* OpenTitleEditor(TProgram& p) {
    Settle();
    p.Window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
    QTest::keyClick(p.Window.get(), Qt::Key_T, Qt::AltModifier);
    QApplication::processEvents();
    return p.Window->findChild<QPlainTextEdit*>("TitleMemo");
  }
};

TEST_F(TitleAndChoice, ATitleRenamedInTheTitleEditor) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Key(Qt::Key_N, Qt::AltModifier);  // a new topic, shown
  const int32_t e = p.Window->Engine().ElementNo;
  ASSERT_GT(e, 1);
  p.Key(Qt::Key_C, Qt::AltModifier);
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  auto inTree = [&] { return tree.Engine().Tree().Title(tree.Engine().FindNode(e)); };

  QPlainTextEdit* memo = OpenTitleEditor(p);
  ASSERT_NE(memo, nullptr);
  QWidget* editor = memo->window();
  memo->selectAll();
  QTest::keyClicks(memo, "Lakes of Peru");
  EXPECT_EQ(p.Window->windowTitle(), "Lakes of Peru") << "the caption shows the title as it is typed";
  Screenshot(*editor, "title-editor");
  QTest::keyClick(memo, Qt::Key_Return);
  Settle();
  EXPECT_EQ(p.Db().GetTitleText(e), "Lakes of Peru");
  EXPECT_EQ(inTree(), "Lakes of Peru") << "the knowledge tree shows the new title";
  EXPECT_EQ(p.Window->findChild<QPlainTextEdit*>("TitleMemo"), nullptr) << "the editor is gone";

  const struct {
    const char* What;
    std::string Typed;
    std::string Stored;
  } cases[] = {
      {"two lines", "Lakes\nof Peru", "Lakes.. of Peru"},
      {"spaces at the ends", "  Titicaca  ", "Titicaca"},
      {"too long", std::string(120, 'x'), ""},  // shortened: see below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    memo = OpenTitleEditor(p);
    ASSERT_NE(memo, nullptr);
    memo->selectAll();
    memo->insertPlainText(QString::fromStdString(c.Typed));
    QTest::mouseClick(memo->window()->findChild<QPushButton*>("Save"), Qt::LeftButton);
    QApplication::processEvents();
    const std::string title = p.Db().GetTitleText(e);
    if (c.Stored.empty())  // one line of at most 90 characters, marked as cut
      EXPECT_TRUE(title.size() <= 90 && title.starts_with("xxx") && title.ends_with("x ...")) << title;
    else
      EXPECT_EQ(title, c.Stored);
    EXPECT_EQ(inTree(), title);
  }

  // Esc brings the stored title back to the caption and stores nothing;
  // "Restore" puts the stored title into the editor.
  const std::string stored = p.Db().GetTitleText(e);
  memo = OpenTitleEditor(p);
  ASSERT_NE(memo, nullptr);
  memo->selectAll();
  QTest::keyClicks(memo, "Not kept");
  QTest::mouseClick(memo->window()->findChild<QPushButton*>("RestoreTitle"), Qt::LeftButton);
  EXPECT_EQ(memo->toPlainText().toStdString(), stored);
  memo->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo, " either");
  EXPECT_EQ(p.Window->windowTitle().toStdString(), stored + " either");
  QTest::keyClick(memo, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(p.Window->windowTitle().toStdString(), stored);
  EXPECT_EQ(p.Db().GetTitleText(e), stored);

  // Esc in the element window closes an open editor first, as a cancel.
  memo = OpenTitleEditor(p);
  ASSERT_NE(memo, nullptr);
  QTest::keyClicks(memo, "Dropped");
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  QTest::keyClick(p.Window.get(), Qt::Key_Escape);
  Settle();
  EXPECT_EQ(p.Window->findChild<QPlainTextEdit*>("TitleMemo"), nullptr);
  EXPECT_EQ(p.Window->windowTitle().toStdString(), stored);
  EXPECT_EQ(p.Db().GetTitleText(e), stored);
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(TitleAndChoice, AnElementChosenInTheTreeForAHyperlink) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Key(Qt::Key_N, Qt::AltModifier);  // the target: a topic
  const int32_t target = p.Window->Engine().ElementNo;
  p.Key(Qt::Key_A, Qt::AltModifier);  // the element whose component links to it
  TElWind& w = p.Window->Engine();
  const int32_t source = w.ElementNo;
  ASSERT_NE(source, target);
  ASSERT_GE(w.GetComponentNo(), 1);
  w.SetCurrentComponent(1);

  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  QAction* hyperlink = p.Window->CommandAction(TElementCommand::Hyperlink);
  ASSERT_NE(hyperlink, nullptr);
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  p.Window->RefreshCommands();
  ASSERT_TRUE(hyperlink->isEnabled());
  hyperlink->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(tree.isVisible()) << "the tree comes up for the choice";
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tree));
  EXPECT_TRUE(tree.AcceptButton->isVisible());
  EXPECT_TRUE(tree.AcceptButton->isEnabled());

  // The user walks to the target and accepts it.
  tree.Engine().MakeVisible(target, true);
  Screenshot(tree, "element-choice");
  QTest::mouseClick(tree.AcceptButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(tree.Engine().ChoiceActive);
  EXPECT_FALSE(tree.AcceptButton->isEnabled());
  EXPECT_EQ(w.ElementNo, source);
  ASSERT_NE(w.ComponentData, nullptr);
  EXPECT_EQ(w.ComponentData->GetComponentHyperlink(1), target);
  TComponentData stored(&p.Db().View());
  ASSERT_TRUE(stored.LoadElement(source));
  EXPECT_EQ(stored.GetComponentHyperlink(1), target) << "the link is saved with the element";

  // A second choice starts on the current link; Enter in the tree accepts
  // the root instead; Synch pressed during a third ends it unanswered.
  hyperlink->trigger();
  QApplication::processEvents();
  EXPECT_EQ(tree.Engine().GetSelectedElement(), target) << "the tree starts on the current link";
  tree.Engine().MakeVisible(1, true);
  tree.Outline1->setFocus();
  QTest::keyClick(tree.Outline1, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(w.ComponentData->GetComponentHyperlink(1), 1);
  hyperlink->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(tree.Engine().ChoiceActive);
  tree.Synch->click();
  EXPECT_FALSE(tree.Engine().ChoiceActive);
  EXPECT_FALSE(tree.Action(TContentsCommand::Accept)->isEnabled());
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(TitleAndChoice, MoveTakesTheShownElementUnderTheBranchAcceptedInTheTree) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Key(Qt::Key_N, Qt::AltModifier);
  const int32_t branch = p.Window->Engine().ElementNo;
  p.Key(Qt::Key_N, Qt::AltModifier);
  TElWind& w = p.Window->Engine();
  const int32_t moved = w.ElementNo;
  ASSERT_EQ(p.Db().GetParent(moved), p.Db().GetParent(branch));

  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  p.Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window.get()));
  p.Window->RefreshCommands();
  QTest::keyClick(p.Window.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::processEvents();
  ASSERT_TRUE(tree.Engine().ChoiceActive) << "Ctrl+Shift+V waits for a branch in the tree";
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tree));
  EXPECT_EQ(p.Db().GetParent(moved), p.Db().GetParent(branch)) << "nothing moves before the choice is accepted";

  // Accepting the element itself refuses, and the choice is over.
  tree.Engine().MakeVisible(moved, true);
  QTest::mouseClick(tree.AcceptButton, Qt::LeftButton);
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_EQ(Box.Informations().back(), "Cannot make an elements its own child");
  EXPECT_FALSE(tree.Engine().ChoiceActive);

  // Through the element menu, the second time, with the ancestors window
  // open on the element: it lists the path the element now has.
  p.Activate();
  QTest::mouseClick(p.Main.findChild<QToolButton*>("PathListButton"), Qt::LeftButton);
  TPathListForm& ancestors = p.Main.ContentsWindows().PathList();
  ASSERT_TRUE(ancestors.isVisible());
  auto listedElements = [&] {
    std::vector<int32_t> lines;
    for (int i = 0; i < ancestors.ListBox1->count(); ++i)
      lines.push_back(ancestors.ListBox1->item(i)->data(Qt::UserRole).toInt());
    return lines;
  };
  const std::vector<int32_t> before = listedElements();
  ASSERT_GE(before.size(), 3u);
  EXPECT_EQ(before[before.size() - 2], moved);
  QAction* move = p.Window->CommandAction(TElementCommand::MoveToBranch);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->text(), "&Move");
  move->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(tree.Engine().ChoiceActive);
  tree.Engine().MakeVisible(branch, true);
  Screenshot(tree, "move-choice");
  QTest::mouseClick(tree.AcceptButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(p.Db().GetParent(moved), branch);
  std::vector<int32_t> after = before;
  after.insert(after.end() - 2, branch);
  EXPECT_EQ(listedElements(), after) << "the branch stands between the element and its old parent";
  Screenshot(ancestors, "ancestors-after-move");
  EXPECT_EQ(tree.Engine().GetSelectedElement(), moved) << "the tree shows the element where it went";
  EXPECT_FALSE(tree.AcceptButton->isEnabled());
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

TEST_F(TitleAndChoice, TheDragModeAndTheTypeOfNewElementsStayForTheNextRun) {
  {
    TProgram p(Settings(), Bus);
    p.Start();
    p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
    p.Key(Qt::Key_C, Qt::AltModifier);
    TContentsForm& tree = p.Main.ContentsWindows().Contents();
    ASSERT_TRUE(tree.isVisible());
    tree.resize(1600, 600);  // the whole tool bar in view
    ASSERT_TRUE(tree.ModeCombo->isVisible());
    for (QComboBox* box : {tree.ModeCombo, tree.TypeCombo}) {
      box->setFocus();
      QTest::keyClick(box, Qt::Key_Down);
    }
    EXPECT_EQ(tree.ModeCombo->currentText(), "Replace target");
    EXPECT_EQ(tree.TypeCombo->currentText(), "Items");
    EXPECT_TRUE(p.Close());
  }
  // What this run remembers is not what the next one reads.
  DragDropMode = 0;
  NewElementType = etTopic;
  TIniFile ini((Settings() / "kelvandor.ini").string());
  EXPECT_EQ(ini.ReadInteger("Contents", "DragDrop", -1), 1);
  EXPECT_EQ(ini.ReadInteger("Contents", "Type", -1), 1);

  TProgram p(Settings(), Bus);
  p.Start();  // at the professional level of the last run
  p.Key(Qt::Key_C, Qt::AltModifier);
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  EXPECT_EQ(tree.ModeCombo->currentText(), "Replace target");
  EXPECT_EQ(tree.TypeCombo->currentText(), "Items");
  // "&Add" makes an item now.
  tree.Engine().MakeVisible(1, true);
  tree.Action(TContentsCommand::AddChild)->trigger();
  EXPECT_TRUE(p.Db().IsItem(tree.Engine().GetSelectedElement()));
  DragDropMode = 0;
  NewElementType = etTopic;
  EXPECT_TRUE(p.Close());
}

// "&Process browser", "&Move", "To a &branch" in the browser of all
// elements: the knowledge tree comes up waiting for the target; accepted, it
// takes every element of the set that is neither the target nor holds it as
// its last child, in the set's order, and selects it. A browser closed while
// the tree waits withdraws the move.
TEST_F(TitleAndChoice, ABrowsersSetMovedUnderAnElementChosenInTheTree) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Key(Qt::Key_N, Qt::AltModifier);
  const int32_t target = p.Window->Engine().ElementNo;
  p.Key(Qt::Key_N, Qt::AltModifier);
  const int32_t holder = p.Window->Engine().ElementNo;
  ASSERT_TRUE(p.Db().MoveElement(target, holder, mmLastChild));  // the target inside a branch of the set
  std::vector<int32_t> moved;
  for (int i = 0; i < 3; ++i) {
    p.Key(Qt::Key_A, Qt::AltModifier);
    moved.push_back(p.Window->Engine().ElementNo);
  }
  TBrowserWindows& browsers = p.Main.Browsers();
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  // "&Process browser>" pops up the tree's process menu over the set.
  auto chooseToABranch = [&] {
    TBrowserForm* browser = browsers.Browser(bkElements);
    ASSERT_NE(browser, nullptr);
    browser->RefreshCommands();
    browser->Action(TBrowserCommand::ProcessBrowser)->trigger();
    ASSERT_NE(ProgramProcessMenu(), nullptr);
    QAction* move = MenuPathItem(ProgramProcessMenu(), {"&Move", "To a &branch"});
    ASSERT_NE(move, nullptr);
    ASSERT_TRUE(move->isEnabled());
    ProgramProcessMenu()->hide();
    move->trigger();
    QApplication::processEvents();
  };

  // Closed while the tree waits: nothing is left to accept.
  p.ClickMenu({"MIView", "MIBrowseAll"});
  chooseToABranch();
  EXPECT_TRUE(tree.Engine().ChoiceActive);
  browsers.CloseBrowsers();
  QApplication::processEvents();
  EXPECT_FALSE(tree.Engine().ChoiceActive) << "the browser withdrew its move";

  p.ClickMenu({"MIView", "MIBrowseAll"});
  chooseToABranch();
  ASSERT_TRUE(tree.isVisible()) << "the tree comes up for the choice";
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tree));
  ASSERT_TRUE(tree.Engine().ChoiceActive);
  // Every element of the set but the target and those holding it, in order.
  std::vector<int32_t> expected;
  const TBrowser& set = browsers.Browser(bkElements)->Engine();
  for (int32_t r = 1; r <= set.ElementCount(); ++r)
    if (const int32_t e = set.ElementAtRow(r); e != target && !p.Db().IsDescendant(target, e)) expected.push_back(e);
  for (int32_t e : moved) EXPECT_NE(std::find(expected.begin(), expected.end(), e), expected.end()) << e;
  tree.Engine().MakeVisible(target, true);
  Box.Answer(mrYes, "Do you want to move all browser elements");
  QTest::mouseClick(tree.AcceptButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(tree.Engine().ChoiceActive);
  EXPECT_EQ(Box.PendingAnswers(), 0u) << "the move was confirmed";
  ASSERT_FALSE(Box.Informations().empty());
  EXPECT_EQ(Box.Informations().back(), std::to_string(expected.size()) + " element(s) moved");
  std::vector<int32_t> children;
  for (int32_t c = p.Db().GetFirstChild(target); c != 0; c = p.Db().GetNextSibling(c)) children.push_back(c);
  EXPECT_EQ(children, expected);
  EXPECT_EQ(p.Db().GetParent(holder), 1);
  EXPECT_EQ(tree.Engine().GetSelectedElement(), target) << "the tree selects the target";
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

// "&Child", "&Branch" in the browser of all elements: the knowledge tree
// comes up waiting for the branch; accepted, the tree closes and the subset
// browser lists the set's elements within that branch, in the set's order.
TEST_F(TitleAndChoice, ABranchChosenInTheTreeGivesTheBrowsersBranchChild) {
  TProgram p(Settings(), Bus);
  p.Start();
  ASSERT_TRUE(p.Db().CollectionOpen);
  p.ClickMenu({"MIFile", "MILevel", "ActProfessional"});
  p.Key(Qt::Key_N, Qt::AltModifier);
  const int32_t branch = p.Window->Engine().ElementNo;
  std::vector<int32_t> within{branch};
  for (int i = 0; i < 2; ++i) {
    p.Key(Qt::Key_A, Qt::AltModifier);
    within.push_back(p.Window->Engine().ElementNo);
    ASSERT_TRUE(p.Db().MoveElement(within.back(), branch, mmLastChild));
  }
  p.Key(Qt::Key_A, Qt::AltModifier);  // outside the branch
  const int32_t outside = p.Window->Engine().ElementNo;

  TBrowserWindows& browsers = p.Main.Browsers();
  TContentsForm& tree = p.Main.ContentsWindows().Contents();
  p.ClickMenu({"MIView", "MIBrowseAll"});
  TBrowserForm* all = browsers.Browser(bkElements);
  ASSERT_NE(all, nullptr);
  all->RefreshCommands();
  QAction* child = all->Action(TBrowserCommand::ChildBranch);
  ASSERT_TRUE(child->isEnabled());
  EXPECT_EQ(MenuPathItem(all->PopupMenu1, {"&Child", "&Branch"}), child);
  // The set's elements within the branch, in the set's order.
  std::vector<int32_t> expected;
  for (int32_t r = 1; r <= all->Engine().ElementCount(); ++r)
    if (const int32_t e = all->Engine().ElementAtRow(r); std::find(within.begin(), within.end(), e) != within.end())
      expected.push_back(e);
  EXPECT_EQ(expected.size(), within.size());
  child->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(tree.isVisible()) << "the tree comes up for the choice";
  ASSERT_TRUE(tree.Engine().ChoiceActive);
  EXPECT_EQ(browsers.Browser(bkSubset), nullptr) << "nothing is browsed before the choice is accepted";
  tree.Engine().MakeVisible(branch, true);
  Screenshot(tree, "branch-child-choice");
  QTest::mouseClick(tree.AcceptButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(tree.Engine().ChoiceActive);
  EXPECT_FALSE(tree.isVisible()) << "the tree closes";
  ASSERT_NE(browsers.Browser(bkSubset), nullptr);
  const TBrowser& subset = browsers.Browser(bkSubset)->Engine();
  std::vector<int32_t> rows;
  for (int32_t r = 1; r <= subset.ElementCount(); ++r) rows.push_back(subset.ElementAtRow(r));
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(std::find(rows.begin(), rows.end(), outside), rows.end());
  Screenshot(*browsers.Browser(bkSubset), "branch-child-browser");
  EXPECT_TRUE(Box.Errors().empty()) << Box.Errors().front();
  EXPECT_TRUE(p.Close());
}

}  // namespace
}  // namespace kv::testing
