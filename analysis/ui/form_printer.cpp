/*
 * Paints the image at the top left of one page after the dialog is accepted; the seam starts out
 * pointing at this printer.
 */
#include "analysis/ui/form_printer.h"

#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace kv {

namespace {

class TQtFormPrinter final : public IFormPrinter {
 public:
  bool PrintImage(const QImage& image, const std::string& title) override {
    QPrinter printer;
    printer.setDocName(QString::fromStdString(title));
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted) return false;
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    // An image of 1000x500 on a page of 2000x3000 becomes 2000x1000, so small images are enlarged
    // too.
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(page.topLeft(), size), image);
    return true;
  }
};

TQtFormPrinter QtFormPrinter;

}  // namespace

TSeam<IFormPrinter> FormPrinterSeam(&QtFormPrinter);

}  // namespace kv
