#pragma once
// A component drawn with the mouse from one corner to the other: its
// rectangle whichever way it was drawn, and which of the two lines a line
// tool gives.
#include <cstdint>

#include "element_window/component_objects.h"

namespace kv {

TRect DrawnRectangle(int x1, int y1, int x2, int y2);

// A line drawn towards the bottom right or the top left is a down line;
// towards the other two corners (or flat) an up line. Other tools keep
// their type.
uint8_t DrawnComponentType(uint8_t toolType, int x1, int y1, int x2, int y2);

}  // namespace kv
