#pragma once
// Bitmaps converted with Qt's image readers and writers (JPEG at quality 80,
// PNG) and giflib (GIF with a palette of at most 256 colours chosen for the
// picture). Raises std::runtime_error when the bitmap cannot be read or the
// target cannot be written; a failed conversion leaves the target there was.
#include <string>

#include "foundation/gui_services.h"

namespace kv {

void ConvertBitmapWithQt(const std::string& bitmapFile, const std::string& targetFile, TPictureFormat format);

}  // namespace kv
