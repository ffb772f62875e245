#include "contents/ui/process_menu.h"

#include <QMenu>
#include <map>

namespace kv {

void FillProcessMenu(QWidget* window, QMenu* menu, TCommandActions<TContentsCommand>& actions,
                     const std::function<void(TContentsCommand)>& run) {
  std::map<TContentsPlacement, QMenu*> submenus;
  for (const TContentsCommandRow& row : ContentsCommands()) {
    if (!InProcessMenu(row.Placement)) continue;
    QAction* a = NewCommandAction(window, row);
    if (const char* caption = ContentsSubmenuCaption(row.Placement)) {
      QMenu*& submenu = submenus[row.Placement];
      if (submenu == nullptr) submenu = menu->addMenu(caption);
      submenu->addAction(a);
    } else {
      menu->addAction(a);
    }
    const TContentsCommand id = row.Id;
    QObject::connect(a, &QAction::triggered, window, [run, id] { run(id); });
    actions.Add(id, a);
  }
}

}  // namespace kv
