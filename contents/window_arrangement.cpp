/*
 * Computes window bounds from plain numbers and moves no window itself; callers apply the results.
 * Nothing is kept between calls.
 */
#include "contents/window_arrangement.h"

#include <cstdlib>

namespace kv {

namespace {
// Closer than this, the element window counts as docked to the tree.
constexpr int DockDistance = 50;
}  // namespace

TMirrorArrangement MirrorArrangement(int screenWidth, int screenHeight) {
  // Three pixels are left free each way, and the division rounds down: 1280 x 1024 gives two
  // windows of 638 x 1021, the second ending at 1276.
  const int width = (screenWidth - 3) / 2, height = screenHeight - 3;
  TMirrorArrangement a;
  a.Main = {0, 0, width, height};
  a.Mirror = {width, 0, width, height};
  return a;
}

TWindowPlacement MirrorBeside(const TWindowPlacement& main, int screenWidth) {
  const int left = main.Left + main.Width;
  return {left, main.Top, screenWidth - left, main.Height};
}

std::optional<TWindowPlacement> FollowingNeighbour(const TWindowPlacement& tree, const TWindowPlacement& neighbour,
                                                   int screenWidth) {
  const int right = tree.Left + tree.Width;
  // With the edge at 600, a left of 649 or 551 follows, but 650 or 550 doesn't.
  if (std::abs(neighbour.Left - right) >= DockDistance) return std::nullopt;
  return TWindowPlacement{right, neighbour.Top, screenWidth - right, neighbour.Height};
}

TReviewArrangement ReviewArrangement(int screenWidth, int screenHeight, int elementHeight) {
  // An odd screen width leaves the last pixel column uncovered.
  const int half = screenWidth / 2;
  TReviewArrangement a;
  a.Contents = {0, 0, half, screenHeight};
  a.Element = {half, 0, half, elementHeight};
  a.Params = {half, elementHeight, half, screenHeight - elementHeight};
  return a;
}

}  // namespace kv
