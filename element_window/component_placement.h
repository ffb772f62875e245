#pragma once
// Where a component added to an element goes: sized to a fraction of the
// component area and cascaded 12 pixels right and 8 down per component
// already there, unless that place covers one of them; then the first free
// place of that size in the area below them, beside them, or anywhere; when
// none is free, the band left below them, shortened to fit, as long as it
// keeps a usable height; when the area is full, below them all, beyond its
// end (the area scrolls).
#include <vector>

#include "element_window/component_objects.h"

namespace kv {

TRect PlaceNewComponent(const std::vector<TRect>& existing, int areaWidth, int areaHeight, double fraction);

}  // namespace kv
