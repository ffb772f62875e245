#include "shell/ui/component_drags.h"

#include <QCursor>
#include <QDropEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "element_window/ui/component_drag.h"
#include "foundation/collection_access.h"
#include "foundation/element_window_services.h"
#include "foundation/shell_services.h"

namespace kv {

TComponentDrags::TComponentDrags(QToolBar* actions) : QObject(actions), actions_(actions) {
  actions_->setAcceptDrops(true);
  actions_->installEventFilter(this);
}

void TComponentDrags::WatchTool(QWidget* button, uint8_t type) {
  tools_[button] = type;
  button->installEventFilter(this);
}

void TComponentDrags::WatchClipBox(QWidget* button) {
  clipBox_ = button;
  button->installEventFilter(this);
}

bool TComponentDrags::eventFilter(QObject* watched, QEvent* event) {
  if (watched == actions_) return ClipBoxDrop(event);
  if (event->type() != QEvent::MouseButtonPress) return false;
  const auto* press = static_cast<QMouseEvent*>(event);
  auto* button = qobject_cast<QWidget*>(watched);
  if (press->button() != Qt::LeftButton || !button || !button->isEnabled()) return false;
  if (const auto tool = tools_.find(watched); tool != tools_.end()) {
    // Let go where it was pressed, on the button (a plain click), the tool
    // adds its component at a free place, as the menu entry does.
    if (StartComponentDrag(button, new TComponentDragData(TComponentDragKind::Tool, tool->second, 0)) ==
            Qt::IgnoreAction &&
        button->rect().contains(button->mapFromGlobal(QCursor::pos())))
      if (auto* b = qobject_cast<QToolButton*>(button); b && b->defaultAction()) b->defaultAction()->trigger();
    return true;
  }
  // Ctrl+click empties the clipbox through the button's command.
  THeldComponent held;
  if (watched != clipBox_ || (press->modifiers() & Qt::ControlModifier) || !ShellSeam->HeldComponent(held))
    return false;
  StartComponentDrag(button, new TComponentDragData(TComponentDragKind::ClipBox, held.Type, 0));
  return true;
}

// The toolbar takes a component of the element window where the mouse is
// above the clipbox's button, from its left edge to its right one.
bool TComponentDrags::ClipBoxDrop(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  const TComponentDragData* data = ComponentDragOf(drop->mimeData());
  if (!data || data->Kind != TComponentDragKind::Component) return false;
  const int x = drop->position().toPoint().x();
  const QRect button = clipBox_ ? clipBox_->geometry() : QRect();
  const bool over = clipBox_ && clipBox_->isVisible() && x >= button.left() && x <= button.left() + button.width();
  if (CollectionAccess != amFullAccess || (type != QEvent::DragEnter && !over)) {
    drop->ignore();
    return true;
  }
  drop->acceptProposedAction();
  if (type != QEvent::Drop) return true;
  // Once the drag has ended (a full clipbox says so in a box), the element
  // window puts its current component, the one dragged, into the clipbox,
  // unless it has gone on to another element meanwhile.
  QTimer::singleShot(0, this, [element = data->Element] {
    if (element == ElementWindowSeam->ElementNo()) ElementWindowSeam->RunCommand(TElementCommand::MoveToClipBox);
  });
  return true;
}

}  // namespace kv
