#include "element_window/ui/component_drag.h"

#include <QDrag>
#include <QWidget>

namespace kv {

namespace {
// The format the window system sees; the data itself is the object.
constexpr char ComponentDragMimeType[] = "application/x-kelvandor-component";
}  // namespace

std::function<void(QDrag&)> ComponentDragRunner;

TComponentDragData::TComponentDragData(TComponentDragKind kind, uint8_t type, int32_t element)
    : Kind(kind), Type(type), Element(element) {
  setData(ComponentDragMimeType, QByteArray(1, static_cast<char>(kind)));
}

const TComponentDragData* ComponentDragOf(const QMimeData* data) {
  return dynamic_cast<const TComponentDragData*>(data);
}

Qt::DropAction StartComponentDrag(QWidget* source, TComponentDragData* data) {
  auto* drag = new QDrag(source);
  drag->setMimeData(data);
  if (ComponentDragRunner) {
    ComponentDragRunner(*drag);
    drag->deleteLater();
    return Qt::CopyAction;
  }
  // The drag deletes itself once it has ended.
  return drag->exec(Qt::CopyAction);
}

}  // namespace kv
