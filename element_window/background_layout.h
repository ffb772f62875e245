#pragma once
// Where the element's background picture is drawn in the paint box, by the
// element's background style. A picture whose size cannot be read is
// stretched, and a tiled or centred style then becomes stretch for good.
#include <cstdint>

#include "element_window/component_objects.h"

namespace kv {

enum TBackgroundStyle : uint8_t { bsTile = 0, bsCenter = 1, bsTopLeft = 2, bsStretch = 3 };

struct TBackgroundPlan {
  TBackgroundStyle Style = bsTile;  // the style drawn
  bool StoreStretch = false;        // the element's style is to become stretch
  TRect First;                      // the one place, or the first tile
  int Columns = 1, Rows = 1;        // tiles: First repeated, w and h apart
};

// style: the element's stored style (a value beyond 3 counts as tile).
TBackgroundPlan PlanBackground(uint8_t style, int pictureWidth, int pictureHeight, int boxWidth, int boxHeight);

}  // namespace kv
