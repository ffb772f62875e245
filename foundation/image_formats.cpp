/*
 * Each conversion is one call through GuiSeam, differing only in the format passed, so GuiSeam
 * must be set beforehand; nothing is caught here, and exceptions reach the caller.
 */
#include "foundation/image_formats.h"

#include "foundation/gui_services.h"

namespace kv {

void BmpToJpeg(const std::string& bitmapFile, const std::string& targetFile) {
  GuiSeam->ConvertBitmap(bitmapFile, targetFile, TPictureFormat::Jpeg);
}

void BmpToGif(const std::string& bitmapFile, const std::string& targetFile) {
  GuiSeam->ConvertBitmap(bitmapFile, targetFile, TPictureFormat::Gif);
}

void BmpToPng(const std::string& bitmapFile, const std::string& targetFile) {
  GuiSeam->ConvertBitmap(bitmapFile, targetFile, TPictureFormat::Png);
}

}  // namespace kv
