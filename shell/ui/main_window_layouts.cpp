// The toolbar dock, the window layouts, the hints, the status bar and the
// background window of the main window.
#include <QApplication>
#include <QSignalBlocker>
#include <cstdlib>
#include <QColorDialog>
#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QToolBar>

#include "collection/database.h"
#include "contents/contents.h"
#include "contents/ui/browser_form.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "contents/ui/params_form.h"
#include "contents/ui/path_list_form.h"
#include "foundation/conversions.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/ui/program_windows.h"
#include "foundation/ui/window_placement_ui.h"
#include "platform/ini_file.h"
#include "scheduling/ui/workload_window.h"
#include "shell/interface_translation.h"
#include "shell/ui/layouts_dialog.h"
#include "shell/ui/main_window.h"
#include "shell/ui/status_windows.h"
#include "shell/ui/time_bar.h"
#include "shell/ui/toolbar_dock.h"

namespace kv {

namespace {

// Built anew from the two globals on each call, so storing and restoring a layout both work with
// the size in force at that moment.
TScreenSize Screen() { return {ScreenWidth, ScreenHeight}; }

// Minimized is tested first because Qt keeps the maximized flag on a window that was minimized
// while maximized. Being hidden is not a state here: StoreLayout records it separately.
int StateOf(const QWidget* w) {
  if (w->isMinimized()) return wsMinimized;
  if (w->isMaximized()) return wsMaximized;
  return wsNormal;
}

// StoreLayout, HideFloatingToolbars, ShowAllToolbars and ApplyStandardArrangement walk this list,
// so a kind left out of it would be neither stored nor docked by them. Raising ToolbarCount
// without adding an entry still compiles: the array fills the gap with a value-initialized kind.
constexpr std::array<TToolbarKind, ToolbarCount> AllToolbars = {
    TToolbarKind::Tools, TToolbarKind::Actions, TToolbarKind::Format,
    TToolbarKind::Compose, TToolbarKind::Time, TToolbarKind::Read};

}  // namespace

// ---- the dock ------------------------------------------------------------------------------------

bool TKV8Main::DockVisible() const { return dockShown_ && isVisible(); }

// Does nothing when the dock is to be shown and already is, which spares the user a jump of the
// window back to the corner. Hiding has no such shortcut: the height is fitted again even if the
// dock was hidden before.
void TKV8Main::ShowDock(bool show) {
  try {
    if (show && DockVisible()) return;
    dockShown_ = show;
    // The menu stays on the strip: it carries every command the user has.
    dock_->setVisible(show);
    if (show) {
      if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        if (WindowPositionsAllowed()) move(area.left(), area.top());
      }
      // An empty dock would open as a strip without a page, so Tools is put in. Callers that
      // restore toolbars should do it before they show the dock, or Tools may be docked against
      // the layout's wish.
      if (dock_->count() == 0) dock_->Dock(TToolbarKind::Tools);
    }
    // The fit comes before RenewDefaultPlaces, which computes the places from DockHeight and has
    // to see the strip as it now is.
    FitDockHeight();
    // The strip grew: what stands at its default place goes below it.
    if (show) RenewDefaultPlaces();
    ElementWindowSeam->ShowElementWindow();
  } catch (const std::exception& e) {
    ShowExceptionError("Error displaying the toolbar dock", e);
  }
  // Stands outside the try block, so the command states follow dockShown_ even when showing the
  // dock failed halfway.
  RefreshCommands();
}

void TKV8Main::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Shown, the window has its frame: the strip is fitted again so that the
  // frame, not only the client, lies within the screen.
  FitWindowToScreen(this);
}

// Gives the client height the strip needs. With a menu of 22, toolbars of 40 and a font of 16
// pixels, it is 22 + 40 + 4 + 4 + 16 + 10 = 96; with the dock hidden, just the 22 of the menu. It
// goes by dockShown_ and not by DockVisible, so it is also right before the window is shown.
int TKV8Main::DockHeight() const {
  const int menu = menuBar()->sizeHint().height();
  if (!dockShown_) return menu;
  const int font = fontMetrics().height();
  return menu + dock_->ToolbarHeight() + 4 + 4 + font + 10;
}

// Fits the window to DockHeight. A minimized or maximized window is brought back to normal first,
// since a new size would not show on it. With the numbers 22, 40 and 16 the tab bar gets 26 pixels
// and the dock 96 - 22 = 74.
void TKV8Main::FitDockHeight() {
  if (isMinimized() || isMaximized()) showNormal();
  const int h = DockHeight();
  if (dockShown_) {
    // The page control: the tabs and one toolbar, 4 pixels above the edge.
    dock_->tabBar()->setFixedHeight(fontMetrics().height() + 10);
    dock_->setFixedHeight(h - menuBar()->sizeHint().height());
  }
  // The hidden page control leaves the window's minimum at once.
  if (QLayout* l = layout()) l->activate();
  // With the dock shown, a difference of up to 5 pixels is left alone: for a wanted 96, a height
  // of 101 stays and 102 is corrected. With the dock hidden the height is set in any case, so no
  // remainder of the strip is left.
  if (std::abs(height() - h) > 5 || !dockShown_) resize(width(), h);
}

// The height is fitted twice: ShowDock does it for the toolbars docked so far, and the last call
// does it again because the toolbars added in between may change ToolbarHeight. Tools is brought
// to the front after the loop, which docks other toolbars behind it.
void TKV8Main::DockAllToolbars() {
  ShowDock(true);
  for (TToolbarKind t : {TToolbarKind::Tools, TToolbarKind::Compose, TToolbarKind::Format, TToolbarKind::Read,
                         TToolbarKind::Actions, TToolbarKind::Time})
    dock_->Dock(t);
  dock_->BringToFront("Tools");
  FitDockHeight();
}

// A docked toolbar counts as shown whenever the dock is, even if another page is in front.
// ToggleToolbar therefore hides such a toolbar instead of bringing its page forward.
bool TKV8Main::IsToolbarShown(TToolbarKind kind) const {
  if (dock_->IsDocked(kind)) return DockVisible();
  const QToolBar* bar = dock_->Toolbar(kind);
  return bar && bar->isWindow() && bar->isVisible();
}

// Ends with the toolbar floating. One that is hidden and not docked first goes back to its place
// in the last used layout; if that place is the dock, or there is none, RestoreToolbar docks it
// and the last step then floats it at the mouse pointer. One already docked floats there directly.
void TKV8Main::ShowToolbar(TToolbarKind kind) {
  if (dock_->IsDocked(kind) && DockVisible()) dock_->BringToFront(ToolbarCaption(kind));
  const QToolBar* bar = dock_->Toolbar(kind);
  if (!dock_->IsDocked(kind) && !bar->isVisible()) RestoreToolbar(LastUsedLayout, kind);
  if (dock_->IsDocked(kind)) {
    const QPoint at = QCursor::pos();
    dock_->Float(kind, at.x(), at.y());
  }
}

// An empty layout name, a toolbar without an entry and an entry marked as docked all lead to the
// dock. Errors are shown here and not passed on, so one bad entry does not keep RestoreLayout from
// the toolbars that follow.
void TKV8Main::RestoreToolbar(const std::string& layout, TToolbarKind kind) {
  try {
    const std::optional<TToolbarPlace> place =
        layout.empty() ? std::nullopt : Layouts().ReadToolbar(layout, kind, Screen());
    if (!place || place->Docked) {
      dock_->Dock(kind);
      return;
    }
    dock_->FloatAt(kind, place->X, place->Y, place->Width, place->Height);
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Cannot restore toolbar ") + ToolbarCaption(kind), e);
  }
}

void TKV8Main::HideFloatingToolbars() {
  for (TToolbarKind t : AllToolbars)
    if (!dock_->IsDocked(t)) dock_->HideToolbar(t);
}

void TKV8Main::ShowAllToolbars() {
  // A docked toolbar is a page of the dock, which shows its current page
  // only: shown by hand, the other pages would be drawn over it.
  for (TToolbarKind t : AllToolbars) {
    QToolBar* bar = dock_->Toolbar(t);
    if (!bar) continue;
    if (dock_->IsDocked(t)) dock_->Dock(t);
    else if (bar->isWindow()) bar->show();
  }
}

void TKV8Main::ToggleToolbar(TToolbarKind kind) {
  if (IsToolbarShown(kind))
    dock_->HideToolbar(kind);
  else
    ShowToolbar(kind);
}

// Floating comes first, because a page of the dock cannot be moved on its own. The corner of the
// element window is a first position; where positions are allowed, the toolbar is then centred:
// 400 wide on a screen of 1920, it starts at (1920 - 400) / 2 = 760.
void TKV8Main::ShowComposeToolbar() {
  if (dock_->IsDocked(TToolbarKind::Compose)) {
    const QPoint corner = ElWind ? ElWind->geometry().topLeft() : QPoint();
    dock_->Float(TToolbarKind::Compose, corner.x(), corner.y());
  }
  QToolBar* bar = dock_->Toolbar(TToolbarKind::Compose);
  bar->show();
  if (WindowPositionsAllowed()) bar->move((ScreenWidth - bar->width()) / 2, (ScreenHeight - bar->height()) / 2);
}

// ---- the layout file -----------------------------------------------------------------------------

TLayoutFile& TKV8Main::Layouts() {
  // The layout file is opened at its first use and then kept. The ini object must exist before
  // TLayoutFile, which is built on it.
  if (!layouts_) {
    layoutIni_ = std::make_unique<TIniFile>(layoutFileName_);
    layouts_ = std::make_unique<TLayoutFile>(*layoutIni_);
  }
  return *layouts_;
}

// Returns 0 for no default layout, which is also the answer when no collection is open. The number
// is kept in the collection, while the layouts themselves are in the layout file, so collections
// can have different defaults among the same layouts.
int TKV8Main::DefaultLayoutNumber() {
  TDatabase& db = shell_->Db();
  if (!db.CollectionOpen || !db.CollectionIni) return 0;
  return static_cast<int>(db.CollectionIni->ReadInteger("Layouts", "Default", 0));
}

std::string TKV8Main::DefaultLayoutName() {
  const int n = DefaultLayoutNumber();
  return n > 0 ? Layouts().Name(n) : std::string();
}

// Does nothing, without a message, when the collection is closed or read-only. Callers can
// therefore call it without checking the access first.
void TKV8Main::SetDefaultLayoutNumber(int n) {
  TDatabase& db = shell_->Db();
  if (!db.CollectionOpen || !db.CollectionIni || CollectionAccess == amReadOnly) return;
  db.CollectionIni->WriteInteger("Layouts", "Default", n);
}

std::string TKV8Main::LastAppliedLayout() { return layoutHistory_.Peek(); }
std::string TKV8Main::DefaultLayout() { return DefaultLayoutName(); }
// The history is cleared before the default is applied, since RestoreLayout pushes the name it
// applies; clearing afterwards would lose that entry too.
void TKV8Main::ClearLayoutHistoryAndApplyDefault() {
  layoutHistory_.Clear();
  ApplyDefaultLayout();
}
void TKV8Main::SaveCurrentLayout() { StoreLayout(LastUsedLayout, false); }
void TKV8Main::SaveLayout(const std::string& name) { StoreLayout(name, false); }

// The windows a layout arranges, in the order of TLayoutWindow.
std::array<QWidget*, LayoutWindowCount> TKV8Main::LayoutWindows() {
  // StoreLayout and RestoreLayout use the values of TLayoutWindow as indexes here, so a change of
  // order must be made in both places. The element window may be null, and the users of the array
  // check for it.
  return {this, ElWind.data(), &contents_->Contents(), stats_.get(), &contents_->Params(), &contents_->PathList()};
}

// Takes a shot of the windows, toolbars and switches as they stand and gives it to the layout
// file. At Basic and below, the placement of the one window the name stands for is saved in the
// collection as well, unless that is read-only. It returns false when no collection is open.
bool TKV8Main::StoreLayout(const std::string& name, bool asDefault) {
  const bool readOnly = CollectionAccess == amReadOnly;
  if (!shell_->Db().CollectionOpen) return false;
  const bool detailed = UserLevel > ulBasic;
  if (!detailed && !readOnly) {
    // Below Middle a layout keeps one window's placement in the collection.
    if (name == "Contents") {
      SaveWindowPlacement(&contents_->Contents(), "Contents");
    } else if (name == "Browser") {
      if (TBrowserForm* browser = browsers_->CurrentBrowser()) SaveWindowPlacement(browser, "Browser");
    } else if (ElWind) {
      SaveWindowPlacement(ElWind, "Element");
    }
  }
  TLayoutShot shot;
  const std::array<QWidget*, LayoutWindowCount> windows = LayoutWindows();
  for (int i = 0; i < LayoutWindowCount; ++i) {
    QWidget* w = windows[i];
    if (!w) {
      shot.Windows[i].Hidden = true;
      continue;
    }
    const bool normal = !w->isMinimized() && !w->isMaximized();
    // For a minimized or maximized window the geometry to which it would return is stored, so that
    // a restored window does not get the full screen as its normal size. Where Qt has no valid
    // normal geometry, the current one is used.
    const QRect r = normal || !w->normalGeometry().isValid() ? w->geometry() : w->normalGeometry();
    shot.Windows[i] = {!w->isVisible(), StateOf(w), r.left(), r.top(), r.width(), r.height()};
  }
  shot.ActiveToolbar = dock_->ActiveToolbarName();
  for (TToolbarKind t : AllToolbars) {
    const QToolBar* bar = dock_->Toolbar(t);
    // A toolbar that is docked or hidden keeps the default entry of the shot. Position and size
    // are recorded just for toolbars floating in view.
    const bool floating = bar && !dock_->IsDocked(t) && bar->isWindow() && bar->isVisible();
    if (floating) shot.Toolbars[static_cast<int>(t)] = {true, bar->x(), bar->y(), bar->width(), bar->height()};
  }
  shot.Background = back_->isVisible();
  shot.Dock = DockVisible();
  shot.StatusBar = statusBarShown_;
  shot.Positions = WindowPositionsAllowed();
  // Save may change the default number passed to it. The number is written to the collection only
  // after a successful save and only if it differs from the stored one.
  int def = DefaultLayoutNumber();
  const bool saved = Layouts().Save(name, shot, asDefault, detailed, readOnly, Screen(), def);
  if (saved && def != DefaultLayoutNumber()) SetDefaultLayoutNumber(def);
  return saved;
}

// Puts one window where the layout has it, or at its default place if the layout has no entry for
// it. Errors stay within this call, so the other windows of the layout are still arranged.
void TKV8Main::ApplyWindowEntry(const std::string& layout, TLayoutWindow which, QWidget* w) {
  if (!w) return;
  const char* key = LayoutWindowKey(which);
  try {
    const std::optional<TWindowPlacement> p = Layouts().ReadWindow(layout, which, Screen());
    if (!p) {
      ApplyDefaultPlace(which);
      return;
    }
    // A maximized window is made normal before it gets its geometry. One that is to be maximized
    // also gets the geometry first, as the size to which it returns later.
    if (p->State != wsMaximized && w->isMaximized()) w->showNormal();
    if (WindowPositionsAllowed())
      w->setGeometry(p->Left, p->Top, p->Width, p->Height);
    else
      w->resize(p->Width, p->Height);
    // The main window gets its geometry only; whether the dock is shown is decided by ShowDock at
    // the end of RestoreLayout.
    if (which == TLayoutWindow::Dock) return;
    // A window stored as minimized is hidden here, not minimized.
    if (p->State == wsMinimized)
      w->hide();
    else if (p->State == wsMaximized)
      w->showMaximized();
    else
      w->showNormal();
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Cannot restore ") + key + " window in " + layout + " layout", e);
  }
}

namespace {
// Where a window's default place put it, kept on the window so that a
// window still standing there can be told from one the user moved.
constexpr const char* kDefaultPlace = "kvDefaultPlace";
}  // namespace

// The places depend on the screen, the height of the strip and the present size of the path list.
// With keepShown, a window is moved without a change of visibility, as RenewDefaultPlaces needs;
// otherwise the element window is shown, and the contents and the path list are hidden.
void TKV8Main::ApplyDefaultPlace(TLayoutWindow which, bool keepShown) {
  const TStandardPlaces places =
      StandardPlaces(Screen(), CaptionHeight, DockHeight(), contents_->PathList().width(),
                     contents_->PathList().height());
  const auto place = [keepShown](QWidget* w, const TLayoutRect& r, bool show) {
    if (w->isMaximized() || w->isMinimized()) w->showNormal();
    // A default place keeps clear of this window's strip.
    if (WindowPositionsAllowed())
      PlaceAtDefault(w, r.Left, r.Top, r.Width, r.Height);
    else
      w->resize(r.Width, r.Height);
    // The geometry is read back from the window, not copied from the rectangle asked for, because
    // the window may have been adjusted on the way. RenewDefaultPlaces compares for equality, so
    // the requested numbers might never match.
    w->setProperty(kDefaultPlace, w->geometry());
    if (!keepShown) w->setVisible(show);
  };
  switch (which) {
    case TLayoutWindow::Element:
      if (ElWind) place(ElWind, places.Element, true);
      break;
    case TLayoutWindow::Contents: place(&contents_->Contents(), places.Contents, false); break;
    case TLayoutWindow::Pathlist:
      if (UserLevel > ulBasic) place(&contents_->PathList(), places.Pathlist, false);
      break;
    case TLayoutWindow::Dock:
      if (UserLevel > ulBasic && WindowPositionsAllowed()) PlaceAtDefault(this, 0, 0, ScreenWidth, DockHeight());
      break;
    case TLayoutWindow::Statistics:
    case TLayoutWindow::Parameters: break;  // they keep their places
  }
}

// Moves the windows that still stand exactly where their default place put them. If such a window
// was put at 0, 100 and the user dragged it to 5, 100, the rectangles differ and it stays. A
// window never placed by default has no property and is skipped.
void TKV8Main::RenewDefaultPlaces() {
  const std::pair<TLayoutWindow, QWidget*> windows[] = {{TLayoutWindow::Element, ElWind.data()},
                                                        {TLayoutWindow::Contents, &contents_->Contents()},
                                                        {TLayoutWindow::Pathlist, &contents_->PathList()}};
  for (const auto& [which, w] : windows) {
    const QVariant placed = w != nullptr ? w->property(kDefaultPlace) : QVariant();
    if (placed.isValid() && placed.toRect() == w->geometry()) ApplyDefaultPlace(which, true);
  }
}

// Applies a layout by name, with an empty name standing for the last used one. From Middle up it
// arranges windows, status bar and toolbars, and returns false if the layout does not exist. Below
// that it hides the dock and restores one window from its saved placement.
bool TKV8Main::RestoreLayout(std::string name) {
  if (name.empty()) name = LastUsedLayout;
  layoutHistory_.Push(name);
  const bool detailed = UserLevel > ulBasic;
  if (detailed && !Layouts().HasLayout(name)) return false;
  // These two layouts belong to a single window each. They leave the background and the dock alone
  // and do not bring the element window to the front.
  const bool own = name == "Contents" || name == "Browser";
  bool locked = false;
  IElementWindowServices& window = *ElementWindowSeam;
  // The lock must be paired with UnlockDeactivation below, which gets the same flag back. The
  // catch blocks in between report errors without leaving the method, so that the unlocking is
  // reached.
  window.LockDeactivation(true, locked);
  try {
    if (detailed) {
      const TLayoutSwitches switches = Layouts().ReadSwitches(name);
      try {
        if (!own) ShowBackground(switches.Background);
        SetStatusBar(switches.StatusBar);
        const std::array<QWidget*, LayoutWindowCount> windows = LayoutWindows();
        // The element window comes last, so it is shown after the others. The array is indexed by
        // kind, so this order is free to differ from that of LayoutWindows.
        for (TLayoutWindow w : {TLayoutWindow::Dock, TLayoutWindow::Pathlist, TLayoutWindow::Parameters,
                                TLayoutWindow::Statistics, TLayoutWindow::Contents, TLayoutWindow::Element})
          ApplyWindowEntry(name, w, windows[static_cast<int>(w)]);
        try {
          for (TToolbarKind t : {TToolbarKind::Actions, TToolbarKind::Compose, TToolbarKind::Format,
                                 TToolbarKind::Read, TToolbarKind::Time, TToolbarKind::Tools})
            RestoreToolbar(name, t);
          if (dock_->count() > 0) dock_->BringToFront(Layouts().ReadActiveToolbar(name));
        } catch (const std::exception& e) {
          ShowExceptionError("Error restoring toolbars", e);
        }
        Layouts().ReadLeechPosition(name, Screen());
        // Done after the toolbars are restored: ShowDock looks at whether the dock is empty, and
        // fits its height to the toolbars it holds.
        if (!own) ShowDock(switches.Dock);
      } catch (const std::exception& e) {
        ShowExceptionError("Error applying layout: " + name, e);
      }
    } else {
      ShowDock(false);
      SetStatusBar(Layouts().ReadSwitches(name).StatusBar);
      if (name == "Contents")
        RestoreWindowPlacement(&contents_->Contents(), "Contents");
      else if (name == "Browser") {
        if (TBrowserForm* browser = browsers_->CurrentBrowser()) RestoreWindowPlacement(browser, "Browser");
      } else if (ElWind) {
        RestoreWindowPlacement(ElWind, "Element");
      }
    }
    if (!own) {
      if (name == "Workload" && TWorkloadForm::Instance())
        TWorkloadForm::Instance()->raise();
      else
        window.ShowElementWindow();
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error restoring windows layout", e);
  }
  window.UnlockDeactivation(locked);
  RefreshCommands();
  return detailed;
}

// Tries the collection's default layout, then the last used one. If the latter cannot be restored,
// the standard arrangement is applied and stored under the name of the last used layout.
void TKV8Main::ApplyDefaultLayout() {
  try {
    if (!shell_->Db().CollectionOpen) return;
    if (const std::string name = DefaultLayoutName(); !name.empty()) {
      RestoreLayout(name);
      return;
    }
    if (!RestoreLayout(LastUsedLayout)) {
      ApplyStandardArrangement();
      StoreLayout(LastUsedLayout, true);
    }
  } catch (const std::exception& e) {
    ShowError(std::string("Error applying default layout: ") + e.what());
  }
}

void TKV8Main::SetDefaultLayout(const std::string& name) {
  RestoreLayout(name);
  SetDefaultLayoutNumber(Layouts().Find(name));
  RefreshCommands();
}

// Delete may change the default number it is given, so the value from before the call is kept for
// comparison and the collection is written only on a real change.
void TKV8Main::DeleteLayout(const std::string& name) {
  int def = DefaultLayoutNumber();
  const int before = def;
  if (Layouts().Delete(name, def) && def != before) SetDefaultLayoutNumber(def);
  RefreshCommands();
}

// The user may edit the proposed name, which the query returns in the same variable. Cancelling
// and an emptied name both return false with nothing stored.
bool TKV8Main::SaveLayoutAs(bool asDefault, std::string proposal) {
  if (proposal.empty()) proposal = DefaultLayoutName();
  if (!MessageBoxSeam->InputQuery("New Layout", "Input name", proposal) || proposal.empty()) return false;
  const bool saved = StoreLayout(proposal, asDefault);
  RefreshCommands();
  return saved;
}

void TKV8Main::ApplyStandardArrangement() {
  for (int w = 0; w < LayoutWindowCount; ++w) ApplyDefaultPlace(static_cast<TLayoutWindow>(w));
  ShowBackground(false);
  ShowDock(false);
  SetStatusBar(false);
  for (TToolbarKind t : AllToolbars) dock_->Dock(t);
  ElementWindowSeam->ShowElementWindow();
}

namespace {
// A null window is skipped, so callers can pass the element window unchecked. Since each call
// raises its window, the last window placed ends up on top.
void Place(QWidget* w, const TLayoutRect& r) {
  if (!w) return;
  if (w->isMinimized() || w->isMaximized()) w->showNormal();
  if (WindowPositionsAllowed())
    w->setGeometry(r.Left, r.Top, r.Width, r.Height);
  else
    w->resize(r.Width, r.Height);
  w->show();
  w->raise();
}
}  // namespace

// The height of the whole main window, menu included, counts as taken while the dock is in view.
// Without the dock it is 0, although the menu strip remains.
int TKV8Main::ArrangementDockHeight() const { return DockVisible() ? height() : 0; }
int TKV8Main::ArrangementStatusHeight() const { return statBar_->isVisible() ? statBar_->height() : 0; }

void TKV8Main::ApplyClassicLayout() {
  DockAllToolbars();
  contents_->Contents().showMinimized();
  const TClassicPlaces p = ClassicPlaces(Screen(), ArrangementDockHeight(), ArrangementStatusHeight());
  Place(stats_.get(), p.Statistics);
  Place(&contents_->Params(), p.Parameters);
  Place(ElWind, p.Element);
  StoreLayout(ClassicLayout, false);
  layoutHistory_.Push(ClassicLayout);
  RefreshCommands();
}

// Does not store the result: the two callers do, one as a plain layout and one as the default. The
// three toolbars are floated once to learn their real widths, docked again while the left edges
// are computed, and then floated at their final places.
void TKV8Main::ApplyWarriorLayout() {
  DockAllToolbars();
  std::array<int, 3> widths{};
  const TToolbarKind floated[3] = {TToolbarKind::Format, TToolbarKind::Compose, TToolbarKind::Read};
  for (int i = 0; i < 3; ++i) {
    QToolBar* bar = dock_->Toolbar(floated[i]);
    dock_->FloatAt(floated[i], 0, 0, bar->sizeHint().width(), bar->sizeHint().height());
    widths[i] = bar->width();
  }
  ShowBackground(true);
  SetStatusBar(true);
  DockAllToolbars();
  const QWidget* task = taskCombo_;
  const int x = task->mapTo(dock_->Toolbar(TToolbarKind::Tools), QPoint(task->width(), 0)).x() + 6;
  // The step from one floating toolbar to the next. With toolbars of 40 pixels and a caption of 20
  // it is 59, so the three start at 0, 59 and 118.
  const int r = dock_->ToolbarHeight() + CaptionHeight - 1;
  const std::array<int, 3> lefts = WarriorToolbarLefts(ScreenWidth, x, widths);
  for (int i = 0; i < 3; ++i) {
    QToolBar* bar = dock_->Toolbar(floated[i]);
    dock_->FloatAt(floated[i], lefts[i], i * r, widths[i], bar->sizeHint().height());
  }
  dock_->BringToFront("Tools");
  contents_->Contents().showMinimized();
  const TWarriorPlaces p = WarriorPlaces(Screen(), ArrangementDockHeight(), ArrangementStatusHeight());
  Place(stats_.get(), p.Statistics);
  Place(&contents_->PathList(), p.Pathlist);
  if (const int32_t shown = ElementWindowSeam->ElementNo(); shown != 0) contents_->ShowAncestors(shown);
  Place(&contents_->Params(), p.Parameters);
  Place(ElWind, p.Element);
  layoutHistory_.Push(WarriorLayout);
  RefreshCommands();
}

void TKV8Main::WarriorLayoutCommand() {
  ApplyWarriorLayout();
  StoreLayout(WarriorLayout, false);
}

// The level is raised before the rest, because ApplyWarriorLayout and StoreLayout run by the level
// in force, and StoreLayout keeps the full detail only above Basic.
void TKV8Main::WarriorMode() {
  SetLevel(ulProfessional);
  ApplyWarriorLayout();
  StoreLayout(WarriorLayout, true);
  RefreshCommands();
}

void TKV8Main::ShowLayoutManager() {
  TLayoutsDialog dialog(*this, ElWind ? ElWind.data() : this);
  dialog.exec();
  RefreshCommands();
}

std::vector<std::string> TKV8Main::LayoutNames() {
  std::vector<std::string> names;
  for (const auto& [n, name] : Layouts().List()) names.push_back(name);
  return names;
}

// The position counts from 1 and is not the layout's number: with layouts numbered 3 and 7 and a
// default of 7, the answer is 2. It is 0 when the default is not in the list.
int TKV8Main::DefaultLayoutIndex() {
  const int def = DefaultLayoutNumber();
  const auto list = Layouts().List();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].first == def) return static_cast<int>(i) + 1;
  return 0;
}

// Fills the nine layout entries of the menus. With two layouts, entry 2 reads "&2" and the name,
// and entry 3 just "&3". The commands Layout1 to Layout9 must have consecutive values, as the
// entry is found by adding k - 1 to the first.
void TKV8Main::RefreshLayoutItems(TMainWindowState& s) {
  const std::vector<std::string> names = shell_->Db().CollectionOpen ? LayoutNames() : std::vector<std::string>();
  s.LayoutsListed = std::min<int>(static_cast<int>(names.size()), 9);
  s.DefaultLayoutListed = s.LayoutsListed > 0 ? DefaultLayoutIndex() : 0;
  for (int k = 1; k <= 9; ++k) {
    QAction* a = CommandAction(static_cast<TMainCommand>(static_cast<int>(TMainCommand::Layout1) + k - 1));
    const QString caption = k <= s.LayoutsListed
                                ? QString("&%1 %2").arg(k).arg(QString::fromStdString(names[k - 1]))
                                : QString("&%1").arg(k);
    if (a->text() != caption) a->setText(caption);
  }
}

// Choosing a listed layout also makes it the default of the collection. A number beyond the list
// does nothing.
void TKV8Main::ApplyListedLayout(int k) {
  const std::vector<std::string> names = LayoutNames();
  if (k >= 1 && k <= static_cast<int>(names.size())) SetDefaultLayout(names[k - 1]);
}

// ---- hints, the status bar and the background --------------------------------------------------------

void TKV8Main::SwitchHints(bool show) {
  // Changes what is seen and the flag, but stores nothing. SetHints and UpdateHintsBox share it,
  // and storing is left to SetHints. The blocker keeps the check box from reporting a change that
  // the program itself made.
  hintsOn_ = show;
  if (hintsBox_->isChecked() != show) {
    const QSignalBlocker quiet(hintsBox_);
    hintsBox_->setChecked(show);
  }
  if (!show) statBar_->HintBar->Clear();
}

void TKV8Main::SetHints(bool show) {
  if (show == hintsOn_) return;
  SwitchHints(show);
  // The hint bar says at once what the switch does.
  if (show && statBar_) statBar_->HintBar->ShowHint(" Hints on: point at a button or a menu item to see what it does");
  // Not stored while an interface translation is in use: the user's own
  // choice comes back when it ends.
  if (!shell_->TranslationInUse()) {
    // The setting in memory follows the choice even when the program is read-only; it is just the
    // ini file that stays unwritten then. A failed write is reported and leaves the hints as
    // switched.
    shell_->Program().Settings.Hints = show;
    if (!shell_->Program().ReadOnly()) {
      try {
        TIniFile& ini = shell_->Program().Ini();
        ini.WriteBool("Windows", "Hints", show);
        ini.UpdateFile();
      } catch (const std::exception& e) {
        ShowExceptionError("Cannot write to kelvandor.ini", e);
      }
    }
  }
  ElementWindowSeam->ShowElementWindow();
  RefreshCommands();
}

// Hints are off during an interface translation whatever the setting says. The setting is left
// untouched, so the next call after the translation brings the user's choice back.
void TKV8Main::UpdateHintsBox() {
  try {
    const bool show = !shell_->TranslationInUse() && shell_->Program().Settings.Hints;
    if (show != hintsOn_) SwitchHints(show);
  } catch (const std::exception& e) {
    ShowExceptionError("Error turning off hints", e);
  }
}

// The wish is remembered apart from what is shown. A beginner sees no status bar, but StoreLayout
// still saves the wish. The bar is placed and its counts are renewed before it appears.
void TKV8Main::SetStatusBar(bool shown) {
  try {
    statusBarShown_ = shown;
    const bool visible = shown && UserLevel != ulBeginner;
    if (visible) {
      statBar_->PlaceOnScreen();
      RefreshOutstandingBar();
    }
    statBar_->setVisible(visible);
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting the status bar", e);
  }
}

void TKV8Main::RefreshOutstandingBar() {
  TDatabase& db = shell_->Db();
  if (!db.CollectionOpen) return;
  try {
    const int drill = db.FinalDrillQueue ? db.FinalDrillQueue->Count() : 0;
    statBar_->OutstandingBar->SetCounts(db.GetOutstandingCount(false), drill, db.Settings.MaxOutstanding);
  } catch (const std::exception&) {
    // The bar shows what it showed before.
  }
}

// Returns at once if nothing changes. The pane covers the screen area behind the other windows, so
// after lowering it the windows in view are raised again, with the element window and then the
// dock last; this is done only while the program has the active window.
void TKV8Main::ShowBackground(bool show) {
  try {
    if (show == back_->isVisible()) return;
    if (!show) {
      back_->hide();
      return;
    }
    back_->PlaceOnScreen();
    back_->show();
    back_->lower();
    if (QApplication::activeWindow()) {
      for (QWidget* w : {static_cast<QWidget*>(&contents_->Params()), static_cast<QWidget*>(stats_.get())})
        if (w->isVisible()) w->raise();
      if (contents_->Contents().isVisible()) contents_->Contents().raise();
      ElementWindowSeam->ShowElementWindow();
      if (DockVisible()) raise();
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting the background pane", e);
  }
}

void TKV8Main::ChooseBackgroundColor() {
  TDatabase& db = shell_->Db();
  if (!db.CollectionOpen) return;
  const QColor chosen = QColorDialog::getColor(back_->Color(), this, "Background color");
  if (!chosen.isValid()) return;
  back_->SetColor(chosen);
  // Red goes to the lowest byte and blue to the third: red 255, green 128, blue 0 gives 255 + 128
  // * 256 = 33023.
  const TColor color = chosen.red() | chosen.green() << 8 | chosen.blue() << 16;
  db.Settings.BackgroundColor = static_cast<int32_t>(color);
  if (db.CollectionIni && CollectionAccess != amReadOnly)
    db.CollectionIni->WriteInteger("Defaults", "Background Color", static_cast<int32_t>(color));
  // ShowBackground returns early for a pane already in view, so it is hidden first to make it go
  // through placing, showing and lowering again.
  back_->hide();
  ShowBackground(true);
}

}  // namespace kv
