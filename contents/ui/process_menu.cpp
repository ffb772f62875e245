/*
 * Builds one shared menu from the command table and routes its commands to whoever has it open.
 * FillProcessMenu registers the menu and its actions in a static record; PopupProcessMenuOver
 * lends it to a browser by setting Owner and OwnerRun there. The triggered handlers read that
 * record at the moment of the click, and a posted step after hiding returns the menu to the tree
 * window.
 */
#include "contents/ui/process_menu.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <map>
#include <utility>
#include <vector>

#include "foundation/collection_access.h"

namespace kv {

namespace {

// The one process menu, and the browser it acts for while popped up there.
struct TProcessMenu {
  // Becomes null when the menu is destroyed, so ProgramProcessMenu and PopupProcessMenuOver then
  // report no menu.
  QPointer<QMenu> Menu;
  std::vector<std::pair<TContentsCommand, QPointer<QAction>>> Actions;
  QPointer<QObject> Owner;  // none: the tree window
  std::function<void(TContentsCommand)> OwnerRun;
};

TProcessMenu& Shared() {
  static TProcessMenu shared;
  return shared;
}

void RefreshStates(bool browser) {
  TContentsCommandContext c;
  c.Access = CollectionAccess;
  c.Level = UserLevel;
  c.BrowserOwner = browser;
  for (const auto& [id, action] : Shared().Actions) {
    if (action == nullptr) continue;
    const TContentsCommandState s = ContentsCommandState(id, c);
    action->setVisible(s.Visible);
    action->setEnabled(s.Enabled);
  }
}

}  // namespace

void FillProcessMenu(QWidget* window, QMenu* menu, TCommandActions<TContentsCommand>& actions,
                     const std::function<void(TContentsCommand)>& run) {
  TProcessMenu& shared = Shared();
  shared.Menu = menu;
  shared.Actions.clear();
  shared.Owner = nullptr;
  std::map<TContentsPlacement, QMenu*> submenus;
  for (const TContentsCommandRow& row : ContentsCommands()) {
    if (!InProcessMenu(row.Placement)) continue;
    QAction* a = NewCommandAction(window, row);
    if (const char* caption = ContentsSubmenuCaption(row.Placement)) {
      // The first row of a placement creates its submenu and fixes its position; later rows with
      // that placement join it.
      QMenu*& submenu = submenus[row.Placement];
      if (submenu == nullptr) submenu = menu->addMenu(caption);
      submenu->addAction(a);
    } else {
      menu->addAction(a);
    }
    const TContentsCommand id = row.Id;
    QObject::connect(a, &QAction::triggered, window, [run, id] {
      TProcessMenu& s = Shared();
      // A browser destroyed meanwhile leaves Owner null, and the command falls back to the
      // window's run.
      if (s.Owner != nullptr && s.OwnerRun)
        s.OwnerRun(id);
      else
        run(id);
    });
    actions.Add(id, a);
    shared.Actions.emplace_back(id, a);
  }
  // The browser owns the menu only while it is up: the action it chose runs
  // before the posted hand-back, and the tree's shortcuts stay the tree's.
  QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
    QTimer::singleShot(0, menu, [] {
      TProcessMenu& s = Shared();
      // An ordinary opening from the tree has no owner, so nothing needs restoring.
      if (s.Owner == nullptr) return;
      s.Owner = nullptr;
      s.OwnerRun = nullptr;
      RefreshStates(false);
    });
  });
}

QMenu* ProgramProcessMenu() { return Shared().Menu.data(); }

bool PopupProcessMenuOver(QObject* owner, const QPoint& at, const std::function<void(TContentsCommand)>& run) {
  TProcessMenu& s = Shared();
  if (s.Menu == nullptr) return false;
  s.Owner = owner;
  s.OwnerRun = run;
  // Availability is set for the browser before the menu appears.
  RefreshStates(true);
  s.Menu->popup(at);
  return true;
}

}  // namespace kv
