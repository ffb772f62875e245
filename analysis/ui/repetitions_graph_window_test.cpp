// The repetitions graph window: it reads its set from a timer, shows the
// dots and curves, and Close stops the reading.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "analysis/graph2d.h"
#include "analysis/ui/analysis_paint_box.h"
#include "analysis/ui/repetitions_graph_window.h"
#include "collection/item_info.h"
#include "collection/repetition_record.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

// Elements with two repetitions each: the second after 6 days.
std::vector<int32_t> RepeatedElements(testing::TScratchCollection& c, int count) {
  std::vector<int32_t> elements;
  bool opened = false;
  c.Db.OpenRepHist(opened);
  for (int k = 0; k < count; ++k) {
    const int32_t e = c.AddElement(etItem, 1);
    int32_t head = 0;
    for (int r = 1; r <= 2; ++r) {
      TRepetitionRecord rec{};
      rec.Element = e;
      rec.Repetition = static_cast<uint8_t>(r);
      rec.Interval = static_cast<uint16_t>(r == 1 ? 0 : 6);
      rec.Grade = 4;
      c.Db.AddRepetitionRecord(rec, head);
    }
    TItemInfo info = c.Db.GetItemInfo(e);
    info.HistoryHead = head;
    c.Db.SetItemInfo(e, info);
    elements.push_back(e);
  }
  c.Db.CloseRepHist(opened);
  return elements;
}

TEST(RepetitionsGraphWindow, ReadsItsSetInTheBackgroundAndDrawsIt) {
  testing::TScratchCollection c;
  ASSERT_TRUE(c.Open());
  TRepGraphDlg dialog(c.Db, RepeatedElements(c, 30), nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Repetitions graph");
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Reader().Processed() == 30; }));
  EXPECT_EQ(dialog.Reader().Tables().RepCount[0][2], 30);
  QApplication::processEvents();
  if (const char* folder = std::getenv("KV_SCREENSHOTS"))
    dialog.grab().save(QString(folder) + "/repetitions_graph.png");
  const QImage image = dialog.PaintBox1->grab().toImage();
  const QPoint dot = PlotPosition(dialog.PaintBox1->size(), 2, 6);
  // The dot: a ring of black around the place of 6 days after repetition 1.
  int black = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) black += image.pixelColor(dot + QPoint(dx, dy)) == QColor(Qt::black);
  EXPECT_GE(black, 4);
  EXPECT_EQ(image.pixelColor(dot + QPoint(0, 12)), Lime);
  dialog.CloseBtn->click();
  EXPECT_FALSE(dialog.isVisible());
}

TEST(RepetitionsGraphWindow, CloseStopsTheReading) {
  testing::TScratchCollection c;
  ASSERT_TRUE(c.Open());
  TRepGraphDlg dialog(c.Db, RepeatedElements(c, 5), nullptr);
  dialog.show();
  // Closed before the timer's first turn: nothing more is read.
  dialog.CloseBtn->click();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.Stopped());
  EXPECT_EQ(dialog.Reader().Processed(), 0);
  // An empty set draws the frame alone.
  TRepGraphDlg empty(c.Db, {}, nullptr);
  empty.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&empty));
  const QImage image = empty.PaintBox1->grab().toImage();
  EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), Lime);
}

}  // namespace
}  // namespace kv
