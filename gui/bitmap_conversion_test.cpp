/*
 * Runs the three bitmap conversions on pictures saved in a temporary folder and reads the results
 * back. A picture of few colours must survive PNG and GIF exactly, one of many colours may drift
 * within bounds in GIF, and unusable sources or targets must raise.
 */
#include "foundation/image_formats.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "testing/temp_folder.h"

namespace kv {
namespace {

// Four colour blocks: exact in every format but JPEG.
QImage Picture() {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  // Only the left half is painted, red in rows 0 to 9 and blue below; with the white right half
  // that makes three colours, so a GIF palette holds them exactly.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      if (x < 20) image.setPixel(x, y, y < 10 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
  return image;
}

TEST(ImageFormats, BitmapBecomesJpegPngAndGif) {
  TTempFolder folder;
  const std::string bmp = folder / "p.bmp";
  ASSERT_TRUE(Picture().save(QString::fromStdString(bmp), "BMP"));
  BmpToJpeg(bmp, folder / "p.jpg");
  BmpToPng(bmp, folder / "p.png");
  BmpToGif(bmp, folder / "p.gif");
  for (const char* name : {"p.png", "p.gif"}) {
    QImage back(QString::fromStdString(folder / name));
    ASSERT_EQ(back.size(), QSize(40, 20)) << name;
    EXPECT_EQ(back.pixel(5, 5), qRgb(255, 0, 0)) << name;
    EXPECT_EQ(back.pixel(5, 15), qRgb(0, 0, 255)) << name;
    EXPECT_EQ(back.pixel(30, 5), qRgb(255, 255, 255)) << name;
  }
  // The JPEG is written at quality 80.
  QByteArray expected;
  // The expected bytes come from the same saved bitmap and the same Qt encoder, so a different
  // quality would show up as a difference.
  QBuffer buffer(&expected);
  buffer.open(QIODevice::WriteOnly);
  QImage(QString::fromStdString(bmp)).save(&buffer, "JPG", 80);
  const std::string jpeg = TTempFolder::Read(folder / "p.jpg");
  EXPECT_EQ(jpeg, expected.toStdString());
}

TEST(ImageFormats, GifOfManyColoursGetsAPaletteCloseToThePicture) {
  TTempFolder folder;
  QImage image(64, 64, QImage::Format_RGB32);
  // Red and green encode x and y, so all 4096 pixels differ in colour; the largest value is 63 * 4
  // = 252, within a byte.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) image.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
  ASSERT_TRUE(image.save(QString::fromStdString(folder / "p.bmp"), "BMP"));
  BmpToGif(folder / "p.bmp", folder / "p.gif");
  QImage back(QString::fromStdString(folder / "p.gif"));
  ASSERT_EQ(back.size(), image.size());
  int worst = 0;
  // Sums 64 * 64 * 3 = 12288 channel differences. The division below drops the fraction, so an
  // average of 8.9 still counts as 8.
  long total = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const QRgb a = image.pixel(x, y), b = back.pixel(x, y);
      for (int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
        worst = std::max(worst, std::abs(d));
        total += std::abs(d);
      }
    }
  // 4096 colours in a palette of 256: close on average, never far off.
  EXPECT_LE(total / (64 * 64 * 3), 8);
  EXPECT_LE(worst, 64);
}

TEST(ImageFormats, FailuresRaiseAndLeaveNoTarget) {
  TTempFolder folder;
  const std::string bmp = folder / "p.bmp";
  ASSERT_TRUE(Picture().save(QString::fromStdString(bmp), "BMP"));
  TTempFolder::Write(folder.Path() / "broken.bmp", "not a picture");
  for (auto convert : {BmpToJpeg, BmpToPng, BmpToGif}) {
    // Three ways to fail: no source, a source that is not a picture, and a good source whose
    // target folder does not exist.
    EXPECT_THROW(convert(folder / "missing.bmp", folder / "out"), std::runtime_error);
    EXPECT_THROW(convert(folder / "broken.bmp", folder / "out"), std::runtime_error);
    EXPECT_THROW(convert(bmp, folder / "no/such/folder/out"), std::runtime_error);
  }
  // The converters share the name "out", so one check covers all six attempts with a bad source.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out"));
}

}  // namespace
}  // namespace kv
