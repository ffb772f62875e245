#pragma once
// Aligning and sizing the selected component frames ("Alignment and Size"):
// the chosen rule of each of the four groups, applied to the frames in a
// fixed order (sizes first, then horizontal, then vertical placement).
// Pure arithmetic on rectangles, so the window and its tests share it.
#include <cstdint>
#include <vector>

#include "element_window/component_objects.h"

namespace kv {

enum class THorizontalAlign : uint8_t { NoChange, LeftSides, Centers, RightSides, SpaceEqually, CenterInWindow };
enum class TVerticalAlign : uint8_t { NoChange, Tops, Centers, Bottoms, SpaceEqually, CenterInWindow };
enum class TSizeRule : uint8_t { NoChange, Shrink, Grow };

struct TAlignRequest {
  THorizontalAlign Horizontal = THorizontalAlign::NoChange;
  TVerticalAlign Vertical = TVerticalAlign::NoChange;
  TSizeRule Width = TSizeRule::NoChange;
  TSizeRule Height = TSizeRule::NoChange;
};

// One selected frame: its component number and bounds.
struct TAlignFrame {
  int Component = 0;
  TRect Bounds;
};

// What the rules measure against: the element window's width and height
// (the starting values of the smallest-of searches, horizontal centring)
// and the paint box's height (vertical centring).
struct TAlignArea {
  int WindowWidth = 0;
  int WindowHeight = 0;
  int PaintBoxHeight = 0;
};

// Applies the request to the frames in place. Throws std::runtime_error
// "Cannot space components: " and the cause when spacing cannot be done,
// std::range_error when a place does not fit the coordinates (that rule
// then moves nothing).
void AlignFrames(std::vector<TAlignFrame>& frames, const TAlignRequest& request, const TAlignArea& area);

}  // namespace kv
