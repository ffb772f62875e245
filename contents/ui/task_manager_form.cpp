/*
 * Puts a modal window around the tasklist engine: the engine holds the rows, position and
 * commands, and the form draws them and reports user actions back. ShowTaskManager creates the
 * form, has the engine refresh it and runs the modal loop. Grid signals go to the engine as
 * 1-based rows, and ShowRows redraws the grid with filling_ set so that its own changes are not
 * taken for user input. Command handlers finish with RefreshCommands, which sets the actions'
 * availability from the engine.
 */
#include "contents/ui/task_manager_form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "collection/database.h"
#include "collection/element_links.h"
#include "contents/tasklist_store.h"
#include "contents/ui/member_requests.h"
#include "foundation/ui/find_dialog.h"
#include "foundation/ui/window_placement_ui.h"
#include "platform/codepage.h"

namespace kv {

// Non-null while the window is up; ShowTaskManager uses it to refuse a second one.
TTaskManagerForm* TaskManager = nullptr;

namespace {
// Indexed by TTaskColumn, like the headers and cells.
constexpr int InitialWidths[TaskColumnCount] = {52, 83, 65, 65, 300, 75};

// Notes an Enter that ends a cell edit: the edit then moves the column on.
class TEnterDelegate final : public QStyledItemDelegate {
 public:
  TEnterDelegate(QObject* parent, bool& enter) : QStyledItemDelegate(parent), enter_(enter) {}

 protected:
  // Each key press in the editor overwrites the flag, so the last key before the commit decides:
  // typing "5" and then Enter leaves it true, while "5" and then Tab leaves it false. The event
  // still goes on to the base class, which does the committing.
  bool eventFilter(QObject* editor, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      enter_ = key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    return QStyledItemDelegate::eventFilter(editor, event);
  }

 private:
  bool& enter_;
};
}  // namespace

TTaskManagerForm::TTaskManagerForm(TDatabase& db, TBrowseSubset browse, QWidget* parent)
    : QDialog(parent), db_(db), browse_(std::move(browse)), engine_(db, *this) {
  setObjectName("TaskManager");
  setWindowTitle("Tasklist");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  toolbar_ = new QToolBar(this);
  combo_ = new QComboBox(this);
  combo_->setObjectName("TaskCombo");
  combo_->setFixedWidth(150);
  toolbar_->addWidget(combo_);
  menu_ = new QMenu(this);
  menu_->setObjectName("PopupMenu1");
  auto* menuButton = new QToolButton(this);
  menuButton->setText("&Menu");
  menuButton->setObjectName("MenuButton");
  menuButton->setMenu(menu_);
  menuButton->setPopupMode(QToolButton::InstantPopup);
  toolbar_->addWidget(menuButton);

  // Each row yields one action owned by the window, so its shortcut works wherever the focus is in
  // the window; the placement decides whether it also appears in the menu, on the toolbar or both.
  for (const TTaskCommandRow& row : TaskCommands()) {
    auto* a = new QAction(row.Caption, this);
    if (*row.Shortcut != '\0') a->setShortcut(QKeySequence(row.Shortcut));
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    const TTaskCommand id = row.Id;
    connect(a, &QAction::triggered, this, [this, id] {
      engine_.Run(id);
      RefreshCommands();
    });
    actions_.emplace_back(id, a);
    if (row.Placement == TTaskPlacement::Menu || row.Placement == TTaskPlacement::MenuAndToolbar) menu_->addAction(a);
    if (row.Placement == TTaskPlacement::Toolbar || row.Placement == TTaskPlacement::MenuAndToolbar) {
      // The tool button has its own caption where the design gives one.
      auto* button = new QToolButton(this);
      // A separate action lets the button carry a shorter caption. Clicks are forwarded to the
      // main action and its enabled state is copied back, so the command itself is still run in
      // one place.
      auto* tool = new QAction(*row.ToolText != '\0' ? row.ToolText : row.Caption, button);
      connect(tool, &QAction::triggered, a, &QAction::trigger);
      connect(a, &QAction::enabledChanged, tool, &QAction::setEnabled);
      button->setDefaultAction(tool);
      toolbar_->addWidget(button);
    }
  }
  layout->addWidget(toolbar_);

  grid_ = new QTableWidget(this);
  grid_->setObjectName("StringGrid1");
  grid_->setColumnCount(TaskColumnCount);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setSectionsMovable(true);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 7);
  QStringList headers;
  for (int c = 0; c < TaskColumnCount; ++c) {
    headers << TaskColumnHeader(static_cast<TTaskColumn>(c));
    grid_->setColumnWidth(c, InitialWidths[c]);
  }
  grid_->setHorizontalHeaderLabels(headers);
  grid_->installEventFilter(this);
  grid_->setItemDelegate(new TEnterDelegate(grid_, enterPressed_));
  layout->addWidget(grid_);
  connect(grid_, &QTableWidget::cellChanged, this, &TTaskManagerForm::CellEdited);
  // Grid rows count from 0 and engine rows from 1, so grid row 0 selects row 1. Row -1 means no
  // current cell and is not passed on, nor are the moves made by ShowRows.
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    if (!filling_ && row >= 0) engine_.SelectCell(row + 1, ColumnAt(column));
    RefreshCommands();
  });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { engine_.Run(TTaskCommand::EditParameters); });
  // Dragging a header changes the visual order; the logical column numbers stay as they were.
  connect(grid_->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { FitDescription(); });
  connect(combo_, qOverload<int>(&QComboBox::activated), this, &TTaskManagerForm::TasklistChosen);
  resize(820, 420);
  // Restoring a stored placement shows the window: it must be modal by
  // then, or the modal loop runs over a window that does not hold the input
  // and the rest of the program stays usable behind it.
  setWindowModality(Qt::ApplicationModal);
  // Comes after resize, so the size above serves as the default when no placement is stored.
  RestoreWindowPlacement(this, "Tasks");
  FillCombo();
}

TTaskManagerForm::~TTaskManagerForm() {
  // Released first, while engine_ and the actions its callback uses still exist.
  requests_.reset();
  // Clears the global only if it points here, so another form's registration would survive.
  if (TaskManager == this) TaskManager = nullptr;
}

void TTaskManagerForm::ShowTasklists() { FillCombo(); }

// The request helper is created on first use and kept for later ones. An accepted member comes
// back through its callback, which hands it to the engine and then updates the commands.
bool TTaskManagerForm::RequestMember(TRegistryKind kind, const TLinkRequest& request) {
  if (!requests_)
    requests_ = std::make_unique<TMemberRequests>(
        this, [this](TRegistryKind k, const TLinkRequest& r, int32_t member) {
          engine_.MemberAccepted(k, r, member);
          RefreshCommands();
        });
  // Over this window: it is modal.
  return requests_->Request(kind, request, this);
}

// Returns nullptr for a command that has no row in the table.
QAction* TTaskManagerForm::Action(TTaskCommand id) const {
  for (const auto& [command, action] : actions_)
    if (command == id) return action;
  return nullptr;
}

void TTaskManagerForm::RefreshCommands() {
  for (const auto& [command, action] : actions_) action->setEnabled(engine_.Enabled(command));
}

// A plain cast is enough even after columns are dragged, because the grid addresses cells by
// logical column.
int TTaskManagerForm::GridColumn(TTaskColumn column) const { return static_cast<int>(column); }
TTaskColumn TTaskManagerForm::ColumnAt(int gridColumn) const { return static_cast<TTaskColumn>(gridColumn); }

// Lists the tasklists that are not deleted, with the registry position as item data. Index and
// position can differ: with positions 1, 2 and 3 and 2 deleted, index 1 holds position 3.
// Selecting an entry here does not emit activated, so filling never switches the tasklist.
void TTaskManagerForm::FillCombo() {
  combo_->clear();
  IRegistry* tasklists = db_.Registries.TasklistRegistry.get();
  if (!tasklists) return;
  for (int32_t p = 1; p <= tasklists->CountMemberRecords(); ++p) {
    if (tasklists->IsMemberDeleted(p)) continue;
    int32_t position = p;
    std::string name;
    tasklists->GetMemberName(position, name);
    combo_->addItem(AnsiToQString(name), p);
    if (p == CurrentTasklist) combo_->setCurrentIndex(combo_->count() - 1);
  }
}

void TTaskManagerForm::TasklistChosen(int index) {
  int32_t tasklist = combo_->itemData(index).toInt();
  // 0 is what missing item data converts to; choosing the current tasklist again changes nothing.
  if (tasklist == 0 || tasklist == CurrentTasklist) return;
  db_.SetCurrentTasklist(tasklist, true);
  engine_.Refresh(0, false);
}

// Redraws the whole grid from the engine's rows and position. filling_ must stay set from the
// first change to the last: setting items emits cellChanged and moving the current cell emits
// currentCellChanged, and both would otherwise reach the engine as user actions.
void TTaskManagerForm::ShowRows() {
  filling_ = true;
  const auto& rows = engine_.Rows();
  const bool empty = rows.empty();
  grid_->clearContents();
  // An empty tasklist is shown as one blank row in the button colour, without header or editing.
  grid_->setRowCount(empty ? 1 : static_cast<int>(rows.size()));
  grid_->horizontalHeader()->setVisible(!empty);
  // Editing needs rows and full access to the collection; the other access modes get a grid that
  // can be read but not typed into.
  grid_->setEditTriggers(empty || CollectionAccess != amFullAccess
                             ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
  QPalette palette = grid_->palette();
  palette.setColor(QPalette::Base, QApplication::palette().color(empty ? QPalette::Button : QPalette::Base));
  grid_->setPalette(palette);
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < TaskColumnCount; ++c) {
      auto* item = new QTableWidgetItem(AnsiToQString(rows[r].Cells[static_cast<size_t>(c)]));
      const auto column = static_cast<TTaskColumn>(c);
      const bool editable = column != TTaskColumn::No && column != TTaskColumn::Deadline;
      // The number and the deadline cannot be edited in the grid, even with full access.
      if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      if (column != TTaskColumn::Description) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid_->setItem(static_cast<int>(r), c, item);
    }
  if (!empty) {
    grid_->setCurrentCell(engine_.Row() - 1, GridColumn(engine_.Column()));
    // First restores the engine's top row, then scrolls again only as far as needed to bring the
    // current cell into view.
    grid_->scrollToItem(grid_->item(engine_.TopRow() - 1, 0), QAbstractItemView::PositionAtTop);
    grid_->scrollToItem(grid_->currentItem());
  }
  setWindowTitle(AnsiToQString(engine_.Caption()));
  filling_ = false;
  RefreshCommands();
}

// Passes a finished edit to the engine through the event queue. Applying it can redraw the grid
// and replace its items, which must not happen while the cell is still being committed, so row,
// column and text are captured now. The queued call is dropped if the form is destroyed first.
void TTaskManagerForm::CellEdited(int row, int column) {
  if (filling_) return;
  QTableWidgetItem* item = grid_->item(row, column);
  if (!item) return;
  const bool enter = enterPressed_;
  // Cleared once read, so a later change without Enter does not move the column on.
  enterPressed_ = false;
  // Edits made by the engine's redraw arrive while filling.
  QMetaObject::invokeMethod(
      this, [this, row, column, text = QStringToAnsi(item->text()), enter] {
        engine_.ApplyEdit(row + 1, ColumnAt(column), text, enter);
      },
      Qt::QueuedConnection);
}

bool TTaskManagerForm::eventFilter(QObject* watched, QEvent* event) {
  // The grid itself gets keys only while no cell is being edited.
  if (watched == grid_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    engine_.Run(TTaskCommand::DeleteTask);
    RefreshCommands();
    // Consumes the key, so the grid does not handle it as well.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Leaves file untouched and returns false when the dialog is cancelled.
bool TTaskManagerForm::AskFile(bool save, const std::string& proposed, const std::string& filter, std::string& file) {
  const QString name =
      save ? QFileDialog::getSaveFileName(this, "Export tasklist", QString::fromStdString(proposed),
                                          QString::fromStdString(filter))
           : QFileDialog::getOpenFileName(this, "Import text", QString::fromStdString(proposed),
                                          QString::fromStdString(filter));
  if (name.isEmpty()) return false;
  file = name.toStdString();
  return true;
}

// The dialog is built once and reused. It works in UTF-8 while the engine takes ANSI text, so the
// text is converted on the way in and again on the way back.
void TTaskManagerForm::OpenFind(const std::string& text) {
  if (!find_)
    find_ = new TFindDialog(this, [this](const TFindRequest& request) {
      engine_.FindTask({QStringToAnsi(QString::fromStdString(request.Text)), request.MatchCase, request.WholeWord});
      RefreshCommands();
    });
  find_->Open(AnsiToQString(text).toStdString());
}

void TTaskManagerForm::OpenTasklistBox() {
  combo_->setFocus();
  combo_->showPopup();
}

void TTaskManagerForm::BrowseSubsetFile(const std::string& file) {
  // The callback may be empty, in which case nothing is browsed.
  if (browse_) browse_(file);
}

void TTaskManagerForm::CloseWindow() { close(); }

// Counts whole rows: a 300 pixel viewport with 22 pixel rows gives 13. A section size of 0 yields
// 1 instead of a division by zero.
int TTaskManagerForm::VisibleRows() {
  const int height = grid_->verticalHeader()->defaultSectionSize();
  return height > 0 ? grid_->viewport()->height() / height : 1;
}

// Gives the description column the width the others leave. With the initial widths the others take
// 340, so a grid 800 wide leaves 800 - 340 - 40 = 420. At 540 the result is 160, not above 200,
// and the column keeps its present width.
void TTaskManagerForm::FitDescription() {
  int others = 0;
  for (int c = 0; c < TaskColumnCount; ++c)
    if (c != GridColumn(TTaskColumn::Description)) others += grid_->columnWidth(c);
  const int width = grid_->width() - others - 40;
  if (width > 200) grid_->setColumnWidth(GridColumn(TTaskColumn::Description), width);
}

void TTaskManagerForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitDescription();
}

void TTaskManagerForm::closeEvent(QCloseEvent* event) {
  // Uses the same key as the constructor, so the next window opens where this one closed.
  SaveWindowPlacement(this, "Tasks");
  QDialog::closeEvent(event);
}

// Blocks until the window closes, then returns to the tasklist that was current before. Does
// nothing if a task manager is already open.
void ShowTaskManager(TDatabase& db, int32_t selectTask, TTaskManagerForm::TBrowseSubset browse, QWidget* parent) {
  if (TaskManager) return;
  const int32_t remembered = CurrentTasklist;
  {
    TTaskManagerForm form(db, std::move(browse), parent);
    // Set before Refresh, so code reached from there already finds the open window.
    TaskManager = &form;
    form.Engine().Refresh(selectTask, true);
    form.Grid()->setFocus();
    form.exec();
    TaskManager = nullptr;
  }
  // The form is gone by now, so the switch back redraws nothing in it. It is skipped when the
  // tasklist did not change or the collection was closed meanwhile.
  if (CurrentTasklist != remembered && db.CollectionOpen) {
    int32_t back = remembered;
    db.SetCurrentTasklist(back, true);
  }
}

}  // namespace kv
