/*
 * Turns a stored style and the sizes of picture and box into a plan; it draws and stores nothing
 * itself.
 */
#include "element_window/background_layout.h"

namespace kv {

TBackgroundPlan PlanBackground(uint8_t style, int w, int h, int boxWidth, int boxHeight) {
  TBackgroundPlan plan;
  plan.Style = style <= bsStretch ? static_cast<TBackgroundStyle>(style) : bsTile;
  // Settled before the switch, since tiling divides by w and h.
  if ((w <= 0 || h <= 0) && (plan.Style == bsTile || plan.Style == bsCenter)) {
    plan.Style = bsStretch;
    plan.StoreStretch = true;
  }
  switch (plan.Style) {
    case bsCenter: plan.First = {(boxWidth - w) / 2, (boxHeight - h) / 2, w, h}; break;
    case bsTopLeft: plan.First = {0, 0, w, h}; break;
    case bsStretch: plan.First = {0, 0, boxWidth, boxHeight}; break;
    case bsTile:
      plan.First = {0, 0, w, h};
      // The extra tile covers the remainder: 300 / 70 + 1 = 5.
      plan.Columns = boxWidth / w + 1;
      plan.Rows = boxHeight / h + 1;
      break;
  }
  return plan;
}

}  // namespace kv
