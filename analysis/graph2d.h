#pragma once
// TGraph: the two-dimensional plot of the analysis window. One series of up
// to 1000 weighted points, two optional comparison curves over the same
// points (red fit, green reference), the scale of both axes and three
// captions, drawn onto a given painter. Points are placed by their index, not
// by their X value; X values only label the axis.
//
// Callers fill the fields and repaint. Draw refuses a graph that breaks the
// invariants (fewer than 2 points, YMax <= YMin, fewer than 2 grid lines).
#include <QColor>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QPainter;
class QSize;

namespace kv {

inline constexpr int GraphMaxPoints = 1000;

enum TXLabelKind : uint8_t { xlNumbers = 0, xlDates = 1 };

// Colours of the design's palette.
inline const QColor Lime{0, 255, 0}, Yellow{255, 255, 0}, Green{0, 128, 0}, Red{255, 0, 0}, Blue{0, 0, 255},
    Navy{0, 0, 128}, Aqua{0, 255, 255};

class TGraph {
 public:
  using TSeries = std::array<double, GraphMaxPoints>;  // index 0 is point 1

  uint8_t XLabelKind = xlNumbers;
  std::string XCaption, YCaption, Title;
  TSeries X{}, Y{}, FitCurve{}, ReferenceCurve{}, Weights{};
  bool ConnectPoints = false;
  bool ShowFitCurve = false;
  bool ShowReferenceCurve = false;
  double XMin = 0, XMax = 1, YMin = 0, YMax = 1;
  double Marker = 0;  // X of a vertical marker line; 0 for none
  uint8_t XDecimals = 0, YDecimals = 0;
  uint16_t Count = 2;
  uint8_t YLines = 2, XLines = 2;
  int32_t PlotLeft = 0, PlotRight = 0, PlotTop = 0, PlotBottom = 0;
  // The text of a learning day for date labels.
  std::function<std::string(int32_t)> DayText;
  QColor ButtonFace{240, 240, 240};

  // Back to an empty graph; the day texts and the colours stay.
  void Clear();
  // Draws the whole graph onto a canvas of the size.
  void Draw(QPainter& canvas, const QSize& size);
  void ComputePlotArea(const QSize& size);
  bool Drawable() const;

  // Rounds top up to a readable axis top (1, 2, 5, 10, 20, 50 ... steps) and
  // gives the grid lines for it. A failure is reported; both keep their values.
  static void ComputeCalibrations(double& top, uint8_t& lines);
  // The point, value and scale values under the mouse; false outside the
  // plot area (its borders belong to it). Index is 1-based.
  bool PointAt(int mouseX, int mouseY, double& value, double& yAtMouse, double& xAtMouse, int& index) const;

  // Pixel position of point j (1-based) with value v.
  int PointX(int j) const;
  int ValueY(double v) const;
  // Weighted RMS deviation of a curve from the points; 0 without weight.
  double Deviation(const TSeries& curve) const;
  static int DotRadius(double weight);
  // Averages each value with its neighbours, the heavier ones counting more,
  // in order (a value's left neighbour is already smoothed).
  void Smooth();

 private:
  void DrawXAxis(QPainter& canvas);
  void DrawYAxis(QPainter& canvas);
  void DrawCurve(QPainter& canvas, const TSeries& curve, const QColor& colour);
  void DrawPoints(QPainter& canvas);
};

// Writes text with its top left corner at (x, y), as the design places texts.
void TextOut(QPainter& canvas, int x, int y, const std::string& text);
int TextWidth(const QPainter& canvas, const std::string& text);

}  // namespace kv
