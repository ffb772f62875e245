/*
 * Moves toolbars between three states: a tab page, a separate tool window, or hidden. The state is
 * not stored but worked out from the tab index, window flag and visibility of the bars that
 * SetToolbar puts in one shared array. SetToolbar therefore comes first for a kind; until then the
 * calls that move it do nothing. Docking and undocking end by calling OnPagesChanged, once the
 * toolbar is in its new state.
 */
#include "shell/ui/toolbar_dock.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTabBar>
#include <QToolBar>

#include "foundation/ui/window_placement_ui.h"

namespace kv {

bool WindowPositionsAllowed() { return QGuiApplication::platformName() != "wayland"; }

TToolbarDock::TToolbarDock(QWidget* owner) : QTabWidget(owner) {
  setObjectName("TopPanel");
  setDocumentMode(true);
  setContentsMargins(0, 0, 0, 4);
  connect(tabBar(), &QTabBar::tabBarDoubleClicked, this, [this](int index) {
    if (const auto kind = KindOfPage(index)) {
      const QPoint at = QCursor::pos();
      Float(*kind, at.x(), at.y());
    }
  });
}

void TToolbarDock::SetToolbar(TToolbarKind kind, QToolBar* bar) {
  // The kind's value indexes both this array and the names below, so their order must follow the
  // enum.
  bars_[static_cast<int>(kind)] = bar;
  // The toolbars' own names.
  constexpr const char* names[ToolbarCount] = {"Tools", "Actions", "FormatBar", "Compose", "TimeBar", "Reading"};
  bar->setObjectName(names[static_cast<int>(kind)]);
  bar->setWindowTitle(ToolbarCaption(kind));
  bar->setMovable(false);
  // The dock becomes the parent here, but the bar is no page until Dock adds it.
  bar->setParent(this);
  bar->hide();
}

void TToolbarDock::SetCaption(TToolbarKind kind, const QString& caption) {
  QToolBar* bar = Toolbar(kind);
  if (!bar) return;
  bar->setWindowTitle(caption);
  if (const int page = PageOf(kind); page >= 0) setTabText(page, caption);
}

int TToolbarDock::PageOf(TToolbarKind kind) const {
  const QToolBar* bar = Toolbar(kind);
  return bar ? indexOf(const_cast<QToolBar*>(bar)) : -1;
}

std::optional<TToolbarKind> TToolbarDock::KindOfPage(int page) const {
  // widget() gives null for an index without a page, such as -1; the null test below keeps that
  // from matching an empty slot.
  const QWidget* shown = widget(page);
  for (int k = 0; k < ToolbarCount; ++k)
    if (shown && bars_[k] == shown) return static_cast<TToolbarKind>(k);
  return std::nullopt;
}

bool TToolbarDock::IsDocked(TToolbarKind kind) const { return PageOf(kind) >= 0; }

bool TToolbarDock::IsFloating(TToolbarKind kind) const {
  const QToolBar* bar = Toolbar(kind);
  return bar && !IsDocked(kind) && bar->isWindow() && bar->isVisible();
}

bool TToolbarDock::HasToolbarPage(const std::string& name) const {
  const auto kind = ToolbarByName(name);
  return kind && IsDocked(*kind);
}

void TToolbarDock::Dock(TToolbarKind kind) {
  QToolBar* bar = Toolbar(kind);
  if (!bar) return;
  if (IsDocked(kind)) {
    // The dock shows its current page and hides the others.
    if (currentWidget() == bar) bar->show();
    return;
  }
  // Clears the tool window flag a floating bar carries; changing flags also hides the widget,
  // hence the show() below.
  bar->setWindowFlags(Qt::Widget);
  bar->setFixedHeight(ToolbarHeight());
  setCurrentIndex(addTab(bar, bar->windowTitle()));
  bar->show();
  if (OnPagesChanged) OnPagesChanged();
}

void TToolbarDock::Float(TToolbarKind kind, int x, int y) {
  QToolBar* bar = Toolbar(kind);
  if (!bar) return;
  if (!IsDocked(kind)) {
    // A hidden toolbar shows; a floating one stays where it is.
    if (!bar->isWindow()) {
      bar->setParent(parentWidget(), Qt::Tool);
      bar->move(x, y);
    }
    bar->show();
    return;
  }
  FloatAt(kind, x, y, bar->width(), bar->height());
}

void TToolbarDock::FloatAt(TToolbarKind kind, int x, int y, int width, int height) {
  QToolBar* bar = Toolbar(kind);
  if (!bar) return;
  // Taken before the removal, as the last line needs to know whether a page went.
  const int page = PageOf(kind);
  if (page >= 0) removeTab(page);
  // Lifts the fixed height set by Dock, so the window can be resized.
  bar->setMinimumHeight(0);
  bar->setMaximumHeight(QWIDGETSIZE_MAX);
  bar->setParent(parentWidget(), Qt::Tool);
  // Must follow setParent: only for a window are these screen coordinates.
  bar->setGeometry(x, y, width, height);
  // A toolbar as long as all its buttons in a row may be wider than the
  // screen: it is cut to the screen and shows the rest behind its arrow.
  FitWindowToScreen(bar);
  bar->show();
  bar->raise();
  if (page >= 0 && OnPagesChanged) OnPagesChanged();
}

void TToolbarDock::HideToolbar(TToolbarKind kind) {
  QToolBar* bar = Toolbar(kind);
  if (!bar) return;
  const int page = PageOf(kind);
  // removeTab does not delete the bar, so it can be docked or floated again.
  if (page >= 0) removeTab(page);
  bar->hide();
  if (page >= 0 && OnPagesChanged) OnPagesChanged();
}

bool TToolbarDock::BringToFront(const std::string& name) {
  const auto kind = ToolbarByName(name);
  const int page = kind ? PageOf(*kind) : -1;
  if (page < 0) return false;
  setCurrentIndex(page);
  return true;
}

std::string TToolbarDock::ActiveToolbarName() const {
  const auto kind = KindOfPage(currentIndex());
  return kind ? ToolbarCaption(*kind) : std::string();
}

// A font 16 pixels high gives 36.
int TToolbarDock::ToolbarHeight() const { return fontMetrics().height() + 20; }

}  // namespace kv
