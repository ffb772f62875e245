// The geometry of picture tests: the convex polygon of a hit test, the
// outline the editor draws and the points it collects by clicks.
#include "element_window/hit_areas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

using TPolygon = std::vector<QPoint>;

// Besides plain hits and misses, the table covers the borderline directions: a vertex, which has
// no direction from itself, and edges, where the largest gap is exactly half a turn.
TEST(HitAreas, PointInConvexPolygonAsATable) {
  const TPolygon triangle{{0, 0}, {10, 0}, {0, 10}};
  const TPolygon square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  TPolygon twenty;  // a convex 20-gon, as a script may give it
  // Rounding to whole pixels puts the first vertex at (150,100), so the case (151,100) is one
  // pixel beyond it.
  for (int i = 0; i < 20; ++i) {
    const double a = i * 2 * 3.14159265358979 / 20;
    twenty.emplace_back(100 + static_cast<int>(std::lround(50 * std::cos(a))),
                        100 + static_cast<int>(std::lround(50 * std::sin(a))));
  }
  // Points to the polygon rather than copying it, so the polygons above must outlive the table.
  struct TCase {
    const TPolygon* Polygon;
    int X, Y;
    bool Inside;
    const char* What;
  } cases[] = {
      {&triangle, 2, 2, true, "inside a triangle"},
      {&triangle, 8, 8, false, "beyond the hypotenuse"},
      {&triangle, -1, 5, false, "left of the triangle"},
      {&triangle, 10, 0, true, "on a vertex"},
      {&triangle, 5, 0, true, "on an edge"},
      {&triangle, 5, 5, true, "on the hypotenuse"},
      {&square, 5, 5, true, "the middle of a square"},
      {&square, 10, 5, true, "on the square's edge"},
      {&square, 11, 5, false, "right of the square"},
      {&twenty, 100, 100, true, "the middle of a 20-gon"},
      {&twenty, 140, 100, true, "inside a 20-gon near its edge"},
      {&twenty, 151, 100, false, "outside a 20-gon"},
      {&twenty, 145, 145, false, "beyond a 20-gon's corner"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(PointInConvexPolygon(c.X, c.Y, *c.Polygon), c.Inside) << c.What;
  // With one vertex, the only direction leaves a gap of a whole turn, so nothing but the vertex
  // itself is a hit.
  const TPolygon point{{3, 4}};
  EXPECT_TRUE(PointInConvexPolygon(3, 4, point));
  EXPECT_FALSE(PointInConvexPolygon(3, 5, point));
  EXPECT_FALSE(PointInConvexPolygon(0, 0, TPolygon{})) << "an empty polygon holds nothing";
  EXPECT_EQ(HitTestGrade(5, 5, square), 4);
  EXPECT_EQ(HitTestGrade(50, 5, square), 2);
}

TEST(HitAreas, TheOutlineHasEachEdgeOnceAndLeavesInnerPointsOut) {
  using TEdges = std::vector<std::pair<int, int>>;
  // The order of the edges follows the search from vertex to vertex and is no part of the promise,
  // so both sides are compared sorted.
  auto sorted = [](TEdges edges) {
    std::sort(edges.begin(), edges.end());
    return edges;
  };
  EXPECT_EQ(sorted(ConvexOutline(TPolygon{{0, 0}, {10, 0}, {10, 10}, {0, 10}})), (TEdges{{0, 1}, {0, 3}, {1, 2}, {2, 3}}));
  // The fourth point lies inside the triangle: no edge touches it.
  EXPECT_EQ(sorted(ConvexOutline(TPolygon{{0, 0}, {20, 0}, {0, 20}, {3, 3}})), (TEdges{{0, 1}, {0, 2}, {1, 2}}));
  // Two points take a branch of their own, since neither has the two directions that the search
  // for a gap needs.
  EXPECT_EQ(ConvexOutline(TPolygon{{0, 0}, {5, 5}}), (TEdges{{0, 1}}));
  EXPECT_TRUE(ConvexOutline(TPolygon{{0, 0}}).empty());
}

TEST(HitAreas, TheEditorKeepsFivePolygonPointsOrTenRectangles) {
  THitAreaPoints points;
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(points.Click(i * 10, i));
  // (30,3) is the third point clicked above; a refused click must not drop the oldest point
  // either, as the text below shows.
  EXPECT_FALSE(points.Click(30, 3)) << "a click on an existing point is ignored";
  EXPECT_EQ(points.Text(), "[(10,1)(20,2)(30,3)(40,4)(50,5)]");
  EXPECT_TRUE(points.Click(60, 6));
  EXPECT_EQ(points.Text(), "[(20,2)(30,3)(40,4)(50,5)(60,6)]") << "the sixth point drops the first";

  points.SetMode(THitEditMode::DragMatch);
  EXPECT_EQ(points.Text(), "[]") << "a new mode starts empty";
  // Twenty points, (1,101) to (20,120), make ten rectangles and fill the list.
  for (int i = 1; i <= 20; ++i) points.Click(i, 100 + i);
  EXPECT_EQ(points.Points().size(), 20u);
  // The 21st click drops (1,101) and (2,102) and adds one point: 20 - 2 + 1 = 19.
  points.Click(50, 50);
  ASSERT_EQ(points.Points().size(), 19u) << "the oldest rectangle goes";
  EXPECT_EQ(points.Points().front(), QPoint(3, 103));
  // Completes the last rectangle, so that the list again holds whole pairs before its text is
  // read.
  points.Click(51, 51);
  EXPECT_EQ(points.Text().substr(0, 18), "[(3,103,4,104)(5,1");
  EXPECT_EQ(points.Text().substr(points.Text().size() - 14), "(50,50,51,51)]");

  // Clone reads the coordinate string of the mode.
  points.Parse("[(1,2,3,4)(5,6,7,8)]");
  EXPECT_EQ(points.Text(), "[(1,2,3,4)(5,6,7,8)]");
  points.SetMode(THitEditMode::HitTest);
  points.Parse("[(1,1)(2,2)(3,3)(4,4)(5,5)(6,6)(7,7)]");
  EXPECT_EQ(points.Points().size(), 5u) << "the editor's polygon has 5 points at most";
  // In place before the call, because Parse reports a text it cannot read. The five points from
  // before must go too.
  testing::TScriptedMessageBox box;
  points.Parse("no list");
  EXPECT_TRUE(points.Points().empty());
}

}  // namespace
}  // namespace kv
