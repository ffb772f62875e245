/*
 * Runs PlanBackground over a table of styles and picture sizes against one fixed box and compares
 * each field of the plan; a row is a whole case, and its text names it in a failure.
 */
#include "element_window/background_layout.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// A paint box of 300 x 200.
TEST(BackgroundLayout, EachStyleHasItsPlaces) {
  // 70 x 50 tiles give 300 / 70 + 1 = 5 columns and 200 / 50 + 1 = 5 rows. The centred 101 x 51
  // picture starts at (199 / 2, 149 / 2) = (99, 74), integer division dropping the half.
  const struct {
    const char* what;
    uint8_t style;
    int w, h;
    TBackgroundStyle drawn;
    bool storeStretch;
    TRect first;
    int columns, rows;
  } cases[] = {
      {"tile", bsTile, 70, 50, bsTile, false, {0, 0, 70, 50}, 5, 5},
      {"tile: exact fit has a spare row and column", bsTile, 100, 100, bsTile, false, {0, 0, 100, 100}, 4, 3},
      {"centre", bsCenter, 101, 51, bsCenter, false, {99, 74, 101, 51}, 1, 1},
      {"centre of a picture larger than the box", bsCenter, 400, 300, bsCenter, false, {-50, -50, 400, 300}, 1, 1},
      {"top-left", bsTopLeft, 70, 50, bsTopLeft, false, {0, 0, 70, 50}, 1, 1},
      {"stretch", bsStretch, 70, 50, bsStretch, false, {0, 0, 300, 200}, 1, 1},
      {"tile without a width is stretched", bsTile, 0, 50, bsStretch, true, {0, 0, 300, 200}, 1, 1},
      {"centre without a height is stretched", bsCenter, 70, 0, bsStretch, true, {0, 0, 300, 200}, 1, 1},
      {"top-left without a size keeps its style", bsTopLeft, 0, 0, bsTopLeft, false, {0, 0, 0, 0}, 1, 1},
      {"an unknown style tiles", 9, 70, 50, bsTile, false, {0, 0, 70, 50}, 5, 5},
  };
  for (const auto& c : cases) {
    const TBackgroundPlan plan = PlanBackground(c.style, c.w, c.h, 300, 200);
    EXPECT_EQ(plan.Style, c.drawn) << c.what;
    EXPECT_EQ(plan.StoreStretch, c.storeStretch) << c.what;
    EXPECT_EQ(plan.First, c.first) << c.what;
    EXPECT_EQ(plan.Columns, c.columns) << c.what;
    EXPECT_EQ(plan.Rows, c.rows) << c.what;
  }
}

}  // namespace
}  // namespace kv
