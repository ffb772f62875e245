#pragma once
// Showing image files in an image control (a label holding a picture) by
// their format.
#include <string>

class QLabel;

namespace kv {

// Loads the file as the format code says (ExtensionToFileFormat): 1 GIF,
// 2 JPEG, 5 PNG; 0, 3 and 4 let the picture tell its own format; a code above
// 5 loads nothing. The control's picture is cleared first.
void LoadImageFile(QLabel* image, int formatCode, const std::string& path);
// Shows an existing, non-empty image file by the format of its extension;
// false (and the error "Wrong image file: ") for any other file.
bool ShowImageFile(QLabel* image, const std::string& path);
void ClearImage(QLabel* image);

}  // namespace kv
