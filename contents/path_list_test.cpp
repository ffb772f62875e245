// The ancestors window's list: the lines of a path, when it is filled, and
// what its lines do.
#include "contents/path_list.h"

#include <gtest/gtest.h>

#include "contents/contents_fixture.h"

namespace kv {
namespace {

class PathList : public ::testing::Test, public testing::TSmallTree {
 protected:
  // The root's title is read from the collection, so the expected lines do not depend on how the
  // fixture names it.
  std::string Root() { return S.Db.GetTitleText(1); }
};

TEST_F(PathList, LinesRunFromTheRootToTheFirstChild) {
  struct TCase {
    const char* Name;
    int32_t Element;
    std::vector<TPathLine> Lines;
  };
  // The last line has the element's own indent plus the three stops of its text: for an element
  // three deep 8 + 3 = 11, for one four deep 12 + 3 = 15.
  const TCase cases[] = {
      {"root", 1, {{Root(), 1}, {"... [first child] ...Alpha", Alpha}}},
      {"with a child", BetaOne,
       {{Root(), 1}, {"....Beta", Beta}, {"........Beta one", BetaOne},
        {"........... [first child] ...Beta one deep", BetaDeep}}},
      {"childless, four deep", BetaDeep,
       {{Root(), 1}, {"....Beta", Beta}, {"........Beta one", BetaOne}, {"............Beta one deep", BetaDeep},
        {"............... [childless]", BetaDeep}}},
      {"none", 0, {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(PathLines(S.Db, c.Element), c.Lines) << c.Name;
  EXPECT_TRUE(S.Box.Errors().empty());
}

TEST_F(PathList, FilledOnlyWhileVisibleAndTheElementLineSelected) {
  TPathList list(S.Db);
  list.Update(AlphaTwo, false);
  EXPECT_EQ(list.Element(), AlphaTwo);
  EXPECT_TRUE(list.Lines().empty());
  EXPECT_EQ(list.SelectedElement(), 0);
  // Refresh has only the stored element to go by, so this shows that the hidden Update kept it.
  // Three path lines and the closing line make four, and 4 - 2 selects index 2, the element.
  list.Refresh(true);  // the window is shown
  ASSERT_EQ(list.Lines().size(), 4u);
  EXPECT_EQ(list.SelectedElement(), AlphaTwo);
  list.Update(0, true);
  EXPECT_TRUE(list.Lines().empty());
}

TEST_F(PathList, LinesShowTheirElementsWithoutTheListFollowing) {
  // Declared before the guard, so it is destroyed after it and the seam does not point at a dead
  // object.
  testing::TShownElements window;
  TSeamGuard<IElementWindowServices> guard(ElementWindowSeam, &window);
  TPathList list(S.Db);
  list.Update(BetaDeep, true);
  // Index 1 is the line below the root, here Beta; the closing line of this path has index 4.
  list.Select(1);
  list.ShowSelected();
  EXPECT_EQ(window.Shown, std::vector<int32_t>{Beta});
  EXPECT_TRUE(list.FollowsElementWindow) << "set again after the move";
  EXPECT_EQ(list.Lines().size(), 5u) << "the path stays";

  // The childless line carries the element itself.
  list.Select(4);
  list.ContentsOnSelected();
  EXPECT_EQ(window.Shown.back(), BetaDeep);

  // Past the five lines: reported, unlike the -1 of an empty selection, which gives 0 silently.
  list.Select(9);
  EXPECT_EQ(list.SelectedElement(), 0);
  ASSERT_EQ(S.Box.Errors().size(), 1u);
  EXPECT_EQ(S.Box.Errors().front(), "Wrong pathlist index");
}

TEST_F(PathList, PostponingABranchSkipsItemsAndDoesNotDilute) {
  TPathList list(S.Db);
  list.Update(BetaOne, true);
  TPostponeData data;
  // Set to the opposite of what is expected, so that the checks below prove the values are
  // overwritten.
  data.Dilute = true;
  data.SubsetName = "x.sub";
  list.Select(1);
  ASSERT_TRUE(list.PostponeDataOfSelected(data));
  EXPECT_EQ(data.Branch, Beta);
  EXPECT_EQ(data.Scope, psBranch);
  EXPECT_TRUE(data.SkipItems);
  EXPECT_FALSE(data.Dilute);
  EXPECT_TRUE(data.SubsetName.empty());
  list.Select(-1);
  EXPECT_FALSE(list.PostponeDataOfSelected(data));
}

}  // namespace
}  // namespace kv
