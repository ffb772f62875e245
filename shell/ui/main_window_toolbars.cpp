// The main window's toolbar, its category and tasklist boxes, and the user
// level.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "shell/element_commands.h"
#include "shell/ui/main_window.h"
#include "platform/codepage.h"
#include "shell/ui/time_bar.h"

namespace kv {

void TKV8Main::BuildToolbars() {
  timeBar_ = new TTimeBar(*shell_, this);
  addToolBar(timeBar_);
  actions_ = new QToolBar("Actions", this);
  actions_->setObjectName("Actions");
  actions_->addAction(CommandAction(TMainCommand::ClipBox));
  actions_->widgetForAction(CommandAction(TMainCommand::ClipBox))->setObjectName("CompClipBox");
  categoryCombo_ = new QComboBox(actions_);
  categoryCombo_->setObjectName("CategoryCombo");
  categoryCombo_->setToolTip("Current category");
  categoryCombo_->setMinimumContentsLength(16);
  actions_->addWidget(categoryCombo_);
  connect(categoryCombo_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) Run([this, index] { shell_->SelectCategory(categoryCombo_->itemData(index).toInt()); });
  });
  taskCombo_ = new QComboBox(actions_);
  taskCombo_->setObjectName("TaskCombo");
  taskCombo_->setToolTip("Current tasklist");
  taskCombo_->setMinimumContentsLength(16);
  actions_->addWidget(taskCombo_);
  connect(taskCombo_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) Run([this, index] { shell_->SelectTasklist(taskCombo_->itemData(index).toInt()); });
  });
  // The command buttons after the boxes, in the order of the table.
  for (const TMainCommandRow& row : MainCommandRows()) {
    if (row.Toolbar != TMainToolbar::Actions || row.Id == TMainCommand::ClipBox) continue;
    actions_->addAction(CommandAction(row.Id));
    // The button carries the row's name, as the menu entry does.
    actions_->widgetForAction(CommandAction(row.Id))->setObjectName(row.Name);
  }
  memoryLabel_ = new QLabel(actions_);
  memoryLabel_->setObjectName("MemoryLabel");
  actions_->addWidget(memoryLabel_);
  addToolBar(actions_);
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
