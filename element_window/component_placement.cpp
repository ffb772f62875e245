/*
 * Finds a rectangle for a new component by trying candidates in a fixed order and returning the
 * first that is accepted. The cascaded place only has to clear the existing components, while the
 * later full-size candidates must also lie inside the area. If none passes, the space left under
 * the lowest component decides between a shortened rectangle and one past the end.
 */
#include "element_window/component_placement.h"

#include <algorithm>

#include "foundation/rounding.h"

namespace kv {

namespace {

constexpr int Gap = 8;         // between a new component and its neighbours
constexpr int ScanStep = 8;    // the grid on which free places are looked for
constexpr int MinBandHeight = 24;

int Right(const TRect& r) { return r.Left + r.Width; }
int Bottom(const TRect& r) { return r.Top + r.Height; }

bool Overlap(const TRect& a, const TRect& b) {
  // The comparisons are strict, so rectangles that merely share an edge do not overlap.
  return a.Left < Right(b) && b.Left < Right(a) && a.Top < Bottom(b) && b.Top < Bottom(a);
}

bool CoversAny(const TRect& r, const std::vector<TRect>& existing) {
  return std::any_of(existing.begin(), existing.end(), [&](const TRect& e) { return Overlap(r, e); });
}

}  // namespace

TRect PlaceNewComponent(const std::vector<TRect>& existing, int areaWidth, int areaHeight, double fraction) {
  const int width = static_cast<int>(RoundHalfEven(fraction * areaWidth));
  const int height = static_cast<int>(RoundHalfEven(fraction * areaHeight));
  const int count = static_cast<int>(existing.size());
  // With one component in an 800 x 600 area and fraction 0.4, the size is 320 x 240, left is 12 +
  // 480 / 6 = 92 and top is 8 + 360 / 6 = 68.
  const TRect cascaded{12 * count + (areaWidth - width) / 6, 8 * count + (areaHeight - height) / 6, width, height};
  if (!CoversAny(cascaded, existing)) return cascaded;

  auto free = [&](const TRect& r) {
    return r.Left >= 0 && r.Top >= 0 && Right(r) <= areaWidth && Bottom(r) <= areaHeight && !CoversAny(r, existing);
  };
  int lowest = 0, rightmost = 0;
  for (const TRect& e : existing) {
    lowest = std::max(lowest, Bottom(e));
    rightmost = std::max(rightmost, Right(e));
  }
  // The inner max keeps the upper bound from going negative when the component is larger than the
  // area, since std::clamp needs its low bound not above its high one.
  const int left = std::clamp(cascaded.Left, 0, std::max(areaWidth - width, 0));
  const int top = std::clamp(cascaded.Top, 0, std::max(areaHeight - height, 0));
  const TRect below{left, lowest + Gap, width, height};
  if (free(below)) return below;
  const TRect beside{rightmost + Gap, top, width, height};
  if (free(beside)) return beside;
  // Rows are the outer loop, so the highest free place wins, and the leftmost among equals.
  for (int y = 0; y + height <= areaHeight; y += ScanStep)
    for (int x = 0; x + width <= areaWidth; x += ScanStep)
      if (const TRect r{x, y, width, height}; free(r)) return r;
  // If the lowest edge is 400 of 600 and the wanted height 540, the band is 192, above the minimum
  // of 135, and is used. With the lowest edge at 590 the band is 2, so the full-size place below
  // is returned.
  const int band = areaHeight - (lowest + Gap);
  if (band >= std::max(MinBandHeight, height / 4)) return {left, lowest + Gap, width, band};
  return below;
}

}  // namespace kv
