#pragma once
// The actions a window builds from its command table: one QAction per row,
// kept with the row's command so that the window finds it and refreshes its
// state from the table's availability rule.
#include <QAction>
#include <QKeySequence>
#include <QWidget>
#include <utility>
#include <vector>

namespace kv {

// An action of the row's caption, shortcut and hint, on the window itself so
// that its shortcut works while no menu shows it.
template <class Row>
QAction* NewCommandAction(QWidget* window, const Row& row) {
  auto* a = new QAction(row.Caption, window);
  if (*row.Shortcut != '\0') a->setShortcut(QKeySequence(row.Shortcut));
  a->setStatusTip(row.Hint);
  a->setToolTip(row.Hint);
  a->setCheckable(row.Checkable);
  a->setShortcutContext(Qt::WindowShortcut);
  window->addAction(a);
  return a;
}

template <class Id>
class TCommandActions {
 public:
  void Add(Id id, QAction* action) { actions_.emplace_back(id, action); }
  QAction* Find(Id id) const {
    for (const auto& [command, action] : actions_)
      if (command == id) return action;
    return nullptr;
  }
  // state(id) gives the command's Visible, Enabled and Checked now.
  template <class StateOf>
  void Refresh(StateOf state) const {
    for (const auto& [command, action] : actions_) {
      const auto s = state(command);
      action->setVisible(s.Visible);
      action->setEnabled(s.Enabled);
      action->setChecked(s.Checked);
    }
  }

 private:
  std::vector<std::pair<Id, QAction*>> actions_;
};

}  // namespace kv
