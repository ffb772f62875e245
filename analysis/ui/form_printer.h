#pragma once
// Printing the image of a window: the print dialog and the printer in the
// program, a recording printer in tests.
#include <string>

#include "foundation/seam.h"

class QImage;

namespace kv {

class IFormPrinter {
 public:
  virtual ~IFormPrinter() = default;
  // Asks for the printer and prints the image scaled to the page; false
  // when cancelled.
  virtual bool PrintImage(const QImage& image, const std::string& title) = 0;
};

extern TSeam<IFormPrinter> FormPrinterSeam;

}  // namespace kv
