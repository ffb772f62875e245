#pragma once
// The toolbar dock's page control (TopPanel): each docked toolbar is one
// page, captioned with the toolbar's caption (which an interface
// translation may change; the toolbar keeps its own name). A toolbar leaves the dock as a
// small tool window of the main window (floating) and comes back as a page.
// A double click on a page's tab floats that toolbar at the mouse cursor.
// Where the window system does not let a program place its windows
// (Wayland), a floating toolbar stands where the system puts it.
#include <QTabWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "shell/window_layouts.h"

class QToolBar;

namespace kv {

// False under Wayland, where the system places the windows.
bool WindowPositionsAllowed();

class TToolbarDock final : public QTabWidget {
  Q_OBJECT

 public:
  explicit TToolbarDock(QWidget* owner);

  void SetToolbar(TToolbarKind kind, QToolBar* bar);
  QToolBar* Toolbar(TToolbarKind kind) const { return bars_[static_cast<int>(kind)]; }

  // The caption of the toolbar's page and window.
  void SetCaption(TToolbarKind kind, const QString& caption);

  // Docked: the toolbar is a page.
  bool IsDocked(TToolbarKind kind) const;
  bool IsFloating(TToolbarKind kind) const;
  // The toolbar of that name (any case) is a page.
  bool HasToolbarPage(const std::string& name) const;
  // Shows the toolbar as a page (a new page becomes the active one).
  void Dock(TToolbarKind kind);
  // Shows the toolbar when hidden; a docked one floats with its top-left
  // corner at (x, y) in its size; a floating one stays where it is.
  void Float(TToolbarKind kind, int x, int y);
  // Floats at (x, y) in the given size, docked or not, and brings it up.
  void FloatAt(TToolbarKind kind, int x, int y, int width, int height);
  // Neither a page nor a window.
  void HideToolbar(TToolbarKind kind);
  // The page of the toolbar named becomes the active one; false when the
  // name is no docked toolbar's.
  bool BringToFront(const std::string& name);
  // The active page's toolbar name, empty without pages.
  std::string ActiveToolbarName() const;
  // The toolbar height: the font's height + 20.
  int ToolbarHeight() const;

  // A page came or went (a docked or undocked toolbar).
  std::function<void()> OnPagesChanged;

 private:
  int PageOf(TToolbarKind kind) const;
  std::optional<TToolbarKind> KindOfPage(int page) const;
  std::array<QToolBar*, ToolbarCount> bars_{};
};

}  // namespace kv
