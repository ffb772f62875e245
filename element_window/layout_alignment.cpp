/*
 * Applies a chosen set of alignment and sizing rules to a list of rectangles in place. AlignFrames
 * is the entry: it runs the size rules before the placement rules, because placing reads the
 * extents that sizing has just changed. Each helper works on one axis through member pointers, so
 * the same code serves left and width or top and height. The helpers share no state beyond the
 * frames themselves. Sums of a start and an extent that may pass the int range are made in 64 bits
 * and checked on the way back.
 */
#include "element_window/layout_alignment.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "foundation/rounding.h"

namespace kv {

namespace {

// One axis of a rectangle, so that each rule is written once for both.
struct TAxis {
  int TRect::*Start;
  int TRect::*Extent;
};
constexpr TAxis Horizontal{&TRect::Left, &TRect::Width};
constexpr TAxis Vertical{&TRect::Top, &TRect::Height};

// The search for the smallest start begins at from, the window's size. When no frame starts below
// it, or there are no frames, nothing moves.
void AlignStarts(std::vector<TAlignFrame>& frames, TAxis a, int from) {
  int m = from;
  for (const TAlignFrame& f : frames) m = std::min(m, f.Bounds.*a.Start);
  if (m == from) return;
  for (TAlignFrame& f : frames) f.Bounds.*a.Start = m;
}

void AlignCenters(std::vector<TAlignFrame>& frames, TAxis a) {
  if (frames.empty()) return;
  double sum = 0;
  // Halves are cut to whole numbers here and again when placing, so a frame of extent 9 counts as
  // 4 both times.
  for (const TAlignFrame& f : frames) sum += f.Bounds.*a.Start + f.Bounds.*a.Extent / 2;
  const int c = static_cast<int>(RoundHalfEven(sum / static_cast<double>(frames.size())));
  for (TAlignFrame& f : frames) f.Bounds.*a.Start = c - f.Bounds.*a.Extent / 2;
}

int64_t End(const TAlignFrame& f, TAxis a) { return int64_t{f.Bounds.*a.Start} + f.Bounds.*a.Extent; }

int Coordinate(int64_t value) {
  if (value < INT32_MIN || value > INT32_MAX) throw std::range_error("a place beyond the coordinates");
  return static_cast<int>(value);
}

// The far edge is searched from 0, so frames that all end at or before 0 stay where they are.
void AlignEnds(std::vector<TAlignFrame>& frames, TAxis a) {
  int64_t r = 0;
  for (const TAlignFrame& f : frames) r = std::max(r, End(f, a));
  if (r == 0) return;
  // A trial pass: Coordinate throws here for a place that does not fit, before the loop below has
  // changed the first frame.
  for (const TAlignFrame& f : frames) Coordinate(r - f.Bounds.*a.Extent);
  for (TAlignFrame& f : frames) f.Bounds.*a.Start = Coordinate(r - f.Bounds.*a.Extent);
}

void SpaceEqually(std::vector<TAlignFrame>& frames, TAxis a, int from) {
  const size_t n = frames.size();
  if (n <= 1) return;
  try {
    int lo = from;
    int64_t hi = 0, widths = 0;
    for (const TAlignFrame& f : frames) {
      lo = std::min(lo, f.Bounds.*a.Start);
      hi = std::max(hi, End(f, a));
      widths += f.Bounds.*a.Extent;
    }
    // The gap is negative when the frames overlap. Starts 0, 30 and 100 with extents of 10 give
    // (110 - 0 - 30) / 2 = 40, hence places 0, 50 and 100.
    const int64_t gap = RoundHalfEven(static_cast<double>(hi - lo - widths) / static_cast<double>(n - 1));
    // In the order of the edges before the move; of equal edges the higher
    // component number goes first.
    std::vector<TAlignFrame*> order;
    for (TAlignFrame& f : frames) order.push_back(&f);
    std::stable_sort(order.begin(), order.end(), [&](const TAlignFrame* x, const TAlignFrame* y) {
      if (x->Bounds.*a.Start != y->Bounds.*a.Start) return x->Bounds.*a.Start < y->Bounds.*a.Start;
      return x->Component > y->Component;
    });
    std::vector<int> placed;
    int64_t at = lo;
    for (TAlignFrame* f : order) {
      placed.push_back(Coordinate(at));
      at += f->Bounds.*a.Extent + gap;
    }
    // Nothing moves unless every frame has its place.
    for (size_t i = 0; i < order.size(); ++i) order[i]->Bounds.*a.Start = placed[i];
  } catch (const std::exception& e) {
    // The range_error of Coordinate also arrives here and leaves as a runtime_error with the
    // prefix.
    throw std::runtime_error(std::string("Cannot space components: ") + e.what());
  }
}

void CenterIn(std::vector<TAlignFrame>& frames, TAxis a, int size) {
  for (TAlignFrame& f : frames) f.Bounds.*a.Start = size / 2 - f.Bounds.*a.Extent / 2;
}

// Extents only count when below from: if every frame is at least as large as the window, all keep
// their sizes.
void Shrink(std::vector<TAlignFrame>& frames, TAxis a, int from) {
  int m = from;
  for (const TAlignFrame& f : frames) m = std::min(m, f.Bounds.*a.Extent);
  if (m == from) return;
  for (TAlignFrame& f : frames) f.Bounds.*a.Extent = m;
}

void Grow(std::vector<TAlignFrame>& frames, TAxis a) {
  int m = 0;
  for (const TAlignFrame& f : frames) m = std::max(m, f.Bounds.*a.Extent);
  if (m == 0) return;
  for (TAlignFrame& f : frames) f.Bounds.*a.Extent = m;
}

}  // namespace

// An exception from a placement rule leaves the results of the rules before it in the frames,
// sizes included.
void AlignFrames(std::vector<TAlignFrame>& frames, const TAlignRequest& r, const TAlignArea& area) {
  if (r.Width == TSizeRule::Shrink) Shrink(frames, Horizontal, area.WindowWidth);
  if (r.Width == TSizeRule::Grow) Grow(frames, Horizontal);
  if (r.Height == TSizeRule::Shrink) Shrink(frames, Vertical, area.WindowHeight);
  if (r.Height == TSizeRule::Grow) Grow(frames, Vertical);
  switch (r.Horizontal) {
    case THorizontalAlign::NoChange: break;
    case THorizontalAlign::LeftSides: AlignStarts(frames, Horizontal, area.WindowWidth); break;
    case THorizontalAlign::Centers: AlignCenters(frames, Horizontal); break;
    case THorizontalAlign::RightSides: AlignEnds(frames, Horizontal); break;
    case THorizontalAlign::SpaceEqually: SpaceEqually(frames, Horizontal, area.WindowWidth); break;
    case THorizontalAlign::CenterInWindow: CenterIn(frames, Horizontal, area.WindowWidth); break;
  }
  switch (r.Vertical) {
    case TVerticalAlign::NoChange: break;
    case TVerticalAlign::Tops: AlignStarts(frames, Vertical, area.WindowHeight); break;
    case TVerticalAlign::Centers: AlignCenters(frames, Vertical); break;
    case TVerticalAlign::Bottoms: AlignEnds(frames, Vertical); break;
    case TVerticalAlign::SpaceEqually: SpaceEqually(frames, Vertical, area.WindowHeight); break;
    case TVerticalAlign::CenterInWindow: CenterIn(frames, Vertical, area.PaintBoxHeight); break;
  }
}

}  // namespace kv
