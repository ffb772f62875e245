// Creation mode in the element window: a component tool dropped on the
// component area, the mouse drawing the new component, the click that ends
// it; and the component clipbox's component dropped there.
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "element_window/component_drawing.h"
#include "element_window/ui/component_drag.h"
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
  // A component tool or the clipbox's component, while the element may
  // take it.
  const auto dropped = [&](const QDropEvent* drop) -> const TComponentDragData* {
    const TComponentDragData* data = ComponentDragOf(drop->mimeData());
    const bool ours = data && (data->Kind == TComponentDragKind::Tool || data->Kind == TComponentDragKind::ClipBox);
    return ours && engine_->MayDropComponent() ? data : nullptr;
  };
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!dropped(drag)) return false;
      const QPoint at = inArea(drag->position());
      engine_->ShowCursorPosition(at.x(), at.y());
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const TComponentDragData* data = dropped(drop);
      if (!data) return false;
      const QPoint at = inArea(drop->position());
      drop->acceptProposedAction();
      if (data->Kind == TComponentDragKind::Tool) {
        engine_->StartCreation(data->Type, at.x(), at.y());
        return true;
      }
      // The copy may ask what to change: once the drag has ended, on the
      // element it was dropped on.
      const int32_t element = engine_->ElementNo;
      QTimer::singleShot(0, this, [this, element, at] {
        if (engine_->ElementNo == element) engine_->DropClipBoxComponent(at.x(), at.y());
      });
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
