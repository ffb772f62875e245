// The usage graphs: series read from stats files and derived from them, the
// two-year graph with its leading empty days dropped, and the cuts.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <fstream>
#include <map>

#include "analysis/daily_statistics.h"
#include "analysis/graph2d.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// Series in memory, as the files would give them.
TUseReader Reader(std::map<std::string, std::vector<int32_t>> series) {
  // The lambda keeps its own copy of the map, so the reader stays valid after the call's argument
  // is gone. An unknown name gives an empty series, the same answer ReadUseStatistic gives for a
  // file that is not there.
  return [series](const std::string& name) {
    auto it = series.find(name);
    return it == series.end() ? std::vector<int32_t>{} : it->second;
  };
}

// Looks a tab up by its caption, so the cases do not depend on the order of UseSeries. An unknown
// caption is recorded as a failure, and the test goes on with tab 0.
int TabOf(const char* caption) {
  for (size_t t = 0; t < UseSeries.size(); ++t)
    if (std::string(UseSeries[t].Caption) == caption) return static_cast<int>(t);
  ADD_FAILURE() << caption;
  return 0;
}

TEST(DailyStatistics, StoredSeriesReadFromTheirFilesMissingDaysZero) {
  TTempFolder folder;
  {
    // Raw 32-bit values in the machine's byte order, one a day. The block ends the stream's life,
    // so the data is written out before it is read back.
    std::ofstream out(folder / "total.dat", std::ios::binary);
    const int32_t values[] = {5, 0, -7, 1000000};
    out.write(reinterpret_cast<const char*>(values), sizeof values);
  }
  EXPECT_EQ(ReadUseStatistic(folder.Path().string(), "total"), (std::vector<int32_t>{5, 0, -7, 1000000}));
  EXPECT_TRUE(ReadUseStatistic(folder.Path().string(), "burden").empty());
  EXPECT_TRUE(ReadUseStatistic((folder.Path() / "none").string(), "total").empty());
}

TEST(DailyStatistics, DerivedSeries) {
  const TUseReader read = Reader({
      {"total", {10, 12, 20}},
      {"itemtotal", {4, 15}},
      {"memorized", {0, 5, 9, 8, 12}},
      {"itemmemorized", {0, 2, 7, 7, 8}},
      {"outstanding", {50, 0, 10, 30}},
      {"itemoutstanding", {40, 0, 12}},
  });
  using V = std::vector<int64_t>;
  EXPECT_EQ(UseSeriesValues(TabOf("Topics"), read), (V{6, 0, 20})) << "held at 0, as long as the total";
  EXPECT_EQ(UseSeriesValues(TabOf("M. topics"), read), (V{0, 3, 2, 1, 4}));
  // The rise since a day that had a count: none after a 0, none for a fall.
  EXPECT_EQ(UseSeriesValues(TabOf("New mem."), read), (V{0, 0, 4, 0, 4}));
  // itemmemorized goes 0, 2, 7, 7, 8: the 2 follows a 0 and gives nothing, 7 - 2 gives 5, the
  // level day 0 and the last day 1.
  EXPECT_EQ(UseSeriesValues(TabOf("N. m. items"), read), (V{0, 0, 5, 0, 1}));
  EXPECT_EQ(UseSeriesValues(TabOf("N. m. topics"), read), (V{0, 0, 0, 0, 3}));
  EXPECT_EQ(UseSeriesValues(TabOf("O. topics"), read), (V{10, 0, 0, 30}));
  // Topics as a percentage of all outstanding: 100 * 10 / 50 = 20 and 100 * 30 / 30 = 100. The
  // second day divides nothing by nothing and must give 0.
  EXPECT_EQ(UseSeriesValues(TabOf("Topic load"), read), (V{20, 0, 0, 100}));
  EXPECT_EQ(UseSeriesValues(TabOf("Total"), read), (V{10, 12, 20}));
  EXPECT_EQ(UseSeriesValues(TabOf("FI"), read), V{});
}

TEST(DailyStatistics, GridLinesFallOnWholeDays) {
  // First day, last day, lines wanted, lines expected. From 1 to 100 are 99 days: 2 steps would be
  // 49.5 days each, 3 steps are 33, so 3 lines become 4. From 1 to 29, 7 steps of 4 days give 8
  // lines. From 101 to 120 are 19 days, a prime number, and the wanted 10 stays.
  const std::tuple<int32_t, int32_t, int, int> cases[] = {
      {1, 730, 10, 10}, {1, 5, 10, 5}, {1, 100, 3, 4}, {101, 120, 10, 10}, {1, 37, 10, 10}, {1, 29, 10, 8}};
  for (auto [first, last, wanted, lines] : cases)
    EXPECT_EQ(ChooseDateGridLines(first, last, wanted), lines) << first << ".." << last << " " << wanted;
}

TEST(DailyStatistics, AYoungCollectionDropsItsLeadingDays) {
  TGraph g;
  FillUseGraph(g, "memorized", std::vector<int64_t>(100, 5), 1, 100);
  EXPECT_EQ(g.Count, 100);
  EXPECT_EQ(g.X[0], 1);
  EXPECT_EQ(g.X[99], 100);
  EXPECT_EQ(g.XMin, 1);
  EXPECT_EQ(g.XMax, 100);
  EXPECT_EQ(g.XLines, 10);
  EXPECT_EQ(g.Weights[0], 2);
  EXPECT_EQ(g.YCaption, "Memorized");
  EXPECT_EQ(g.XLabelKind, xlDates);
  // A series of zeros keeps its last 11 days under the calibration of 10.
  FillUseGraph(g, "topicload", {}, 1, 2000);
  EXPECT_EQ(g.Count, 11);
  EXPECT_EQ(g.X[10], 2000);
  EXPECT_EQ(g.YMax, 22);
  EXPECT_EQ(g.YLines, 12);
  EXPECT_EQ(g.Weights[0], 1);
  EXPECT_EQ(g.YCaption, "Topicload");
  // Values divided, negatives shown as 0; the last 730 days only.
  std::vector<int64_t> burden(3000, 0);
  // Index 2999 is day 3000, the last one. The fourth argument of FillUseGraph divides the values,
  // so 2500 shows as 2.5.
  burden[2999] = 2500;
  burden[2998] = -300;
  burden[2000] = 99999;  // older than two years
  FillUseGraph(g, "burden", burden, 1000, 3000);
  EXPECT_EQ(g.Count, 11);
  EXPECT_EQ(g.Y[10], 2.5);
  EXPECT_EQ(g.Y[9], 0);
  // 2.5 alone would calibrate to 11; 22 shows that the top is taken as at least 10.
  EXPECT_EQ(g.YMax, 22);
}

TEST(DailyStatistics, CutsKeepTheChosenPoints) {
  TGraph g;
  std::vector<int64_t> values(1000);
  for (size_t d = 0; d < values.size(); ++d) values[d] = static_cast<int64_t>(d + 1);
  FillUseGraph(g, "total", values, 1, 1000);
  ASSERT_EQ(g.Count, 730);
  ASSERT_TRUE(CutGraph(g, 631, 730));  // 100 points: days 901..1000
  EXPECT_EQ(g.Count, 100);
  EXPECT_EQ(g.XMin, 901);
  EXPECT_EQ(g.YMax, 1100) << "the calibration of 1000";
  EXPECT_TRUE(CutOffLeft(g));
  EXPECT_EQ(g.Count, 96) << "points 5 to 100";
  EXPECT_EQ(g.X[0], 905);
  // Days 905 to 924 remain. The next left cut would start at point 1 and drop nothing, so its
  // start is raised to point 2 and the graph loses day 905.
  ASSERT_TRUE(CutGraph(g, 1, 20));
  EXPECT_TRUE(CutOffLeft(g));
  EXPECT_EQ(g.Count, 19) << "round(1.0) raised to 2";
  EXPECT_EQ(g.X[0], 906);
  EXPECT_TRUE(CutOffRight(g));
  EXPECT_EQ(g.Count, 18);
  ASSERT_TRUE(CutGraph(g, 1, 3));
  EXPECT_FALSE(CutGraph(g, 2, 3)) << "two points stay as they are";
  EXPECT_EQ(g.Count, 3);
}

TEST(DailyStatistics, CutOffTopLowersUntilTheCalibrationFalls) {
  TGraph g;
  FillUseGraph(g, "total", std::vector<int64_t>(800, 37), 1, 800);
  ASSERT_EQ(g.YMax, 45);
  // A single step down would not do: 43 is first raised to 50 and ends at 55, above the old top.
  // The cut has to go on to 29, which passes 30, 31 and 32 and stops at 7 steps of 5.
  EXPECT_TRUE(CutOffTop(g));
  EXPECT_LT(g.YMax, 45);
  // 43, 41, 39 ... calibrate to 45 or more; 29 is the first to fall below.
  EXPECT_EQ(g.YMax, 35);
  EXPECT_EQ(g.YLines, 8);
}

TEST(DailyStatistics, MouseReleaseCutsOrZoomsByTheDrag) {
  TGraph g;
  std::vector<int64_t> values(1000, 50);
  FillUseGraph(g, "total", values, 1, 1000);
  g.ComputePlotArea(QSize(730 + 100, 300));
  const int y = (g.PlotTop + g.PlotBottom) / 2;
  // The plot is 697 pixels wide for 730 points, so points can share a pixel. The expected counts
  // therefore use the index PointAt gives for the pixel, not the 101 asked for here.
  const int at = g.PointX(101);
  EXPECT_FALSE(ReleaseOnUseGraph(g, g.PlotLeft - 2, y, g.PlotLeft - 2, y)) << "pressed outside";
  // A plain click keeps the part from the clicked point on.
  double value, yAt, xAt;
  int index = 0;
  ASSERT_TRUE(g.PointAt(at, y, value, yAt, xAt, index));
  EXPECT_TRUE(ReleaseOnUseGraph(g, at, y, at, y));
  EXPECT_EQ(g.Count, 730 - index + 1);
  // Dragged right: the part up to the pressed point.
  const int count = g.Count;
  ASSERT_TRUE(g.PointAt(g.PlotRight - 10, y, value, yAt, xAt, index));
  EXPECT_TRUE(ReleaseOnUseGraph(g, g.PlotRight - 10, y, g.PlotRight, y + 3));
  EXPECT_EQ(g.Count, index);
  EXPECT_LT(g.Count, count);
  // Dragged up: the top becomes the value pressed at; down: 1.1 times higher.
  ASSERT_TRUE(g.PointAt(at, g.PlotTop + 5, value, yAt, xAt, index));
  EXPECT_TRUE(ReleaseOnUseGraph(g, at, g.PlotTop + 5, at, g.PlotTop + 1));
  // yAt is the axis value at the pressed pixel, while value would be the series' own 50. YMax
  // holds a calibrated top, so the expectation is calibrated too.
  double top = yAt;
  uint8_t lines = 0;
  TGraph::ComputeCalibrations(top, lines);
  EXPECT_EQ(g.YMax, top);
  const double before = g.YMax;
  EXPECT_TRUE(ReleaseOnUseGraph(g, at, y, at, y + 40));
  top = 1.1 * before;
  TGraph::ComputeCalibrations(top, lines);
  EXPECT_EQ(g.YMax, top);
  // A graph of three points is not cut further.
  ASSERT_TRUE(CutGraph(g, 1, 3));
  g.ComputePlotArea(QSize(400, 300));
  // Keeping points 2 and 3 would leave two points, which CutGraph refuses.
  EXPECT_FALSE(ReleaseOnUseGraph(g, g.PointX(2), y, g.PointX(2), y));
  EXPECT_EQ(g.Count, 3);
}

TEST(DailyStatistics, TheReadoutNamesTheDayAndTheValue) {
  TGraph g;
  FillUseGraph(g, "burden", std::vector<int64_t>(1000, 1234), 1000, 1000);
  g.DayText = [](int32_t day) { return "day " + std::to_string(day); };
  g.ComputePlotArea(QSize(400, 300));
  EXPECT_EQ(UseGraphReadout(g, g.PlotRight, g.PlotBottom), "day 1000: 1.23");
  EXPECT_EQ(UseGraphReadout(g, g.PlotRight + 1, g.PlotBottom), "");
}

TEST(DailyStatistics, TheGraphOfASeriesIsDrawnWithDateLabels) {
  TGraph g;
  std::vector<int64_t> values(1000);
  for (size_t d = 0; d < values.size(); ++d) values[d] = static_cast<int64_t>(d % 50);
  FillUseGraph(g, "total", values, 1, 1000);
  std::vector<int32_t> labelled;
  // Records each day asked for, so the labels are checked by their days and their order and not by
  // their pixels.
  g.DayText = [&](int32_t day) {
    labelled.push_back(day);
    return std::to_string(day);
  };
  QImage image(600, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    g.Draw(painter, image.size());
  }
  EXPECT_EQ(labelled, (std::vector<int32_t>{271, 352, 433, 514, 595, 676, 757, 838, 919, 1000}))
      << "ten labels 81 days apart";
  int blue = 0;
  for (int x = g.PlotLeft; x < g.PlotRight; ++x)
    for (int y = g.PlotTop; y < g.PlotBottom; ++y) blue += image.pixelColor(x, y) == Blue;
  EXPECT_GT(blue, 100);
}

}  // namespace
}  // namespace kv
