#pragma once
// Converting a bitmap file into the compressed formats of image members. The
// conversions raise std::runtime_error when the bitmap cannot be read or the
// target cannot be written; their callers report it.
#include <string>

namespace kv {

// JPEG at compression quality 80.
void BmpToJpeg(const std::string& bitmapFile, const std::string& targetFile);
// GIF with a palette of at most 256 colours chosen for the picture.
void BmpToGif(const std::string& bitmapFile, const std::string& targetFile);
void BmpToPng(const std::string& bitmapFile, const std::string& targetFile);

}  // namespace kv
