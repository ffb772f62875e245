// The repetitions graph: where a repetition lands, the averages of the
// curves, and the reading of a set of elements from the collection.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "analysis/graph2d.h"
#include "analysis/repetitions_graph.h"
#include "collection/item_info.h"
#include "collection/repetition_record.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

// The casts narrow to 8 bits for repetition and lapses and 16 for the interval, so test values
// must stay within 255 and 65535. Fields not set here are zero.
TRepetitionRecord Repetition(int32_t element, int repetition, int lapses, int interval) {
  TRepetitionRecord r{};
  r.Element = element;
  r.Repetition = static_cast<uint8_t>(repetition);
  r.Lapses = static_cast<uint8_t>(lapses);
  r.Interval = static_cast<uint16_t>(interval);
  r.Grade = 4;
  return r;
}

// The margins take 15 pixels of the width and 38 of the height, which leaves the round figures
// below. Since y grows downwards, the longest interval has the smallest y.
TEST(RepetitionsGraph, PositionsOnTheLogarithmicScale) {
  const QSize box(415, 338);  // 400 pixels for 25 repetitions, 300 for the intervals
  EXPECT_EQ(PlotPosition(box, 0, 1), QPoint(10, 308));
  EXPECT_EQ(PlotPosition(box, 25, 3000), QPoint(410, 8));
  EXPECT_EQ(PlotPosition(box, 5, 1), QPoint(90, 308));
  EXPECT_EQ(PlotPosition(box, 1, 54.77).y(), 308 - 150) << "the middle of the scale, sqrt(3000)";
  EXPECT_EQ(PlotPosition(box, 1, 0), PlotPosition(box, 1, 1)) << "no logarithm of 0";
}

TEST(RepetitionsGraph, RecordsAreHeldAtTheGraphsLimits) {
  struct TCase {
    int Repetition, Lapses, Interval;
    bool Placed;
    int PlacedRepetition, PlacedLapses;
    double PlacedInterval;
  };
  const TCase cases[] = {
      {1, 0, 5, false, 0, 0, 0},         // a first repetition has no interval before it
      {2, 0, 5, true, 2, 0, 5},          //
      {30, 14, 4000, true, 25, 10, 3000},  // held at 25 repetitions, 10 lapses, 3000 days
      {3, 1, 0, true, 3, 1, 1},          // an unknown interval at 1
  };
  for (const TCase& c : cases) {
    TRepetitionDot dot;
    ASSERT_EQ(PlaceRepetition(Repetition(1, c.Repetition, c.Lapses, c.Interval), dot), c.Placed) << c.Repetition;
    if (!c.Placed) continue;
    EXPECT_EQ(dot.Repetition, c.PlacedRepetition);
    EXPECT_EQ(dot.Lapses, c.PlacedLapses);
    EXPECT_EQ(dot.Interval, c.PlacedInterval);
  }
  TRepetitionTables t;
  // With a count of 0 this value must not enter the mean; otherwise the result below would not be
  // 50.
  t.RepAverage[2][4] = 999;  // left by an earlier graph
  // The dot lists repetition before lapses, while the tables are indexed by lapses first, hence
  // [2][4] in the checks.
  CountRepetition(t, {4, 2, 10});
  CountRepetition(t, {4, 2, 40});
  CountRepetition(t, {4, 2, 100});
  EXPECT_EQ(t.RepCount[2][4], 3);
  EXPECT_DOUBLE_EQ(t.RepAverage[2][4], 50);
  // The pairs sit on both sides of the limit at 10000 and just above the one at 20000.
  for (auto [memorized, threshold] : {std::pair{0, 1}, {10000, 1}, {10001, 2}, {15000, 2}, {20001, 3}})
    EXPECT_EQ(CurveThreshold(memorized), threshold) << memorized;
}

TEST(RepetitionsGraph, TheReaderSkipsDeletedElementsAndThoseWithoutRepetitions) {
  testing::TScratchCollection c;
  ASSERT_TRUE(c.Open());
  // Adds an element and writes its repetitions, given as number, lapses and interval. What the
  // calls leave in head is then stored as HistoryHead; with 0 there the reader would pass the
  // element over.
  const auto withHistory = [&](std::initializer_list<std::tuple<int, int, int>> reps) {
    const int32_t e = c.AddElement(etItem, 1);
    bool opened = false;
    c.Db.OpenRepHist(opened);
    int32_t head = 0;
    for (auto [r, l, v] : reps) c.Db.AddRepetitionRecord(Repetition(e, r, l, v), head);
    c.Db.CloseRepHist(opened);
    TItemInfo info = c.Db.GetItemInfo(e);
    info.HistoryHead = head;
    c.Db.SetItemInfo(e, info);
    return e;
  };
  const int32_t a = withHistory({{1, 0, 0}, {2, 0, 3}, {3, 0, 9}});
  const int32_t b = withHistory({{1, 0, 0}, {2, 0, 5}, {3, 14, 5000}});
  // It has a real history with a repetition that could be placed, so only its status can be the
  // reason for leaving it out.
  const int32_t deleted = withHistory({{2, 0, 7}});
  TItemInfo info = c.Db.GetItemInfo(deleted);
  info.Status = esDeleted;
  c.Db.SetItemInfo(deleted, info);
  // Never given a history, so this one tests the other reason for passing an element over.
  const int32_t none = c.AddElement(etItem, 1);

  // The repetition history stays open across all reads and is closed once after the last.
  bool opened = false;
  c.Db.OpenRepHist(opened);
  TRepetitionsReader reader(c.Db, {a, none, deleted, b});
  std::vector<TRepetitionDot> dots;
  ASSERT_TRUE(reader.ReadNext(dots));
  // Of the three records of a, the first repetition yields no dot.
  EXPECT_EQ(dots.size(), 2u);
  // The elements none and deleted still count as read: the call succeeds and clears the dots left
  // from a.
  for (int k = 0; k < 2; ++k) ASSERT_TRUE(reader.ReadNext(dots));
  EXPECT_TRUE(dots.empty()) << "deleted";
  ASSERT_TRUE(reader.ReadNext(dots));
  EXPECT_EQ(reader.Processed(), 4);
  // All four are used up, so only the fifth call reports the end.
  EXPECT_FALSE(reader.ReadNext(dots));
  c.Db.CloseRepHist(opened);
  const TRepetitionTables& t = reader.Tables();
  EXPECT_EQ(t.RepCount[0][2], 2);
  // The mean of 3 from a and 5 from b; the 7 of the deleted element would have changed it.
  EXPECT_DOUBLE_EQ(t.RepAverage[0][2], 4);
  EXPECT_EQ(t.RepCount[0][3], 1);
  EXPECT_EQ(t.RepCount[10][3], 1) << "14 lapses count as 10";
  // The interval of 5000 was cut to the limit before it was averaged.
  EXPECT_DOUBLE_EQ(t.RepAverage[10][3], 3000);
  EXPECT_EQ(t.RepCount[0][1], 0) << "first repetitions are left out";

  // Drawn: the frame, the dots and the curve of no lapses in black.
  QImage image(415, 338, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter canvas(&image);
  DrawRepetitionsFrame(canvas, image.size());
  // Repetition 2 at interval 4 is the average checked above and falls on (42, 256). The pixel is
  // read before and after the curves are drawn, to show that they coloured it.
  const QPoint at = PlotPosition(image.size(), 2, 4);
  EXPECT_EQ(image.pixelColor(at), Lime);
  // Repetition 3 has a single count, so a threshold of 1 is needed for the curve to have a second
  // point to run to.
  DrawRepetitionCurves(canvas, image.size(), t, 1);
  canvas.end();
  EXPECT_EQ(image.pixelColor(at), QColor(Qt::black)) << "the curve of no lapses passes the average of repetition 2";
}

}  // namespace
}  // namespace kv
