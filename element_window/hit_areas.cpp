/*
 * Judges hits and outlines of convex polygons by the directions from one point to the others, and
 * keeps the points clicked in the editor. Directions are fractions of a turn; once sorted, a gap
 * above one half means that all the other points lie to one side. The mode of the point list
 * decides both its size limit and its text format, so it has to be set before points are clicked
 * or parsed.
 */
#include "element_window/hit_areas.h"

#include <algorithm>
#include <array>

#include "foundation/conversions.h"

namespace kv {

namespace {

constexpr int MaxEditorPolygon = 5;

// The largest gap between the sorted directions, cyclically.
double LargestGap(std::vector<double>& directions) {
  // Needs at least one direction. The first gap wraps past the full turn, so a single direction
  // gives a gap of 1.
  std::sort(directions.begin(), directions.end());
  double gap = directions.front() + 1 - directions.back();
  for (size_t i = 1; i < directions.size(); ++i) gap = std::max(gap, directions[i] - directions[i - 1]);
  return gap;
}

}  // namespace

bool PointInConvexPolygon(int x, int y, std::span<const QPoint> points) {
  if (points.empty()) return false;
  std::vector<double> directions;
  directions.reserve(points.size());
  for (const QPoint& p : points) {
    if (p.x() == x && p.y() == y) return true;
    directions.push_back(LineAngle(x, y, p.x(), p.y()));
  }
  // A tiny tolerance keeps a point on an edge inside despite rounding.
  return LargestGap(directions) <= 0.5 + 1e-9;
}

uint8_t HitTestGrade(int x, int y, std::span<const QPoint> points) {
  return PointInConvexPolygon(x, y, points) ? 4 : 2;
}

std::vector<std::pair<int, int>> ConvexOutline(std::span<const QPoint> points) {
  std::vector<std::pair<int, int>> edges;
  const int n = static_cast<int>(points.size());
  if (n == 2) edges.emplace_back(0, 1);
  if (n < 3) return edges;
  for (int i = 0; i < n; ++i) {
    // Points equal to vertex i have no direction from it and are left out.
    std::vector<std::pair<double, int>> directions;
    for (int j = 0; j < n; ++j)
      if (j != i && points[j] != points[i])
        directions.emplace_back(LineAngle(points[i].x(), points[i].y(), points[j].x(), points[j].y()), j);
    if (directions.size() < 2) continue;
    std::sort(directions.begin(), directions.end());
    // The gap above half a turn: the vertex is a corner of the outline and
    // the two directions around the gap lead along its edges.
    const size_t m = directions.size();
    // For the square (0,0) (10,0) (10,10) (0,10), the directions from vertex 0 span a quarter
    // turn, so the gap is 0.75 and lies between vertices 1 and 3: edges 0-1 and 0-3.
    for (size_t k = 0; k < m; ++k) {
      const auto& from = directions[k];
      const auto& to = directions[(k + 1) % m];
      const double gap = k + 1 < m ? to.first - from.first : to.first + 1 - from.first;
      if (gap <= 0.5) continue;
      for (int other : {from.second, to.second}) {
        const std::pair<int, int> edge{std::min(i, other), std::max(i, other)};
        if (std::find(edges.begin(), edges.end(), edge) == edges.end()) edges.push_back(edge);
      }
      // The gaps add up to one turn, so no second one can exceed half.
      break;
    }
  }
  return edges;
}

void THitAreaPoints::SetMode(THitEditMode mode) {
  mode_ = mode;
  points_.clear();
}

bool THitAreaPoints::Click(int x, int y) {
  const QPoint at(x, y);
  if (std::find(points_.begin(), points_.end(), at) != points_.end()) return false;
  if (mode_ == THitEditMode::HitTest && points_.size() >= MaxEditorPolygon) points_.erase(points_.begin());
  // Unnumbered
  if (mode_ == THitEditMode::DragMatch && points_.size() >= MaxHitPoints)
    points_.erase(points_.begin(), points_.begin() + 2);
  points_.push_back(at);
  return true;
}

std::string THitAreaPoints::Text() const {
  return mode_ == THitEditMode::HitTest ? PointArrayToText(points_, points_.size())
                                        : RectArrayToText(points_, points_.size());
}

void THitAreaPoints::Parse(const std::string& text) {
  std::array<QPoint, MaxHitPoints> read{};
  const size_t n = mode_ == THitEditMode::HitTest ? TextToPointArray(text, read) : TextToRectArray(text, read);
  // Seven points read in HitTest mode leave the first five; the limit also keeps the copied range
  // within the buffer.
  const size_t keep = std::min<size_t>(n, mode_ == THitEditMode::HitTest ? MaxEditorPolygon : MaxHitPoints);
  points_.assign(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(keep));
}

}  // namespace kv
