/*
 * Judges where a dragged label landed and keeps the score of the whole test in the Matched flags
 * of the state passed in. Each drop first withdraws the label's earlier match and restores it only
 * if the point fits, so a label's last drop counts. Image positions come through a callback, so
 * the judging needs no widgets.
 */
#include "element_window/drag_match.h"

#include <algorithm>

#include "foundation/errors.h"

namespace kv {

namespace {

bool AllMatched(const TComponentTestState& s) {
  // Looks at the first LabelCount flags only, as unused entries default to false and would block
  // grade 4.
  return std::all_of(s.Matched.begin(), s.Matched.begin() + s.LabelCount, [](bool m) { return m; });
}

bool Between(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

}  // namespace

bool PointInImage(int x, int y, int component, const TImageBounds& images) {
  const std::optional<TRect> r = images(component);
  if (!r) {
    ShowError("Cannot match image coordinates");
    return false;
  }
  return x >= r->Left && x <= r->Left + r->Width && y >= r->Top && y <= r->Top + r->Height;
}

uint8_t MatchSingle(TComponentTestState& s, int x, int y, int label, const TImageBounds& images) {
  for (int j = 0; j < s.LabelCount; ++j)
    if (s.DragLabels[j] == label) s.Matched[j] = false;
  for (int j = 0; j < s.LabelCount; ++j) {
    if (s.DragLabels[j] != label) continue;
    if (2 * j + 1 >= s.HitCount) return 2;  // no rectangle for this label
    const std::optional<TRect> image = images(s.DragTargets[0]);
    if (!image) {
      ShowError("Cannot match image coordinates");
      return 2;
    }
    // With the image at (100, 50), points (190, 90) and (120, 50) accept x from 220 to 290 and y
    // from 100 to 140.
    const QPoint a = s.HitPoints[2 * j] + QPoint(image->Left, image->Top);
    const QPoint b = s.HitPoints[2 * j + 1] + QPoint(image->Left, image->Top);
    if (!Between(x, a.x(), b.x()) || !Between(y, a.y(), b.y())) return 2;
    for (int k = 0; k < s.LabelCount; ++k)
      if (s.DragLabels[k] == label) s.Matched[k] = true;
    return AllMatched(s) ? 4 : MatchPending;
  }
  return 2;
}

uint8_t MatchMultiple(TComponentTestState& s, int x, int y, int label, const TImageBounds& images) {
  uint8_t result = 2;
  for (int i = 0; i < s.LabelCount; ++i) {
    if (s.DragLabels[i] != label) continue;
    s.Matched[i] = false;
    if (PointInImage(x, y, s.DragTargets[i], images)) {
      s.Matched[i] = true;
      result = MatchPending;
    }
    break;
  }
  return result == MatchPending && AllMatched(s) ? 4 : result;
}

}  // namespace kv
