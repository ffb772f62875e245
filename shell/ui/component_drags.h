#pragma once
// The drags of components that start or end at the main window: a press on
// a Compose toolbar button drags its component tool onto the element window
// at once (let go on the button itself, the button adds its component as
// its menu entry does), a press on the clipbox's button drags a copy of the component it
// holds there (Ctrl+click still empties it), and a component Shift-dragged
// out of the element window is dropped on the clipbox's button, which puts
// it into the clipbox.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>

class QEvent;
class QToolBar;
class QWidget;

namespace kv {

class TComponentDrags final : public QObject {
 public:
  // actions: the Actions toolbar, which takes the drop on the clipbox's
  // button.
  explicit TComponentDrags(QToolBar* actions);
  // A Compose toolbar button that drags a tool of the component type.
  void WatchTool(QWidget* button, uint8_t type);
  void WatchClipBox(QWidget* button);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool ClipBoxDrop(QEvent* event);
  QToolBar* actions_;
  QPointer<QWidget> clipBox_;
  std::map<const QObject*, uint8_t> tools_;
};

}  // namespace kv
