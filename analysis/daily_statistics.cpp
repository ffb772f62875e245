/*
 * Turns per-day counters into the points of a date graph and reshapes that graph on user actions.
 * UseSeriesValues fetches stored series through a callback and derives others from them;
 * FillUseGraph places the values on a window ending today. The cuts then work on the filled graph
 * in place, so dropped points come back only when it is filled again.
 */
#include "analysis/daily_statistics.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/graph2d.h"
#include "analysis/graph_pixels.h"
#include "foundation/queue.h"
#include "foundation/text_utils.h"

namespace kv {

std::vector<int32_t> ReadUseStatistic(const std::string& statsFolder, const std::string& name) {
  const TQueue queue(statsFolder + "/" + name + ".dat", false);
  std::vector<int32_t> values(static_cast<size_t>(std::max(queue.Count(), 0)));
  for (int32_t d = 1; d <= queue.Count(); ++d) values[d - 1] = queue.GetItem(d);
  return values;
}

namespace {

std::vector<int64_t> Widened(const std::vector<int32_t>& v) { return {v.begin(), v.end()}; }

int64_t At(const std::vector<int32_t>& v, size_t i) { return i < v.size() ? v[i] : 0; }

// The rise of a series since the day before, where it was counted then.
std::vector<int64_t> Increase(const std::vector<int32_t>& m) {
  // A 0 on the day before means no count, so the first total does not show as a jump: 0, 100, 103,
  // 101 gives 0, 0, 3, 0.
  std::vector<int64_t> out(m.size());
  for (size_t d = 1; d < m.size(); ++d)
    if (m[d - 1] != 0 && int64_t{m[d]} - m[d - 1] > 0) out[d] = int64_t{m[d]} - m[d - 1];
  return out;
}

}  // namespace

std::vector<int64_t> UseSeriesValues(int tab, const TUseReader& read) {
  // The first series sets the length of the result; days missing from the second count as 0.
  const auto pair = [&](const char* first, const char* second, auto rule) {
    const std::vector<int32_t> a = read(first), b = read(second);
    std::vector<int64_t> out(a.size());
    for (size_t d = 0; d < a.size(); ++d) out[d] = rule(int64_t{a[d]}, At(b, d));
    return out;
  };
  const auto atLeast0 = [](int64_t a, int64_t b) { return std::max<int64_t>(a - b, 0); };
  switch (tab) {
    case 2: return pair("total", "itemtotal", atLeast0);
    // Unlike tabs 2 and 14, this difference may be negative; FillUseGraph plots such days as 0.
    case 8: return pair("memorized", "itemmemorized", [](int64_t a, int64_t b) { return a - b; });
    case 9: return Increase(read("memorized"));
    case 10: return Increase(read("itemmemorized"));
    case 11: {
      const std::vector<int32_t> m = read("memorized"), im = read("itemmemorized");
      std::vector<int64_t> out(m.size());
      for (size_t d = 1; d < m.size(); ++d) {
        // Skips days whose predecessor had no topics, as Increase does. Totals of 50 and 56 with
        // 30 and 33 items rise from 20 to 23, giving 3.
        if (m[d - 1] == At(im, d - 1)) continue;
        const int64_t g = (m[d] - At(im, d)) - (m[d - 1] - At(im, d - 1));
        if (g > 0) out[d] = g;
      }
      return out;
    }
    case 14: return pair("outstanding", "itemoutstanding", atLeast0);
    case 15:
      return pair("outstanding", "itemoutstanding", [](int64_t o, int64_t io) -> int64_t {
        return o > 0 && io < o ? std::llround(static_cast<double>(o - io) / o * 100) : 0;
      });
    default: return Widened(read(UseSeries.at(static_cast<size_t>(tab)).Name));
  }
}

int ChooseDateGridLines(int32_t first, int32_t last, int wanted) {
  wanted = std::max(wanted, 8);
  const int64_t days = int64_t{last} - first + 1;
  if (days <= wanted) return static_cast<int>(days);
  // n lines enclose n - 1 equal steps, which are whole days when days - 1 is a multiple of n - 1.
  // For 31 days and 10 wanted, 10, 9 and 8 fail and 7 fits, with steps of 5 days.
  for (int n = wanted; n >= 4; --n)
    if (days % (n - 1) == 1) return n;
  return wanted;
}

void FillUseGraph(TGraph& g, const std::string& name, const std::vector<int64_t>& values, int divisor,
                  int32_t today) {
  g.Clear();
  g.XCaption = "Day";
  g.YCaption = CapitalizeFirst(name);
  g.XLabelKind = xlDates;
  double top = 10;
  for (int i = 1; i <= UseGraphDays; ++i) {
    const int64_t d = int64_t{today} - UseGraphDays + i;
    double y = 0;
    if (d > 0 && static_cast<size_t>(d) <= values.size())
      y = std::max(static_cast<double>(values[static_cast<size_t>(d - 1)]) / divisor, 0.0);
    g.X[i - 1] = static_cast<double>(d);
    g.Y[i - 1] = y;
    g.Weights[i - 1] = y != 0 ? 2 : 1;
    top = std::max(top, y);
  }
  uint8_t lines = 12;
  TGraph::ComputeCalibrations(top, lines);
  g.YMin = 0;
  g.YMax = top;
  g.YLines = lines;
  g.ConnectPoints = true;
  // Leading empty days are dropped, but 11 points stay at least.
  int j = 1;
  while (j < UseGraphDays - 10 && g.Y[j - 1] == 0) ++j;
  // j stops at 720 at the latest, which leaves 730 - 720 + 1 = 11 points.
  const int count = UseGraphDays - j + 1;
  std::copy_n(g.X.begin() + (j - 1), count, g.X.begin());
  std::copy_n(g.Y.begin() + (j - 1), count, g.Y.begin());
  std::copy_n(g.Weights.begin() + (j - 1), count, g.Weights.begin());
  g.Count = static_cast<uint16_t>(count);
  g.XMin = static_cast<double>(today) - count + 1;
  g.XMax = today;
  g.XLines = static_cast<uint8_t>(ChooseDateGridLines(static_cast<int32_t>(g.XMin), today, 10));
}

bool CutGraph(TGraph& g, int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, int{g.Count});
  if (last - first + 1 <= 2) return false;
  // Both limits are read before the copies below overwrite the front of X.
  g.XMin = g.X[first - 1];
  g.XMax = g.X[last - 1];
  const int count = last - first + 1;
  std::copy_n(g.X.begin() + (first - 1), count, g.X.begin());
  std::copy_n(g.Y.begin() + (first - 1), count, g.Y.begin());
  std::copy_n(g.Weights.begin() + (first - 1), count, g.Weights.begin());
  double top = 0;
  for (int k = 0; k < count; ++k) top = std::max(top, g.Y[k]);
  TGraph::ComputeCalibrations(top, g.YLines);
  g.YMax = top;
  g.Count = static_cast<uint16_t>(count);
  g.XLines = static_cast<uint8_t>(ChooseDateGridLines(first, last, 10));
  return true;
}

// At least one point goes, even when 5% rounds to less: with 11 points round(0.55) = 1 is raised
// to 2. With 200 points, point 10 becomes the first.
bool CutOffLeft(TGraph& g) { return CutGraph(g, std::max(static_cast<int>(std::lround(0.05 * g.Count)), 2), g.Count); }

bool CutOffRight(TGraph& g) {
  return CutGraph(g, 1, std::min(static_cast<int>(std::lround(0.95 * g.Count)), g.Count - 1));
}

bool CutOffTop(TGraph& g) {
  const double old = g.YMax;
  for (int round = 0; round < 11; ++round) {
    g.YMax = std::round(0.95 * g.YMax);
    // Calibrates a copy, so that YMax goes on falling from its plain value when the calibrated top
    // has not yet dropped below the old one.
    double t = g.YMax;
    TGraph::ComputeCalibrations(t, g.YLines);
    if (t < old) {
      SetGraphTop(g, g.YMax);
      return true;
    }
  }
  return false;
}

void SetGraphTop(TGraph& g, double top) {
  // Below the bottom no graph can be drawn; the smallest top is kept.
  if (!(top > g.YMin)) top = g.YMin + 1;
  TGraph::ComputeCalibrations(top, g.YLines);
  g.YMax = top;
}

// The longer direction of the drag decides, and a tie counts as horizontal. Leftward keeps the
// pressed point and those after it, rightward those up to it; upward makes the pressed height the
// top, downward raises the top by a tenth. A cut that CutGraph refuses also returns false.
bool ReleaseOnUseGraph(TGraph& g, int downX, int downY, int upX, int upY) {
  double value = 0, yAt = 0, xAt = 0;
  int i = 0;
  if (!g.PointAt(downX, downY, value, yAt, xAt, i)) return false;
  int dx = downX - upX, dy = downY - upY;
  if (dx == 0) dx = 1;  // a plain click counts as a drag to the left
  if (dy == 0) dy = -1;
  if (dx > 0 && dx >= std::abs(dy)) return CutGraph(g, i, g.Count);
  if (dx < 0 && std::abs(dx) >= std::abs(dy)) return CutGraph(g, 1, i);
  if (dy > 0 && std::abs(dx) < dy) {
    SetGraphTop(g, yAt);
    return true;
  }
  SetGraphTop(g, 1.1 * g.YMax);
  return true;
}

std::string UseGraphReadout(const TGraph& g, int x, int y) {
  double value = 0, yAt = 0, xAt = 0;
  int i = 0;
  if (!g.PointAt(x, y, value, yAt, xAt, i)) return {};
  // 12.50 is shortened to 12.5 and 100.00 to 100; the test for a point protects the zeros of the
  // whole number.
  QString number = QString::number(value, 'f', 2);
  while (number.contains('.') && (number.endsWith('0') || number.endsWith('.'))) number.chop(1);
  const std::string day = g.DayText ? g.DayText(RoundToDay(xAt)) : std::to_string(RoundToDay(xAt));
  return day + ": " + number.toStdString();
}

}  // namespace kv
