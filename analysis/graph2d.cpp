/*
 * Paints one weighted series over a labelled grid and does the arithmetic that places it. Draw
 * refuses a graph that fails Drawable, sets the plot rectangle for the given size, then lays axes,
 * marker, curves, points and captions over one another, so their order decides what stays visible.
 * The rectangle is shared both ways: PointX and ValueY turn points into pixels and PointAt turns a
 * mouse pixel back into a point, which makes sense only after Draw or ComputePlotArea has run for
 * the current size. Smooth and ComputeCalibrations change numbers and paint nothing.
 */
#include "analysis/graph2d.h"

#include <QPainter>
#include <QSize>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "analysis/graph_pixels.h"
#include "foundation/errors.h"

namespace kv {

void TextOut(QPainter& canvas, int x, int y, const std::string& text) {
  const QFontMetrics m(canvas.font());
  const QString s = QString::fromStdString(text);
  // Filling the whole text cell first lets a later text replace an earlier one at the same place,
  // as the second curve's deviation does.
  if (canvas.backgroundMode() == Qt::OpaqueMode)
    canvas.fillRect(QRect(x, y, m.horizontalAdvance(s), m.height()), canvas.background());
  canvas.drawText(x, y + m.ascent(), s);
}

int TextWidth(const QPainter& canvas, const std::string& text) {
  return QFontMetrics(canvas.font()).horizontalAdvance(QString::fromStdString(text));
}

namespace {

std::string Fixed(double v, int decimals) {
  if (!std::isfinite(v)) return "-";
  return QString::number(v, 'f', decimals).toStdString();
}

}  // namespace

void TGraph::Clear() {
  TGraph empty;
  // The day texts are moved out before the whole object is replaced. The defaults that come back
  // still pass Drawable (2 points, 0..1, 2 lines each way), so a cleared graph paints an empty
  // grid.
  empty.DayText = std::move(DayText);
  empty.ButtonFace = ButtonFace;
  *this = std::move(empty);
}

void TGraph::ComputePlotArea(const QSize& size) {
  const double w = size.width(), h = size.height();
  PlotLeft = RoundToPixel(0.13 * w);
  PlotTop = RoundToPixel(0.08 * h);
  PlotRight = RoundToPixel(0.97 * w);
  PlotBottom = RoundToPixel(0.89 * h);
}

// Keeps the painting code inside its arrays and its divisors above zero: Count - 1, XLines - 1,
// YLines - 1 and YMax - YMin. A NaN in YMin or YMax fails the comparison and is refused too.
bool TGraph::Drawable() const {
  return Count >= 2 && Count <= GraphMaxPoints && YMax > YMin && XLines >= 2 && YLines >= 2;
}

int TGraph::PointX(int j) const {
  return PlotLeft + RoundToPixel(SafeRatio(j - 1, Count - 1) * (PlotRight - PlotLeft));
}

int TGraph::ValueY(double v) const {
  return PlotBottom - RoundToPixel(SafeRatio(v - YMin, YMax - YMin) * (PlotBottom - PlotTop));
}

int TGraph::DotRadius(double weight) {
  return RoundToPixel(std::log(weight * weight + 1) + 1);
}

double TGraph::Deviation(const TSeries& curve) const {
  double sum = 0, weights = 0;
  for (int j = 0; j < Count; ++j) {
    const double d = curve[j] - Y[j];
    sum += Weights[j] * d * d;
    weights += Weights[j];
  }
  if (weights == 0) return 0;
  const double q = sum / weights;
  return q > 0 && std::isfinite(q) ? std::sqrt(q) : 0;
}

void TGraph::Draw(QPainter& canvas, const QSize& size) {
  if (!Drawable()) return;
  canvas.save();
  ComputePlotArea(size);
  canvas.setPen(QPen(Qt::black, 1));
  canvas.setBrush(Lime);
  // The outline of a Qt rectangle lies one pixel beyond its right and bottom corner, so corners
  // less 1 put the border on PlotRight and PlotBottom.
  canvas.drawRect(QRect(QPoint(PlotLeft, PlotTop), QPoint(PlotRight - 1, PlotBottom - 1)));
  canvas.setBrush(ButtonFace);
  canvas.setBackground(ButtonFace);
  canvas.setBackgroundMode(Qt::OpaqueMode);
  DrawXAxis(canvas);
  DrawYAxis(canvas);
  if (Marker != 0 && XMin <= Marker && Marker <= XMax && XMax > XMin) {
    const int x = RoundToPixel(SafeRatio(Marker - XMin, XMax - XMin) * (PlotRight - PlotLeft) + PlotLeft);
    canvas.setPen(QPen(Green, 4));
    canvas.drawLine(x, PlotTop, x, PlotBottom);
    canvas.setPen(QPen(Qt::black, 1));
  }
  if (ShowReferenceCurve) DrawCurve(canvas, ReferenceCurve, Green);
  if (ShowFitCurve) DrawCurve(canvas, FitCurve, Red);
  DrawPoints(canvas);
  // Captions come after the curves because DrawCurve clears the strip above the plot, where Title
  // stands.
  TextOut(canvas, PlotRight - TextWidth(canvas, XCaption) - 4, PlotBottom + 25, XCaption);
  TextOut(canvas, 5, 3, YCaption);
  TextOut(canvas, PlotLeft + 80, 3, Title);
  canvas.restore();
}

void TGraph::DrawXAxis(QPainter& canvas) {
  const QFont former = canvas.font();
  QFont font = former;
  if (XDecimals > 1 && font.pointSize() > 9) font.setPointSize(9);
  if (XDecimals > 2 && font.pointSize() > 7) font.setPointSize(7);
  canvas.setFont(font);
  for (int i = 1; i <= XLines; ++i) {
    int x = PlotLeft + RoundToPixel(SafeRatio(i - 1, XLines - 1) * (PlotRight - PlotLeft));
    if (i == XLines) x = PlotRight - 1;
    // Inner lines are yellow with a black tick; the first and last are black borders.
    const bool inner = i != 1 && i != XLines;
    int from = PlotTop;
    if (inner) {
      canvas.setPen(Yellow);
      canvas.drawLine(x, PlotTop, x, PlotBottom);
      from = PlotBottom;
    }
    canvas.setPen(Qt::black);
    canvas.drawLine(x, from, x, PlotBottom + 5);
    const int a = std::clamp(RoundToPixel(SafeRatio((i - 1) * (Count - 1.0), XLines - 1) + 1), 1, int{Count});
    std::string label;
    if (XLabelKind == xlDates) {
      if (DayText) label = DayText(RoundToDay(X[a - 1])) + "      ";
    } else {
      label = Fixed(X[a - 1], XDecimals);
    }
    TextOut(canvas, x - TextWidth(canvas, label) / 2, PlotBottom + 6, label);
  }
  canvas.setFont(former);
}

void TGraph::DrawYAxis(QPainter& canvas) {
  for (int i = 1; i <= YLines; ++i) {
    int y = PlotTop + RoundToPixel((PlotBottom - PlotTop) * SafeRatio(i - 1, YLines - 1));
    if (i == YLines) y = PlotBottom - 1;
    const bool inner = i != 1 && i != YLines;
    int to = PlotRight - 2;
    if (inner) {
      canvas.setPen(Yellow);
      canvas.drawLine(PlotRight - 2, y, PlotLeft, y);
      to = PlotLeft;
    }
    canvas.setPen(Qt::black);
    canvas.drawLine(to, y, PlotLeft - 3, y);
    const std::string label = Fixed(YMax - (YMax - YMin) * SafeRatio(i - 1, YLines - 1), YDecimals);
    TextOut(canvas, PlotLeft - TextWidth(canvas, label) - 5, y - 10, label);
  }
}

void TGraph::DrawCurve(QPainter& canvas, const TSeries& curve, const QColor& colour) {
  QPolygon line;
  line.reserve(Count);
  for (int j = 1; j <= Count; ++j) line << QPoint(PointX(j), ValueY(curve[j - 1]));
  canvas.setPen(QPen(colour, 4));
  canvas.setBrush(Qt::NoBrush);
  canvas.drawPolyline(line);
  // Curve parts above the plot area vanish under the strip of the title.
  canvas.setPen(ButtonFace);
  canvas.setBrush(ButtonFace);
  canvas.drawRect(QRect(QPoint(PlotLeft, 0), QPoint(PlotRight + 5, PlotTop - 1)));
  canvas.setPen(Qt::black);
  const std::string text = "Deviation=" + Fixed(Deviation(curve), 4);
  TextOut(canvas, PlotRight - TextWidth(canvas, text) - 4, 3, text);
}

void TGraph::DrawPoints(QPainter& canvas) {
  if (std::none_of(Weights.begin(), Weights.begin() + Count, [](double w) { return w > 0; })) return;
  canvas.setBrush(Blue);
  canvas.setPen(QPen(Navy, 2));
  QPoint at(PlotLeft, PlotTop);
  bool first = true;
  for (int j = 1; j <= Count; ++j) {
    // A point without weight gets no dot, and the connecting line runs straight from the last
    // drawn point to the next.
    if (Weights[j - 1] == 0) continue;
    const int x = PointX(j);
    int y = ValueY(Y[j - 1]);
    if (ConnectPoints && !first) canvas.drawLine(at, QPoint(x, y));
    first = false;
    at = QPoint(x, y);
    const int r = DotRadius(Weights[j - 1]);
    if (r < 3 && y == PlotBottom) --y;
    canvas.drawEllipse(QRect(QPoint(x - r, y - r), QPoint(x + r, y + r)));
  }
  canvas.setBrush(ButtonFace);
  canvas.setPen(QPen(Qt::black, 1));
}

void TGraph::Smooth() {
  if (Count < 2) return;
  const int n = Count;
  for (int i = 0; i < n; ++i) {
    if (i == 0) {
      Y[0] = 0.7 * Y[0] + 0.3 * Y[1];
    } else if (i == n - 1) {
      Y[i] = 0.3 * Y[i - 1] + 0.7 * Y[i];
    } else {
      // Adding 1 lets weightless points count. With equal weights 0, 10, 0 becomes 3, 4.9, 1.47,
      // since Y[i - 1] is already the new value.
      const double a = Weights[i - 1] + 1, b = Weights[i] + 1, c = Weights[i + 1] + 1;
      Y[i] = SafeRatio(0.3 * a * Y[i - 1] + 0.4 * b * Y[i] + 0.3 * c * Y[i + 1], 0.3 * a + 0.4 * b + 0.3 * c);
    }
  }
}

void TGraph::ComputeCalibrations(double& top, uint8_t& lines) {
  try {
    // Beyond this the steps would outgrow any axis (and an infinite top
    // would never end the rounding).
    if (!std::isfinite(top) || std::fabs(top) > 1e15) throw std::overflow_error("Top out of range");
    // 37 becomes 40, then 41 in steps of 1, 42 in steps of 2 and 45 in steps of 5; 9 steps are
    // below 16 and give 10 lines. Adding 1 before cutting keeps the result above a positive top.
    double t = std::trunc(top / 10 + 1) * 10;
    double step = 1, h = 0;
    int k = 1;
    do {
      h = std::trunc(t / step + 1);
      t = h * step;
      // The factors 2, 2.5, 2 repeat and give steps of 1, 2, 5, 10, 20, 50.
      step *= k % 3 == 2 ? 2.5 : 2;
      ++k;
    } while (h >= 16);
    // Both outputs are written only here, after the loop, so a throw leaves them as they came in.
    top = t;
    lines = static_cast<uint8_t>(std::lround(h) + 1);
  } catch (const std::exception&) {
    ShowError("Cannot compute graph calibrations");
  }
}

bool TGraph::PointAt(int mouseX, int mouseY, double& value, double& yAtMouse, double& xAtMouse, int& index) const {
  if (mouseX < PlotLeft || mouseX > PlotRight || mouseY < PlotTop || mouseY > PlotBottom) return false;
  if (Count < 1) return false;
  const double fx = SafeRatio(mouseX - PlotLeft, PlotRight - PlotLeft);
  // Rounds to the nearest point, the inverse of PointX, while xAtMouse and yAtMouse follow the
  // mouse itself and not the point.
  index = std::clamp(RoundToPixel((Count - 1) * fx) + 1, 1, int{Count});
  value = Y[index - 1];
  xAtMouse = XMin + (XMax - XMin) * fx;
  yAtMouse = YMin + (YMax - YMin) * (1 - SafeRatio(mouseY - PlotTop, PlotBottom - PlotTop));
  return true;
}

}  // namespace kv
