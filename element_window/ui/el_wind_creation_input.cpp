// Creation mode in the element window: a component tool dropped on the
// component area, the mouse drawing the new component, the click that ends
// it.
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include "element_window/component_drawing.h"
#include "element_window/ui/el_wind_form.h"

namespace kv {

void TElWindForm::SetCreationCursor(bool on) {
  area_->setMouseTracking(on);
  if (on) area_->setCursor(Qt::CrossCursor);
  else area_->unsetCursor();
}

bool TElWindForm::CreationEvent(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || (widget != area_ && !area_->isAncestorOf(widget))) return false;
  const auto inArea = [&](QPointF at) { return widget->mapTo(area_, at.toPoint()); };
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!drag->mimeData()->hasFormat(ComponentToolMimeType)) return false;
      const QPoint at = inArea(drag->position());
      engine_->ShowCursorPosition(at.x(), at.y());
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QByteArray tool = drop->mimeData()->data(ComponentToolMimeType);
      if (tool.size() != 1) return false;
      const QPoint at = inArea(drop->position());
      engine_->StartCreation(static_cast<uint8_t>(tool[0]), at.x(), at.y());
      drop->acceptProposedAction();
      return true;
    }
    case QEvent::MouseMove: {
      if (!engine_->Creating) return false;
      const QPoint at = inArea(static_cast<QMouseEvent*>(event)->position());
      engine_->DragComponent(at.x(), at.y());
      return true;
    }
    case QEvent::MouseButtonPress: {
      if (!engine_->Creating) return false;
      const QPoint at = inArea(static_cast<QMouseEvent*>(event)->position());
      engine_->CreateComponentFromDrag(at.x(), at.y());
      return true;
    }
    default: return false;
  }
}

void TElWindForm::PaintCreationLine(QPainter& painter) {
  const TElWind& w = *engine_;
  if (w.CreateSource != ctDownLine && w.CreateSource != ctUpLine) return;
  painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
  painter.drawLine(w.CreateStartX, w.CreateStartY, w.CreateCurrentX, w.CreateCurrentY);
}

}  // namespace kv
