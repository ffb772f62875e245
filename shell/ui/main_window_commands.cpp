// The main window's menus, toolbar buttons and hidden shortcut groups, built
// from its command table, and their one refresh.
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "collection/database.h"
#include "foundation/element_window_services.h"
#include "platform/codepage.h"
#include "shell/main_window_state.h"
#include "shell/ui/main_window.h"

namespace kv {

namespace {

bool Hidden(TMainMenu menu) {
  for (TMainMenu m = menu; m != TMainMenu::None; m = MainMenuRow(m).Parent)
    if (m == TMainMenu::GlobalShortcuts || m == TMainMenu::ElementShortcuts) return true;
  return false;
}

}  // namespace

void TKV8Main::BuildCommands() {
  for (const TMainMenuRow& row : MainMenuRows()) {
    auto* menu = new QMenu(row.Caption, this);
    menu->setObjectName(row.Name);
    menus_[static_cast<size_t>(row.Id)] = menu;
    if (row.Parent == TMainMenu::None) menuBar()->addMenu(menu);
    // Each menu shows the states of the moment it opens.
    connect(menu, &QMenu::aboutToShow, this, [this, id = row.Id] {
      if (id == TMainMenu::File) UpdateFileMenu();
      RefreshCommands();
    });
  }
  // The place a submenu goes before: the separator that opens the command's
  // group, else the command itself.
  std::array<QAction*, MainCommandCount> anchors{};
  for (const TMainCommandRow& row : MainCommandRows()) {
    auto* action = new QAction(QString::fromUtf8(row.Caption), this);
    action->setObjectName(row.Name);
    action->setCheckable(row.Flags & mfCheckable);
    if (row.Hint) {
      action->setStatusTip(row.Hint);
      action->setToolTip(row.Hint);
    }
    commands_[static_cast<size_t>(row.Id)] = action;
    anchors[static_cast<size_t>(row.Id)] = action;
    if (row.Menu != TMainMenu::None) {
      QMenu* menu = menus_[static_cast<size_t>(row.Menu)];
      if (row.Flags & mfSeparatorBefore) anchors[static_cast<size_t>(row.Id)] = menu->addSeparator();
      menu->addAction(action);
    }
    // An action in an invisible menu fires its key only when the window
    // carries it too.
    if (row.Menu == TMainMenu::None || Hidden(row.Menu)) addAction(action);
    connect(action, &QAction::triggered, this, [this, id = row.Id] { Run([this, id] { RunCommand(id); }); });
  }
  // "Next window" serves the knowledge tree and the element data window as
  // well.
  CommandAction(TMainCommand::NextWindow)->setShortcutContext(Qt::ApplicationShortcut);
  for (const TMainMenuRow& row : MainMenuRows()) {
    if (row.Parent == TMainMenu::None) continue;
    QMenu* parent = menus_[static_cast<size_t>(row.Parent)];
    QAction* entry = menus_[static_cast<size_t>(row.Id)]->menuAction();
    QAction* before = row.Before ? anchors[static_cast<size_t>(*row.Before)] : nullptr;
    if (row.Flags & mfSeparatorBefore) parent->insertSeparator(before);
    parent->insertAction(before, entry);
  }
}

TMainWindowState TKV8Main::CurrentState() {
  TMainWindowState s = ReadMainWindowState(shell_->Db(), shell_->Program().Settings.TrimShortcuts);
  s.RecentShown = recentShown_;
  s.ClipBoxHolding = clipBoxHolding_;
  s.NumberTags = numberTags_;
  s.SourceView = sourceView_;
  return s;
}

void TKV8Main::RefreshCommands() {
  const TMainWindowState state = CurrentState();
  IElementWindowServices& window = *ElementWindowSeam;
  for (const TMainCommandRow& row : MainCommandRows()) {
    const TElementCommandState element =
        row.Forwards ? window.CommandState(row.Forward) : TElementCommandState{true, true, false};
    const TCommandState s = MainCommandState(row.Id, state, element);
    QAction* action = CommandAction(row.Id);
    action->setVisible(s.Visible);
    action->setEnabled(s.Enabled);
    if (action->isCheckable()) action->setChecked(s.Checked);
    const QKeySequence key = s.KeyActive ? QKeySequence::fromString(row.Shortcut, QKeySequence::PortableText)
                                         : QKeySequence();
    if (action->shortcut() != key) action->setShortcut(key);
  }
  for (const TMainMenuRow& row : MainMenuRows()) {
    const TCommandState s = MainMenuState(row.Id, state);
    QAction* entry = menus_[static_cast<size_t>(row.Id)]->menuAction();
    entry->setVisible(s.Visible);
    entry->setEnabled(s.Enabled);
  }
}

QToolButton* TKV8Main::ClipBoxButton() const {
  return qobject_cast<QToolButton*>(actions_->widgetForAction(CommandAction(TMainCommand::ClipBox)));
}

void TKV8Main::changeEvent(QEvent* event) {
  // The keys follow what happened in the other windows meanwhile.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) RefreshCommands();
  QMainWindow::changeEvent(event);
}

}  // namespace kv
