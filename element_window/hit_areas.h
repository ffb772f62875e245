#pragma once
// The geometry of picture tests: whether a click lies in a convex polygon,
// how the polygon's outline is drawn, and the points the "Hit-Area Editor"
// collects by clicks. All coordinates are pixels relative to the left-top
// corner of the image component.
#include <QPoint>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kv {

// A hit polygon or the label rectangles of a single drag-and-match test
// hold at most this many points (two per rectangle).
inline constexpr int MaxHitPoints = 20;

// True when (x, y) is one of the vertices, or when the directions from the
// point to the vertices, sorted, leave no gap of more than half a turn (a
// point on an edge leaves exactly half a turn and counts as inside). Works
// for any convex polygon of 1 to MaxHitPoints vertices; an empty polygon
// holds nothing.
bool PointInConvexPolygon(int x, int y, std::span<const QPoint> points);

// 4 (right) when the click lies in the polygon, else 2 (wrong).
uint8_t HitTestGrade(int x, int y, std::span<const QPoint> points);

// The edges of the convex outline of the points, each once (indices into
// points, the first below the second). A vertex inside the others' outline
// has no edge.
std::vector<std::pair<int, int>> ConvexOutline(std::span<const QPoint> points);

// The editing modes of the editor, as its combo box names them.
enum class THitEditMode : uint8_t { DragMatch = 0, HitTest = 1 };

// The points of the "Hit-Area Editor": up to 5 in HitTest mode (the oldest
// goes when a sixth is clicked), up to 20 in DragMatch mode (two points, one
// rectangle, go at a time).
class THitAreaPoints {
 public:
  THitEditMode Mode() const { return mode_; }
  // Clears the points.
  void SetMode(THitEditMode mode);
  const std::vector<QPoint>& Points() const { return points_; }
  // A click on an existing point is ignored (false).
  bool Click(int x, int y);
  void Clear() { points_.clear(); }
  // The coordinate string of the mode: a point list or a rectangle list.
  std::string Text() const;
  // Reads a coordinate string of the mode (the first 5 points of a HitTest
  // list); what cannot be read is reported and left out.
  void Parse(const std::string& text);

 private:
  THitEditMode mode_ = THitEditMode::HitTest;
  std::vector<QPoint> points_;
};

}  // namespace kv
