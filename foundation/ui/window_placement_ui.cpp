#include "foundation/ui/window_placement_ui.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPoint>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <climits>

#include "foundation/collection_access.h"
#include "foundation/errors.h"
#include "foundation/frame_placement.h"
#include "foundation/ui/program_windows.h"
#include "foundation/window_placement.h"
#include "platform/ini_file.h"

namespace kv {

namespace {
int StateOf(const QWidget* form) {
  if (form->isMinimized()) return wsMinimized;
  if (form->isMaximized()) return wsMaximized;
  return wsNormal;
}

void ApplyState(QWidget* form, int state) {
  Qt::WindowStates s = form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == wsMinimized) s |= Qt::WindowMinimized;
  if (state == wsMaximized) s |= Qt::WindowMaximized;
  form->setWindowState(s);
}

// The available area of the screen the bounds open on: the screen under
// their centre, else the window's own.
QRect AvailableArea(const QWidget* form, const QRect& bounds) {
  QScreen* screen = QGuiApplication::screenAt(bounds.center());
  if (screen == nullptr) screen = form->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

// What the window's frame adds to its bounds; before the window manager has
// framed it, the system's caption and border sizes stand for it.
QSize FrameExtra(const QWidget* form) {
  const QSize known = form->frameGeometry().size() - form->size();
  if (known.width() > 0 || known.height() > 0 || form->windowFlags().testFlag(Qt::FramelessWindowHint)) return known;
  return {2 * std::max(FrameWidth, 0), std::max(CaptionHeight, 0) + 2 * std::max(FrameHeight, 0)};
}

bool Framed(const QWidget* form) { return form->frameGeometry().size() != form->size(); }

// The real window, for the frame placement.
class TQtFramedWindow final : public TFramedWindow {
 public:
  explicit TQtFramedWindow(QWidget* form) : form_(form) {}
  TFraming Framing() const override {
    if (form_->windowFlags().testFlag(Qt::FramelessWindowHint) ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
      return TFraming::NoFrame;
    if (Framed(form_)) return TFraming::Framed;
    return form_->testAttribute(Qt::WA_WState_Created) ? TFraming::Unframed : TFraming::NotMade;
  }
  TFrameOffset ClientOffset() const override {
    const QPoint o = form_->geometry().topLeft() - form_->frameGeometry().topLeft();
    return {o.x(), o.y()};
  }
  void Move(int left, int top) override {
    if (Framing() == TFraming::Unframed)
      form_->setGeometry(left, top, form_->width(), form_->height());
    else
      form_->move(left, top);
  }

 private:
  QWidget* form_;
};

// The margins of the frames seen so far, for every window of the program.
TFramePlacement& FramePlacement() {
  static TFramePlacement placement;
  return placement;
}

void NoteFrameOffset(QWidget* form) { FramePlacement().Note(TQtFramedWindow(form)); }

// Finishes the placement of a window placed before it was framed.
class TFramedPlacer final : public QObject {
 public:
  TFramedPlacer(QWidget* window, TPendingPlacement pending) : QObject(window), pending_(pending) {
    setObjectName(kName);
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this, window] {
      TQtFramedWindow w(window);
      if (!FramePlacement().Poll(w, pending_)) return;
      timer_.stop();
      deleteLater();
    });
    timer_.start();
  }
  static constexpr const char* kName = "kvFramedPlacer";

 private:
  TPendingPlacement pending_;
  QTimer timer_;
};

// Puts the window's frame at left, top (TFramePlacement).
void MoveFrameTo(QWidget* form, int left, int top) {
  if (auto* pending = form->findChild<TFramedPlacer*>(TFramedPlacer::kName, Qt::FindDirectChildrenOnly))
    delete pending;
  TQtFramedWindow w(form);
  const TFrameOffset guess{std::max(FrameWidth, 0), std::max(CaptionHeight, 0) + std::max(FrameHeight, 0)};
  if (FramePlacement().Place(w, left, top, guess)) new TFramedPlacer(form, {left, top, 0});
}

// The bottom of the main window's frame while it is up, INT_MIN otherwise:
// the menu strip at the top of the screen.
int StripBottom(const QWidget* form) {
  const QWidget* strip = KV8Main.data();
  if (strip == nullptr || strip == form || !strip->isVisible()) return INT_MIN;
  return strip->frameGeometry().bottom() + 1;
}

// Every window is placed here, so every window lands wholly on the screen
// it opens on, whatever was stored or however the screens have changed. A
// default place (belowStrip) also keeps clear of the main window's strip
// where the area leaves room below it.
void ApplyBounds(QWidget* form, TWindowPlacement p, bool setWidth, bool setHeight, bool belowStrip = false) {
  if (!setWidth) p.Width = form->width();
  if (!setHeight) p.Height = form->height();
  const QRect area = AvailableArea(form, QRect(p.Left, p.Top, p.Width, p.Height));
  if (area.isValid()) {
    const QSize frame = FrameExtra(form);
    TScreenArea free{area.x(), area.y(), area.width(), area.height()};
    const int strip = belowStrip ? StripBottom(form) : INT_MIN;
    // A window too tall for the room below the strip is shortened, down to
    // the least a window keeps; less room than that, and the strip is
    // passed over.
    if (strip > free.Top && free.Top + free.Height - strip - frame.height() >= 150) {
      free.Height -= strip - free.Top;
      free.Top = strip;
      p.Height = std::min(p.Height, free.Height - frame.height());
    }
    FitPlacementToArea(p, free, frame.width(), frame.height());
  }
  form->resize(p.Width, p.Height);
  MoveFrameTo(form, p.Left, p.Top);
}
}  // namespace

void PlaceAtDefault(QWidget* window, int left, int top, int width, int height) {
  if (window == nullptr) return;
  TWindowPlacement p;
  p.Left = left;
  p.Top = top;
  p.Width = width;
  p.Height = height;
  ApplyBounds(window, p, true, true, true);
}

void FitWindowToScreen(QWidget* window) {
  if (window == nullptr) return;
  TWindowPlacement p;
  p.Left = window->x();
  p.Top = window->y();
  p.Width = window->width();
  p.Height = window->height();
  ApplyBounds(window, p, true, true);
}

namespace {
constexpr const char* kPlacerName = "kvOpeningPlacer";

// Places its window each time the window is shown.
class TOpeningPlacer final : public QObject {
 public:
  explicit TOpeningPlacer(QWidget* window) : QObject(window) {
    setObjectName(kPlacerName);
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == parent()) PlaceOpeningWindow(static_cast<QWidget*>(watched));
    return false;
  }
};

// The bottom of the window's menu bar in desktop coordinates; the window's
// top without a menu bar.
int MenuBottom(const QWidget* owner) {
  const auto* bar = owner->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (bar == nullptr || !bar->isVisible()) return owner->frameGeometry().top();
  return bar->mapToGlobal(QPoint(0, bar->height())).y();
}
}  // namespace

void PlaceWhenShown(QWidget* window) {
  if (window != nullptr && window->findChild<QObject*>(kPlacerName, Qt::FindDirectChildrenOnly) == nullptr)
    new TOpeningPlacer(window);
}

void PlaceOpeningWindow(QWidget* window) {
  if (window == nullptr) return;
  QWidget* owner = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
  if (owner == nullptr || !owner->isVisible()) owner = KV8Main.data();
  if (owner == window || (owner != nullptr && !owner->isVisible())) owner = nullptr;
  TWindowPlacement bounds;
  int menuBottom = INT_MIN;
  if (owner != nullptr) {
    const QRect frame = owner->frameGeometry();
    bounds = {frame.x(), frame.y(), frame.width(), frame.height(), wsNormal};
    menuBottom = MenuBottom(owner);
  }
  const QSize size = window->size().expandedTo(window->sizeHint()).expandedTo(window->minimumSize());
  const QRect area = AvailableArea(window, owner != nullptr ? owner->frameGeometry() : window->frameGeometry());
  if (!area.isValid()) return;
  const QSize frame = FrameExtra(window);
  const TWindowPlacement p = OpeningPlacement(size.width(), size.height(), bounds, std::max(menuBottom, area.y()),
                                              {area.x(), area.y(), area.width(), area.height()}, frame.width(),
                                              frame.height());
  window->resize(p.Width, p.Height);
  MoveFrameTo(window, p.Left, p.Top);
}

void SaveWindowPlacement(QWidget* form, const std::string& name) {
  try {
    // A read-only collection's settings file is never written.
    if (!UsesProgramIni(name) && CollectionAccess == amReadOnly) return;
    TIniFile* ini = PlacementIni(name);
    if (!ini || !form) return;
    TWindowPlacement p;
    p.State = StateOf(form);
    NoteFrameOffset(form);
    // A minimized or maximized window keeps its last normal placement.
    p.Left = form->x();
    p.Top = form->y();
    p.Width = form->width();
    p.Height = form->height();
    WritePlacement(*ini, name, p);
  } catch (const std::exception& e) {
    ShowExceptionError("Error saving window placement", e);
  }
}

void RestoreWindowPlacementEx(QWidget* form, const std::string& name, bool setWidth, bool setHeight) {
  try {
    TWindowPlacement p;
    TIniFile* ini = PlacementIni(name);
    if (!ReadPlacement(ini, name, StateOf(form), p)) return;
    const bool byDefault = !HasStoredPlacement(ini, name);
    ApplyBounds(form, p, setWidth, setHeight, byDefault);
    ApplyState(form, p.State);
    if (p.State != wsMinimized && !form->isVisible()) {
      // The element browser is placed without repainting in between.
      const bool lockPainting = form->inherits("kv::TBrowser");
      if (lockPainting) form->setUpdatesEnabled(false);
      form->setVisible(true);
      if (p.State == wsNormal) ApplyBounds(form, p, setWidth, setHeight, byDefault);
      if (lockPainting) form->setUpdatesEnabled(true);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error restoring window", e);
  }
}

}  // namespace kv
