// The six toolbars of the dock, the category and tasklist boxes, the drags
// of the Compose toolbar and the clipbox, and the user level.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "shell/element_commands.h"
#include "shell/ui/component_drags.h"
#include "shell/ui/main_window.h"
#include "platform/codepage.h"
#include "shell/ui/time_bar.h"
#include "shell/ui/toolbar_dock.h"

namespace kv {

void TKV8Main::BuildToolbars() {
  dock_ = new TToolbarDock(this);
  setCentralWidget(dock_);
  const auto toolbar = [this](TToolbarKind kind) {
    auto* bar = new QToolBar(ToolbarCaption(kind), this);
    dock_->SetToolbar(kind, bar);
    return bar;
  };
  QToolBar* tools = toolbar(TToolbarKind::Tools);
  actions_ = toolbar(TToolbarKind::Actions);
  QToolBar* format = toolbar(TToolbarKind::Format);
  QToolBar* compose = toolbar(TToolbarKind::Compose);
  timeBar_ = new TTimeBar(*shell_, this);
  dock_->SetToolbar(TToolbarKind::Time, timeBar_);
  QToolBar* read = toolbar(TToolbarKind::Read);
  const auto bar = [&](TMainToolbar t) -> QToolBar* {
    switch (t) {
      case TMainToolbar::Tools: return tools;
      case TMainToolbar::Actions: return actions_;
      case TMainToolbar::Format: return format;
      case TMainToolbar::Compose: return compose;
      case TMainToolbar::Time: return timeBar_;
      case TMainToolbar::Read: return read;
      case TMainToolbar::None: return nullptr;
    }
    return nullptr;
  };
  auto* drags = new TComponentDrags(actions_);
  const auto button = [&](QToolBar* on, TMainCommand command) {
    QAction* action = CommandAction(command);
    on->addAction(action);
    // The button carries the row's name, as the menu entry does.
    QWidget* widget = on->widgetForAction(action);
    widget->setObjectName(MainCommandRow(command).Name);
    // A Compose button is dragged onto the element window; the menu entry
    // of the same command adds its component at a free place.
    if (const TAddComponentCommand* add = AddComponentCommandOf(command); add && on == compose)
      drags->WatchTool(widget, add->Type);
  };
  categoryCombo_ = new QComboBox(tools);
  categoryCombo_->setObjectName("CategoryCombo");
  categoryCombo_->setToolTip("Current category");
  categoryCombo_->setMinimumContentsLength(16);
  tools->addWidget(categoryCombo_);
  connect(categoryCombo_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) Run([this, index] { shell_->SelectCategory(categoryCombo_->itemData(index).toInt()); });
  });
  // The buttons in the order of the toolbar table; the tasklist box after
  // the category registry's button.
  for (const TMainToolbarButton& b : MainToolbarButtons()) {
    QToolBar* on = bar(b.Toolbar);
    if (b.Toolbar == TMainToolbar::Tools && b.Command == TMainCommand::TasklistRegistry) {
      taskCombo_ = new QComboBox(tools);
      taskCombo_->setObjectName("TaskCombo");
      taskCombo_->setToolTip("Current tasklist");
      taskCombo_->setMinimumContentsLength(16);
      tools->addWidget(taskCombo_);
      connect(taskCombo_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) Run([this, index] { shell_->SelectTasklist(taskCombo_->itemData(index).toInt()); });
      });
    }
    button(on, b.Command);
  }
  // A row placed on a toolbar that the table does not list goes to its end.
  for (const TMainCommandRow& row : MainCommandRows()) {
    if (row.Toolbar == TMainToolbar::None) continue;
    bool listed = false;
    for (const TMainToolbarButton& b : MainToolbarButtons()) listed |= b.Toolbar == row.Toolbar && b.Command == row.Id;
    if (!listed) button(bar(row.Toolbar), row.Id);
  }
  drags->WatchClipBox(ClipBoxButton());
  hintsBox_ = new QCheckBox("Hints", actions_);
  hintsBox_->setObjectName("HintsBox");
  hintsBox_->setToolTip("Hints");
  actions_->addWidget(hintsBox_);
  connect(hintsBox_, &QCheckBox::toggled, this, [this](bool on) { SetHints(on); });
  memoryLabel_ = new QLabel(actions_);
  memoryLabel_->setObjectName("MemoryLabel");
  actions_->addWidget(memoryLabel_);
  dock_->OnPagesChanged = [this] {
    // The last page gone: the dock hides.
    if (dock_->count() == 0 && dockShown_) ShowDock(false);
    FitDockHeight();
  };
  for (TToolbarKind t : {TToolbarKind::Tools, TToolbarKind::Compose, TToolbarKind::Format, TToolbarKind::Read,
                         TToolbarKind::Actions, TToolbarKind::Time})
    dock_->Dock(t);
  dock_->BringToFront("Tools");
}

namespace {
void FillBox(QComboBox* box, IRegistry* registry, int32_t currentPosition) {
  int current = -1;
  box->clear();
  for (const TRegistryBoxEntry& e : RegistryBoxEntries(registry, currentPosition, current))
    box->addItem(AnsiToQString(e.Name), e.Position);
  box->setCurrentIndex(current);
}
}  // namespace

void TKV8Main::FillTasklists() {
  TDatabase& db = shell_->Db();
  FillBox(taskCombo_, db.CollectionOpen ? db.Registries.TasklistRegistry.get() : nullptr, CurrentTasklist);
}

void TKV8Main::FillCategories() {
  TDatabase& db = shell_->Db();
  FillBox(categoryCombo_, db.CollectionOpen ? db.Registries.CategoryRegistry.get() : nullptr, CurrentCategory);
}

void TKV8Main::SetLevel(TUserLevel level) {
  shell_->SetUserLevel(level);
  ApplyAccess();
  UpdateFileMenu();
}

}  // namespace kv
