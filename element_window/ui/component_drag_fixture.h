#pragma once
// Component drags in the window tests: the drag a press starts is caught,
// and its data let go over a point of a window as the window system does.
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QWidget>
#include <functional>

#include <gtest/gtest.h>

#include "element_window/ui/component_drag.h"

namespace kv::testing {

// The data let go at a point of the window: drag enter, move and drop sent
// to the widget there that takes drops (or the first such one above it).
// True when the widget took the drop.
inline bool DropOn(QWidget* window, QPoint at, const QMimeData& data) {
  QWidget* target = window->childAt(at);
  if (target == nullptr) target = window;
  while (!target->isWindow() && !target->acceptDrops()) target = target->parentWidget();
  if (!target->acceptDrops()) return false;
  const QPoint local = target->mapFrom(window, at);
  QDragEnterEvent enter(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  if (!move.isAccepted()) return false;
  QDropEvent drop(QPointF(local), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

// While it lives, each drag started goes to release with its data, in
// place of the window system's drag.
class TDragCatcher {
 public:
  explicit TDragCatcher(std::function<void(const TComponentDragData&)> release) : release_(std::move(release)) {
    ComponentDragRunner = [this](QDrag& drag) {
      ++Drags;
      const TComponentDragData* data = ComponentDragOf(drag.mimeData());
      ASSERT_NE(data, nullptr) << "a drag of the program's own data";
      release_(*data);
    };
  }
  ~TDragCatcher() { ComponentDragRunner = nullptr; }
  TDragCatcher(const TDragCatcher&) = delete;
  TDragCatcher& operator=(const TDragCatcher&) = delete;
  int Drags = 0;

 private:
  std::function<void(const TComponentDragData&)> release_;
};

}  // namespace kv::testing
