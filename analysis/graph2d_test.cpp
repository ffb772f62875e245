// The two-dimensional graph: its arithmetic as tables of cases, and its
// drawing rendered offscreen into an image whose pixels are checked where
// the arithmetic puts them.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>

#include "analysis/graph2d.h"
#include "analysis/graph_pixels.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

TEST(Graph2D, CalibrationRoundsTheTopUpToAReadableStep) {
  struct TCase {
    double Max, Top;
    int Lines;
  };
  // 0 still gives an axis: it starts at 10 and becomes 11. 10 itself starts at 20 and ends at 22.
  // 730 passes 800, which would need 16 steps of 50, and stops at 9 steps of 100.
  const TCase cases[] = {{0, 11, 12}, {1, 11, 12}, {10, 22, 12}, {37, 45, 10}, {730, 900, 10}, {4096, 4500, 10}};
  for (const TCase& c : cases) {
    double top = c.Max;
    uint8_t lines = 0;
    TGraph::ComputeCalibrations(top, lines);
    EXPECT_EQ(top, c.Top) << c.Max;
    EXPECT_EQ(lines, c.Lines) << c.Max;
  }
}

TEST(Graph2D, CalibrationOfAnUnreadableTopIsReportedAndKeepsTheValues) {
  // Collects the error texts that ComputeCalibrations reports, so they can be counted below.
  testing::TScriptedMessageBox box;
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
    double top = bad;
    uint8_t lines = 7;
    TGraph::ComputeCalibrations(top, lines);
    EXPECT_EQ(lines, 7);
    // NaN is unequal even to itself, so it needs its own check.
    EXPECT_TRUE(std::isnan(bad) ? std::isnan(top) : top == bad);
  }
  ASSERT_EQ(box.Errors().size(), 3u);
  EXPECT_EQ(box.Errors()[0], "Cannot compute graph calibrations");
}

TEST(Graph2D, PlotAreaDotsAndPixelConversions) {
  TGraph g;
  g.ComputePlotArea(QSize(400, 300));
  EXPECT_EQ(g.PlotLeft, 52);
  EXPECT_EQ(g.PlotTop, 24);
  EXPECT_EQ(g.PlotRight, 388);
  EXPECT_EQ(g.PlotBottom, 267);
  // The radius is ln(w * w + 1) + 1, rounded: for weight 1 it is 1.69 and gives 2, for weight 4 it
  // is 3.83 and gives 4.
  for (auto [weight, radius] : {std::pair{1.0, 2}, {2.0, 3}, {4.0, 4}, {255.0, 12}, {0.0, 1}})
    EXPECT_EQ(TGraph::DotRadius(weight), radius) << weight;
  EXPECT_EQ(RoundToPixel(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(RoundToPixel(1e300), PixelLimit);
  EXPECT_EQ(RoundToPixel(-std::numeric_limits<double>::infinity()), -PixelLimit);
  EXPECT_EQ(RoundToDay(-5), 0);
  EXPECT_EQ(RoundToDay(1e12), 65535);
  EXPECT_EQ(RoundToDay(99.5), 100);
}

TEST(Graph2D, PointAtCountsTheBorderAsInside) {
  TGraph g;
  g.Count = 11;
  // The values rise to 100 while the axis ends at 50, so the point's value and the value under the
  // mouse can be told apart.
  for (int j = 0; j < 11; ++j) g.Y[j] = j * 10;
  g.XMin = 100;
  g.XMax = 200;
  g.YMin = 0;
  g.YMax = 50;
  g.ComputePlotArea(QSize(400, 300));  // 52..388 x 24..267
  double value = 0, y = 0, x = 0;
  int index = 0;
  EXPECT_TRUE(g.PointAt(52, 24, value, y, x, index));
  EXPECT_EQ(index, 1);
  EXPECT_DOUBLE_EQ(x, 100);
  EXPECT_DOUBLE_EQ(y, 50);
  EXPECT_TRUE(g.PointAt(388, 267, value, y, x, index));
  EXPECT_EQ(index, 11);
  EXPECT_EQ(value, 100);
  EXPECT_DOUBLE_EQ(x, 200);
  EXPECT_DOUBLE_EQ(y, 0);
  EXPECT_TRUE(g.PointAt(220, 100, value, y, x, index));
  EXPECT_EQ(index, 6);  // round(10 * 168 / 336) + 1
  EXPECT_EQ(value, 50);
  for (auto [mx, my] : {std::pair{51, 100}, {389, 100}, {200, 23}, {200, 268}})
    EXPECT_FALSE(g.PointAt(mx, my, value, y, x, index)) << mx << "," << my;
}

TEST(Graph2D, DeviationIsTheWeightedRootMeanSquare) {
  TGraph g;
  g.Count = 3;
  g.Y = {};
  g.Y[0] = 1, g.Y[1] = 2, g.Y[2] = 3;
  TGraph::TSeries curve{};
  curve[0] = 2, curve[1] = 2, curve[2] = 5;
  g.Weights[0] = 1, g.Weights[1] = 5, g.Weights[2] = 2;
  // The middle point lies on the curve: its 0 still carries weight 5 in the divisor of 8.
  EXPECT_NEAR(g.Deviation(curve), std::sqrt((1 * 1.0 + 0 + 2 * 4.0) / 8), 1e-12);
  g.Weights = {};
  EXPECT_EQ(g.Deviation(curve), 0);
}

// A graph of 11 points on a rising line, rendered into an image.
class RenderedGraph : public ::testing::Test {
 protected:
  RenderedGraph() : image(400, 300, QImage::Format_RGB32) {
    g.Count = 11;
    g.YMin = 0;
    g.YMax = 100;
    g.XMin = 0;
    g.XMax = 10;
    g.XLines = 11;
    g.YLines = 11;
    for (int j = 0; j < 11; ++j) {
      g.X[j] = j;
      g.Y[j] = j * 10;
      g.Weights[j] = 2;
      g.FitCurve[j] = 50;
      g.ReferenceCurve[j] = 30;
    }
  }
  // Starts from white each time, so a refused Draw leaves no old pixels. The painter ends with the
  // method, before the pixels are read.
  void Render() {
    image.fill(Qt::white);
    QPainter painter(&image);
    g.Draw(painter, image.size());
  }
  QColor At(int x, int y) const { return image.pixelColor(x, y); }
  int Count(const QColor& colour) const {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
    return n;
  }
  TGraph g;
  QImage image;
};

TEST_F(RenderedGraph, AxesGridDotsAndCurvesLieWhereComputed) {
  g.ShowFitCurve = true;
  Render();
  // x = 100 lies between the grid lines at 86 and 119, y = 50 between those at 48 and 73.
  EXPECT_EQ(At(100, 50), Lime) << "the plot area";
  EXPECT_EQ(At(g.PlotLeft, 150), QColor(Qt::black)) << "the left border";
  // Eleven lines for eleven points put each inner grid line on a point's x. The plot area that
  // PointX needs was set by Render.
  EXPECT_EQ(At(g.PointX(4), 100), Yellow) << "an inner vertical grid line";
  EXPECT_EQ(At(g.PointX(4), g.PlotBottom + 3), QColor(Qt::black)) << "its tick";
  EXPECT_EQ(At(300, g.ValueY(50)), Red) << "the fit curve at 50";
  EXPECT_EQ(At(g.PointX(3), g.ValueY(20)), Blue) << "the dot of point 3";
  EXPECT_EQ(Count(Green), 0) << "no reference curve, no marker";
  // Only DrawCurve paints this strip, so the fit curve must be shown; otherwise the image stays
  // white here.
  EXPECT_EQ(At(g.PlotLeft + 10, 5), g.ButtonFace) << "the strip over the plot area";
}

TEST_F(RenderedGraph, ZeroWeightsDrawNoDotsAndAMarkerOnlyInsideTheRange) {
  g.Weights = {};
  // Connecting lines are asked for, but DrawPoints returns before the first one when no weight is
  // above 0.
  g.ConnectPoints = true;
  g.Marker = 5;
  Render();
  EXPECT_EQ(Count(Blue), 0);
  EXPECT_EQ(Count(Navy), 0);
  const int x = g.PlotLeft + (g.PlotRight - g.PlotLeft) / 2;
  EXPECT_EQ(At(x, 60), Green) << "the marker line";
  // 0 lies within the range but means no marker; 11 and -1 lie outside 0..10.
  for (double outside : {0.0, 11.0, -1.0}) {
    g.Marker = outside;
    Render();
    EXPECT_EQ(Count(Green), 0) << outside;
  }
}

TEST_F(RenderedGraph, CurvesAboveThePlotAreaAreCutAndTheRedDeviationIsWrittenLast) {
  g.ShowFitCurve = g.ShowReferenceCurve = true;
  for (int j = 0; j < 11; ++j) g.FitCurve[j] = 150;  // far above the top
  Render();
  for (int y = 0; y < g.PlotTop; ++y) EXPECT_NE(At(200, y), Red) << y;
  // Both deviation texts are written right-aligned at one place; the red
  // curve's text covers the green one's.
  QImage only(image.size(), QImage::Format_RGB32);
  only.fill(Qt::white);
  {
    g.ShowReferenceCurve = false;
    QPainter painter(&only);
    g.Draw(painter, only.size());
  }
  const QRect strip(g.PlotLeft + 160, 0, g.PlotRight - g.PlotLeft - 160, g.PlotTop - 1);
  // The fit deviates by 104.8809 and the reference by 37.4166, so the red curve's text is the
  // longer one and covers the other. The strip must therefore match a drawing without the
  // reference curve.
  EXPECT_EQ(image.copy(strip), only.copy(strip));
}

TEST_F(RenderedGraph, UnreadableValuesAndBrokenInvariantsDrawWithoutFault) {
  g.Y[3] = std::numeric_limits<double>::quiet_NaN();
  g.Y[4] = 1e308;
  g.FitCurve[5] = -std::numeric_limits<double>::infinity();
  g.ShowFitCurve = true;
  g.XLabelKind = xlDates;
  // RoundToDay holds such a day at 65535 before DayText gets it.
  g.X[0] = 1e20;
  g.DayText = [](int32_t day) { return std::to_string(day); };
  g.Marker = std::numeric_limits<double>::quiet_NaN();
  Render();
  EXPECT_EQ(At(100, 50), Lime);
  g.YMax = g.YMin;  // refused
  // The fresh white image stays untouched, so no Lime is left from the first drawing.
  Render();
  EXPECT_EQ(Count(Lime), 0);
}

}  // namespace
}  // namespace kv
