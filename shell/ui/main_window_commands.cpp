// The main window's menus, toolbar buttons and hidden shortcut groups, built
// from its command table, and their one refresh.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QStatusTipEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "collection/database.h"
#include "collection/element_links.h"
#include "foundation/clock.h"
#include "element_window/reading_services.h"
#include "element_window/ui/el_wind_form.h"
#include "foundation/element_window_services.h"
#include "foundation/conversions.h"
#include "foundation/interface_texts.h"
#include "foundation/ui/program_windows.h"
#include "foundation/file_ops.h"
#include "foundation/path_texts.h"
#include "gui/qt_fonts.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "shell/interface_translation.h"
#include "shell/main_window_state.h"
#include "contents/ui/browser_windows.h"
#include "contents/ui/contents_form.h"
#include "contents/ui/contents_windows.h"
#include "registries/ui/registry_form.h"
#include "shell/ui/main_window.h"
#include "shell/ui/status_windows.h"
#include "shell/ui/toolbar_dock.h"

namespace kv {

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
    if (row.Shortcut)
      rowKeys_[static_cast<size_t>(row.Id)] = QKeySequence::fromString(row.Shortcut, QKeySequence::PortableText);
    anchors[static_cast<size_t>(row.Id)] = action;
    if (row.Menu != TMainMenu::None) {
      QMenu* menu = menus_[static_cast<size_t>(row.Menu)];
      if (row.Flags & mfSeparatorBefore) anchors[static_cast<size_t>(row.Id)] = menu->addSeparator();
      menu->addAction(action);
    }
    // A command hidden from the menus keeps its key while it is enabled: the
    // window carries a second action for the key alone, which holds it
    // whenever the menu entry cannot.
    auto* key = new QAction(this);
    key->setProperty("command", row.Name);  // which command the key runs, where two rows share a key
    addAction(key);
    keys_[static_cast<size_t>(row.Id)] = key;
    for (QAction* a : {action, key})
      connect(a, &QAction::triggered, this, [this, id = row.Id] { Run([this, id] { RunCommand(id); }); });
  }
  qApp->installEventFilter(this);
  // "Next window" serves the knowledge tree and the element data window as
  // well, and Alt+F10 pops up the context menu of the window at hand. The
  // repair's key works wherever a message names it ("Run File > Repair
  // collection (Ctrl+F12)").
  for (TMainCommand command : {TMainCommand::NextWindow, TMainCommand::ElementMenu, TMainCommand::ComponentMenu,
                               TMainCommand::ContentsMenu, TMainCommand::BrowserMenu, TMainCommand::RegistryMenu,
                               TMainCommand::RepairCollection}) {
    CommandAction(command)->setShortcutContext(Qt::ApplicationShortcut);
    keys_[static_cast<size_t>(command)]->setShortcutContext(Qt::ApplicationShortcut);
  }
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
  if (dock_) {
    s.DockVisible = DockVisible();
    for (int k = 0; k < ToolbarCount; ++k)
      if (IsToolbarShown(static_cast<TToolbarKind>(k))) s.ToolbarsShown |= static_cast<uint8_t>(1u << k);
  }
  s.StatusBarVisible = statBar_ && statBar_->isVisible();
  s.BackgroundVisible = back_ && back_->isVisible();
  s.HintsOn = hintsOn_;
  if (commands_[static_cast<size_t>(TMainCommand::Layout1)]) RefreshLayoutItems(s);
  const QWidget* active = QApplication::activeWindow();
  s.ContentsActive = contents_ && active == &contents_->Contents();
  s.BrowserCurrent = browsers_ && browsers_->CurrentBrowser() != nullptr;
  s.RegistryCurrent = AnyRegistryWindowOpen();
  s.RegistryActive = qobject_cast<const TRegistryForm*>(active) != nullptr;
  IReadingServices& reading = *ReadingServicesSeam;
  s.CurrentType = reading.CurrentComponentType();
  s.CurrentState = reading.CurrentComponentState();
  s.TipsFile = tipsLook_.Exists(ProgramFolder(), std::filesystem::path("bin") / "tips.txt",
                                 [] { return FileExistsPlain(GetTipsFileName()); });
  s.RegistryWindowOpen = AnyRegistryWindowOpen();
  s.TasklistChosen = s.CollectionOpen && CurrentTasklist > 0;
  return s;
}

const QEvent::Type TKV8Main::RefreshSoonEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

void TKV8Main::RefreshCommandsSoon() {
  if (refreshPending_) return;
  refreshPending_ = true;
  // After the drawing of what the command led to: the windows' repaints
  // are posted at low priority, and a refresh of every menu posted at the
  // normal one ran before them, holding up the next question drawn. Done
  // already when a refresh came meanwhile.
  QCoreApplication::postEvent(this, new QEvent(RefreshSoonEvent), Qt::LowEventPriority);
}

void TKV8Main::RefreshCommands() {
  refreshPending_ = false;
  const TMainWindowState state = CurrentState();
  // The menus first (the rows list a menu after its parent): an entry shows
  // only when every menu above it shows, and a key works only when every
  // menu above it is enabled. The shortcut groups never show.
  constexpr size_t menuCount = static_cast<size_t>(MainMenuCount);
  const std::array<bool, menuCount> shows = MainMenusShown(state);
  const std::array<bool, menuCount> usable = MainMenusUsable(state);
  for (const TMainMenuRow& row : MainMenuRows()) {
    const TCommandState s = MainMenuState(row.Id, state);
    const size_t i = static_cast<size_t>(row.Id);
    QAction* entry = menus_[i]->menuAction();
    entry->setVisible(s.Visible);
    entry->setEnabled(s.Enabled);
  }
  // The element window's states of the forwarded commands, from one look at
  // it.
  static const std::vector<TElementCommand> forwarded = [] {
    std::vector<TElementCommand> commands;
    for (const TMainCommandRow& row : MainCommandRows())
      if (row.Forwards) commands.push_back(row.Forward);
    return commands;
  }();
  // The element window's pop-up menus show what these menus show.
  // The table depends on the level alone: made again when it changes.
  if (offersLevel_ != static_cast<int>(state.Level)) {
    offersLevel_ = static_cast<int>(state.Level);
    TElWindForm::FollowMainMenus(ElementCommandOffers(state.Level));
  }
  const std::vector<TElementCommandState> forwardedStates = ElementWindowSeam->CommandStates(forwarded);
  auto forwardedState = forwardedStates.begin();
  for (const TMainCommandRow& row : MainCommandRows()) {
    const TElementCommandState element = row.Forwards ? *forwardedState++ : TElementCommandState{true, true, false};
    const TCommandState s = MainCommandState(row.Id, state, element);
    const size_t menu = static_cast<size_t>(row.Menu);
    QAction* action = CommandAction(row.Id);
    action->setVisible(s.Visible);
    action->setEnabled(s.Enabled);
    if (action->isCheckable()) action->setChecked(s.Checked);
    const QKeySequence key = s.KeyActive && usable[menu] ? rowKeys_[static_cast<size_t>(row.Id)] : QKeySequence();
    const bool inMenu = row.Menu != TMainMenu::None && s.Visible && shows[menu];
    const QKeySequence menuKey = inMenu ? key : QKeySequence();
    const QKeySequence hiddenKey = inMenu ? QKeySequence() : key;
    if (action->shortcut() != menuKey) action->setShortcut(menuKey);
    QAction* keyAction = keys_[static_cast<size_t>(row.Id)];
    keyAction->setEnabled(s.Enabled);
    if (keyAction->shortcut() != hiddenKey) keyAction->setShortcut(hiddenKey);
  }
  CommandAction(TMainCommand::TranslationRegistry)
      ->setText(QString::fromStdString(TranslationRegistryCaption(state.TranslationLanguage)));
  ApplyTranslation();
}

bool TKV8Main::TakeMainMenuKey(QWidget& window, QKeyEvent& key) {
  // Dialogs keep their keys (Esc, Return and their own), and a control that
  // claimed the key (a text being edited) keeps it.
  if (&window == this || qobject_cast<QDialog*>(&window) || key.isAccepted() ||
      (window.windowType() != Qt::Window && window.windowType() != Qt::Tool))
    return false;
  // Most keys are no key of the menu: those cost nothing more.
  const QKeySequence sequence(key.keyCombination());
  if (std::find(rowKeys_.begin(), rowKeys_.end(), sequence) == rowKeys_.end()) return false;
  // The window's own item of the key acts, as does a button's underlined
  // letter: Qt finds those once this event has passed.
  for (const QAction* own : window.findChildren<QAction*>())
    if (own->isEnabled() && own->shortcuts().contains(sequence)) return false;
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
    if (button->isVisible() && QKeySequence::mnemonic(button->text()) == sequence) return false;
  if (!RunMainMenuKey(key.keyCombination())) return false;
  // Claimed, so that no shortcut of the window runs too; the key press
  // that follows goes nowhere.
  key.accept();
  takenKey_ = key.keyCombination();
  return true;
}

bool TKV8Main::RunMainMenuKey(QKeyCombination key) {
  const QKeySequence sequence(key);
  // The key acts as on the strip: on the command that holds it in the
  // state of this moment, and only while that command is enabled.
  RefreshCommands();
  for (const TMainCommandRow& row : MainCommandRows())
    for (QAction* action : {CommandAction(row.Id), keys_[static_cast<size_t>(row.Id)]})
      if (action->isEnabled() && action->shortcut() == sequence) {
        action->trigger();
        return true;
      }
  return false;
}

void TKV8Main::ApplyTranslation() {
  using C = TMainCommand;
  using M = TMainMenu;
  const TInterfaceTranslation& t = shell_->Translation();
  // Only beginners see the translated texts.
  const bool inUse = shell_->TranslationInUse();
  const auto text = [&](int n, const char* english) {
    return inUse ? AnsiToQString(t.TranslatedText(n)) : QString::fromUtf8(english);
  };
  const std::pair<M, int> menus[] = {{M::File, 0}, {M::Level, 4}};
  for (const auto& [menu, n] : menus) menus_[static_cast<size_t>(menu)]->setTitle(text(n, MainMenuRow(menu).Caption));
  const std::pair<C, int> commands[] = {{C::NewCollection, 1}, {C::OpenCollection, 2}, {C::Exit, 3},
                                        {C::Beginner, 5},      {C::Basic, 6},          {C::Middle, 7},
                                        {C::Professional, 8}};
  for (const auto& [command, n] : commands) {
    const QString caption = text(n, MainCommandRow(command).Caption);
    if (CommandAction(command)->text() != caption) CommandAction(command)->setText(caption);
  }
  const QFont font = inUse ? ToQFont(t.Font) : this->font();
  for (M menu : {M::File, M::Level}) menus_[static_cast<size_t>(menu)]->menuAction()->setFont(font);
}

void TKV8Main::ApplyInterfaceTexts() {
  UpdateHintsBox();
  RefreshCommands();
  dock_->SetCaption(TToolbarKind::Compose, AnsiToQString(InterfaceText(15)));
  if (auto* window = dynamic_cast<TElWindForm*>(ElWind.data())) window->ApplyInterfaceTexts();
  if (contents_) contents_->ApplyInterfaceTexts();
}

QToolButton* TKV8Main::ClipBoxButton() const {
  return qobject_cast<QToolButton*>(actions_->widgetForAction(CommandAction(TMainCommand::ClipBox)));
}

void TKV8Main::changeEvent(QEvent* event) {
  // The buttons follow what happened in the other windows meanwhile.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) RefreshCommands();
  QMainWindow::changeEvent(event);
}

bool TKV8Main::eventFilter(QObject* watched, QEvent* event) {
  // Input puts a waiting upkeep off until the key's work is drawn.
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) && upkeepTimer_) {
    upkeep_.Input(MonotonicMs());
    if (upkeepTimer_->isActive()) ScheduleUpkeep();
  }
  // Visits left for the upkeep are written before the input reaches any
  // command (a key is seen first as its shortcut check): the upkeep also
  // runs within a command's dialogs and progress, where a write left over
  // from before would change the collection in the middle of that command,
  // even of one the person then cancels.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride ||
      event->type() == QEvent::MouseButtonPress)
    WritePendingVisits();
  // A key is matched to the commands after this event: they are brought up
  // to date first, so that a key finds the state of the moment it is
  // pressed.
  if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
      (static_cast<QWidget*>(watched)->window() == this || static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10))
    RefreshCommands();
  // The main menu's keys in the other windows: the key reaches a window
  // itself only when none of its controls claimed it.
  if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isWindow() &&
      TakeMainMenuKey(*static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event)))
    return true;
  if (event->type() == QEvent::KeyPress && takenKey_) {
    const bool taken = static_cast<QKeyEvent*>(event)->keyCombination() == *takenKey_;
    takenKey_.reset();
    if (taken) return true;
  }
  // The hint bar repeats the hints while they are on; while they are off
  // no button or menu item shows one.
  if (event->type() == QEvent::StatusTip && hintsOn_ && statBar_)
    statBar_->HintBar->ShowHint(" " + static_cast<QStatusTipEvent*>(event)->tip());
  if (event->type() == QEvent::ToolTip && !hintsOn_) return true;
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace kv
