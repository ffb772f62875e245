#include "contents/ui/state_images.h"

#include <QPainter>
#include <QPixmap>

namespace kv {

namespace {

enum class TShape { Square, Circle, Triangle };

QIcon Draw(TShape shape, QColor fill) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(fill);
  switch (shape) {
    case TShape::Square: p.drawRect(2, 3, 11, 10); break;
    case TShape::Circle: p.drawEllipse(2, 2, 11, 11); break;
    case TShape::Triangle: p.drawPolygon(QPolygon({QPoint(8, 2), QPoint(14, 13), QPoint(2, 13)})); break;
  }
  return QIcon(pixmap);
}

}  // namespace

const std::vector<QIcon>& ItemImages() {
  // Items are squares, topics circles, tasks triangles; memorized elements
  // are coloured, pending ones pale, dismissed ones yellow.
  static const std::vector<QIcon> images = {
      QIcon(),
      Draw(TShape::Square, QColor(40, 90, 220)),    // 1 memorized item
      Draw(TShape::Square, QColor(220, 220, 220)),  // 2 pending item, or deleted
      Draw(TShape::Square, QColor(250, 230, 60)),   // 3 dismissed item
      Draw(TShape::Circle, QColor(40, 170, 70)),    // 4 memorized topic
      Draw(TShape::Circle, QColor(210, 240, 210)),  // 5 pending topic
      Draw(TShape::Circle, QColor(250, 230, 60)),   // 6 dismissed topic
      Draw(TShape::Triangle, QColor(220, 50, 50)),  // 7 task
  };
  return images;
}

std::vector<QVariant> ItemImageDecorations() {
  std::vector<QVariant> out;
  for (const QIcon& icon : ItemImages()) out.push_back(icon.isNull() ? QVariant() : QVariant(icon));
  return out;
}

}  // namespace kv
