// The main window's menus, toolbars and hidden shortcuts, and their states
// by user level, access mode and the open collection.
#include <QAction>
#include <QApplication>
#include <algorithm>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "foundation/element_window_services.h"
#include "scheduling/ui/mercy_window.h"
#include "scheduling/ui/postpone_dialog.h"
#include "shell/element_commands.h"
#include "shell/learn_commands.h"
#include "shell/ui/main_window.h"
#include "platform/codepage.h"
#include "shell/ui/time_bar.h"

namespace kv {

namespace {

// Fetches the element window's services at the time of each call. The menu actions use it when
// triggered, so they work with whatever the seam points to then, not with what it was when the
// menus were built.
IElementWindowServices& Window() { return *ElementWindowSeam; }

// Hands a command to the element window after bringing it to the front.
void ToFront(const std::function<void()>& command) {
  // The order matters for commands that open an editor or ask something: the window they act on is
  // in front before they start.
  Window().ShowElementWindow();
  command();
}

}  // namespace

// Makes an action owned by the main window and connects it. The name becomes the object name by
// which the menu-opening methods later ask for the action, so a changed name must be changed there
// too. With a null menu the action is added to the window itself, without which its shortcut would
// not work.
QAction* TKV8Main::AddAction(QMenu* menu, const char* name, const QString& caption, std::function<void()> run,
                             const QKeySequence& shortcut) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  // Commands go through Run instead of being called directly, so what Run does around a command
  // holds for all actions made here. The function is moved into the connection and lives as long
  // as it.
  connect(action, &QAction::triggered, this, [this, run = std::move(run)] { Run(run); });
  if (menu)
    menu->addAction(action);
  else
    addAction(action);  // a shortcut without a menu entry
  return action;
}

// With a null parent the menu goes on the menu bar, after those already there; the order of calls
// in BuildMenus is thus the order on the bar.
QMenu* TKV8Main::AddMenu(QMenu* parent, const char* name, const QString& caption) {
  QMenu* menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
  menu->setObjectName(name);
  return menu;
}

// Just records the rule. It takes effect when UpdateMenus runs, and a second rule for the same
// item replaces the first.
void TKV8Main::Rule(QObject* item, TMenuItem rule) { rules_[item] = rule; }

// For commands the element window carries out by itself. Unlike ToFront, it does not bring that
// window forward first.
void TKV8Main::Forward(QMenu* menu, const char* name, const QString& caption, TElementCommand command,
                       const QKeySequence& shortcut) {
  AddAction(menu, name, caption, [command] { Window().RunCommand(command); }, shortcut);
}

// Builds the menu bar and gives the menus after File their rules. A rule for a whole menu is set
// on its menuAction, the entry that stands for it on the bar, and so shows, hides or disables the
// menu as one. The File menu has no rule.
void TKV8Main::BuildMenus() {
  file_ = AddMenu(nullptr, "MIFile", "&File");
  BuildFileMenu(file_);
  QMenu* edit = AddMenu(nullptr, "MIEdit", "&Edit");
  Rule(edit->menuAction(), TMenuItem::Edit);
  BuildEditMenu(edit);
  QMenu* search = AddMenu(nullptr, "MISearch", "&Search");
  Rule(search->menuAction(), TMenuItem::Search);
  BuildSearchMenu(search);
  QMenu* learn = AddMenu(nullptr, "MILearn", "&Learn");
  Rule(learn->menuAction(), TMenuItem::Learn);
  BuildLearnMenu(learn);
  QMenu* view = AddMenu(nullptr, "MIView", "&View");
  Rule(view->menuAction(), TMenuItem::View);
  BuildViewMenu(view);
  QMenu* tools = AddMenu(nullptr, "MITools", "T&ools");
  Rule(tools->menuAction(), TMenuItem::Tools);
  BuildToolsMenu(tools);
  QMenu* window = AddMenu(nullptr, "MIWindow", "&Window");
  Rule(window->menuAction(), TMenuItem::Window);
  AddAction(window, "MIOpenContents", "Contents element", [this] { ShowContentsWindow(); },
            QKeySequence(Qt::ALT | Qt::Key_C));
  BuildSelectMenu(window);
  BuildHiddenShortcuts();
}

void TKV8Main::BuildFileMenu(QMenu* file) {
  // The actions below keep a reference to this object, so it must outlive the menu.
  TCollectionCommands& c = shell_->Collections();
  AddAction(file, "ActOpen", "&Open collection", [&c] { c.OpenFromBrowser(); }, QKeySequence(Qt::CTRL | Qt::Key_O));
  AddAction(file, "ActNew", "New collection", [&c] { c.NewCollection(); });
  Rule(AddAction(file, "ActDelete", "&Delete collection", [&c] { c.DeleteOpenCollection(); }),
       TMenuItem::DeleteCollection);
  file->addSeparator();

  QMenu* tools = AddMenu(file, "MIFileTools", "&Tools");
  Rule(tools->menuAction(), TMenuItem::FileTools);
  QMenu* reset = AddMenu(tools, "MIResetOptimization", "Reset &parameters");
  Rule(reset->menuAction(), TMenuItem::ResetParameters);
  // Returns a function that holds its own copy of the command. The database is asked for when the
  // entry is chosen, not when the menu is built.
  auto resetWith = [this](TResetCommand command) { return [this, command] { ResetParameters(shell_->Db(), command); }; };
  AddAction(reset, "MIResetRepetitionHistory", "&Repetition history", resetWith(TResetCommand::RepetitionHistory));
  AddAction(reset, "MIResetMatrices", "&Optimization matrices", resetWith(TResetCommand::OptimizationMatrices));
  AddAction(reset, "MIResetFI", "&Forgetting index record", resetWith(TResetCommand::ForgettingIndexRecord));
  AddAction(reset, "MIResetAvgRepetitionTime", "&Average response time", resetWith(TResetCommand::AverageResponseTime));
  Rule(AddAction(tools, "MISortPending", "Sort pending by &ordinal", [this] { SortPendingByOrdinal(shell_->Db()); }),
       TMenuItem::SortPending);
  Rule(AddAction(tools, "MISortByHierarchy", "Sort pending by &contents",
                 [this] { SortPendingByContents(shell_->Db()); }),
       TMenuItem::SortByHierarchy);

  QMenu* level = AddMenu(file, "MILevel", "&Level");
  // The group lets one level be checked at a time. A click moves the check mark by itself, but
  // UpdateMenus sets it again from the level really in force.
  auto* levels = new QActionGroup(this);
  const std::pair<const char*, const char*> names[] = {
      {"ActBeginner", "&Beginner"}, {"ActBasic", "Ba&sic"}, {"ActMiddle", "&Middle"}, {"ActProfessional", "&Professional"}};
  // The level is used as an index into the names, so the four levels must run from 0 in the order
  // of the table. UpdateMenus relies on the same order.
  for (int l = ulBeginner; l <= ulProfessional; ++l) {
    QAction* a = AddAction(level, names[l].first, names[l].second, [this, l] { SetLevel(static_cast<TUserLevel>(l)); });
    a->setCheckable(true);
    levels->addAction(a);
  }
  level->addSeparator();
  // UserLevel is read when the command runs, so repeated use of the shortcut goes on from the
  // level reached before.
  Rule(AddAction(level, "MINextLevel", "&Next level", [this] { SetLevel(NextLevel(UserLevel)); },
                 QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F12)),
       TMenuItem::NextLevel);
  Rule(AddAction(level, "MIPreviousLevel", "Previous level", [this] { SetLevel(PreviousLevel(UserLevel)); },
                 QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F12)),
       TMenuItem::PreviousLevel);

  file->addSeparator();
  // The entries of the pick list are made once, empty and hidden, and used again for whatever the
  // list holds. Entry n is named "MI" and its number and stands at n - 1 in recent_, so "MI3" is
  // recent_[2].
  for (int n = 1; n <= PickListSize; ++n) {
    const std::string name = "MI" + std::to_string(n);
    QAction* a = AddAction(file, name.c_str(), n == 11 ? "11 (dummy)" : QString(), [&c, n] { c.ChooseFromPickList(n); });
    a->setVisible(false);
    recent_.push_back(a);
  }
  file->addSeparator();
  Rule(AddAction(file, "MIExit", "E&xit", [this] { close(); }), TMenuItem::Exit);
  // The states are computed each time the menu opens, since the level, the access and the pick
  // list can change in between.
  connect(file, &QMenu::aboutToShow, this, [this] {
    UpdateFileMenu();
    UpdateMenus();
  });
}

void TKV8Main::BuildEditMenu(QMenu* edit) {
  AddAction(edit, "MIAddItem", "Add a new &item", [] { ToFront([] { Window().AddElement(etItem); }); },
            QKeySequence(Qt::ALT | Qt::Key_A));
  Rule(AddAction(edit, "MINote", "&Note",
                 [] {
                   ToFront([] {
                     // AddElement returns 0 when no topic was added. The check keeps the
                     // rescheduling from falling on the element that was displayed before.
                     if (Window().AddElement(etTopic) != 0) Window().RescheduleInDays(1);
                   });
                 },
                 QKeySequence(Qt::ALT | Qt::Key_N)),
       TMenuItem::Note);
  AddAction(edit, "MIDeleteElement", "&Delete element",
            [] { ToFront([] { Window().RunCommand(TElementCommand::DeleteElement); }); },
            QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Delete));
  Forward(edit, "MIDuplicate", "Duplicate", TElementCommand::Duplicate, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
  Forward(edit, "MISwap", "Swap", TElementCommand::SwapQuestionAnswer, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S));
  edit->addSeparator();

  QMenu* add = AddMenu(edit, "MIAddComponents", "Add components");
  for (const TAddComponentCommand& c : AddComponentCommands) {
    const std::string name = std::string("MIAdd") + c.Caption;
    // The entry is captured by value: each action needs its own type, mode and size after the loop
    // has moved on.
    AddAction(add, name.c_str(), c.Caption, [c] { Window().AddComponent(c.Type, c.Mode, c.Size); });
  }
  QMenu* text = AddMenu(edit, "MIEditText", "Edit text");
  Rule(text->menuAction(), TMenuItem::EditText);
  // The letter shows in the shortcut column; the keys belong to the element window.
  AddAction(text, "MIEditFirstQ", "Edit first &question\tQ", [] { ToFront([] { Window().EditFirst('Q'); }); });
  AddAction(text, "MIEditFirstA", "Edit first &answer\tA", [] { ToFront([] { Window().EditFirst('A'); }); });
  AddAction(text, "MIEditTexts", "&Edit all\tE", [] { ToFront([] { Window().EditFirst('E'); }); });
  AddAction(text, "MIEditTitle", "Edit &title", [] { ToFront([] { Window().RunCommand(TElementCommand::EditTitle); }); },
            QKeySequence(Qt::ALT | Qt::Key_T));
  // This submenu has its own handler, because its entries depend on the components of the
  // displayed element and not just on level and access.
  connect(text, &QMenu::aboutToShow, this, &TKV8Main::EditTextMenuOpening);

  QMenu* font = AddMenu(edit, "MIFontMenu", "Font");
  Forward(font, "MIBold", "Bold font", TElementCommand::BoldFont, QKeySequence(Qt::CTRL | Qt::Key_B));
  Forward(font, "MIItalic", "Italic font", TElementCommand::ItalicFont, QKeySequence(Qt::CTRL | Qt::Key_I));
  Forward(font, "MIUnderline", "Underline font", TElementCommand::UnderlineFont, QKeySequence(Qt::CTRL | Qt::Key_U));
  Forward(font, "MIFontUp", "Increase font size", TElementCommand::FontSizeUp,
          QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
  Forward(font, "MIFontDown", "Decrease font size", TElementCommand::FontSizeDown,
          QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));

  Rule(AddAction(edit, "MINextComponent", "Next component",
                 [] { ToFront([] { Window().RunCommand(TElementCommand::NextComponent); }); },
                 QKeySequence(Qt::CTRL | Qt::Key_T)),
       TMenuItem::NextComponent);
  Forward(edit, "MIDeleteComponent", "Delete current component", TElementCommand::DeleteComponent,
          QKeySequence(Qt::CTRL | Qt::Key_Delete));
  QAction* deleteAll = AddAction(edit, "MIDeleteComponents", "Delete components",
                                 [] { Window().RunCommand(TElementCommand::DeleteAllComponents); });
  deleteAll->setStatusTip("Delete all components in the current element");
  // This rule is judged twice: by UpdateMenus from level and access, then by EditMenuOpening,
  // which also asks whether the element has components.
  Rule(deleteAll, TMenuItem::DeleteComponents);
  edit->addSeparator();
  AddAction(edit, "MIEditingMode", "Editing mode",
            [] {
              // The check is made when the mode is chosen, as the answer may change after the menu
              // was built. If it refuses, the mode stays as it was.
              if (MayEnterEditingMode()) Window().SetMode(emEditing);
            },
            QKeySequence(Qt::CTRL | Qt::Key_E));
  AddAction(edit, "MIDraggingMode", "Dragging mode", [] {
    if (MayEnterEditingMode()) Window().SetMode(emDragging);
  });
  // The function reads the member when it runs, by which time it has been assigned. Qt flips a
  // checkable action before it reports the trigger, so isChecked already gives the new state.
  viewSource_ = AddAction(edit, "MIViewSource", "View source", [this] { Window().SetSourceView(viewSource_->isChecked()); },
                          QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F6));
  viewSource_->setCheckable(true);
  numberTags_ = AddAction(edit, "NumberButton", "Display component number tags",
                          [this] { ToFront([this] { Window().SetNumberTags(numberTags_->isChecked()); }); });
  numberTags_->setCheckable(true);
  connect(edit, &QMenu::aboutToShow, this, &TKV8Main::EditMenuOpening);
}

void TKV8Main::BuildLearnMenu(QMenu* learn) {
  // Gives each entry a function with its own copy of the stage, so one helper serves the whole
  // menu.
  auto stage = [](TLearningStage s) { return [s] { Window().StartLearning(s); }; };
  AddAction(learn, "MILearnAll", "All stages", stage(lsOutstanding), QKeySequence(Qt::CTRL | Qt::Key_L));
  QMenu* stages = AddMenu(learn, "MISelectedStages", "&Selected stages");
  AddAction(stages, "MILearnOutstanding", "1. &Outstanding material", stage(lsOutstanding));
  AddAction(stages, "MILearnNew", "2. &New material", stage(lsPending), QKeySequence(Qt::CTRL | Qt::Key_F2));
  AddAction(stages, "MILearnDrill", "3. &Final drill", stage(lsFinalDrill), QKeySequence(Qt::CTRL | Qt::Key_F3));
  QMenu* postpone = AddMenu(learn, "MIPostpone", "&Postpone");
  // The settings for the dialog are made when the entry is chosen, so they are not taken from the
  // state at startup.
  auto postponing = [](TPostponeTarget target) { return [target] { ShowPostponeDialog(PostponeSettingsFor(target)); }; };
  AddAction(postpone, "MIPostponeTopics", "&Topics", postponing(TPostponeTarget::Topics));
  AddAction(postpone, "MIPostponeItems", "&Items", postponing(TPostponeTarget::Items));
  AddAction(postpone, "MIPostponeAll", "&All", postponing(TPostponeTarget::All));
  QMenu* random = AddMenu(learn, "MIRandom", "&Random");
  AddAction(random, "MICutDrills", "&Cut drills", [this] { CutFinalDrill(shell_->Db()); });
  // Whether a stage has anything to learn changes as the user learns, so the entries are enabled
  // anew each time the menu opens.
  connect(learn, &QMenu::aboutToShow, this, &TKV8Main::LearnMenuOpening);
}

void TKV8Main::BuildToolsMenu(QMenu* tools) {
  QMenu* randomize = AddMenu(tools, "MIRandomize", "Randomi&ze");
  Rule(randomize->menuAction(), TMenuItem::Randomize);
  AddAction(randomize, "MIRandomizeDrill", "&Drill", [this] { RandomizeFinalDrill(shell_->Db()); });
  AddAction(randomize, "MIRandomizePending", "&Pending", [this] { RandomizePendingQueue(shell_->Db()); });
  // The two shuffles depend on how much is in their queues, which the rules do not know; hence a
  // handler besides the rule on the submenu.
  connect(randomize, &QMenu::aboutToShow, this, &TKV8Main::RandomizeMenuOpening);
  Rule(AddAction(tools, "MIMercy", "&Mercy", [] { ShowMercyRescheduling(); }, QKeySequence(Qt::CTRL | Qt::Key_Y)),
       TMenuItem::Mercy);
  Rule(AddAction(tools, "MIRandomReview", "&Random review", [] { Window().RunCommand(TElementCommand::RandomReview); },
                 QKeySequence(Qt::Key_F11)),
       TMenuItem::RandomReview);
  tools->addSeparator();
  AddAction(tools, "MIElementData", "&Element data", [this] { ShowElementDataWindow(); });
  connect(tools, &QMenu::aboutToShow, this, &TKV8Main::UpdateMenus);
}

void TKV8Main::BuildHiddenShortcuts() {
  // The learning group: shortcuts only, active while no menu shows them.
  using C = TElementCommand;
  // A rule works for an action without a menu as well: Qt ignores the shortcut of a disabled
  // action, so Ctrl+M follows level and access after UpdateMenus has run.
  Rule(AddAction(nullptr, "Memorize1", "Memorize", [] { Window().RunCommand(C::Memorize); },
                 QKeySequence(Qt::CTRL | Qt::Key_M)),
       TMenuItem::Memorize);
  Forward(nullptr, "Reset1", "Reset", C::Forget, QKeySequence(Qt::CTRL | Qt::Key_R));
  Forward(nullptr, "Dismiss1", "Dismiss", C::Dismiss, QKeySequence(Qt::CTRL | Qt::Key_D));
  Forward(nullptr, "Drill1", "Drill", C::Drill, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
  Forward(nullptr, "Jumpinterval1", "Jump interval", C::JumpInterval, QKeySequence(Qt::CTRL | Qt::Key_J));
  Forward(nullptr, "Forcerepetition1", "Force repetition", C::ForceRepetition,
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  Forward(nullptr, "Done1", "Done", C::Done, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return));
  Rule(AddAction(nullptr, "Repetitionhistory2", "Repetition history", [] { Window().RunCommand(C::RepetitionHistory); },
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H)),
       TMenuItem::RepetitionHistory);
  Forward(nullptr, "MILearnBranch", "Learn", C::LearnBranch, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L));
  Forward(nullptr, "MIPostpone1", "Postpone", C::Postpone, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
  Forward(nullptr, "MITestRepetition", "Test repetition cycle", C::TestRepetitionCycle,
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
}

// Makes the time bar and the actions toolbar with their controls. The widgets have Qt parents,
// which delete them; the members are just references for later use. The two boxes stay empty here
// and are filled by FillCategories and FillTasklists.
void TKV8Main::BuildToolbars() {
  timeBar_ = new TTimeBar(*shell_, this);
  addToolBar(timeBar_);
  actions_ = new QToolBar("Actions", this);
  actions_->setObjectName("Actions");
  clipBox_ = new QToolButton(actions_);
  clipBox_->setObjectName("CompClipBox");
  clipBox_->setText("ClipBox");
  clipBox_->setCheckable(true);
  // Starts disabled, in line with the tip that says it is empty.
  clipBox_->setEnabled(false);
  clipBox_->setToolTip("Component ClipBox (empty)");
  actions_->addWidget(clipBox_);
  categoryCombo_ = new QComboBox(actions_);
  categoryCombo_->setObjectName("CategoryCombo");
  categoryCombo_->setToolTip("Current category");
  categoryCombo_->setMinimumContentsLength(16);
  actions_->addWidget(categoryCombo_);
  // Connected to activated, which Qt sends for a choice by the user but not for setCurrentIndex.
  // Filling the box from the program therefore does not select a category again. With
  // currentIndexChanged it would.
  connect(categoryCombo_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) Run([this, index] { shell_->SelectCategory(categoryCombo_->itemData(index).toInt()); });
  });
  taskCombo_ = new QComboBox(actions_);
  taskCombo_->setObjectName("TaskCombo");
  taskCombo_->setToolTip("Current tasklist");
  taskCombo_->setMinimumContentsLength(16);
  actions_->addWidget(taskCombo_);
  connect(taskCombo_, &QComboBox::activated, this, [this](int index) {
    // The item data carries the position in the registry, which need not be the same as the row in
    // the box.
    if (index >= 0) Run([this, index] { shell_->SelectTasklist(taskCombo_->itemData(index).toInt()); });
  });
  auto* pathList = new QToolButton(actions_);
  pathList->setObjectName("PathListButton");
  pathList->setText("Ancestors");
  pathList->setToolTip("Ancestors of the displayed element");
  actions_->addWidget(pathList);
  // The element number is asked for at the click, so the ancestors are those of the element
  // displayed at that moment.
  connect(pathList, &QToolButton::clicked, this, [this] { ShowAncestors(Window().ElementNo()); });
  memoryLabel_ = new QLabel(actions_);
  memoryLabel_->setObjectName("MemoryLabel");
  actions_->addWidget(memoryLabel_);
  addToolBar(actions_);
  // Pressed comes as the mouse button goes down, while the state of the modifier keys is that of
  // the click and before the button changes its checked state.
  connect(clipBox_, &QToolButton::pressed, this, [this] {
    // Ctrl+click empties the clipbox.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) shell_->ClearComponentClipBox();
  });
}

namespace {
// Replaces the whole content of the box with the entries of a registry. Names are converted from
// the ANSI code page and each row keeps its registry position, which the activated handlers pass
// on.
void FillBox(QComboBox* box, IRegistry* registry, int32_t currentPosition) {
  int current = -1;
  box->clear();
  for (const TRegistryBoxEntry& e : RegistryBoxEntries(registry, currentPosition, current))
    box->addItem(AnsiToQString(e.Name), e.Position);
  // Needed even for -1: Qt selects the first item added to an empty box by itself, so without this
  // call the box would show an entry that is not the current one.
  box->setCurrentIndex(current);
}
}  // namespace

// With no collection open a null registry is passed and the registries of the database are not
// touched. FillCategories works in the same way.
void TKV8Main::FillTasklists() {
  TDatabase& db = shell_->Db();
  FillBox(taskCombo_, db.CollectionOpen ? db.Registries.TasklistRegistry.get() : nullptr, CurrentTasklist);
}

void TKV8Main::FillCategories() {
  TDatabase& db = shell_->Db();
  FillBox(categoryCombo_, db.CollectionOpen ? db.Registries.CategoryRegistry.get() : nullptr, CurrentCategory);
}

// ---- states as the menus open ----------------------------------------------------------------

void TKV8Main::UpdateMenus() {
  // Applies the recorded rules to the actions, then sets the states that no rule covers. Opening
  // the File, Edit or Tools menu runs it, so a state set by hand on an item with a rule lasts only
  // until then.
  for (const auto& [item, rule] : rules_) {
    const TMenuState s = MenuState(rule, UserLevel, CollectionAccess);
    if (auto* action = qobject_cast<QAction*>(item)) {
      action->setVisible(s.Visible);
      action->setEnabled(s.Enabled);
    }
  }
  for (int l = ulBeginner; l <= ulProfessional; ++l) {
    static const char* const names[] = {"ActBeginner", "ActBasic", "ActMiddle", "ActProfessional"};
    const TLevelActionState s = LevelActionState(static_cast<TUserLevel>(l), UserLevel);
    // The check mark is derived from the level in force, which puts right what a click on a level
    // may have left in the group.
    QAction* a = Action(names[l]);
    a->setChecked(s.Checked);
    a->setEnabled(s.Enabled);
  }
  // The collection can ask for the Level menu to be hidden, but this counts only up to Basic. A
  // user at Middle or above keeps the menu whatever the setting says.
  const bool hideLevel = UserLevel <= ulBasic && shell_->Db().CollectionOpen && shell_->Db().Settings.HideLevel;
  Menu("MILevel")->menuAction()->setVisible(!hideLevel);
  clipBox_->setVisible(MenuState(TMenuItem::ClipBox, UserLevel, CollectionAccess).Visible);
}

void TKV8Main::LearnMenuOpening() {
  // The state is worked out once from the database and then spread over the entries, so they agree
  // with one another.
  const TLearnMenuState s = LearnMenuState(shell_->Db());
  Action("MILearnAll")->setEnabled(s.AllStages);
  Action("MILearnOutstanding")->setEnabled(s.Outstanding);
  Action("MILearnNew")->setEnabled(s.NewMaterial);
  Action("MILearnDrill")->setEnabled(s.FinalDrill);
  Action("MICutDrills")->setEnabled(s.CutDrills);
  Menu("MIPostpone")->menuAction()->setEnabled(shell_->Db().CollectionOpen && CollectionAccess != amReadOnly);
}

void TKV8Main::RandomizeMenuOpening() {
  TDatabase& db = shell_->Db();
  // A queue that does not exist counts as empty, so the menu can be opened without a collection.
  const TRandomizeMenuState s = RandomizeMenuState(db.PendingQueue ? db.PendingQueue->Count() : 0,
                                                   db.FinalDrillQueue ? db.FinalDrillQueue->Count() : 0);
  Action("MIRandomizeDrill")->setEnabled(s.Drill);
  Action("MIRandomizePending")->setEnabled(s.Pending);
}

void TKV8Main::EditMenuOpening() {
  // Must come first. UpdateMenus enables the delete entry by level and access alone, and would
  // overwrite the stricter answer given below if it ran afterwards.
  UpdateMenus();
  const TComponentData* data = Window().ComponentData();
  // Without component data, or with no components in the element, the last argument is false and
  // there is nothing to delete.
  const TMenuState s = MenuState(TMenuItem::DeleteComponents, UserLevel, CollectionAccess, data && data->ComponentNo > 0);
  Action("MIDeleteComponents")->setEnabled(s.Enabled);
}

void TKV8Main::EditTextMenuOpening() {
  const TComponentData* data = Window().ComponentData();
  // Whether some component of the types (bits of TComponentType) is shown as
  // a question, as an answer, or at all.
  auto has = [data](std::initializer_list<uint8_t> types, int role) {
    if (!data) return false;
    // Components are numbered from 1, so the loop includes ComponentNo itself.
    for (int i = 1; i <= data->ComponentNo; ++i) {
      // The top bit is not part of the type and is masked out before the comparison: 0x85 and 0x05
      // both give 5.
      const uint8_t type = data->GetComponentType(i) & 0x7F;
      if (std::find(types.begin(), types.end(), type) == types.end()) continue;
      const TDisplayAt at = data->GetDisplayAt(i);
      // Role 0 accepts any component of a fitting type, 1 those shown as a question, 2 those shown
      // as an answer. The first match settles the result.
      if (role == 0 || (role == 1 && TComponentData::IsQuestionComponent(at)) ||
          (role == 2 && TComponentData::IsAnswerComponent(at)))
        return true;
    }
    return false;
  };
  // Spelling components count for the question but not for the answer below, and sound counts only
  // for editing all. An element whose sole component is a sound thus has just the last entry
  // enabled.
  Action("MIEditFirstQ")->setEnabled(has({ctText, ctSpell, ctRTF, ctHTML}, 1));
  Action("MIEditFirstA")->setEnabled(has({ctText, ctRTF, ctHTML}, 2));
  Action("MIEditTexts")->setEnabled(has({ctText, ctSpell, ctSound, ctRTF, ctHTML}, 0));
}

// The shell takes the new level first, so that ApplyAccess and UpdateFileMenu already run under
// it. The level entries, the shortcuts for the next and previous level and WarriorMode all come
// through here.
void TKV8Main::SetLevel(TUserLevel level) {
  shell_->SetUserLevel(level);
  ApplyAccess();
  UpdateFileMenu();
}

}  // namespace kv
