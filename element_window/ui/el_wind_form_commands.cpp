// The element window's menus, hidden shortcuts and buttons, each built from
// a row of the command table, and the one refresh of their states.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <unordered_map>

#include "element_window/component_tests.h"
#include "element_window/el_wind_commands.h"
#include "element_window/ui/el_wind_form.h"
#include "element_window/window_commands.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"

namespace kv {

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr const char* NothingAtThisLevel =
    "This menu has no command for the current user level and element. A higher level (File : Level) shows more.";

void Apply(QAction* action, const TElementCommandState& state) {
  action->setVisible(state.Visible);
  action->setEnabled(state.Enabled);
  if (action->isCheckable()) action->setChecked(state.Checked);
}

// Whether a menu shows an entry: a visible command, or a visible submenu
// that shows one.
bool ShowsEntry(const QMenu& menu) {
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    if (!action->menu() || ShowsEntry(*action->menu())) return true;
  }
  return false;
}

}  // namespace

QMenu* TElWindForm::Menu(TCommandGroup group) const {
  const auto found = menus_.find(group);
  return found != menus_.end() ? found->second : nullptr;
}

QAction* TElWindForm::CommandAction(TElementCommand command) const {
  for (const auto& [id, action] : actions_)
    if (id == command) return action;
  return nullptr;
}

QMenu* TElWindForm::MenuFor(TCommandGroup group) {
  if (QMenu* menu = Menu(group)) return menu;
  const TCommandGroupRow& row = GroupRow(group);
  QMenu* menu = nullptr;
  if (row.Parent == TCommandGroup::None) {
    // The two pop-up menus; each refreshes the commands as it opens.
    menu = new QMenu(this);
    connect(menu, &QMenu::aboutToShow, this, [this, group] {
      if (group == TCommandGroup::ComponentMenu) engine_->BringComponentToFront(engine_->CurrentComponent);
      RefreshCommands();
    });
  } else {
    // A submenu goes where its first row is placed.
    menu = MenuFor(row.Parent)->addMenu(Text(row.Caption));
    if (row.Hint) menu->menuAction()->setStatusTip(Text(row.Hint));
  }
  menu->setObjectName(QString::fromLatin1(row.Name));
  menus_[group] = menu;
  return menu;
}

void TElWindForm::ApplyShortcut(QAction* action, const TElementCommandRow& row, bool trimmed) {
  const char* key = ActiveShortcut(row, trimmed);
  if (row.Flags & cfShortcutShown) {
    // A shortcut that only stands in the menu: the key belongs to the text
    // being edited or to the window's own key handler.
    const QString caption = key ? Text(row.Caption) + QStringLiteral("\t") + Text(key) : Text(row.Caption);
    if (action->text() != caption) action->setText(caption);
    return;
  }
  // The key texts are the command table's own, so each is parsed once: the
  // commands are brought up to date several times a learning step.
  // (The sequence is made only when missing: an argument of try_emplace
  // would be parsed at every call.)
  static std::unordered_map<const char*, QKeySequence> parsed;
  QKeySequence sequence;
  if (key) {
    auto known = parsed.find(key);
    if (known == parsed.end()) known = parsed.emplace(key, QKeySequence(Text(key))).first;
    sequence = known->second;
  }
  if (action->shortcut() != sequence) action->setShortcut(sequence);
}

void TElWindForm::AddCommandAction(const TElementCommandRow& row) {
  auto* action = new QAction(Text(row.Caption), this);
  action->setObjectName(QString::fromLatin1(row.Name));
  if (row.Hint) action->setStatusTip(Text(row.Hint));
  action->setCheckable(row.Flags & cfCheckable);
  ApplyShortcut(action, row, ShellSeam->TrimShortcuts());
  if (row.Shortcut && !(row.Flags & cfShortcutShown)) {
    // Inside the registry window the keys belong to the registry window
    // unless the focus is in the template.
    if (role_ == TElWindRole::Template) action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // An action in a closed or hidden menu fires its shortcut only when the
    // window holds it too.
    addAction(action);
  }
  const TElementCommand command = row.Id;
  connect(action, &QAction::triggered, this, [this, command, action] {
    // Qt has turned a switch over already: its state is set again after the
    // command, which may refuse.
    if (action->isCheckable()) commandsMadeOf_.reset();
    RunCommand(command);
  });
  if (row.Group != TCommandGroup::Hidden) {
    if (row.Shortcut && !(row.Flags & cfShortcutShown)) {
      // A hidden action gives no key: the key goes to this one while the
      // level hides the entry.
      auto* key = new QAction(this);
      key->setObjectName(QString::fromLatin1(row.Name) + QStringLiteral("Key"));
      key->setProperty("command", QString::fromLatin1(row.Name));  // the entry whose command it runs
      key->setShortcutContext(action->shortcutContext());
      addAction(key);
      connect(key, &QAction::triggered, this, [this, command] { RunCommand(command); });
      levelKeys_[command] = key;
    }
    QMenu* menu = MenuFor(row.Group);
    if (row.Flags & cfSeparatorBefore) menu->addSeparator();
    menu->addAction(action);
  }
  actions_.emplace_back(command, action);
  commandsMadeOf_.reset();
}

void TElWindForm::AddCommandButton(const TElementCommandRow& row) {
  QAbstractButton* button = nullptr;
  QAction* place = nullptr;
  if (row.Group == TCommandGroup::NavigationBar) {
    button = AddNavigationButton(row);
    place = navigation_->findChild<QAction*>(button->objectName());
  } else {
    const int page = static_cast<int>(row.Group) - static_cast<int>(TCommandGroup::DisplayPage);
    QWidget* p = bottom_->widget(page);
    auto* push = new QPushButton(Text(row.Caption), p);
    push->setObjectName(QString::fromLatin1(row.Name));
    if (row.Hint) push->setToolTip(Text(row.Hint));
    push->setDefault(row.Flags & cfDefaultButton);
    auto* layout = static_cast<QHBoxLayout*>(p->layout());
    layout->addWidget(push);
    // The status panel stands between the status buttons and Learn; the
    // grade list and the date after the last button of their page.
    if (row.Id == TElementCommand::Remember) {
      layout->addWidget(topicStatus_);
      layout->addStretch(1);
    } else if (row.Id == TElementCommand::RepetitionCancel) {
      layout->addWidget(gradeCombo_);
      layout->addWidget(datePanel_);
    }
    button = push;
  }
  // A switch of the bar stays down while its command's state is checked.
  button->setCheckable(row.Flags & cfCheckable);
  const TElementCommand command = row.Id;
  connect(button, &QAbstractButton::clicked, this, [this, command] { RunCommand(command); });
  // A button has no key of its own: the window holds the one its hint
  // names, working while the command is enabled.
  QAction* key = nullptr;
  if (row.Shortcut) {
    key = new QAction(this);
    key->setObjectName(QString::fromLatin1(row.Name) + QStringLiteral("Key"));
    key->setProperty("command", QString::fromLatin1(row.Name));  // the button whose command it runs
    if (role_ == TElWindRole::Template) key->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(key);
    connect(key, &QAction::triggered, this, [this, command] { RunCommand(command); });
  }
  buttons_.push_back({command, button, place, key});
}

void TElWindForm::BuildCommands() {
  for (const TElementCommandRow& row : ElementCommandTable()) {
    switch (row.Group) {
      case TCommandGroup::None: break;  // reached through the main window only
      case TCommandGroup::DisplayPage:
      case TCommandGroup::ShowAnswerPage:
      case TCommandGroup::GradePage:
      case TCommandGroup::NextRepetitionPage:
      case TCommandGroup::NavigationBar: AddCommandButton(row); break;
      case TCommandGroup::Hidden:
      case TCommandGroup::ElementMenu:
      case TCommandGroup::ElementLearning:
      case TCommandGroup::ElementPriority:
      case TCommandGroup::ElementEdit:
      case TCommandGroup::ElementCopy:
      case TCommandGroup::ElementType:
      case TCommandGroup::ElementComponents:
      case TCommandGroup::ElementBackground:
      case TCommandGroup::BackgroundArrangement:
      case TCommandGroup::ElementTemplate:
      case TCommandGroup::ElementTemplateFlags:
      case TCommandGroup::ElementSelection:
      case TCommandGroup::ElementMode:
      case TCommandGroup::GoTo:
      case TCommandGroup::SearchPopup:
      case TCommandGroup::ComponentMenu:
      case TCommandGroup::ComponentClipboard:
      case TCommandGroup::ComponentReading:
      case TCommandGroup::ComponentLinks:
      case TCommandGroup::ComponentText:
      case TCommandGroup::ComponentHTMLLink:
      case TCommandGroup::ComponentReference:
      case TCommandGroup::ComponentAlignment:
      case TCommandGroup::ComponentEdit:
      case TCommandGroup::ComponentMode:
      case TCommandGroup::ComponentMCT:
      case TCommandGroup::ComponentSound:
      case TCommandGroup::ComponentImage:
      case TCommandGroup::ComponentImageSize: AddCommandAction(row); break;
      case TCommandGroup::ComponentUnits:
      case TCommandGroup::ElementMail:
      case TCommandGroup::ComponentShape:
      case TCommandGroup::ShapeBrush:
      case TCommandGroup::ShapeLineStyle:
      case TCommandGroup::ShapeLineWidth:
      case TCommandGroup::ComponentButtonText: AddCommandAction(row); break;
    }
  }
  FinishNavigationBar();
  RefreshCommands();
}

namespace {
std::vector<TMenuOffer>& SharedMenuOffers() {
  static std::vector<TMenuOffer> offers;
  return offers;
}
}  // namespace

void TElWindForm::FollowMainMenus(std::vector<TMenuOffer> offers) { SharedMenuOffers() = std::move(offers); }

void TElWindForm::RefreshCommands() {
  if (refreshHeld_ || commandHolds_ > 0) refreshWanted_ = true;
  else RefreshCommandsNow();
}

void TElWindForm::RunHeld(const std::function<void()>& work) {
  // The engine asks for the commands' states several times over while a
  // key works (a learning step's keys did so four to six times each): they
  // are set once, as the key's work ends. So is the bottom page: the grade's
  // Return passed through the display page on its way to the next question,
  // and each page shown lays out the window again. The work may close this
  // window.
  const QPointer<TElWindForm> self(this);
  ++commandHolds_;
  auto release = [&] {
    if (!self || --commandHolds_ > 0) return;
    ShowPendingPage();
    if (!refreshHeld_ && refreshWanted_) RefreshCommandsNow();
  };
  try {
    work();
  } catch (...) {
    release();
    throw;
  }
  release();
}

void TElWindForm::RunCommand(TElementCommand command) {
  RunHeld([this, command] { RunElementCommand(*engine_, command); });
}

TElWindForm::TStatesMadeOf TElWindForm::StatesMadeOf(const TCommandContext& context, bool trimmed) {
  TStatesMadeOf made{context, std::vector<TMenuOffer>(context.MenuOffers.begin(), context.MenuOffers.end()), trimmed};
  made.Context.MenuOffers = {};
  return made;
}

void TElWindForm::RefreshCommandsNow() {
  refreshWanted_ = false;
  if (!engine_ || actions_.empty()) return;
  try {
    TCommandContext context = GatherCommandContext(*engine_);
    context.MenuOffers = SharedMenuOffers();
    const bool trimmed = ShellSeam->TrimShortcuts();
    TStatesMadeOf made = StatesMadeOf(context, trimmed);
    if (commandsMadeOf_ != made) ApplyCommandStates(context, trimmed);
    ApplyButtonStates(context, trimmed);
    commandsMadeOf_ = std::move(made);
    // The caption follows the component's media, which the context does
    // not hold.
    if (QAction* play = CommandAction(TElementCommand::PlayOnClick))
      play->setText(QString::fromStdString(engine_->ClickPlayCaption(engine_->CurrentComponent)));
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting up component pop-up menu", e);
  }
}

void TElWindForm::ApplyCommandStates(const TCommandContext& context, bool trimmed) {
  for (const auto& [command, action] : actions_) {
    TElementCommandState state = CommandAvailability(command, context);
    const TElementCommandRow& row = CommandRow(command);
    // The entry follows the level as the main window's menus do.
    const bool levelHides = state.Visible && !ShownAtLevel(command, context);
    state.Visible = state.Visible && !levelHides;
    Apply(action, state);
    if (const auto key = levelKeys_.find(command); key != levelKeys_.end()) {
      // Its key works on, from the twin while the level hides the entry.
      QAction* twin = key->second;
      twin->setEnabled(levelHides && state.Enabled);
      ApplyShortcut(levelHides ? twin : action, row, trimmed);
      (levelHides ? action : twin)->setShortcut({});
    } else if (row.Flags & cfTrimmable) {
      ApplyShortcut(action, row, trimmed);
    }
  }
  for (const auto& [group, menu] : menus_) {
    const TElementCommandState state = GroupAvailability(group, context);
    menu->menuAction()->setVisible(state.Visible);
    menu->menuAction()->setEnabled(state.Enabled);
  }
  // A submenu left without an entry goes too.
  for (const auto& [group, menu] : menus_)
    if (GroupRow(group).Parent != TCommandGroup::None && !ShowsEntry(*menu)) menu->menuAction()->setVisible(false);
  if (QMenu* sound = Menu(TCommandGroup::ComponentSound))
    sound->setTitle(QString::fromStdString(SoundAndVideoCaption(context.Type)));
  if (QMenu* mct = Menu(TCommandGroup::ComponentMCT)) mct->setTitle(QString::fromStdString(MCTMenuCaption(context.TestRole)));
}

void TElWindForm::RefreshButtonsNow() {
  if (!engine_ || buttons_.empty()) return;
  try {
    TCommandContext context = GatherCommandContext(*engine_);
    context.MenuOffers = SharedMenuOffers();
    ApplyButtonStates(context, ShellSeam->TrimShortcuts());
  } catch (const std::exception& e) {
    ShowExceptionError("Error setting up component pop-up menu", e);
  }
}

void TElWindForm::ApplyButtonStates(const TCommandContext& context, bool trimmed) {
  for (const auto& [command, button, place, key] : buttons_) {
    const TElementCommandState state = CommandAvailability(command, context);
    button->setEnabled(state.Enabled);
    if (key) {
      key->setEnabled(state.Enabled);
      ApplyShortcut(key, CommandRow(command), trimmed);
    }
    if (button->isCheckable()) button->setChecked(state.Checked);
    // The navigation bar shows its buttons through the actions of the bar,
    // which also hand their own enabled state to the buttons they show.
    if (place) {
      place->setEnabled(state.Enabled);
      place->setVisible(state.Visible);
    } else if (button->parentWidget() != navigation_) {
      button->setVisible(state.Visible);
    }
  }
}

bool TElWindForm::OpenPopup(QMenu* menu, const QPoint& at) {
  RefreshCommandsNow();
  if (!ShowsEntry(*menu)) return false;
  menu->popup(at);
  return true;
}

void TElWindForm::Popup(TPopup which) {
  // Called from a menu or a key, the pop-up opens over what it serves, in
  // the window brought to the front: the element menu at the top of the
  // components, the component menu at the current component.
  engine_->ShowElementWindow();
  const QPoint top = area_->mapToGlobal(QPoint(8, 8));
  switch (which) {
    case TPopup::ElementMenu:
      if (!OpenPopup(ElementMenu(), top)) ShowInformation(NothingAtThisLevel);
      return;
    case TPopup::ComponentMenu: {
      if (!engine_->HasCurrentComponent()) {
        ShowInformation("To add new compontents use Edit : Component");
        return;
      }
      const QWidget* control = ComponentControl(engine_->CurrentComponent);
      if (!OpenPopup(ComponentMenu(), control && control->isVisible() ? control->mapToGlobal(QPoint(8, 8)) : top))
        ShowInformation(NothingAtThisLevel);
      return;
    }
  }
}

}  // namespace kv
