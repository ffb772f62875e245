/*
 * Runs a table of layouts through PlaceNewComponent, with rows that end at its different return
 * points.
 */
#include "element_window/component_placement.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// An 800 x 600 area.
TEST(ComponentPlacement, ANewComponentGoesWhereNothingIs) {
  // In the gap row the size is 160 x 120. The cascaded place (118, 88) reaches down to 208 and
  // hits the component at 200, below and beside both leave the area, and the scan takes its first
  // point, (0, 0).
  const struct {
    const char* what;
    std::vector<TRect> existing;
    double fraction;
    TRect placed;
  } cases[] = {
      {"first: cascaded", {}, 0.4, {80, 60, 320, 240}},
      {"cascaded clear of a small one", {{0, 0, 50, 50}}, 0.4, {92, 68, 320, 240}},
      {"below a question and an answer", {{20, 20, 400, 40}, {20, 80, 400, 40}}, 0.4, {104, 128, 320, 240}},
      {"beside a tall column", {{0, 0, 200, 600}}, 0.3, {208, 78, 240, 180}},
      {"in a gap at the top", {{0, 200, 800, 400}}, 0.2, {0, 0, 160, 120}},
      {"the band below, shortened", {{0, 0, 800, 400}}, 0.9, {25, 408, 720, 192}},
      {"below the end when the area is full", {{0, 0, 800, 590}}, 0.9, {25, 598, 720, 540}},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaceNewComponent(c.existing, 800, 600, c.fraction), c.placed) << c.what;
}

}  // namespace
}  // namespace kv
