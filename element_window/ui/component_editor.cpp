/*
 * Lays a bordered frame over a component while it is edited or dragged, with a memo made in the
 * constructor or a control adopted from the component's viewer inside it. SetTag has to come
 * before ApplyState, which refuses component 0. ApplyState decides colours, typing and whether the
 * mouse passes through to the frame. The mouse handlers then change just the frame's geometry,
 * resizeEvent refits the content, and the release reports the result to the window through
 * FrameMoved.
 */
#include "element_window/ui/component_editor.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "collection/database.h"
#include "element_window/el_wind.h"
#include "element_window/mode_rules.h"
#include "element_window/ui/component_viewers.h"
#include "element_window/ui/text_viewers.h"
#include "foundation/errors.h"

namespace kv {

namespace {

// For the other types memo_ and memoText_ stay null, which the methods below test instead of the
// type.
bool HasMemo(uint8_t type) { return type == ctText || type == ctSpell || type == ctSound; }

// Text edits paint their background with Base and plain widgets with Window, so both roles are
// set.
void SetBackground(QWidget* widget, TColor color) {
  QPalette p = widget->palette();
  p.setColor(QPalette::Window, ToQColor(color));
  p.setColor(QPalette::Base, ToQColor(color));
  widget->setPalette(p);
  widget->setAutoFillBackground(true);
}

}  // namespace

TComponentEditor::TComponentEditor(TElWind& window, QWidget* area, uint8_t type)
    : QFrame(area), w_(window), type_(type) {
  setObjectName(QStringLiteral("ComponentEditor"));
  setMouseTracking(true);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  SetBackground(this, clWhite);
  if (HasMemo(type)) {
    memo_ = new QPlainTextEdit(this);
    memo_->setFrameShape(QFrame::NoFrame);
    memo_->setObjectName(QStringLiteral("Memo"));
    // The document is given a raw pointer to the view. Members are destroyed in reverse order, so
    // the document goes before the view, and both before the memo, which is a child of the frame.
    memoView_ = std::make_unique<TEditDocumentView<QPlainTextEdit>>(memo_);
    memoText_ = std::make_unique<TPlainTextDocument>(memo_->document());
    memoText_->AttachView(memoView_.get());
    memo_->installEventFilter(this);
  }
  hide();
}

// Sees the memo's keys before the memo does; returning true keeps the key from it.
bool TComponentEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::AltModifier) {
      memo_->undo();
      return true;
    }
    if (PassEnterOnSelection(memo_, key, memo_->textCursor().hasSelection())) return true;
  }
  return QFrame::eventFilter(watched, event);
}

// Also tags the children present now, such as the memo; a control that moves in later is tagged by
// Adopt.
void TComponentEditor::SetTag(int component) {
  compNo_ = component;
  SetComponentOfWidget(this, component);
}

void TComponentEditor::SetBounds(const TRect& bounds) {
  setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

TRect TComponentEditor::Bounds() const { return {x(), y(), width(), height()}; }

bool TComponentEditor::TakeFocus() {
  QWidget* target = memo_ ? static_cast<QWidget*>(memo_) : object_.data();
  if (!target || !isVisible()) return false;
  // An empty text says how the next one is reached, where a newcomer looks
  // while typing.
  const QString hint = w_.GetComponentNo() > 1 && w_.ComponentsSelectable()
                          ? QStringLiteral("Tab: next component, Shift+Tab: previous")
                          : QString();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) plain->setPlaceholderText(hint);
  else if (auto* rich = qobject_cast<QTextEdit*>(target)) rich->setPlaceholderText(hint);
  target->setFocus();
  return true;
}

std::string TComponentEditor::Text() const { return memoText_ ? memoText_->PlainText() : std::string(); }

void TComponentEditor::SetText(const std::string& text) {
  if (memoText_) memoText_->SetPlainText(text);
}

void TComponentEditor::SetTextFont(const TFont& font) {
  if (memo_) ApplyWidgetFont(memo_, font);
}

void TComponentEditor::SetTextColor(TColor color) {
  if (memo_) SetBackground(memo_, color);
}

void TComponentEditor::Adopt(QWidget* control) {
  // A QPointer, so it turns null by itself if the viewer deletes its control while it is in the
  // frame.
  object_ = control;
  control->setParent(this);
  SetComponentOfWidget(control, compNo_);
  FitContent();
  // setParent hides a widget, so it has to be shown again.
  control->show();
}

// Just forgets the control; TComponentViewer::MoveToFrame puts it back into the component area.
void TComponentEditor::Release(QWidget* control) {
  if (object_ == control) object_ = nullptr;
}

// A frame of 208x108 leaves 200x100 at (4, 4), the component's own size.
void TComponentEditor::FitContent() {
  const QRect inside = rect().adjusted(Border, Border, -Border, -Border);
  if (memo_) memo_->setGeometry(inside);
  if (object_) object_->setGeometry(inside);
}

void TComponentEditor::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  FitContent();
}

void TComponentEditor::SetFrameColor(uint8_t state) {
  TColor color = clBtnFace;
  if (state == emDragging) color = clBtnShadow;
  else if (state == emEditing && !HasMemo(type_)) color = clWindow;
  SetBackground(this, color);
  if (memo_) SetBackground(memo_, color);
}

// SetFrameColor paints the memo as well, so it runs first and the component's own colour is laid
// over it further down. An exception is shown to the user and goes no further; state_ already
// holds the new state by then.
void TComponentEditor::ApplyState(uint8_t state) {
  if (compNo_ == 0) {
    ShowError("State cannot be changed on an uninitialized Editor #0");
    return;
  }
  try {
    state_ = state;
    SetFrameColor(state);
    const bool dragging = state == emDragging;
    // While dragging, the inside of the frame is its caption: the controls
    // in it let the mouse through to the frame.
    for (QWidget* inside : {static_cast<QWidget*>(memo_), object_.data()})
      if (inside) {
        inside->setAttribute(Qt::WA_TransparentForMouseEvents, dragging);
        inside->setEnabled(!dragging);
      }
    if (memo_) {
      const bool readOnly = FrameMemoReadOnly(type_, state, CollectionAccess,
                                              w_.ComponentData->GetComponentHyperlink(compNo_) != 0,
                                              w_.Db().Settings.EditOnClick);
      if (memoText_) {
        // A text shown simplified takes no typing; the person entering
        // editing is told.
        memoText_->SetViewReadOnly(readOnly);
        memoText_->RefuseEditing(state == emEditing && !readOnly);
      } else {
        memo_->setReadOnly(readOnly);
      }
      SetBackground(memo_, dragging ? clBtnShadow : w_.GetComponentColor(compNo_));
    }
    if (object_) {
      // Players, OLE objects and HTML documents give way to the frame
      // while it is dragged.
      if (type_ == ctHTML || type_ == ctOLE || type_ == ctVideo) object_->setVisible(!dragging);
      if (type_ == ctImage || type_ == ctOLE) SetBackground(this, dragging ? clBtnShadow : clBtnFace);
      if (type_ >= ctEllipse && type_ <= ctRRect && w_.Viewers[compNo_])
        w_.Viewers[compNo_]->ApplyColor(dragging ? clBtnShadow : w_.GetComponentColor(compNo_));
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set the state of component #" + std::to_string(compNo_), e);
  }
}

// The bits combine at the corners: in a frame of 208x108 the point (2, 105) gives eLeft | eBottom,
// 9. The inside gives 0.
int TComponentEditor::EdgesAt(const QPoint& at) const {
  int edges = 0;
  if (at.x() < Border) edges |= eLeft;
  if (at.x() >= width() - Border) edges |= eRight;
  if (at.y() < Border) edges |= eTop;
  if (at.y() >= height() - Border) edges |= eBottom;
  return edges;
}

void TComponentEditor::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QFrame::mousePressEvent(event);
    return;
  }
  edges_ = EdgesAt(event->position().toPoint());
  // A press on the border sizes the frame in any state; a press inside moves it in dragging state
  // alone.
  dragging_ = edges_ != 0 || state_ == emDragging;
  // Kept in screen coordinates, since the frame moves under the mouse and positions relative to it
  // would shift along.
  pressedAt_ = event->globalPosition().toPoint();
  startGeometry_ = geometry();
  if (dragging_ && compNo_ != w_.CurrentComponent) w_.SetCurrentComponent(compNo_);
  event->accept();
}

void TComponentEditor::mouseMoveEvent(QMouseEvent* event) {
  // Mouse tracking is on, so moves arrive without a button pressed; they just choose the cursor
  // for the edge or corner below it.
  if (!dragging_) {
    const int edges = EdgesAt(event->position().toPoint());
    if ((edges & (eLeft | eRight)) && (edges & (eTop | eBottom)))
      setCursor((edges == (eLeft | eTop) || edges == (eRight | eBottom)) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    else if (edges & (eLeft | eRight)) setCursor(Qt::SizeHorCursor);
    else if (edges & (eTop | eBottom)) setCursor(Qt::SizeVerCursor);
    else setCursor(state_ == emDragging ? Qt::SizeAllCursor : Qt::ArrowCursor);
    return;
  }
  // Measured from the press and applied to the starting geometry, not to the last move, so a frame
  // stopped by a limit follows the mouse again exactly where it left it.
  const QPoint d = event->globalPosition().toPoint() - pressedAt_;
  QRect g = startGeometry_;
  // QRect's right is left + width - 1, so a distance of 12 keeps the width at 13 or more. With
  // left 20 and right 119, pulling the left edge 200 to the right stops at 107.
  constexpr int minimum = 2 * Border + 4;
  // The component's left and top edges stay at 0 or beyond: one pushed
  // further would lie out of reach.
  if (edges_ == 0) {
    g.translate(d);
    g.moveTo(std::max(g.left(), -Border), std::max(g.top(), -Border));
  } else {
    // The inner max keeps the upper limit from falling below -Border, as std::clamp is undefined
    // when its limits cross.
    if (edges_ & eLeft) g.setLeft(std::clamp(g.left() + d.x(), -Border, std::max(g.right() - minimum, -Border)));
    if (edges_ & eRight) g.setRight(std::max(g.right() + d.x(), g.left() + minimum));
    if (edges_ & eTop) g.setTop(std::clamp(g.top() + d.y(), -Border, std::max(g.bottom() - minimum, -Border)));
    if (edges_ & eBottom) g.setBottom(std::max(g.bottom() + d.y(), g.top() + minimum));
  }
  setGeometry(g);
}

void TComponentEditor::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_) {
    QFrame::mouseReleaseEvent(event);
    return;
  }
  dragging_ = false;
  // A click that changes nothing is not reported as a move.
  if (geometry() != startGeometry_) w_.FrameMoved(compNo_);
}

}  // namespace kv
