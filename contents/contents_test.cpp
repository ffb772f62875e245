/*
 * Runs the tree window's engine over a small scratch collection, with recording fakes in place of
 * its view, the element window and the other windows. A test typically moves the selection with
 * MakeVisible, calls a command, then reads back the selection, the loaded nodes and what the fakes
 * and the message box recorded. SelectionChanged is called by hand where its effects on other
 * windows matter. Tests of two windows build a second TContents on the same database and link the
 * pair through Other. The last two tests need no tree and check plain functions against tables.
 */
#include "contents/contents.h"

#include <gtest/gtest.h>

#include "collection/database.h"
#include "collection/element_names.h"
#include "contents/contents_fixture.h"
#include "foundation/collection_access.h"
#include "foundation/day_numbers.h"
#include "foundation/element_window_services.h"
#include "foundation/shell_services.h"

namespace kv {
namespace {

// Records what the engine asks of its window.
class TFakeView final : public testing::TQuietContentsView {
 public:
  bool Active = true;
  bool FindDialogOpen = false;
  std::string Caption, DataText;
  int Closed = 0, MultiResets = 0;
  void ResetMultiSelection() override { ++MultiResets; }
  void SetCaption(const std::string& c) override { Caption = c; }
  void SetDataText(const std::string& t) override { DataText = t; }
  bool IsActive() override { return Active; }
  // Reports whether a dialog was open, as EscapeClick depends on it: true ends the key there,
  // false lets it close the window.
  bool CloseFindDialog() override {
    const bool was = FindDialogOpen;
    FindDialogOpen = false;
    return was;
  }
  void CloseWindow() override { ++Closed; }
};

// Records the elements whose data the other windows are told to show, apart from those sent to the
// element window.
class TFollowingWindows final : public TNoContents {
 public:
  std::vector<int32_t> Data;
  void ParamsShowElementData(int32_t e) override { Data.push_back(e); }
};

// GoToElement leaves Current alone, unlike TShownElements in the fixture header, so a test sets by
// hand which element the element window is showing.
class TSentElements final : public TNoElementWindow {
 public:
  std::vector<int32_t> Shown;
  int32_t Current = 0;
  void GoToElement(int32_t e) override { Shown.push_back(e); }
  int32_t ElementNo() override { return Current; }
};

class Contents : public ::testing::Test, public testing::TSmallTree {
 protected:
  // The view is attached first so that the caption lands in view_.Caption, which the first test
  // reads. The elements exist by then, since the TSmallTree base is built before the members.
  Contents() {
    c_.SetView(&view_);
    c_.UpdateCaption();
  }
  // Reads the selection model itself rather than GetSelectedElement, so a test sees what the view
  // would highlight.
  int32_t Selected() { return TContents::NodeElement(c_.Tree().NodeOf(c_.Selection().currentIndex())); }

  // The order of these members matters. Each guard follows the fake it installs, and c_ comes
  // last, so it is built with the fakes in place and destroyed before they go.
  TFakeView view_;
  TFollowingWindows windows_;
  TSeamGuard<IContentsServices> windowsGuard_{ContentsSeam, &windows_};
  TSentElements elWind_;
  TSeamGuard<IElementWindowServices> elWindGuard_{ElementWindowSeam, &elWind_};
  testing::TRecordingMessageBus bus_;
  TContents c_{S.Db};
};

TEST_F(Contents, CaptionAndRebuildShowTheRootFolded) {
  EXPECT_EQ(view_.Caption, "Contents: scratch");
  TContentsNode* root = c_.Tree().Root();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->Restored);
  EXPECT_FALSE(root->Expanded);
  // Alpha, Beta and Gamma are loaded although the root is folded: Restored tells that the children
  // were read, Expanded that they are shown.
  EXPECT_EQ(root->Children.size(), 3u);

  // A root titled "-" takes the collection's name, stored.
  S.Db.SetTitleText(1, "-");
  c_.RebuildTree();
  EXPECT_EQ(c_.Tree().Title(c_.Tree().Root()), "scratch");
  EXPECT_EQ(S.Db.GetTitleText(1), "scratch");
}

TEST_F(Contents, MakeVisibleOpensThePathAndSelects) {
  TContentsNode* node = c_.MakeVisible(BetaDeep, true);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Element, BetaDeep);
  EXPECT_EQ(Selected(), BetaDeep);
  EXPECT_EQ(view_.MultiResets, 1);
  EXPECT_TRUE(c_.IsExpanded(1));
  EXPECT_TRUE(c_.IsExpanded(Beta));
  EXPECT_TRUE(c_.IsExpanded(BetaOne));
  // Alpha is not on the path from the root through Beta and Beta one, so its children stay unread.
  EXPECT_FALSE(c_.IsRestored(Alpha));
  EXPECT_EQ(c_.MakeVisible(BetaDeep, false), node);  // the selected node answers at once
  EXPECT_EQ(c_.GetSelectedElement(), BetaDeep);

  // A deleted element is refused and the selection stays.
  TItemInfo r = S.Db.GetItemInfo(AlphaTwo);
  r.Status = esDeleted;
  S.Db.SetItemInfo(AlphaTwo, r);
  EXPECT_EQ(c_.MakeVisible(AlphaTwo, false), nullptr);
  // Comparing the whole list also proves that the earlier calls gave no message.
  EXPECT_EQ(S.Box.Informations(), std::vector<std::string>{"Cannot display deleted element #" + std::to_string(AlphaTwo)});
  EXPECT_EQ(Selected(), BetaDeep);
}

TEST_F(Contents, AnElementLinkedInAfterItsParentWasLoadedIsFound) {
  // Loads Beta's children, so the element added next is missing from a list already read.
  // MakeVisible has to notice this and find it all the same.
  c_.MakeVisible(BetaOne, false);
  const int32_t late = S.AddElement(etItem, Beta, "Beta two");
  TContentsNode* node = c_.MakeVisible(late, false);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Element, late);
  EXPECT_EQ(Selected(), late);
  EXPECT_TRUE(S.Box.Errors().empty()) << S.Box.Errors().front();
}

TEST_F(Contents, BrokenPathEndsAtTheRoot) {
  // Gamma's record names Alpha as parent, but Alpha's children do not list it.
  TContentsRecord r = S.Db.GetContentsRecord(Gamma);
  r.Parent = Alpha;
  S.Db.SetContentsRecord(Gamma, r);
  c_.RebuildTree();
  TContentsNode* node = c_.MakeVisible(Gamma, false);
  EXPECT_EQ(node, c_.Tree().Root());
  // The path has three entries, Gamma, Alpha and the root, hence the size of 3. The search cannot
  // get from Alpha to Gamma and falls back to the root.
  EXPECT_EQ(S.Box.Errors(), std::vector<std::string>{"Parent=nil at MakeVisible changed to Parent=Root\r\nElementNo=" +
                                                      std::to_string(Gamma) + "\r\nPathlist.Size=3\r\nPosition=1"});
}

TEST_F(Contents, UnrestoreDropsBranchesInBothWindows) {
  TContents mirror(S.Db, true);
  c_.Other = &mirror;
  mirror.Other = &c_;
  // The mirror has a tree of its own over the same database; what is loaded or unfolded in one
  // window says nothing about the other.
  mirror.RebuildTree();
  c_.MakeVisible(BetaDeep, false);
  mirror.MakeVisible(BetaOne, false);
  // Added after both windows have read the path to Beta one, so it shows up only once that branch
  // is read again.
  const int32_t added = S.AddElement(etItem, BetaOne, "Later");
  c_.UnrestoreNode(BetaOne);
  EXPECT_FALSE(c_.IsRestored(BetaOne));
  EXPECT_FALSE(mirror.IsRestored(BetaOne));
  // Only what lies below Beta one is dropped; its own node stays, ready for RestoreElementNode to
  // read the children afresh.
  EXPECT_TRUE(c_.IsInTree(BetaOne));
  c_.RestoreElementNode(BetaOne);
  EXPECT_TRUE(c_.IsInTree(added));

  c_.UpdateContentsTitles(Beta, "Renamed");
  EXPECT_EQ(c_.Tree().Title(c_.FindNode(Beta)), "Renamed");
  EXPECT_EQ(mirror.Tree().Title(mirror.FindNode(Beta)), "Renamed");
  c_.UpdateNodeTitle(Beta, "");  // the stored title again
  EXPECT_EQ(c_.Tree().Title(c_.FindNode(Beta)), "Beta");

  TItemInfo r = S.Db.GetItemInfo(BetaOne);
  r.Status = esDismissed;
  S.Db.SetItemInfo(BetaOne, r);
  c_.RefreshNodeIcon(BetaOne, true);
  EXPECT_EQ(c_.Tree().StateImage(c_.FindNode(BetaOne)), 6);
  EXPECT_EQ(mirror.Tree().StateImage(mirror.FindNode(BetaOne)), 6);

  // Unlike the calls above, DeleteNode acts on its own window alone: the mirror keeps the node.
  c_.DeleteNode(BetaOne);
  EXPECT_FALSE(c_.IsInTree(BetaOne));
  EXPECT_TRUE(mirror.IsInTree(BetaOne));
}

TEST_F(Contents, AChangedElementShowsInBothWindows) {
  TContents mirror(S.Db, true);
  c_.Other = &mirror;
  mirror.Other = &c_;
  mirror.RebuildTree();
  c_.MakeVisible(AlphaTwo, false);  // Alpha read here, not in the mirror
  const int32_t added = S.AddElement(etItem, Alpha, "Alpha three");
  c_.ElementChanged(added);
  ASSERT_TRUE(c_.IsInTree(added));
  // Rows count from 0: Alpha one is 0, Alpha two 1, and the new element, linked in last, is 2.
  EXPECT_EQ(c_.FindNode(added)->Row, 2);
  EXPECT_EQ(c_.Tree().StateImage(c_.FindNode(added)), ElementStateIndex(esPending, etItem));
  // The mirror never read Alpha's children, so there is no list to add to; MakeVisible below reads
  // them with the new element among them.
  EXPECT_FALSE(mirror.IsInTree(added));
  mirror.MakeVisible(added, false);
  EXPECT_EQ(mirror.GetSelectedElement(), added);

  // A change of state shows in both.
  TItemInfo r = S.Db.GetItemInfo(added);
  r.Status = esDismissed;
  S.Db.SetItemInfo(added, r);
  // Called on the mirror this time, to show that the change travels in either direction.
  mirror.ElementChanged(added);
  EXPECT_EQ(c_.Tree().StateImage(c_.FindNode(added)), ElementStateIndex(esDismissed, etItem));
  EXPECT_EQ(mirror.Tree().StateImage(mirror.FindNode(added)), ElementStateIndex(esDismissed, etItem));
  EXPECT_TRUE(S.Box.Errors().empty()) << S.Box.Errors().front();
}

TEST_F(Contents, SelectionFollowsIntoTheOtherWindows) {
  c_.Options.Synch = true;
  c_.Options.SynchPar = true;
  c_.MakeVisible(Alpha, false);
  c_.SelectionChanged();
  EXPECT_EQ(elWind_.Shown, std::vector<int32_t>{Alpha});
  EXPECT_TRUE(windows_.Data.empty());  // the element window updates the data itself
  EXPECT_NE(view_.DataText.find("Child=2 Desc=2"), std::string::npos);

  c_.ChoiceActive = true;  // an element choice only selects
  c_.MakeVisible(Beta, false);
  c_.SelectionChanged();
  EXPECT_EQ(elWind_.Shown, std::vector<int32_t>{Alpha});
  c_.ChoiceActive = false;

  // With Synch off and SynchPar still on, the selection goes to the data windows directly instead
  // of through the element window.
  c_.Options.Synch = false;
  c_.MakeVisible(Gamma, false);
  c_.SelectionChanged();
  EXPECT_EQ(windows_.Data, std::vector<int32_t>{Gamma});

  view_.Active = false;  // changes made from elsewhere do not echo back
  c_.MakeVisible(Alpha, false);
  c_.SelectionChanged();
  EXPECT_EQ(windows_.Data, std::vector<int32_t>{Gamma});
}

TEST_F(Contents, NodeDataAndInformation) {
  TItemInfo r = S.Db.GetItemInfo(Alpha);
  r.Status = esMemorized;
  r.ForgettingIndex = 12;
  r.LastRepetition = 1;
  S.Db.SetItemInfo(Alpha, r);
  EXPECT_EQ(c_.NodeDataText(Alpha), " Child=2 Desc=2 Memorized topic (FI=12 LastRep=" +
                                        FormatDateTime("mmm d, yyyy", EncodeDate(2024, 3, 1)) + ")");
  // A pending element shows its forgetting index but no last repetition, whereas the memorized
  // Alpha above shows both.
  EXPECT_EQ(c_.NodeDataText(Gamma), " Child=0 Desc=0 Pending task (FI=" +
                                        std::to_string(S.Db.GetItemInfo(Gamma).ForgettingIndex) + ")");

  c_.MakeVisible(AlphaTwo, false);
  // The selected item is counted down the tree with the root at 0: Alpha is 1, Alpha one 2 and
  // Alpha two 3. A missing relative reads as 0.
  EXPECT_EQ(c_.NodeInformation(), "Element no " + std::to_string(AlphaTwo) +
                                      "\r\nDescendants 0\r\nChildren 0\r\nParent " + std::to_string(Alpha) +
                                      "\r\nFirst child 0\r\nLast child 0\r\nPrevious sibling " +
                                      std::to_string(AlphaOne) + "\r\nNext sibling 0\r\nSelected item 3");
}

TEST_F(Contents, FindInViewSearchesLoadedNodesOnly) {
  c_.MakeVisible(AlphaOne, false);  // loaded: root, Alpha, Alpha one, Alpha two, Beta, Gamma
  view_.FindDialogOpen = true;
  c_.FindInView("two", soDown);
  EXPECT_EQ(Selected(), AlphaTwo);
  EXPECT_FALSE(view_.FindDialogOpen);  // closed on a match
  // The search starts beyond the selected node: Alpha two contains the text as well, yet the match
  // is Alpha one, and the next call moves on to Alpha.
  c_.FindInView("alpha", 0);  // upwards, without case
  EXPECT_EQ(Selected(), AlphaOne);
  c_.FindInView("alpha", 0);
  EXPECT_EQ(Selected(), Alpha);
  c_.FindInView("scratch", 0);  // the root is never searched
  EXPECT_EQ(Selected(), Alpha);
  c_.FindInView("deep", soDown);  // not loaded
  EXPECT_EQ(S.Box.Informations(),
            (std::vector<std::string>{"Text not found\r\n\"scratch\"", "Text not found\r\n\"deep\""}));
  EXPECT_EQ(Selected(), Alpha);
}

TEST_F(Contents, KeysAndNavigationCommands) {
  c_.MakeVisible(Beta, false);
  c_.EnterKey();  // Beta has children: unfolds
  EXPECT_TRUE(c_.IsExpanded(Beta));
  c_.EnterKey();
  EXPECT_FALSE(c_.IsExpanded(Beta));
  c_.MakeVisible(Gamma, false);
  c_.EnterKey();  // no children: shown in the element window
  // EnterKey posts a message instead of calling the element window, so the result is looked for on
  // the bus and not in elWind_.Shown.
  ASSERT_EQ(bus_.Posted().size(), 1u);
  EXPECT_EQ(bus_.Posted()[0].Message, UM_GoToElement);
  EXPECT_EQ(bus_.Posted()[0].LParam, Gamma);

  c_.MakeVisible(BetaOne, false);
  c_.GoToParentClick();
  EXPECT_EQ(Selected(), Beta);
  c_.FirstChildClick();
  EXPECT_EQ(Selected(), BetaOne);
  // Neither Beta one deep nor its parent has a next sibling, so the step from here climbs to Beta,
  // whose next sibling is Gamma.
  c_.MakeVisible(BetaDeep, false);
  c_.FirstChildClick();  // no children: the next in the tree
  EXPECT_EQ(Selected(), Gamma);
  c_.FirstChildClick();  // the end of the tree: the root
  EXPECT_EQ(Selected(), 1);
  elWind_.Current = AlphaOne;
  c_.SelectTheElementClick();
  EXPECT_EQ(Selected(), AlphaOne);
  // Alpha one has nothing to fold, so its parent is folded, and the selection moves up to it
  // rather than staying on a hidden node.
  c_.CollapseClick();
  EXPECT_FALSE(c_.IsExpanded(Alpha));
  EXPECT_EQ(Selected(), Alpha);
  // Beta gets the visible node above it. The root has none above and gets the one below, which is
  // Alpha in both cases.
  EXPECT_EQ(c_.NeighbourVisibleElement(Beta), Alpha);
  EXPECT_EQ(c_.NeighbourVisibleElement(1), Alpha);
  EXPECT_EQ(c_.NeighbourVisibleElement(AlphaOne), 0);  // folded away

  view_.FindDialogOpen = true;
  c_.EscapeClick();  // closes only the find dialog
  EXPECT_EQ(view_.Closed, 0);
  c_.EscapeClick();
  EXPECT_EQ(view_.Closed, 1);
}

TEST_F(Contents, SortedFollowsTitlesUntilSwitchedOff) {
  // Linked in last but first by title, so the two orders put different elements in front. The
  // rebuild below loads it, as the root's children were read earlier.
  const int32_t first = S.AddElement(etItem, 1, "Aaa");
  c_.RebuildTree();
  c_.MakeVisible(Beta, false);
  c_.SortedClick();
  EXPECT_EQ(c_.Tree().Root()->Children[0]->Element, first);
  c_.SortedClick();  // collection order again, Beta still selected
  EXPECT_EQ(c_.Tree().Root()->Children[0]->Element, Alpha);
  EXPECT_EQ(Selected(), Beta);
}

TEST(ContentsAccess, ByAccessModeAndLevel) {
  struct Case {
    TAccessMode access;
    TUserLevel level;
    bool translation;
    // Filled by position from the rows below. All the fields are flags, so reordering them in
    // TContentsAccess would still compile but shift the meaning of every column.
    TContentsAccess expected;
  } cases[] = {
      // advanced, edit buttons, bottom bar, popup, edit items, learn, images
      {amFullAccess, ulProfessional, false, {true, true, true, true, true, true, true}},
      {amFullAccess, ulBasic, false, {false, true, true, true, true, true, true}},
      {amFullAccess, ulBeginner, true, {false, true, false, false, true, true, false}},
      {amLearnOnly, ulMiddle, false, {false, false, true, false, false, true, true}},
      {amReadOnly, ulBasic, false, {false, false, false, false, false, false, true}},
      {amReadOnly, ulBeginner, false, {false, false, false, false, false, false, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ContentsAccess(c.access, c.level, c.translation), c.expected) << int(c.access) << "/" << int(c.level);
}

TEST(ContentsAutoScroll, StepsByPointerPosition) {
  // The values sit on either side of each limit for a height of 100. The bottom mirrors the top:
  // 96 and 114 step down as 4 and -14 step up. Scrolling starts in a wider zone than it steps in:
  // 5 and 91 start it with a step of 0, while 90 does not start it.
  struct Case {
    int y, step;
    bool starts;
  } cases[] = {{-20, 0, true}, {-14, -1, true}, {4, -1, true}, {5, 0, true},  {50, 0, false},
               {90, 0, false}, {91, 0, true},   {96, 1, true}, {114, 1, true}, {115, 0, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(AutoScrollStep(c.y, 100), c.step) << c.y;
    EXPECT_EQ(StartsAutoScroll(c.y, 100), c.starts) << c.y;
  }
}

}  // namespace
}  // namespace kv
