// The three-dimensional graph: normalisation, projection and colours as
// cases, and the surface rendered offscreen.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <limits>

#include "analysis/graph2d.h"
#include "analysis/graph3d.h"

namespace kv {
namespace {

QImage Rendered(TGraph3D& g) {
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  g.Draw(painter, image.size());
  return image;
}

int Pixels(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
  return n;
}

TEST(Graph3D, NormalisationScalesAgainstTheLargerOfZeroAndTheMaximum) {
  struct TCase {
    double Low, High, LowAfter, HighAfter;
  };
  // An all-negative matrix is scaled against 0; equal values lie flat at 0.
  const TCase cases[] = {{2, 10, 0, 1}, {-5, -1, 0, 0.8}, {3, 3, 0, 0}, {0, 20000, 0, 1}};
  for (const TCase& c : cases) {
    TGraph3D g;
    for (auto& row : g.Z) row.fill(c.Low);
    g.Z[7][3] = c.High;
    g.Normalise();
    EXPECT_DOUBLE_EQ(g.Z[0][0], c.LowAfter) << c.Low << ".." << c.High;
    EXPECT_DOUBLE_EQ(g.Z[7][3], c.HighAfter) << c.Low << ".." << c.High;
    // A matrix that reaches 1 (or lies flat) is normalised already: the
    // repaint of a view draws it unchanged.
    if (c.HighAfter == 1 || c.HighAfter == 0) {
      const TGraph3D::TMatrix once = g.Z;
      g.Normalise();
      EXPECT_EQ(g.Z, once) << "normalising again changes nothing";
    }
  }
}

TEST(Graph3D, ProjectionAndColours) {
  TGraph3D g;
  g.ComputePlotArea(QSize(400, 300));
  // The back corner of the base, the far end of the row axis, the near end
  // of the column axis and the top of the height axis.
  EXPECT_EQ(g.ProjectX(1, 0, 1), g.PlotLeft + g.OriginX);
  EXPECT_EQ(g.ProjectY(1, 0, 1), g.PlotTop + g.OriginY);
  EXPECT_NEAR(g.ProjectX(20, 0, 1), g.PlotRight, 1);
  EXPECT_NEAR(g.ProjectX(1, 0, 20), g.PlotLeft, 1);
  EXPECT_NEAR(g.ProjectY(1, 0, 20), g.PlotBottom, 1);
  EXPECT_NEAR(g.ProjectY(1, 1, 1), g.PlotTop, 1);
  EXPECT_EQ(TGraph3D::HeightColour(0), QColor(0, 255, 0));
  EXPECT_EQ(TGraph3D::HeightColour(1), QColor(255, 0, 40));
  EXPECT_EQ(TGraph3D::HeightColour(0.5), QColor(128, 128, 20));
  EXPECT_EQ(TGraph3D::HeightColour(std::numeric_limits<double>::quiet_NaN()), QColor(0, 255, 0));
}

TEST(Graph3D, AFlatMatrixDrawsGreenAndAPeakDrawsRed) {
  TGraph3D g;
  g.Title = "Cases";
  for (auto& row : g.Z) row.fill(4);
  QImage image = Rendered(g);
  EXPECT_GT(Pixels(image, Aqua), 1000);
  EXPECT_GT(Pixels(image, QColor(0, 255, 0)), 1000);
  EXPECT_EQ(Pixels(image, QColor(255, 0, 40)), 0);
  EXPECT_EQ(g.Title, "Cases [%Max]");
  Rendered(g);
  EXPECT_EQ(g.Title, "Cases [%Max]") << "no second suffix";
  g.Z[10][10] = 100;
  image = Rendered(g);
  EXPECT_GT(Pixels(image, QColor(255, 0, 40)), 10) << "the quarters at the peak";
}

TEST(Graph3D, RotateTransposesAndSmoothAveragesAlongRows) {
  TGraph3D g;
  g.RowCaption = "rows";
  g.ColumnCaption = "columns";
  g.Z[2][5] = 8;
  g.Rotate();
  EXPECT_EQ(g.Z[5][2], 8);
  EXPECT_EQ(g.Z[2][5], 0);
  EXPECT_EQ(g.RowCaption, "columns");
  TGraph3D s;
  s.Z[0][0] = 4;
  s.Z[0][1] = 8;
  s.Smooth();
  EXPECT_DOUBLE_EQ(s.Z[0][0], 5);                        // 0.75*4 + 0.25*8
  EXPECT_DOUBLE_EQ(s.Z[0][1], 0.25 * 5 + 0.5 * 8 + 0);  // the left value already smoothed
  EXPECT_DOUBLE_EQ(s.Z[0][2], 0.25 * s.Z[0][1]);
}

}  // namespace
}  // namespace kv
