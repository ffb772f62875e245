#pragma once
// TGraph3D: a 20-by-20 matrix drawn as a shaded surface in an oblique
// projection. Rows run to the right, columns towards the viewer, and the
// height is the value as a share of the matrix's maximum. Drawing normalises
// the matrix in place, so a matrix drawn twice stays as it was after the
// first drawing.
#include <QColor>
#include <array>
#include <cstdint>
#include <string>

class QPainter;
class QSize;

namespace kv {

inline constexpr int Graph3DSize = 20;

class TGraph3D {
 public:
  using TMatrix = std::array<std::array<double, Graph3DSize>, Graph3DSize>;  // [row-1][column-1]

  std::string RowCaption, Title, ColumnCaption;
  TMatrix Z{};
  bool QuarterMode = true;
  int32_t OriginX = 0, OriginY = 0;
  int32_t PlotLeft = 0, PlotRight = 0, PlotTop = 0, PlotBottom = 0;
  QColor ButtonFace{240, 240, 240};
  // The average character width of the main window's font.
  int AverageCharWidth = 7;

  void Draw(QPainter& canvas, const QSize& size);
  void ComputePlotArea(const QSize& size);
  // Scales every value into 0..1 against the larger of 0 and the maximum.
  void Normalise();
  // Screen position of (row, height, column); row and column 1..20, height 0..1.
  int ProjectX(double row, double height, double column) const;
  int ProjectY(double row, double height, double column) const;
  // The colour of a surface part whose highest corner is at height h.
  static QColor HeightColour(double h);
  // Swaps the captions and transposes the matrix.
  void Rotate();
  // Averages every row along its columns, left to right.
  void Smooth();

 private:
  void DrawQuarter(QPainter& canvas, int i, int j, int quarter);
};

}  // namespace kv
