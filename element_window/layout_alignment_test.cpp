/*
 * Checks the alignment rules and the display-at boxes against tables of worked cases. Each
 * alignment row holds a request, the frames before and the rectangles expected after, and one loop
 * runs them all through AlignFrames. A separate test goes to the end of the int range, where sums
 * need 64 bits and a place may not fit. The last test converts boxes to a set and back again.
 */
#include "element_window/layout_alignment.h"

#include <gtest/gtest.h>

#include "element_window/component_order.h"
#include "element_window/display_at_choice.h"

namespace kv {
namespace {

using H = THorizontalAlign;
using V = TVerticalAlign;
using S = TSizeRule;

// The element window is 800 x 600, its paint box 500 high.
TEST(LayoutAlignment, RulesMoveAndSizeTheSelectedFrames) {
  // A request lists its rules as horizontal, vertical, width, height, and those left out stay
  // NoChange. In the case of equal lefts the gap is (40 - 10 - 60) / 2 = -15, so the order 3, 2, 1
  // gives places 10, 25 and 30.
  const struct {
    const char* what;
    TAlignRequest request;
    std::vector<TAlignFrame> frames;
    std::vector<TRect> after;
  } cases[] = {
      {"left sides of none", {H::LeftSides}, {}, {}},
      {"left sides", {H::LeftSides}, {{1, {30, 10, 50, 20}}, {2, {10, 40, 60, 20}}}, {{10, 10, 50, 20}, {10, 40, 60, 20}}},
      {"left sides of frames beyond the window", {H::LeftSides}, {{1, {900, 0, 5, 5}}, {2, {850, 0, 5, 5}}},
       {{900, 0, 5, 5}, {850, 0, 5, 5}}},
      {"centres: 5.5 rounds to 6", {H::Centers}, {{1, {0, 0, 10, 9}}, {2, {0, 0, 12, 9}}}, {{1, 0, 10, 9}, {0, 0, 12, 9}}},
      {"centres: 6.5 rounds to 6", {H::Centers}, {{1, {0, 0, 12, 9}}, {2, {0, 0, 14, 9}}}, {{0, 0, 12, 9}, {-1, 0, 14, 9}}},
      {"right sides", {H::RightSides}, {{1, {10, 0, 50, 5}}, {2, {0, 0, 20, 5}}}, {{10, 0, 50, 5}, {40, 0, 20, 5}}},
      {"space equally", {H::SpaceEqually}, {{1, {100, 0, 10, 5}}, {2, {0, 0, 10, 5}}, {3, {30, 0, 10, 5}}},
       {{100, 0, 10, 5}, {0, 0, 10, 5}, {50, 0, 10, 5}}},
      {"space equally: of equal lefts the higher number first", {H::SpaceEqually},
       {{1, {10, 0, 10, 5}}, {2, {10, 0, 20, 5}}, {3, {10, 0, 30, 5}}}, {{30, 0, 10, 5}, {25, 0, 20, 5}, {10, 0, 30, 5}}},
      {"space equally: one frame stays", {H::SpaceEqually}, {{1, {70, 3, 10, 5}}}, {{70, 3, 10, 5}}},
      {"centre in window: the window's width", {H::CenterInWindow}, {{1, {0, 0, 101, 5}}}, {{350, 0, 101, 5}}},
      {"tops", {H::NoChange, V::Tops}, {{1, {0, 30, 5, 5}}, {2, {0, 20, 5, 5}}}, {{0, 20, 5, 5}, {0, 20, 5, 5}}},
      {"bottoms", {H::NoChange, V::Bottoms}, {{1, {0, 30, 5, 10}}, {2, {0, 0, 5, 20}}}, {{0, 30, 5, 10}, {0, 20, 5, 20}}},
      {"space equally downwards", {H::NoChange, V::SpaceEqually},
       {{1, {0, 0, 5, 10}}, {2, {0, 100, 5, 10}}, {3, {0, 10, 5, 10}}}, {{0, 0, 5, 10}, {0, 100, 5, 10}, {0, 50, 5, 10}}},
      {"centre in window: the paint box's height", {H::NoChange, V::CenterInWindow}, {{1, {0, 0, 5, 100}}},
       {{0, 200, 5, 100}}},
      {"shrink width", {H::NoChange, V::NoChange, S::Shrink}, {{1, {0, 0, 50, 5}}, {2, {0, 0, 30, 5}}},
       {{0, 0, 30, 5}, {0, 0, 30, 5}}},
      {"shrink width: all wider than the window", {H::NoChange, V::NoChange, S::Shrink}, {{1, {0, 0, 900, 5}}},
       {{0, 0, 900, 5}}},
      {"grow height", {H::NoChange, V::NoChange, S::NoChange, S::Grow}, {{1, {0, 0, 5, 20}}, {2, {0, 0, 5, 40}}},
       {{0, 0, 5, 40}, {0, 0, 5, 40}}},
      {"sizes come before places", {H::RightSides, V::NoChange, S::Grow}, {{1, {0, 0, 10, 5}}, {2, {0, 0, 30, 5}}},
       {{0, 0, 30, 5}, {0, 0, 30, 5}}},
  };
  for (const auto& c : cases) {
    // AlignFrames works in place and the table is const, so each case runs on a copy.
    std::vector<TAlignFrame> frames = c.frames;
    AlignFrames(frames, c.request, {800, 600, 500});
    // An ASSERT, since the loop below indexes both lists with the same i.
    ASSERT_EQ(frames.size(), c.after.size()) << c.what;
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].Bounds, c.after[i]) << c.what << ", frame " << frames[i].Component;
    }
  }
}

// Frames may reach beyond the coordinates: the sums are made wide and a
// place that does not fit moves nothing.
TEST(LayoutAlignment, FramesAtTheEndOfTheCoordinates) {
  // The first frame ends at 2147485000, past the largest int, 2147483647. Spacing still works: the
  // gap is 2147485000 - 2010 = 2147482990, and 0 + 10 + 2147482990 is the first frame's old place.
  std::vector<TAlignFrame> frames{{1, {2147483000, 0, 2000, 5}}, {2, {0, 0, 10, 5}}};
  AlignFrames(frames, {H::SpaceEqually}, {800, 600, 500});
  EXPECT_EQ(frames[0].Bounds.Left, 2147483000);
  EXPECT_EQ(frames[1].Bounds.Left, 0);
  frames = {{1, {2147483000, 0, 2000, 5}}, {2, {0, 0, 10, 5}}};
  // The second frame would have to start at 2147485000 - 10 = 2147484990, which no int holds, so
  // the rule throws before moving anything.
  EXPECT_THROW(AlignFrames(frames, {H::RightSides}, {800, 600, 500}), std::range_error);
  EXPECT_EQ(frames[0].Bounds.Left, 2147483000);
  EXPECT_EQ(frames[1].Bounds.Left, 0);
}

// The two lowest bits are set in every row, even with no box checked, because no box controls
// them.
TEST(DisplayAtChoice, TheBoxesGiveTheSet) {
  const struct {
    std::array<bool, 6> checked;
    TDisplayAt set;
  } cases[] = {
      {{false, false, false, false, false, false}, 0x03},  // visible only in editing and dragging
      {{true, true, true, true, true, true}, 0xFF},
      {{true, false, false, false, true, false}, 0x47},  // browsing and answer
      {{false, false, false, true, false, true}, 0xA3},  // question and after grading
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayAtFromBoxes(c.checked), c.set) << int(c.set);
    // The way back: each box is read from the expected set, not from the result of
    // DisplayAtFromBoxes, so a mistake in one direction cannot hide one in the other.
    for (size_t i = 0; i < DisplayAtBoxes.size(); ++i) EXPECT_EQ(DisplayAtBoxChecked(c.set, DisplayAtBoxes[i]), c.checked[i]);
  }
}

}  // namespace
}  // namespace kv
