// The repetition history window.
#include "collection/ui/rep_history_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "collection/database.h"
#include "foundation/element_window_services.h"
#include "platform/codepage.h"

namespace kv {

// Set by the constructor and cleared by closeEvent or the destructor, whichever runs first.
TRepHistoryForm* TRepHistoryForm::instance_ = nullptr;

TRepHistoryForm* TRepHistoryForm::ShowRepetitionHistory(QWidget* owner, TDatabase& db, int32_t element) {
  // An existing window keeps its own database and element; the arguments of this call are ignored.
  if (instance_) {
    instance_->raise();
    instance_->activateWindow();
    return instance_;
  }
  auto* form = new TRepHistoryForm(owner, db, element);
  form->ShowHistory();
  form->show();
  return form;
}

TRepHistoryForm::TRepHistoryForm(QWidget* owner, TDatabase& db, int32_t element)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), db_(db), element_(element) {
  instance_ = this;
  // Closing schedules the deletion of the form, so a pointer obtained from ShowRepetitionHistory
  // must not be kept beyond that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Repetition History");
  StringGrid1 = new QTableWidget(this);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->setColumnCount(RepHistoryColumns);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->horizontalHeader()->setSectionsMovable(true);
  StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  for (int c = 0; c < RepHistoryColumns; ++c) {
    StringGrid1->setHorizontalHeaderItem(c, new QTableWidgetItem(RepHistoryColumnSet[size_t(c)].Header));
    StringGrid1->setColumnWidth(c, RepHistoryColumnSet[size_t(c)].Width);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(StringGrid1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  for (const TRepHistoryCommandRow& row : RepHistoryCommands) {
    auto* action = new QAction(row.Caption, this);
    action->setObjectName(row.Name);
    action->setShortcut(QKeySequence(row.Shortcut));
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(row.Hint);
    action->setStatusTip(row.Hint);
    // The lambda outlives this loop, so it captures its own copy of the id.
    const TRepHistoryCommand id = row.Id;
    connect(action, &QAction::triggered, this, [this, id] { Run(id); });
    // Adding the action to the form as well as the menu lets its shortcut work while the menu is
    // closed, also when the table has the focus.
    addAction(action);
    PopupMenu1->addAction(action);
    // Command looks actions up by enum value, so each id in RepHistoryCommands must be smaller
    // than the size of that table.
    actions_[static_cast<size_t>(id)] = action;
  }
  StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scrolling widget such as the table, the requested position is relative to the viewport,
  // not to the outer frame, so the viewport does the mapping.
  connect(StringGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at)); });
}

TRepHistoryForm::~TRepHistoryForm() {
  // Deletion comes later than closing, so a new window may already be registered here; the
  // comparison keeps the old one from clearing it.
  if (instance_ == this) instance_ = nullptr;
}

void TRepHistoryForm::closeEvent(QCloseEvent* event) {
  // Cleared now rather than on deletion, so that a request arriving in between opens a new window
  // instead of raising one about to be freed.
  if (instance_ == this) instance_ = nullptr;
  QWidget::closeEvent(event);
}

void TRepHistoryForm::Run(TRepHistoryCommand id) {
  switch (id) {
    case TRepHistoryCommand::Close: close(); break;
    // Copies the whole grid including its header row, whatever cells are selected.
    case TRepHistoryCommand::Copy: QApplication::clipboard()->setText(AnsiToQString(RepHistoryGridText(grid_.Rows)));
      break;
    case TRepHistoryCommand::Delete:
      // The element window carries out the deletion. The rows held here are not rebuilt
      // afterwards, so the window closes.
      ElementWindowSeam->MIResetRepHistClick();
      close();
      break;
  }
}

void TRepHistoryForm::ShowHistory() {
  grid_ = BuildRepetitionHistoryGrid(db_, element_);
  setWindowTitle(AnsiToQString(grid_.Caption));
  // Rows[0] holds the column headers, which the table shows in its own header. Four entries
  // therefore make three table rows, and table row r takes its text from Rows[r + 1].
  const int rows = static_cast<int>(grid_.Rows.size()) - 1;
  StringGrid1->setRowCount(rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < RepHistoryColumns; ++c) {
      auto* cell = new QTableWidgetItem(AnsiToQString(grid_.Rows[size_t(r) + 1][size_t(c)]));
      if (c == 1) cell->setFont(QFont("Monospace"));
      StringGrid1->setItem(r, c, cell);
    }
  // Must follow the filling, because the height is computed from the row count.
  SizeToGrid();
}

void TRepHistoryForm::SizeToGrid() {
  // Wide and high enough for every column and row, with room for the scroll bars.
  const int line = StringGrid1->showGrid() ? 1 : 0;
  int width = 4 + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  for (int c = 0; c < RepHistoryColumns; ++c) width += StringGrid1->columnWidth(c) + line;
  const int rowHeight = StringGrid1->verticalHeader()->defaultSectionSize() + line;
  int height = StringGrid1->horizontalHeader()->sizeHint().height() + StringGrid1->rowCount() * rowHeight + 4 +
               style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    // A long history is limited to three quarters of the available screen height and scrolls
    // beyond that: on 1000 pixels the window gets at most 750. The width has no such limit.
    height = std::min(height, area.height() * 3 / 4);
    resize(width, height);
    // Comes after resize, since rect().center() has to be that of the final size for the window to
    // be centred.
    move(area.center() - rect().center());
  } else {
    resize(width, height);
  }
}

}  // namespace kv
