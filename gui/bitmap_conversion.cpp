/*
 * Turns a bitmap file into a JPEG, PNG or GIF file, starting from the switch in
 * ConvertBitmapWithQt. Each format loads the bitmap through LoadBitmap. For JPEG and PNG, Qt
 * encodes the picture in memory and ReplaceFile then puts the bytes in place. GIF goes through
 * giflib, which wants one palette index per pixel, so WriteGif first tries for an exact palette
 * and quantizes the colours only when that fails.
 */
#include "gui/bitmap_conversion.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdio>
#include <memory>
#include <unordered_map>
#include <stdexcept>
#include <vector>

#include "platform/atomic_replace.h"
#include "platform/paths.h"

namespace kv {

namespace {

QString NativeName(const std::string& stored) { return QString::fromStdString(FindExistingPath(stored).string()); }

QImage LoadBitmap(const std::string& bitmapFile) {
  QImage image;
  if (!image.load(NativeName(bitmapFile))) throw std::runtime_error("Cannot read bitmap " + bitmapFile);
  return image;
}

// The target is replaced whole, so that a failed conversion leaves the file
// there was.
void Save(const QImage& image, const std::string& targetFile, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format, quality))
    throw std::runtime_error("Cannot write " + std::string(format) + " file " + targetFile);
  ReplaceFile(FindExistingPath(targetFile), bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string GifError(int code) {
  // GifErrorString gives null for a code it does not know; the bare number is reported then.
  const char* text = GifErrorString(code);
  return text ? text : "error " + std::to_string(code);
}

// Fills palette and indexed when the RGB888 image has at most 256 colours.
bool ExactPalette(const QImage& image, std::vector<GifColorType>& palette, std::vector<GifByteType>& indexed) {
  // Maps each packed colour to its palette entry, numbered in order of first appearance. The
  // caller sizes palette to 256 and indexed to one entry per pixel; after a false return both are
  // partly filled and must be filled anew.
  std::unordered_map<uint32_t, GifByteType> index;
  size_t i = 0;
  for (int y = 0; y < image.height(); ++y) {
    // QImage pads rows to a multiple of four bytes (3 pixels take 12 bytes, not 9), so each row is
    // fetched by itself while i runs on without gaps.
    const uchar* line = image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x, ++i) {
      const uint32_t rgb = uint32_t(line[3 * x]) << 16 | uint32_t(line[3 * x + 1]) << 8 | line[3 * x + 2];
      auto it = index.find(rgb);
      if (it == index.end()) {
        // The 257th distinct colour ends the search. Testing before the cast keeps n within 0 to
        // 255, so it fits a byte.
        if (index.size() == 256) return false;
        const auto n = static_cast<GifByteType>(index.size());
        palette[n] = {line[3 * x], line[3 * x + 1], line[3 * x + 2]};
        it = index.emplace(rgb, n).first;
      }
      indexed[i] = it->second;
    }
  }
  return true;
}

// Closes the GIF when an exception unwinds WriteGif; a deleter cannot report the error, so it is
// dropped.
struct TGifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};

void WriteGif(const std::string& bitmapFile, const std::string& targetFile) {
  // RGB888 fixes three bytes per pixel in the order red, green, blue, which the 3 * x indexing
  // here and in ExactPalette relies on.
  const QImage image = LoadBitmap(bitmapFile).convertToFormat(QImage::Format_RGB888);
  const int width = image.width(), height = image.height();
  const size_t pixels = size_t(width) * size_t(height);
  if (pixels == 0) throw std::runtime_error("Cannot convert an empty bitmap " + bitmapFile);

  // A picture of at most 256 colours keeps them exactly; a richer one gets a
  // palette chosen by median cut.
  std::vector<GifColorType> palette(256);
  std::vector<GifByteType> indexed(pixels);
  if (!ExactPalette(image, palette, indexed)) {
    std::vector<GifByteType> red(pixels), green(pixels), blue(pixels);
    for (int y = 0; y < height; ++y) {
      const uchar* line = image.constScanLine(y);
      for (int x = 0; x < width; ++x) {
        const size_t i = size_t(y) * width + x;
        red[i] = line[3 * x];
        green[i] = line[3 * x + 1];
        blue[i] = line[3 * x + 2];
      }
    }
    int colours = 256;
    if (GifQuantizeBuffer(width, height, &colours, red.data(), green.data(), blue.data(), indexed.data(),
                          palette.data()) != GIF_OK)
      throw std::runtime_error("Cannot reduce the colours of " + bitmapFile);
  }
  // giflib accepts only a power of two as map size, so all 256 entries are passed even when fewer
  // are used.
  std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(256, palette.data()),
                                                                 GifFreeMapObject);
  if (!map) throw std::bad_alloc();

  const std::string target = FindExistingPath(targetFile).string();
  int error = 0;
  std::unique_ptr<GifFileType, TGifCloser> gif(EGifOpenFileName(target.c_str(), false, &error));
  if (!gif) throw std::runtime_error("Cannot write GIF file " + targetFile + ": " + GifError(error));
  bool ok = EGifPutScreenDesc(gif.get(), width, height, 8, 0, map.get()) == GIF_OK &&
            EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < height; ++y) ok = EGifPutLine(gif.get(), &indexed[size_t(y) * width], width) == GIF_OK;
  // Closing frees the structure, so its error code is copied first.
  const int writeError = gif->Error;
  // Released so that the deleter does not close the file a second time.
  GifFileType* raw = gif.release();
  // The close stands before && so that it runs even after a failed write.
  ok = EGifCloseFile(raw, &error) == GIF_OK && ok;
  if (!ok) {
    std::remove(target.c_str());  // no half-written picture stays behind
    throw std::runtime_error("Cannot write GIF file " + targetFile + ": " + GifError(writeError ? writeError : error));
  }
}

}  // namespace

void ConvertBitmapWithQt(const std::string& bitmapFile, const std::string& targetFile, TPictureFormat format) {
  switch (format) {
    case TPictureFormat::Jpeg:
      Save(LoadBitmap(bitmapFile), targetFile, "JPG", 80);
      return;
    case TPictureFormat::Png:
      Save(LoadBitmap(bitmapFile), targetFile, "PNG", -1);
      return;
    case TPictureFormat::Gif:
      WriteGif(bitmapFile, targetFile);
      return;
  }
}

}  // namespace kv
