/*
 * Converts repetition records into dots and per-cell averages, and paints both. TRepetitionsReader
 * passes each record of an element through PlaceRepetition, which bounds it, and CountRepetition,
 * which adds it to the tables; the dots go back to the caller for DrawRepetitionDot, and the
 * tables later feed DrawRepetitionCurves. All drawing goes through PlotPosition, so frame, dots
 * and curves line up only when given the same box. The frame has to be painted first because it
 * fills the background.
 */
#include "analysis/repetitions_graph.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "analysis/graph2d.h"
#include "analysis/graph_pixels.h"
#include "collection/database.h"
#include "collection/item_info.h"
#include "collection/repetition_record.h"

namespace kv {

// The limits are also the last valid indexes of the tables, so CountRepetition relies on dots that
// passed through here. When it returns false, dot is left untouched.
bool PlaceRepetition(const TRepetitionRecord& record, TRepetitionDot& dot) {
  if (record.Repetition <= 1) return false;
  dot.Repetition = std::min<int>(record.Repetition, RepGraphMaxRepetition);
  dot.Lapses = std::min<int>(record.Lapses, RepGraphMaxLapses);
  dot.Interval = std::clamp<double>(record.Interval, 1, RepGraphLongestInterval);
  return true;
}

// Keeps a running mean without storing the intervals: 10, 40 and 100 give 10, then 25, then 50.
// The count is raised last because the formula needs the old one.
void CountRepetition(TRepetitionTables& t, const TRepetitionDot& dot) {
  int32_t& count = t.RepCount[dot.Lapses][dot.Repetition];
  double& average = t.RepAverage[dot.Lapses][dot.Repetition];
  // The first repetition of a cell overwrites whatever average it held.
  average = count == 0 ? dot.Interval : (count * average + dot.Interval) / (count + 1);
  ++count;
}

// In a box of 415 by 338, a repetition takes 16 pixels and the interval scale 300: repetition 5 at
// interval 1 lands on (90, 308), and interval 3000 on y = 8. Zero or less is put on the base line,
// as it has no logarithm.
QPoint PlotPosition(const QSize& box, double repetition, double interval) {
  const double w = box.width(), h = box.height();
  const double scale = interval > 0 ? std::log2(interval) / std::log2(RepGraphLongestInterval) : 0;
  return {RoundToPixel(repetition * (w - 15) / 25) + 10, RoundToPixel(h - 30 - std::round((h - 38) * scale))};
}

// The bounds are exclusive: 10000 still gives 1 and 20000 still gives 2.
int CurveThreshold(int32_t memorized) {
  if (memorized > 20000) return 3;
  if (memorized > 10000) return 2;
  return 1;
}

void DrawRepetitionsFrame(QPainter& canvas, const QSize& box) {
  const int w = box.width(), h = box.height();
  QFont font("Arial");
  font.setPointSize(8);
  canvas.setFont(font);
  canvas.setPen(Qt::black);
  canvas.setBrush(Lime);
  canvas.fillRect(QRect(QPoint(10, 5), QPoint(w - 5, h - 5)), Lime);
  canvas.setPen(Yellow);
  canvas.setBrush(Qt::NoBrush);
  // The second corner lies above the first, so the rectangle needs normalizing.
  canvas.drawRect(QRect(PlotPosition(box, 1, 1), PlotPosition(box, 25, RepGraphLongestInterval)).normalized());
  canvas.setPen(Qt::black);
  const QFontMetrics metrics(font);
  for (int i = 1; i <= 24; ++i) {
    const int x = PlotPosition(box, i, 1).x();
    canvas.drawLine(x, h, x, h - 8);
    const std::string n = std::to_string(i);
    TextOut(canvas, x - TextWidth(canvas, n) / 2, h - 22, n);
  }
  TextOut(canvas, w - TextWidth(canvas, "Reps") - 8, h - 48, "Reps");
  // Doubling gives evenly spaced marks on the logarithmic scale, from 1 up to 1024.
  for (int v = 1; v <= 1500; v *= 2) {
    const QPoint at = PlotPosition(box, 0, v);
    canvas.drawLine(at, at + QPoint(5, 0));
    TextOut(canvas, at.x() + 10, at.y() - metrics.height() / 2, std::to_string(v));
  }
  TextOut(canvas, 15, 10, "Interval");
}

// Draws with the canvas's current pen and brush; the frame leaves a black pen and no brush.
void DrawRepetitionDot(QPainter& canvas, const QSize& box, const TRepetitionDot& dot) {
  const QPoint at = PlotPosition(box, dot.Repetition, dot.Interval);
  canvas.drawEllipse(QRect(at - QPoint(1, 1), at + QPoint(1, 1)));
}

void DrawRepetitionCurves(QPainter& canvas, const QSize& box, const TRepetitionTables& t, int threshold) {
  static const QColor Colours[] = {Qt::black, Blue, Green, Red, Yellow};
  // Goes from many lapses to few, so the curves with fewer lapses end up on top. Cells below the
  // threshold are passed over and the line joins their neighbours directly.
  for (int l = RepGraphMaxLapses; l >= 0; --l) {
    const QColor colour = l < 5 ? Colours[l] : QColor(Qt::white);
    canvas.setPen(colour);
    QPolygon line;
    for (int r = 1; r <= RepGraphMaxRepetition; ++r)
      if (t.RepCount[l][r] >= threshold) line << PlotPosition(box, r, t.RepAverage[l][r]);
    if (line.isEmpty()) continue;
    canvas.drawPolyline(line);
    if (l < 6) {
      canvas.setBackgroundMode(Qt::TransparentMode);
      TextOut(canvas, 80, 18 * l + 18, l <= 4 ? "Laps=" + std::to_string(l) : std::string("Laps>5"));
    }
  }
  canvas.setPen(Qt::black);
}

// Only a reference to the database is kept, so it must outlive the reader.
TRepetitionsReader::TRepetitionsReader(TDatabase& db, std::vector<int32_t> elements)
    : db_(db), elements_(std::move(elements)) {}

// An empty dots with a true result means this element had nothing to show, not that the set is
// finished.
bool TRepetitionsReader::ReadNext(std::vector<TRepetitionDot>& dots) {
  dots.clear();
  if (processed_ >= Size()) return false;
  const int32_t element = elements_[static_cast<size_t>(processed_)];
  ++processed_;
  const TItemInfo info = db_.GetItemInfo(element);
  if (info.Status == esDeleted || info.HistoryHead == 0) return true;
  TElementHistory history;
  int32_t head = 0;
  db_.LoadElementHistory(element, history, head);
  for (const TRepetitionRecord& record : history) {
    TRepetitionDot dot;
    if (!PlaceRepetition(record, dot)) continue;
    CountRepetition(tables_, dot);
    dots.push_back(dot);
  }
  return true;
}

}  // namespace kv
