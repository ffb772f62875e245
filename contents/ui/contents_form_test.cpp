/*
 * Drives the knowledge-tree window as a user would, with key presses, mouse clicks and menu
 * actions, and checks what comes out in the tree, the database and the recorded message boxes. A
 * fixture builds a small collection, puts a recording element window behind the seam, then shows
 * and activates the tree window. The window tests queue answers, inputs and zero-delay timers
 * before they start a command, because the command asks its questions and opens its modal dialogs
 * before it returns. Access mode and user level are globals, so a test that changes them tells the
 * window to apply them. The last test opens no window and checks the rules of command availability
 * as a table.
 */
#include "contents/ui/contents_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QAction>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include "collection/database.h"
#include "contents/contents_fixture.h"
#include "contents/ui/branch_options_dialog.h"
#include "contents/ui/contents_windows.h"
#include "foundation/element_window_services.h"
#include "foundation/queue.h"
#include "scheduling/ui/mercy_window.h"
#include "testing/widget_input.h"
#include "testing/memorized_elements.h"

namespace kv {
namespace {

// Records what the tree window asks of the element window. Edits and commands are stored with the
// element shown last, so a test can tell that the element was shown before the edit or command
// arrived.
class TShownRecord final : public TNoElementWindow {
 public:
  // Elements in the order GoToElement got them; the last one counts as the element now shown.
  std::vector<int32_t> Shown;
  std::string Edited;  // the keys of EditFirst, with the element shown then
  // The commands run, each with the element shown then.
  std::vector<std::pair<TElementCommand, int32_t>> Commands;
  void GoToElement(int32_t e) override { Shown.push_back(e); }
  // An entry is the key, the element and a space: Q with element 7 shown last adds "Q7 ". The
  // number is 0 while nothing has been shown, so a wrong order of calls is visible in the text.
  void EditFirst(char key) override { Edited += key + std::to_string(Shown.empty() ? 0 : Shown.back()) + " "; }
  void RunCommand(TElementCommand command) override {
    Commands.emplace_back(command, Shown.empty() ? 0 : Shown.back());
  }
};

// The captions of a menu's items, in order.
std::vector<std::string> Captions(const QMenu* menu) {
  std::vector<std::string> captions;
  // Separators and hidden actions are left out, so the result depends on what the window currently
  // shows. The texts keep their & marks.
  for (const QAction* a : menu->actions())
    if (a->isVisible() && !a->isSeparator()) captions.push_back(a->text().toStdString());
  return captions;
}

// The member order matters: windows_ must exist before form_ is bound to its contents window, and
// the recorder and its guard come before windows_, so they are also destroyed after it.
class ContentsWindow : public ::testing::Test, public testing::TSmallTree {
 protected:
  ContentsWindow() : form_(windows_.Contents()) {
    // Sets the title that the first test reads.
    windows_.UpdateCaption();
    form_.show();
    QApplication::setActiveWindow(&form_);
    // Activation is asynchronous, so the fixture waits for it before it gives the tree the focus.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
    form_.Outline1->setFocus();
  }
  QTreeView* Tree() { return form_.Outline1; }
  // Without a current row the data is an empty variant, and this returns 0.
  int32_t Current() { return Tree()->currentIndex().data(TContentsTree::ElementRole).toInt(); }
  void Key(Qt::Key key) { QTest::keyClick(Tree(), key); }
  // The next branch options dialog is accepted as it shows.
  static void AcceptBranchOptions() {
    // The timer fires in the event loop that the dialog runs while it is open, so this must be
    // called before the command that opens it. A failed assertion leaves only the lambda, and the
    // test itself goes on.
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<TNodeDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->accept();
    });
  }

  TShownRecord elWind_;
  // Puts the recorder in place before windows_ is constructed.
  TSeamGuard<IElementWindowServices> elWindGuard_{ElementWindowSeam, &elWind_};
  testing::TRecordingMessageBus bus_;
  TContentsWindows windows_{S.Db};
  TContentsForm& form_;
};

// One long walk in which a step starts from the row and the expansions the previous one left, so
// steps can't be moved or removed alone.
TEST_F(ContentsWindow, KeyboardWalkFollowedByTheElementWindow) {
  EXPECT_EQ(form_.windowTitle(), "Contents: scratch");
  TContentsOptions options;
  // With Synch on, moving through the tree also shows the current element in the element window,
  // which the checks of Shown rely on.
  options.Synch = true;
  windows_.SetContentsOptions(options);
  EXPECT_TRUE(form_.Synch->isChecked());

  const QModelIndex root = Tree()->model()->index(0, 0);
  QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualRect(root).center());
  EXPECT_EQ(Current(), 1);
  // A single click selects the root but must not unfold it.
  EXPECT_FALSE(Tree()->isExpanded(root));
  Key(Qt::Key_Right);  // unfolds the root
  EXPECT_TRUE(Tree()->isExpanded(root));
  Key(Qt::Key_Down);
  EXPECT_EQ(Current(), Alpha);
  // The whole list is compared, so clicking and unfolding the root must not have added an entry
  // before Alpha.
  EXPECT_EQ(elWind_.Shown, (std::vector<int32_t>{Alpha}));
  // Children are read only when needed: Alpha is on screen here, yet its own children are not
  // loaded until it is unfolded.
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
  // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
  // text is left open.
  EXPECT_EQ(form_.DataPanel->text().toStdString().rfind(" Child=0 Desc=0 Pending item", 0), 0u);
  form_.ToolBar->setCurrentIndex(0);

  // Enter on an element without children shows it in the element window.
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(Current(), Gamma);
  Key(Qt::Key_Return);
  // Enter goes over the message bus and not through the recorder's GoToElement, so it is counted
  // there.
  EXPECT_EQ(bus_.Count(UM_GoToElement), 1u);

  // Another window asks to show an element: its path opens.
  ContentsSeam->MakeVisible(BetaDeep, true);
  // The request comes in through the seam, as from another window, and not through form_. BetaDeep
  // lies two levels below Beta, so Beta and BetaOne both have to be unfolded.
  EXPECT_EQ(Current(), BetaDeep);
  EXPECT_TRUE(Tree()->isExpanded(form_.Engine().Tree().IndexOf(form_.Engine().FindNode(BetaOne))));
  // visualRect is invalid for a row under a folded parent, so a valid one shows that the path is
  // open.
  EXPECT_TRUE(Tree()->visualRect(Tree()->currentIndex()).isValid());

  // Ctrl+Up goes to the parent; Esc hides the window.
  QTest::keyClick(Tree(), Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(Current(), BetaOne);
  // Lets pending events run, so that the optional picture shows the finished state. KV_SHOT holds
  // the file name to save it to; without it nothing is written.
  QTest::qWait(1);
  if (const char* shot = std::getenv("KV_SHOT")) form_.grab().save(shot);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(form_.isVisible());
}

// At the beginner level the tool pages, the bottom bar and the icons of the rows disappear; at the
// professional level they return.
TEST_F(ContentsWindow, LevelsShowAndHideControls) {
  TAccessModeGuard access(amFullAccess);
  // The level is a global restored by hand at the end. The checks are EXPECT for this reason: a
  // failing ASSERT would return early and leave the changed level to later tests.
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
  // Gamma's number after both keys shows that the element window had Gamma before EditFirst was
  // called; "Q0" would mean nothing had been shown.
  EXPECT_EQ(elWind_.Edited, "Q" + std::to_string(Gamma) + " E" + std::to_string(Gamma) + " ");
  // A is the element window's, not the tree's type-ahead.
  Key(Qt::Key_A);
  EXPECT_EQ(Current(), Gamma);

  // Read-only: nothing is edited, and the selection stays.
  CollectionAccess = amReadOnly;
  form_.ApplyAccessMode();
  // Emptied so that the text still being empty after the next key proves that no edit was passed
  // on.
  elWind_.Edited.clear();
  Key(Qt::Key_Q);
  EXPECT_EQ(elWind_.Edited, "");
  // A key refused for lack of access must not fall through to the tree's search by typed letter,
  // which could move the selection.
  EXPECT_EQ(Current(), Gamma);
  EXPECT_FALSE(form_.Action(TContentsCommand::Postpone)->isEnabled());
}

TEST_F(ContentsWindow, ContextMenuComesFromTheCommandTable) {
  // Every row has its action, in the menu its placement names.
  for (const TContentsCommandRow& row : ContentsCommands()) {
    QAction* a = form_.Action(row.Id);
    ASSERT_NE(a, nullptr) << row.Caption;
    EXPECT_EQ(a->text(), row.Caption);
    // The menu is found in two steps: first the process or the context menu, then the submenu, if
    // the placement has a caption for one. Without a caption the action sits directly in the first
    // menu.
    const QMenu* menu = InProcessMenu(row.Placement) ? form_.ProcessMenu : form_.PopupMenu1;
    if (const char* submenu = ContentsSubmenuCaption(row.Placement)) menu = testing::MenuPathItem(menu, {submenu})->menu();
    // Compares two truth values: a Hidden row has an action too, but the menu must not contain it,
    // while the other placements must.
    EXPECT_EQ(menu->actions().contains(a), row.Placement != TContentsPlacement::Hidden) << row.Caption;
  }
  // The menus hold what the window offers, in its order; the process menu
  // is a submenu of the context menu.
  EXPECT_EQ(Captions(form_.PopupMenu1),
            (std::vector<std::string>{"&New", "&View", "Delete", "Rename", "&Dismiss", "&Learn", "&Search", "&Category",
                                      "&Tools", "Customi&ze", "&Process branch", "Close"}));
  EXPECT_EQ(testing::MenuPathItem(form_.PopupMenu1, {"&Process branch"})->menu(), form_.ProcessMenu);
  EXPECT_EQ(Captions(form_.ProcessMenu),
            (std::vector<std::string>{"&Learning", "&Ordinal", "A-Factor", "&Forgetting index", "&Template", "&Move",
                                      "Type", "Set t&itle", "Statistics"}));
  EXPECT_EQ(Captions(testing::MenuPathItem(form_.ProcessMenu, {"&Learning"})->menu()),
            (std::vector<std::string>{"&Learn", "&Review all", "Review &topics", "&Postpone", "&Advance", "Dilute",
                                      "&Spread", "&Remember", "Forget", "&Dismiss", "&Undismiss", "Done",
                                      "Add to drill", "Reset history"}));

  // A checked item shows and changes the engine's option.
  QAction* sorted = form_.Action(TContentsCommand::Sorted);
  EXPECT_FALSE(sorted->isChecked());
  // Triggered twice, so both directions are checked: engine option and check mark must change
  // together, on and then off again.
  sorted->trigger();
  EXPECT_TRUE(form_.Engine().Options.Sorted);
  EXPECT_TRUE(sorted->isChecked());
  sorted->trigger();
  EXPECT_FALSE(form_.Engine().Options.Sorted);
  EXPECT_FALSE(sorted->isChecked());
}

TEST_F(ContentsWindow, SpreadGivesTheWholeBranchToMercy) {
  TAccessModeGuard access(amFullAccess);
  form_.ShowOptions();
  form_.Engine().MakeVisible(Beta, true);
  QAction* spread = testing::MenuPathItem(form_.PopupMenu1, {"&Process branch", "&Learning", "&Spread"});
  ASSERT_NE(spread, nullptr);
  QString planned;
  // Arms a look at the plan dialog: it copies the number of elements and rejects the dialog, so
  // nothing is rescheduled. It tests with if and not ASSERT, because in the refused run no dialog
  // is expected. Call it before the trigger, which blocks while the dialog is open.
  auto takePlan = [&planned] {
    QTimer::singleShot(0, [&planned] {
      if (auto* mercy = qobject_cast<TMercyForm*>(QApplication::activeModalWidget())) {
        planned = mercy->ElementsToReschedule->text();
        mercy->reject();
      }
    });
  };
  // Beta, its child and its grandchild.
  S.Box.Answer(mrYes, "Do you want to reschedule all descendants of \"Beta\"");
  takePlan();
  spread->trigger();
  EXPECT_EQ(planned, "3");
  EXPECT_EQ(Current(), Beta);

  // Refused: no plan.
  planned.clear();
  S.Box.Answer(mrNo);
  takePlan();
  spread->trigger();
  // The lambda holds a reference to the local planned, so the timer has to run while that variable
  // still exists.
  QApplication::processEvents();  // the waiting look for a plan ends here
  EXPECT_TRUE(planned.isEmpty());
  // No answer left over means the question was really asked, and the missing plan is due to the
  // No.
  EXPECT_EQ(S.Box.PendingAnswers(), 0u);

  // Without full access the branch is not rescheduled.
  CollectionAccess = amLearnOnly;
  form_.ApplyAccessMode();
  EXPECT_FALSE(spread->isEnabled());
}

TEST_F(ContentsWindow, AdvanceBringsForwardTheTopicsOfTheSelectedBranch) {
  TAccessModeGuard access(amFullAccess);
  form_.ShowOptions();
  // One topic goes under BetaOne, and so into the branch of Beta, the other under Alpha, outside
  // it.
  const auto e = testing::MemorizeInThePast(S, {{etTopic, 60, 5, BetaOne}, {etTopic, 60, 5, Alpha}});
  const int32_t inBranch = e[0], outside = e[1];
  // A set an element browser left behind does not advance.
  std::string folder;
  ASSERT_TRUE(S.Db.GetSubsetsFolder(folder));
  TQueue left("", false);
  left.Add(outside, false);
  // The file holds only the outside topic. If the command took its elements from here and not from
  // the selected branch, the checks on that topic would fail.
  ASSERT_TRUE(left.SaveToFile(folder + "/advance.sub"));
  const TItemInfo outsideBefore = S.Db.ReadItemInfo(outside);
  const TItemInfo inBranchBefore = S.Db.ReadItemInfo(inBranch);
  form_.Engine().MakeVisible(Beta, true);
  QAction* advance = testing::MenuPathItem(form_.ProcessMenu, {"&Learning", "&Advance"});
  ASSERT_NE(advance, nullptr);

  // Cancelling the range changes nothing.
  S.Box.Input("30", false);
  advance->trigger();
  // The unary plus passes the field's value and not a reference to the field, which the macro
  // would otherwise bind to.
  EXPECT_EQ(+S.Db.ReadItemInfo(inBranch).LastRepetition, +inBranchBefore.LastRepetition);

  S.Box.Input("30");
  advance->trigger();
  const TItemInfo advanced = S.Db.ReadItemInfo(inBranch);
  // Advancing dates the last repetition to today, and with a range of 30 the new interval may be
  // 31 at most.
  EXPECT_EQ(+advanced.LastRepetition, S.Db.GetToday());
  EXPECT_LE(+advanced.Interval, 31);
  EXPECT_EQ(+S.Db.ReadItemInfo(outside).LastRepetition, +outsideBefore.LastRepetition);
  EXPECT_EQ(+S.Db.ReadItemInfo(outside).Interval, +outsideBefore.Interval);
  // Stops the test here if no message came, since back() on an empty vector is undefined.
  ASSERT_FALSE(S.Box.Informations().empty());
  EXPECT_EQ(S.Box.Informations().back().rfind("Topics advanced: 1\r\n", 0), 0u) << S.Box.Informations().back();
}

TEST_F(ContentsWindow, CtrlDDismissesTheSelectedElementInTheElementWindow) {
  TAccessModeGuard access(amFullAccess);
  form_.ShowOptions();
  form_.Engine().MakeVisible(Gamma, true);
  QTest::keyClick(Tree(), Qt::Key_D, Qt::ControlModifier);
  ASSERT_EQ(elWind_.Commands.size(), 1u);
  // Gamma in the pair shows that the element was shown before the command was sent, as the
  // recorder notes the element at the time of the call.
  EXPECT_EQ(elWind_.Commands[0], std::make_pair(TElementCommand::Dismiss, Gamma));
  EXPECT_TRUE(form_.isVisible());

  CollectionAccess = amReadOnly;
  form_.ApplyAccessMode();
  QTest::keyClick(Tree(), Qt::Key_D, Qt::ControlModifier);
  // Still 1: the second Ctrl+D, under read-only access, must add no command.
  EXPECT_EQ(elWind_.Commands.size(), 1u);
}

TEST_F(ContentsWindow, CtrlAltPPostponesTheSelectedBranch) {
  TAccessModeGuard access(amFullAccess);
  form_.ShowOptions();
  form_.Engine().MakeVisible(Alpha, true);
  QString title;
  // Runs inside the postpone dialog's own event loop, notes the title and closes the dialog so
  // that keyClick can return. If no dialog opens, the title stays empty and the test fails.
  QTimer::singleShot(0, [&] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      title = dialog->windowTitle();
      dialog->close();
    }
  });
  QTest::keyClick(Tree(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(title.isEmpty()) << "no postpone dialog opened";
}

TEST_F(ContentsWindow, ProcessMenuRunsOverTheSelectedBranch) {
  TAccessModeGuard access(amFullAccess);
  form_.ShowOptions();
  form_.Engine().MakeVisible(Beta, true);
  QAction* setOrdinal = testing::MenuPathItem(form_.PopupMenu1, {"&Process branch", "&Ordinal", "Set ordinal"});
  QAction* setTitle = testing::MenuPathItem(form_.ProcessMenu, {"Set t&itle"});
  QAction* makeItems = testing::MenuPathItem(form_.ProcessMenu, {"Type", "Make &items"});
  QAction* statistics = testing::MenuPathItem(form_.ProcessMenu, {"Statistics"});
  // The pointers are used without further checks below, so a renamed or moved menu item ends the
  // test here.
  ASSERT_TRUE(setOrdinal && setTitle && makeItems && statistics);

  // The parameter, the question, then Beta's descendants and Beta itself.
  S.Box.Input("250");
  S.Box.Answer(mrYes, "Do you want to change ordinals for all descendants of \"Beta\"");
  setOrdinal->trigger();
  for (int32_t e : {Beta, BetaOne, BetaDeep}) EXPECT_EQ(S.Db.GetOrdinal(e), 250) << e;
  EXPECT_NE(S.Db.GetOrdinal(Alpha), 250);
  ASSERT_FALSE(S.Box.Informations().empty());
  // Three conversions are Beta, BetaOne and BetaDeep, the same elements whose ordinals were just
  // checked.
  EXPECT_EQ(S.Box.Informations().back(), "3 conversion(s) done");

  // Titles numbered in processing order, the top node last; the options
  // dialog comes first and is taken as it opens.
  S.Box.Input("Intro");
  S.Box.Answer(mrYes, "set title for elements among");
  AcceptBranchOptions();
  setTitle->trigger();
  // The numbers follow the walk: child BetaOne is 1, grandchild BetaDeep is 2, and Beta itself,
  // taken after its descendants, is 3.
  EXPECT_EQ(S.Db.GetTitleText(BetaOne), "[1] Intro");
  EXPECT_EQ(S.Db.GetTitleText(BetaDeep), "[2] Intro");
  EXPECT_EQ(S.Db.GetTitleText(Beta), "[3] Intro");

  // Refused, and cancelled at the parameter: nothing changes.
  S.Box.Answer(mrNo, "turn item");
  // The options dialog is accepted here, so it is the No to the question that keeps BetaOne a
  // topic.
  AcceptBranchOptions();
  makeItems->trigger();
  EXPECT_TRUE(S.Db.IsTopic(BetaOne));
  S.Box.Input("", false);
  setOrdinal->trigger();
  EXPECT_EQ(S.Box.PendingAnswers(), 0u);

  // The statistics run unasked and end in their report.
  S.Box.Clear();
  statistics->trigger();
  ASSERT_EQ(S.Box.Informations().size(), 1u);
  EXPECT_NE(S.Box.Informations()[0].find("3"), std::string::npos);

  // A branch run needs full access, the statistics too.
  CollectionAccess = amLearnOnly;
  form_.ApplyAccessMode();
  EXPECT_FALSE(setOrdinal->isEnabled());
  EXPECT_FALSE(statistics->isEnabled());
}

TEST_F(ContentsWindow, ArrangeInFoldersAsksTheFolderSize) {
  TAccessModeGuard access(amFullAccess);
  form_.ShowOptions();
  // Gamma has no children of its own in the small tree, so it holds exactly these ten.
  for (int i = 0; i < 10; ++i) S.AddPendingElement(etItem, Gamma);
  QAction* arrange = testing::MenuPathItem(form_.PopupMenu1, {"&Tools", "&Arrange in folders"});
  ASSERT_NE(arrange, nullptr);
  // Too few to arrange.
  form_.Engine().MakeVisible(Alpha, true);
  // No folder size is queued for Alpha: the message has to come without one.
  arrange->trigger();
  ASSERT_FALSE(S.Box.Informations().empty());
  EXPECT_EQ(S.Box.Informations().back().rfind("Nothing to arrange\r\n", 0), 0u);
  // Ten children in folders of 5 (the least the question takes).
  form_.Engine().MakeVisible(Gamma, true);
  S.Box.Input("5");
  arrange->trigger();
  // Ten children in folders of 5 give 10 / 5 = 2 folders, which take the place of the ten directly
  // under Gamma.
  ASSERT_EQ(S.Db.GetChildrenCount(Gamma), 2);
  const int32_t first = S.Db.GetFirstChild(Gamma);
  EXPECT_EQ(S.Db.GetChildrenCount(first), 5);
  EXPECT_EQ(S.Db.GetTitleText(first), "[1] Gamma");
  // The folder made for grouping is dismissed, so it doesn't come up for learning itself.
  EXPECT_TRUE(S.Db.IsDismissed(first));
  EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
}

// The Edit page's Remember, Forget, Dismiss and Postpone buttons run the
// process menu's commands over the selected branch; the first three show
// only with full access above the Basic level.
TEST_F(ContentsWindow, TheEditPagesBranchButtonsRunTheProcessCommands) {
  // The cast is unchecked and relies on the first tool page being a QToolBar.
  auto* edit = static_cast<QToolBar*>(form_.ToolBar->widget(0));
  // Asks the button's action in the bar and not the button, because a tool bar shows and hides its
  // widgets itself when space changes. A button that isn't in the bar counts as not shown.
  auto shown = [edit](QToolButton* b) {
    for (QAction* place : edit->actions())
      if (edit->widgetForAction(place) == b) return place->isVisible();
    return false;
  };
  const TUserLevel level = UserLevel;
  UserLevel = ulProfessional;
  {
    // The inner block ends this guard before the full-access one is made.
    TAccessModeGuard learnOnly(amLearnOnly);
    form_.ApplyAccessMode();
    for (QToolButton* b : {form_.CommitButton, form_.ResetButton, form_.DismissButton})
      EXPECT_FALSE(shown(b)) << b->objectName().toStdString();
  }
  TAccessModeGuard access(amFullAccess);
  form_.ApplyAccessMode();
  for (QToolButton* b : {form_.CommitButton, form_.ResetButton, form_.DismissButton, form_.PostponeBtn})
    EXPECT_TRUE(shown(b)) << b->objectName().toStdString();
  form_.Engine().MakeVisible(Beta, true);
  form_.ShowOptions();
  // Each of the two runs uses up one answer and one accepted dialog, so both are queued again
  // before the second click.
  S.Box.Answer(mrYes);
  AcceptBranchOptions();
  QTest::mouseClick(form_.DismissButton, Qt::LeftButton);
  for (int32_t e : {Beta, BetaOne, BetaDeep}) EXPECT_TRUE(S.Db.IsDismissed(e)) << e;
  EXPECT_FALSE(S.Db.IsDismissed(Alpha));
  S.Box.Answer(mrYes);
  AcceptBranchOptions();
  // Starts from the branch just dismissed, so this also shows that Remember brings dismissed
  // elements back into learning.
  QTest::mouseClick(form_.CommitButton, Qt::LeftButton);
  for (int32_t e : {Beta, BetaOne, BetaDeep}) EXPECT_TRUE(S.Db.IsMemorized(e)) << e;
  EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
  UserLevel = level;
}

// Needs no window: the state is worked out from the command and the context alone.
TEST(ContentsCommands, AvailabilityFollowsAccessAndOptions) {
  struct Case {
    TContentsCommand Id;
    TContentsCommandContext Context;
    // In the order visible, enabled, checked. Postpone under learn-only access is {true, false,
    // false}: it stays in the menu but is greyed.
    TContentsCommandState State;
  };
  // The contexts start from the defaults, which stand for full access to an open collection
  // without a browser's set, and change only the field under test; browserLearnOnly combines two.
  TContentsCommandContext readOnly;
  readOnly.Access = amReadOnly;
  TContentsCommandContext learnOnly;
  learnOnly.Access = amLearnOnly;
  TContentsCommandContext closed;
  closed.CollectionOpen = false;
  TContentsCommandContext sorted;
  sorted.Sorted = true;
  TContentsCommandContext browserSet;
  browserSet.BrowserOwner = true;
  TContentsCommandContext browserLearnOnly = browserSet;
  browserLearnOnly.Access = amLearnOnly;
  // Lack of access greys a command and doesn't hide it; ModifyOrdinal is the one row here that is
  // invisible, though its enabled flag is true. Only the Sorted row expects a check mark, and the
  // same context leaves AutoScroll unchecked.
  const Case cases[] = {
      {TContentsCommand::Postpone, {}, {true, true, false}},
      {TContentsCommand::Postpone, learnOnly, {true, false, false}},
      {TContentsCommand::EditAll, readOnly, {true, false, false}},
      {TContentsCommand::GoToParent, readOnly, {true, true, false}},
      {TContentsCommand::ViewElement, closed, {true, false, false}},
      {TContentsCommand::Sorted, sorted, {true, true, true}},
      {TContentsCommand::AutoScroll, sorted, {true, true, false}},
      {TContentsCommand::Spread, {}, {true, true, false}},
      {TContentsCommand::Spread, learnOnly, {true, false, false}},
      {TContentsCommand::Advance, learnOnly, {true, false, false}},
      {TContentsCommand::Dilute, readOnly, {true, false, false}},
      {TContentsCommand::DismissElement, {}, {true, true, false}},
      // Operations over the branch need full access; its statistics read only.
      {TContentsCommand::MakeItems, {}, {true, true, false}},
      {TContentsCommand::MakeItems, learnOnly, {true, false, false}},
      {TContentsCommand::ArrangeInFolders, readOnly, {true, false, false}},
      {TContentsCommand::Statistics, learnOnly, {true, false, false}},
      {TContentsCommand::Find, readOnly, {true, true, false}},
      // Learning, the report and the branch search write to the collection;
      // learn-only access still learns and searches.
      {TContentsCommand::Learn, learnOnly, {true, true, false}},
      {TContentsCommand::ReviewTopics, readOnly, {true, false, false}},
      {TContentsCommand::SaveReport, readOnly, {true, false, false}},
      {TContentsCommand::SearchBranch, readOnly, {true, false, false}},
      {TContentsCommand::SearchBranch, learnOnly, {true, true, false}},
      {TContentsCommand::Accept, {}, {true, false, false}},
      {TContentsCommand::Delete, readOnly, {true, false, false}},
      {TContentsCommand::Statistics, browserSet, {true, true, false}},
      {TContentsCommand::Spread, browserSet, {true, true, false}},
      {TContentsCommand::Postpone, browserSet, {true, true, false}},
      {TContentsCommand::LearnBranch, browserSet, {true, true, false}},
      {TContentsCommand::Advance, browserSet, {true, true, false}},
      {TContentsCommand::InsertElement, browserSet, {true, false, false}},
      // A browser's set, or the tree's branch, moves to a branch chosen in
      // the tree.
      {TContentsCommand::MoveToBranch, browserSet, {true, true, false}},
      {TContentsCommand::MoveToBranch, browserLearnOnly, {true, false, false}},
      {TContentsCommand::MoveToBranch, {}, {true, true, false}},
      // Templates and categories change the branch: full access only; a
      // browser's set takes them too.
      {TContentsCommand::ApplyTemplate, {}, {true, true, false}},
      {TContentsCommand::AddTemplate, learnOnly, {true, false, false}},
      {TContentsCommand::ReplaceTemplate, browserSet, {true, true, false}},
      {TContentsCommand::MoveToCategory, browserSet, {true, true, false}},
      {TContentsCommand::MoveToCategory, readOnly, {true, false, false}},
      {TContentsCommand::ConvertToCategory, learnOnly, {true, false, false}},
      {TContentsCommand::SetCategoryHook, {}, {true, true, false}},
      // The branch as a subset file: written into the collection, so not
      // while it is read-only; the tree's own rows, not a browser's.
      {TContentsCommand::BrowseBranch, learnOnly, {true, true, false}},
      {TContentsCommand::RandomTest, readOnly, {true, false, false}},
      {TContentsCommand::SaveAsSubset, browserSet, {true, false, false}},
      {TContentsCommand::Options, readOnly, {true, true, false}},
      // Hidden, as it changes nothing.
      {TContentsCommand::ModifyOrdinal, {}, {false, true, false}},
  };
  // The caption in the message tells which command failed, and EXPECT lets the remaining cases
  // run.
  for (const Case& c : cases)
    EXPECT_EQ(ContentsCommandState(c.Id, c.Context), c.State) << ContentsCommandRow(c.Id).Caption;
}

}  // namespace
}  // namespace kv
