#pragma once
// The drags of components within the program: a component tool of the main
// window's Compose toolbar and the component its clipbox holds, both dropped
// on the element window, and a component of the shown element Shift-dragged
// onto the clipbox. Their data never leaves the program: a drop whose data
// is not a TComponentDragData (another program's drag of the same format)
// is refused.
#include <QMimeData>
#include <cstdint>
#include <functional>

class QDrag;
class QWidget;

namespace kv {

enum class TComponentDragKind : uint8_t {
  Tool,       // a Compose toolbar button: draws a new component of its type
  ClipBox,    // the clipbox's button: a copy of the component it holds
  Component,  // a component of the shown element, on its way to the clipbox
};

class TComponentDragData final : public QMimeData {
 public:
  TComponentDragData(TComponentDragKind kind, uint8_t type, int32_t element);
  const TComponentDragKind Kind;
  const uint8_t Type;      // the tool's TComponentType
  const int32_t Element;   // the element whose component is dragged
};

// The program's own drag data, or nullptr for any other data.
const TComponentDragData* ComponentDragOf(const QMimeData* data);

// Drags the data from source at once, without the usual distance, until
// the mouse button is released; the drag takes the data. What the target
// did with it: Qt::IgnoreAction when nothing took it. A drag run by a
// test's runner counts as taken: the runner lets the data go itself.
Qt::DropAction StartComponentDrag(QWidget* source, TComponentDragData* data);

// How a started drag runs: when empty, the window system's drag
// (QDrag::exec). Tests put a runner of their own here that drops the data
// where they want.
extern std::function<void(QDrag&)> ComponentDragRunner;

}  // namespace kv
