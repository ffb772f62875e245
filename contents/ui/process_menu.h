#pragma once
// The process menu ("&Process branch" in the knowledge tree, "&Process
// browser" in a browser): built from the process rows of the knowledge
// tree's command table, so that both windows offer the same commands; each
// runs over the branch or the set of the window that opened it.
#include <functional>

#include "contents/contents_commands.h"
#include "contents/ui/command_actions.h"

class QMenu;
class QWidget;

namespace kv {

// Adds the rows to the menu, with their submenus, one action each in the
// window (run is called with the row's command).
void FillProcessMenu(QWidget* window, QMenu* menu, TCommandActions<TContentsCommand>& actions,
                     const std::function<void(TContentsCommand)>& run);

}  // namespace kv
