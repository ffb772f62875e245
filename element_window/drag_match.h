#pragma once
// The state of the picture tests a script sets up in the element window and
// how a click or a drop is judged: HITTEST (a click inside a polygon of an
// image) and DRAGMATCH (text labels dragged onto rectangles of one image, the
// single form, or onto image components, the multiple form). Grades: 4 all
// right, 2 wrong, 255 right so far with more labels to place.
#include <QPoint>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "element_window/component_objects.h"
#include "element_window/hit_areas.h"

namespace kv {

inline constexpr int MaxDragLabels = 10;
inline constexpr uint8_t MatchPending = 255;

enum class TDragMatchKind : uint8_t { None = 0, Single = 1, Multiple = 2 };

struct TComponentTestState {
  int HitTestComponent = 0;  // the image of a pending hit test, 0 none
  // The polygon of the hit test, or two corners per label rectangle.
  std::array<QPoint, MaxHitPoints> HitPoints{};
  int HitCount = 0;
  TDragMatchKind DragMatchKind = TDragMatchKind::None;
  int LabelCount = 0;
  std::array<int, MaxDragLabels> DragLabels{};   // text components
  std::array<int, MaxDragLabels> DragTargets{};  // image components (the single form uses the first)
  std::array<bool, MaxDragLabels> Matched{};
  bool DragTextTransparent = false;
  int LabelGrabX = 0;
  int LabelGrabY = 0;
};

// The bounds of an image component, or nothing when the component is no
// image (the window's view of its components).
using TImageBounds = std::function<std::optional<TRect>(int component)>;

// (x, y) in the component area. The label's rectangle is formed by its two
// points, offset by the first target image; corners in either order, bounds
// inclusive. A label not in the list fails.
uint8_t MatchSingle(TComponentTestState& s, int x, int y, int label, const TImageBounds& images);
// The label's own target image holds the point.
uint8_t MatchMultiple(TComponentTestState& s, int x, int y, int label, const TImageBounds& images);
// Left <= x <= Left + Width and Top <= y <= Top + Height of an image;
// "Cannot match image coordinates" (false) for a component that is no image.
bool PointInImage(int x, int y, int component, const TImageBounds& images);

}  // namespace kv
