#pragma once
// Where the knowledge-tree windows stand beside their neighbours: the two
// tree windows side by side, the element window following the tree window's
// right edge, and the arrangement for reviewing a collection. Bounds are in
// screen coordinates, the frame included; the screen is ScreenWidth x
// ScreenHeight.
#include <optional>

#include "foundation/window_placement.h"

namespace kv {

// The main tree window on the left half and the mirror on the right half.
struct TMirrorArrangement {
  TWindowPlacement Main, Mirror;
};
TMirrorArrangement MirrorArrangement(int screenWidth, int screenHeight);

// The mirror to the right of the main window, as high as it, up to the
// screen's right edge.
TWindowPlacement MirrorBeside(const TWindowPlacement& main, int screenWidth);

// A window whose left edge lies less than 50 pixels from the tree window's
// right edge (on either side) is moved to that edge, keeping its top and
// height and reaching the screen's right edge; none when it lies farther.
std::optional<TWindowPlacement> FollowingNeighbour(const TWindowPlacement& tree, const TWindowPlacement& neighbour,
                                                   int screenWidth);

// Reviewing: the tree on the left half, the element window at the top of
// the right half at its own height, the element data window below it.
struct TReviewArrangement {
  TWindowPlacement Contents, Element, Params;
};
TReviewArrangement ReviewArrangement(int screenWidth, int screenHeight, int elementHeight);

}  // namespace kv
