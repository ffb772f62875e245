#include "foundation/ui/image_status_frame.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

namespace kv {
namespace {

const QRgb kLime = qRgb(0, 255, 0);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// The frame runs from (1, 1) to (width - 4, height - 4), 4 pixels wide,
// centred on that outline: the corners and edge midpoints carry the colour,
// the inside and the outer margin keep the picture.
void ExpectFrame(const QImage& image, QRgb colour) {
  const int w = image.width(), h = image.height();
  for (QPoint p : {QPoint(1, 1), QPoint(w / 2, 1), QPoint(1, h / 2), QPoint(w - 5, h - 5), QPoint(w / 2, h - 5),
                   QPoint(w - 5, h / 2), QPoint(2, 2)})
    EXPECT_EQ(image.pixel(p), colour) << p.x() << "," << p.y();
  for (QPoint p : {QPoint(w / 2, h / 2), QPoint(6, 6), QPoint(w - 1, h - 1), QPoint(w - 2, h / 2)})
    EXPECT_EQ(image.pixel(p), kBlue) << p.x() << "," << p.y();
}

QImage Blue(QImage::Format format = QImage::Format_RGB32) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(kBlue);
  return image.convertToFormat(format);
}

TEST(ImageStatusFrame, LimeWhenOkRedOtherwise) {
  QImage ok = Blue();
  DrawImageStatusFrame(ok, false, true);
  ExpectFrame(ok, kLime);
  QImage wrong = Blue();
  DrawImageStatusFrame(wrong, false, false);
  ExpectFrame(wrong, kRed);
}

TEST(ImageStatusFrame, SuppressedFrameLeavesThePicture) {
  QImage image = Blue();
  DrawImageStatusFrame(image, true, false);
  EXPECT_EQ(image, Blue());
  QImage none;
  DrawImageStatusFrame(none, false, true);
  EXPECT_TRUE(none.isNull());
}

TEST(ImageStatusFrame, PixmapsAndPalettePictures) {
  QPixmap pixmap = QPixmap::fromImage(Blue());
  DrawImageStatusFrame(pixmap, false, true);
  ExpectFrame(pixmap.toImage().convertToFormat(QImage::Format_RGB32), kLime);
  // A painter cannot draw on an indexed image as it is.
  QImage indexed = Blue(QImage::Format_Indexed8);
  ASSERT_EQ(indexed.format(), QImage::Format_Indexed8);
  DrawImageStatusFrame(indexed, false, false);
  ExpectFrame(indexed, kRed);
}

}  // namespace
}  // namespace kv
