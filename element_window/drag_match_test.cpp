// Judging the drops of a drag-and-match test: labels onto rectangles of one
// image (single form) or onto image components (multiple form).
#include "element_window/drag_match.h"

#include <gtest/gtest.h>

#include <map>

#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

// Image 5 at (100, 50), 200 x 100; image 6 at (400, 50), 50 x 50;
// component 7 is no image.
std::optional<TRect> DropImages(int k) {
  static const std::map<int, TRect> images{{5, {100, 50, 200, 100}}, {6, {400, 50, 50, 50}}};
  const auto found = images.find(k);
  return found == images.end() ? std::nullopt : std::optional<TRect>(found->second);
}

// Labels 1 and 2 with their rectangles on image 5: label 1 at (10,10)-(60,40),
// label 2 given right-bottom first (190,90)-(120,50).
TComponentTestState SingleMatch() {
  TComponentTestState s;
  s.DragMatchKind = TDragMatchKind::Single;
  s.LabelCount = 2;
  s.DragLabels = {1, 2};
  s.DragTargets = {5};
  s.HitPoints = {QPoint(10, 10), QPoint(60, 40), QPoint(190, 90), QPoint(120, 50)};
  s.HitCount = 4;
  return s;
}

TEST(DragMatch, SingleFormAsATableOfDropSequences) {
  struct TDrop {
    int Label, X, Y;
  };
  struct TCase {
    std::vector<TDrop> Drops;
    std::vector<uint8_t> Results;
    const char* What;
  } cases[] = {
      {{{1, 130, 70}, {2, 250, 120}}, {MatchPending, 4}, "each label in its own rectangle"},
      {{{1, 110, 60}, {2, 290, 140}}, {MatchPending, 4}, "on the corners: bounds inclusive"},
      {{{1, 250, 120}}, {2}, "a label on another label's rectangle fails at once"},
      {{{1, 130, 70}, {1, 20, 20}}, {MatchPending, 2}, "moved out of its place again"},
      {{{3, 130, 70}}, {2}, "a component that is no label"},
      {{{2, 250, 120}, {2, 251, 121}}, {MatchPending, MatchPending}, "the same label twice completes nothing"},
  };
  for (const TCase& c : cases) {
    TComponentTestState s = SingleMatch();
    for (size_t i = 0; i < c.Drops.size(); ++i)
      EXPECT_EQ(MatchSingle(s, c.Drops[i].X, c.Drops[i].Y, c.Drops[i].Label, DropImages), c.Results[i])
          << c.What << ", drop " << i + 1;
  }
}

TEST(DragMatch, MultipleFormMatchesEachLabelToItsImage) {
  TComponentTestState s;
  s.DragMatchKind = TDragMatchKind::Multiple;
  s.LabelCount = 2;
  s.DragLabels = {1, 2};
  s.DragTargets = {5, 6};
  EXPECT_EQ(MatchMultiple(s, 420, 60, 1, DropImages), 2) << "label 1 onto the other image";
  EXPECT_EQ(MatchMultiple(s, 300, 150, 1, DropImages), MatchPending) << "its own image, on the corner";
  EXPECT_EQ(MatchMultiple(s, 99, 60, 2, DropImages), 2);
  EXPECT_EQ(MatchMultiple(s, 450, 100, 2, DropImages), 4);
  EXPECT_EQ(MatchMultiple(s, 420, 60, 9, DropImages), 2) << "no label";

  // A target that is no image cannot be matched, and says so.
  testing::TScriptedMessageBox box;
  s.DragTargets = {7, 6};
  EXPECT_EQ(MatchMultiple(s, 10, 10, 1, DropImages), 2);
  ASSERT_EQ(box.Errors().size(), 1u);
  EXPECT_EQ(box.Errors()[0], "Cannot match image coordinates");
}

}  // namespace
}  // namespace kv
