#pragma once
// The process menu ("&Process branch" in the knowledge tree): built from the
// process rows of the knowledge tree's command table. There is one such
// menu, the tree window's; a browser pops it up over its own set, and while
// it shows there the commands go to that browser.
#include <QPoint>
#include <functional>

#include "contents/contents_commands.h"
#include "contents/ui/command_actions.h"

class QMenu;
class QWidget;

namespace kv {

// Adds the rows to the menu, with their submenus, one action each in the
// window (run is called with the row's command, unless a browser popped the
// menu up). The menu becomes the program's process menu.
void FillProcessMenu(QWidget* window, QMenu* menu, TCommandActions<TContentsCommand>& actions,
                     const std::function<void(TContentsCommand)>& run);

// The program's process menu; nullptr while no tree window has one.
QMenu* ProgramProcessMenu();

// Pops the program's process menu up at the point, with the availability of
// a browser's set, its commands going to run until it closes. False when
// there is no process menu.
bool PopupProcessMenuOver(QObject* owner, const QPoint& at, const std::function<void(TContentsCommand)>& run);

}  // namespace kv
