/*
 * Loads pictures from disk into a label and reports failures in message boxes. ShowImageFile
 * checks the file first and turns its extension into the format code LoadImageFile works with,
 * which clears the label before it reads.
 */
#include "foundation/ui/image_control.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "foundation/cursor.h"
#include "foundation/errors.h"
#include "foundation/file_kinds.h"
#include "foundation/file_ops.h"
#include "foundation/path_texts.h"
#include "platform/paths.h"

namespace kv {

void ClearImage(QLabel* image) {
  try {
    image->clear();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot clear the image", e);
  }
}

void LoadImageFile(QLabel* image, int formatCode, const std::string& path) {
  TWaitCursor wait;
  ClearImage(image);
  // Comes after the clearing, so a code above 5 still leaves the label empty.
  if (formatCode > 5) return;
  // With a null format Qt works out the type itself; a named format makes the load fail on a file
  // of another type.
  const char* format = nullptr;  // the picture tells its own format
  if (formatCode == 1) format = "GIF";
  if (formatCode == 2) format = "JPG";
  if (formatCode == 5) format = "PNG";
  QImage picture;
  if (!picture.load(QString::fromStdString(FindExistingPath(path).string()), format)) {
    ShowError("Cannot load image file: " + path);
    return;
  }
  image->setPixmap(QPixmap::fromImage(picture));
}

bool ShowImageFile(QLabel* image, const std::string& path) {
  try {
    // Checked before the label is touched, so a missing or empty file leaves the old picture in
    // place.
    if (!FileExistsPlain(path) || StoredFileSize(path) == 0) {
      ShowError("Wrong image file: " + path);
      return false;
    }
    LoadImageFile(image, ExtensionToFileFormat(ExtractExtNoDot(path)), path);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot display image: " + path, e);
    return false;
  }
}

}  // namespace kv
