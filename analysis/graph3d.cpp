/*
 * Draws a square matrix as a coloured surface seen from above at an angle. Draw sets the plot area
 * and the origin, paints background, axes and captions, brings Z into 0..1 with Normalise and then
 * paints the surface in quarter cells, each placed by ProjectX and ProjectY and coloured by
 * HeightColour. Since ProjectY expects heights of 0..1, Normalise has to come before the first
 * DrawQuarter. Rotate and Smooth rework Z in place and belong before a drawing.
 */
#include "analysis/graph3d.h"

#include <QPainter>
#include <QSize>
#include <algorithm>
#include <cmath>

#include "analysis/graph_pixels.h"
#include "analysis/graph2d.h"

namespace kv {

void TGraph3D::ComputePlotArea(const QSize& size) {
  const double w = size.width(), h = size.height();
  PlotLeft = RoundToPixel(0.13 * w);
  PlotTop = RoundToPixel(0.06 * h);
  PlotRight = RoundToPixel(0.97 * w);
  PlotBottom = RoundToPixel(0.89 * h);
  // g is about 0.414, the share a full column run takes of the width and height. The back corner
  // lies that far from the left and from the bottom edge.
  const double g = (1 / std::sqrt(2.0)) / (1 / std::sqrt(2.0) + 1);
  OriginX = RoundToPixel((PlotRight - PlotLeft) * g);
  OriginY = RoundToPixel((1 - g) * (PlotBottom - PlotTop));
}

int TGraph3D::ProjectX(double row, double height, double column) const {
  (void)height;
  const double r = (row - 1) / 19, c = (column - 1) / 19;
  // Row 20 at column 1 reaches 1 / 1.707 + 0.414 = 1, the right edge; row 1 at column 20 reaches
  // the left edge.
  return RoundToPixel((r - c / 1.414) * (PlotRight - PlotLeft) / 1.707 + OriginX) + PlotLeft;
}

int TGraph3D::ProjectY(double row, double height, double column) const {
  (void)row;
  const double c = (column - 1) / 19;
  return RoundToPixel((c / 1.414 - height) * (PlotBottom - PlotTop) / 1.707 + OriginY) + PlotTop;
}

QColor TGraph3D::HeightColour(double h) {
  // Anything unreadable counts as the bottom.
  if (!(h >= 0)) h = 0;
  if (h > 1) h = 1;
  return QColor(RoundToPixel(255 * h), RoundToPixel(255 * (1 - h)), RoundToPixel(40 * h));
}

void TGraph3D::Normalise() {
  double max = 0, min = 10000;
  for (const auto& row : Z)
    for (double v : row) {
      if (std::isnan(v)) continue;
      max = std::max(max, v);
      min = std::min(min, v);
    }
  // A flat matrix, such as all 3, would divide by zero; a top of min + 1 makes it all 0.
  const double top = max > min ? max : min + 1;
  for (auto& row : Z)
    for (double& v : row) {
      v = std::isnan(v) ? 0 : (v - min) / (top - min);
      if (!std::isfinite(v)) v = v > 0 ? 1 : 0;
    }
}

void TGraph3D::Rotate() {
  std::swap(RowCaption, ColumnCaption);
  for (int i = 0; i < Graph3DSize; ++i)
    for (int j = i + 1; j < Graph3DSize; ++j) std::swap(Z[i][j], Z[j][i]);
}

void TGraph3D::Smooth() {
  for (auto& row : Z) {
    row[0] = 0.75 * row[0] + 0.25 * row[1];
    // A row that begins 4, 8, 0 gets 5 and 5.25 as its first two values, because row[j - 1] is
    // already smoothed.
    for (int j = 1; j < Graph3DSize - 1; ++j) row[j] = 0.25 * row[j - 1] + 0.5 * row[j] + 0.25 * row[j + 1];
    row[19] = 0.75 * row[19] + 0.25 * row[18];
  }
}

void TGraph3D::Draw(QPainter& canvas, const QSize& size) {
  canvas.save();
  ComputePlotArea(size);
  QFont font = canvas.font();
  font.setFamily("Arial");
  canvas.setFont(font);
  canvas.fillRect(QRect(QPoint(0, 0), size), ButtonFace);
  canvas.fillRect(QRect(QPoint(PlotLeft, PlotTop), QPoint(PlotRight - 1, PlotBottom - 1)), Aqua);
  canvas.setPen(QPen(Qt::black, 1));
  const QPoint corner(PlotLeft + OriginX, PlotTop + OriginY);
  canvas.drawLine(corner, QPoint(PlotLeft, PlotBottom));
  canvas.drawLine(corner, QPoint(PlotLeft + OriginX, PlotTop));
  canvas.drawLine(corner, QPoint(PlotRight, PlotTop + OriginY));
  canvas.drawLine(QPoint(PlotRight, PlotTop + OriginY), QPoint(PlotRight - OriginX, PlotBottom));
  // Title itself is changed, so the search keeps a repaint from adding the mark to a title that
  // has it.
  if (Title.find("%Max") == std::string::npos) Title = (Title + " [%Max]").substr(0, 35);
  canvas.setBackgroundMode(Qt::TransparentMode);
  TextOut(canvas, (size.width() - TextWidth(canvas, Title)) / 2, 3, Title);
  TextOut(canvas, size.width() - TextWidth(canvas, RowCaption) - 30, RoundToPixel(0.86 * PlotBottom), RowCaption);
  TextOut(canvas, 2 * AverageCharWidth, PlotBottom + 1, ColumnCaption);
  Normalise();
  // Columns run from back to front, so nearer quarters cover those behind them.
  for (int i = 1; i < Graph3DSize; ++i)
    for (int j = 1; j < Graph3DSize; ++j)
      for (int q = 1; q <= 4; ++q) DrawQuarter(canvas, i, j, q);
  canvas.setBrush(Qt::NoBrush);
  // Upright lines close the surface along column 20, from its height down to 0; the next loop does
  // so along row 20.
  for (int i = 1; i <= Graph3DSize; ++i)
    canvas.drawLine(ProjectX(i, Z[i - 1][19], 20), ProjectY(i, Z[i - 1][19], 20), ProjectX(i, 0, 20),
                    ProjectY(i, 0, 20));
  for (int j = 1; j <= Graph3DSize; ++j)
    canvas.drawLine(ProjectX(20, Z[19][j - 1], j), ProjectY(20, Z[19][j - 1], j), ProjectX(20, 0, j),
                    ProjectY(20, 0, j));
  canvas.restore();
}

void TGraph3D::DrawQuarter(QPainter& canvas, int i, int j, int quarter) {
  const double a = Z[i - 1][j - 1], b = Z[i][j - 1], d = Z[i - 1][j], e = Z[i][j];
  // Heights of the cell's corners, edge middles and centre (the mean of the
  // main diagonal).
  const double h[] = {a, (a + b) / 2, (a + e) / 2, (a + d) / 2, b, (b + e) / 2, e, (d + e) / 2, d};
  struct TCorner {
    double Row, Column;
    int Height;
  };
  // Each corner gives its offset within the cell and its index in h; index 2, the centre, is
  // shared by all four quarters.
  static constexpr TCorner Quarters[4][4] = {
      {{0, 0, 0}, {0.5, 0, 1}, {0.5, 0.5, 2}, {0, 0.5, 3}},
      {{0.5, 0, 1}, {1, 0, 4}, {1, 0.5, 5}, {0.5, 0.5, 2}},
      {{0, 0.5, 3}, {0.5, 0.5, 2}, {0.5, 1, 7}, {0, 1, 8}},
      {{0.5, 0.5, 2}, {1, 0.5, 5}, {1, 1, 6}, {0.5, 1, 7}},
  };
  QPolygon polygon;
  double high = 0;
  for (const TCorner& k : Quarters[quarter - 1]) {
    const double height = h[k.Height];
    polygon << QPoint(ProjectX(i + k.Row, height, j + k.Column), ProjectY(i + k.Row, height, j + k.Column));
    high = std::max(high, height);
  }
  // One colour for the whole quarter, from its highest corner: corners of 0.2, 0.3, 0.4 and 0.2
  // give the colour of 0.4.
  canvas.setBrush(HeightColour(high));
  canvas.drawPolygon(polygon);
}

}  // namespace kv
