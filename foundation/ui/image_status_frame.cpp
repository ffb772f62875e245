#include "foundation/ui/image_status_frame.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace kv {

namespace {

void DrawFrame(QPaintDevice& device, int width, int height, bool ok) {
  QPainter painter(&device);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ok ? QColor(0, 255, 0) : QColor(255, 0, 0), 4));
  // The right and bottom coordinates are exclusive, as the frame's corners
  // are given.
  painter.drawRect(QRect(QPoint(1, 1), QPoint(width - 5, height - 5)));
}

}  // namespace

void DrawImageStatusFrame(QImage& picture, bool suppressFrame, bool ok) {
  if (suppressFrame || picture.isNull()) return;
  // A painter cannot draw on palette or one-bit images.
  if (picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Mono ||
      picture.format() == QImage::Format_MonoLSB)
    picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  DrawFrame(picture, picture.width(), picture.height(), ok);
}

void DrawImageStatusFrame(QPixmap& picture, bool suppressFrame, bool ok) {
  if (suppressFrame || picture.isNull()) return;
  DrawFrame(picture, picture.width(), picture.height(), ok);
}

}  // namespace kv
