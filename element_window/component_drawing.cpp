/*
 * Normalises the two corners of a mouse drag, which may come in either order.
 */
#include "element_window/component_drawing.h"

#include <algorithm>
#include <cstdlib>

#include "collection/component_data.h"

namespace kv {

TRect DrawnRectangle(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
}

uint8_t DrawnComponentType(uint8_t toolType, int x1, int y1, int x2, int y2) {
  if (toolType != ctDownLine && toolType != ctUpLine) return toolType;
  // Both axes must run the same way: (50, 40) to (10, 10) is down, (10, 40) to (50, 10) up.
  const bool down = (x1 < x2 && y1 < y2) || (x2 < x1 && y2 < y1);
  return down ? ctDownLine : ctUpLine;
}

}  // namespace kv
