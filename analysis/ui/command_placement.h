#pragma once
// Placing a command's action where its row says, in the sleep chart and the
// planner: a tool button with a caption of its own where the row gives one,
// running the same action.
#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace kv {

template <class Row>
void PlaceOnToolbar(QToolBar* bar, QAction* action, const Row& row) {
  if (*row.ToolText == '\0') {
    bar->addAction(action);
    return;
  }
  QAction* tool = bar->addAction(row.ToolText);
  tool->setToolTip(row.Hint);
  QObject::connect(tool, &QAction::triggered, action, &QAction::trigger);
}

}  // namespace kv
