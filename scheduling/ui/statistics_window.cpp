// The statistics window.
#include "scheduling/ui/statistics_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "collection/database.h"
#include "foundation/clock.h"
#include "foundation/errors.h"
#include "foundation/help_seam.h"
#include "foundation/ui/window_placement_ui.h"
#include "platform/codepage.h"

namespace kv {

// Shows figures of the open collection as grid rows, the name in column 0 and the value in column
// 1, and finds a row by the text of its name. UpdateStatistics renews the status bar counters at
// once but reads the rows only while the window is visible; otherwise it notes them as due, and
// showing the window or asking for its rows reads them. An edit goes through ValueEdited to
// EditStatistic and comes back by the same refresh. While filling_ is set, cell changes count as
// the program's own and not as the learner's.
TStatsForm* Stats = nullptr;

namespace {

using R = TStatisticsRow;

// These rows depend on the clock. UpdateTimeStatistics fills them, so FillRows leaves them out of
// its own loop.
bool IsTimeRow(R row) { return row == R::Date || row == R::Alarm || row == R::Time; }

// Written as red, green, blue without an alpha byte; QColor made from a QRgb ignores alpha and is
// opaque.
constexpr QRgb Lime = 0x00FF00, Blue = 0x0000FF, Aqua = 0x00FFFF, Navy = 0x000080, Yellow = 0xFFFF00;

}  // namespace

// The seam gives back the window installed before this one. It is kept in previous_ so that the
// destructor can put it back.
TStatsForm::TStatsForm(TDatabase& db, QWidget* owner)
    : QWidget(owner, Qt::Tool), db_(db), previous_(StatisticsWindowSeam.Install(this)) {
  Stats = this;
  setObjectName("Stats");
  setWindowTitle("Statistics");
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  for (const TStatsCommandRow& row : StatsCommands) {
    auto* action = new QAction(row.Caption, this);
    action->setObjectName(row.Name);
    // An empty string means no shortcut. The text is dereferenced here, so a row must not hold a
    // null pointer.
    if (*row.Shortcut) action->setShortcut(QKeySequence(row.Shortcut));
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(row.Hint);
    action->setStatusTip(row.Hint);
    const TStatsCommand id = row.Id;
    connect(action, &QAction::triggered, this, [this, id] { Run(id); });
    // Adding the action to the window itself makes its shortcut work even when the command stands
    // in neither the menu nor the tool bar.
    addAction(action);
    // Placement is a set of bits, so one command can be in both places.
    if (row.Placement & spMenu) PopupMenu1->addAction(action);
    if (row.Placement & spToolBar) ToolBar1->addAction(action);
    // The command's number is the index, so the ids must run from 0 without gaps: RefreshCommands
    // goes through the whole array and uses each entry.
    actions_[static_cast<size_t>(id)] = action;
  }

  StringGrid1 = new QTableWidget(static_cast<int>(StatisticsRows.size()), 2, this);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->horizontalHeader()->hide();
  StringGrid1->horizontalHeader()->setStretchLastSection(true);
  // The narrow row header is the handle by which rows are dragged.
  StringGrid1->verticalHeader()->setSectionsMovable(true);
  StringGrid1->verticalHeader()->setFixedWidth(8);
  StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  // Qt sends itemEntered without a pressed button only when mouse tracking is on; the row hints
  // depend on it.
  StringGrid1->setMouseTracking(true);
  StringGrid1->installEventFilter(this);
  StringGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 5);
  StringGrid1->setWordWrap(false);
  filling_ = true;
  for (int r = 0; r < StringGrid1->rowCount(); ++r) {
    // Without an item of its own a header section would show its row number.
    StringGrid1->setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
    auto* name = new QTableWidgetItem(StatisticsRows[size_t(r)].Name);
    // The name is not editable because lookups, colours and the report all go by this text.
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    name->setToolTip(QString(StatisticsRows[size_t(r)].Hint));
    StringGrid1->setItem(r, 0, name);
    auto* value = new QTableWidgetItem();
    value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    StringGrid1->setItem(r, 1, value);
  }
  filling_ = false;
  // Without the filling_ test each refresh would look like an edit, and ValueEdited would start
  // the next refresh from inside it.
  connect(StringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!filling_ && item->column() == 1) ValueEdited(item->row());
  });
  // The hint of a row: its description and its value.
  connect(StringGrid1, &QTableWidget::itemEntered, this, [this](QTableWidgetItem* item) {
    const QString name = StringGrid1->item(item->row(), 0)->text();
    const auto row = StatisticsRowByName(name.toStdString());
    const QString hint = row ? QString(StatisticsRowInfo(*row).Hint) + ": " + ValueOf(StatisticsRowInfo(*row).Name)
                             : QString(StatisticsWindowHint);
    item->setToolTip(hint);
  });
  StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(StringGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at)); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ToolBar1);
  layout->addWidget(StringGrid1);

  // Narrow and most of the screen high; placed when it first opens.
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With 1000 pixels available the window is 770 high; 600 is used when there is no screen to ask.
  const int height = screen ? static_cast<int>(std::lround(screen->availableGeometry().height() * 0.77)) : 600;
  resize(250, height);
  // Gives the names 108 of the 250 pixels; the stretched last column takes the rest.
  StringGrid1->setColumnWidth(0, static_cast<int>(std::lround(250 * 0.43)));
  RefreshCommands();
}

// Stats is cleared only if it still points here, so a window made later keeps its entry.
TStatsForm::~TStatsForm() {
  StatisticsWindowSeam.Install(previous_);
  if (Stats == this) Stats = nullptr;
}

void TStatsForm::BringUp() {
  // Opened before any layout placed it: beside the screen's left edge,
  // below the main window's strip (Qt marks a window once it is moved).
  if (!testAttribute(Qt::WA_Moved)) {
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    PlaceAtDefault(this, 2 * caption, 2 * caption, width(), height());
  }
  showNormal();
  raise();
  activateWindow();
  // Comes after the window is shown, so UpdateStatistics finds it visible and reads the rows now
  // instead of noting them as due.
  UpdateStatistics();
}

void TStatsForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FillRowsIfOutOfDate();
  StringGrid1->setCurrentCell(3, 1);
}

void TStatsForm::closeEvent(QCloseEvent* event) {
  // Closing only hides: the window lives as long as the program.
  hide();
  event->ignore();
}

bool TStatsForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // A key pressed with Alt held goes to the element window's call and is kept from the grid,
    // where it could open a cell editor.
    if (key->modifiers() & Qt::AltModifier) {
      StatisticsHostSeam->BringElementWindowToFront();
      return true;
    }
    // Enter on a row that is not being edited stores its value as shown.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && StringGrid1->currentRow() >= 0) {
      ValueEdited(StringGrid1->currentRow());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TStatsForm::RefreshCommands() {
  for (QAction* action : actions_) action->setEnabled(db_.CollectionOpen);
}

void TStatsForm::Run(TStatsCommand id) {
  switch (id) {
    case TStatsCommand::Workload: StatisticsHostSeam->ShowWorkload(); break;
    case TStatsCommand::Analysis: StatisticsHostSeam->ShowAnalysis(); break;
    // ShownRows gives the report the order the learner dragged the rows into, not the order of the
    // table.
    case TStatsCommand::Report: SaveStatisticsToFile(db_, CollectionStatisticsText(db_, ShownRows())); break;
    case TStatsCommand::Warrior: StatisticsHostSeam->ApplyWarriorLayout(); break;
    case TStatsCommand::Help: HelpPagesSeam->ShowTopic("statistics"); break;
  }
}

// Callers must have set filling_: setting the text, the brushes or the font of a cell raises
// itemChanged as well.
void TStatsForm::SetValue(int row, const std::string& value) {
  QTableWidgetItem* cell = StringGrid1->item(row, 1);
  const QString text = AnsiToQString(value);
  if (cell->text() != text) cell->setText(text);
  // The colours of the value cells by the row's name.
  const std::string name = StringGrid1->item(row, 0)->text().toStdString();
  // The colours start from the defaults on each call, so an alarm that goes back to "-" loses its
  // yellow.
  QBrush background;
  QColor foreground = palette().color(QPalette::Text);
  bool bold = false;
  const auto paint = [&](QRgb colour) {
    background = QColor(colour);
    // The two dark colours need white text, set in bold; the light ones get black.
    bold = colour == Navy || colour == Blue;
    foreground = bold ? Qt::white : Qt::black;
  };
  if (name == "Memorized topics") paint(Lime);
  else if (name == "Memorized items") paint(Blue);
  else if (name == "Pending") paint(Aqua);
  else if (name == "Outstanding") paint(Navy);
  else if (name == "Alarm" && value != "-") paint(Yellow);
  else if (name == "Subset" && value != "-") paint(Navy);
  else if (name == "Measured FI" || name == "Burden" || name == "Memorized") background = palette().base();
  cell->setBackground(background);
  cell->setForeground(foreground);
  QFont font = cell->font();
  font.setBold(bold);
  cell->setFont(font);
}

bool TStatsForm::EditorOpen() const {
  // A cell's editor is a child of the grid holding the keyboard focus.
  const QWidget* focus = QApplication::focusWidget();
  return focus && focus != StringGrid1 && StringGrid1->isAncestorOf(focus);
}

// EditorOpen already rules out the grid itself as the focus widget, so when both are asked
// together the current row decides.
bool TStatsForm::EditingRow(int row) const {
  return isActiveWindow() && (StringGrid1->hasFocus() || StringGrid1->currentRow() == row);
}

void TStatsForm::UpdateStatistics() {
  if (!db_.CollectionOpen) return;
  // The counters are shown outside this window too, so they are renewed even while it is hidden.
  UpdateStatusBar();
  RefreshCommands();
  if (isVisible())
    FillRows();
  else
    rowsOutOfDate_ = true;
}

void TStatsForm::FillRowsIfOutOfDate() {
  if (rowsOutOfDate_ && db_.CollectionOpen) FillRows();
}

void TStatsForm::FillRows() {
  // Cleared before the read: if reading fails, the error is shown once and the next try waits for
  // a new update instead of coming with each request for a value.
  rowsOutOfDate_ = false;
  filling_ = true;
  try {
    // Forced, because ShownRows and ValueOf can ask for the rows while the window is hidden.
    UpdateTimeStatistics(true);
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
      const auto row = StatisticsRowByName(StringGrid1->item(r, 0)->text().toStdString());
      if (row && !IsTimeRow(*row)) SetValue(r, StatisticValue(db_, *row));
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error displaying process statistics", e);
  }
  filling_ = false;
}

void TStatsForm::UpdateStatusBar() {
  // Caught here so that a failure in the counters does not keep UpdateStatistics from going on to
  // the rows.
  try {
    const TStatusCounters counters = UpdateStatusCounters(db_);
    StatisticsHostSeam->ShowStatusCounters(counters.Memorized, counters.Outstanding);
  } catch (const std::exception& e) {
    ShowExceptionError("Error updating status bar", e);
  }
}

void TStatsForm::UpdateTimeStatistics(bool force) {
  if (!db_.CollectionOpen || (!isVisible() && !force)) return;
  // The old state is put back, not simply false: FillRows calls this halfway, and its later
  // SetValue calls would otherwise be taken for edits.
  const bool wasFilling = filling_;
  filling_ = true;
  // One reading of the clock serves the whole pass, so the date and time rows agree even across
  // midnight.
  const TDateTime now = Now();
  for (int r = 0; r < StringGrid1->rowCount(); ++r) {
    const auto row = StatisticsRowByName(StringGrid1->item(r, 0)->text().toStdString());
    if (!row || !IsTimeRow(*row)) continue;
    // The alarm is left alone while the learner types a new one.
    if (*row == R::Alarm && EditingRow(r) && EditorOpen()) continue;
    SetValue(r, TimeStatisticValue(db_, *row, now));
  }
  filling_ = wasFilling;
}

// The text goes to EditStatistic as typed. The refresh that follows writes the collection's value
// back into the cell, so the learner sees what is held there afterwards.
void TStatsForm::ValueEdited(int r) {
  const auto row = StatisticsRowByName(StringGrid1->item(r, 0)->text().toStdString());
  if (!row) return;
  const std::string text = StringGrid1->item(r, 1)->text().toStdString();
  EditStatistic(db_, *row, text);
  UpdateStatistics();
  StatisticsHostSeam->BringElementWindowToFront();
}

std::vector<std::pair<std::string, std::string>> TStatsForm::ShownRows() {
  FillRowsIfOutOfDate();
  std::vector<std::pair<std::string, std::string>> rows;
  const QHeaderView* header = StringGrid1->verticalHeader();
  for (int v = 0; v < StringGrid1->rowCount(); ++v) {
    // Dragging changes only the visual order. If grid row 4 was dragged to the top,
    // logicalIndex(0) is 4 and that row comes first.
    const int r = header->logicalIndex(v);
    rows.emplace_back(QStringToAnsi(StringGrid1->item(r, 0)->text()), QStringToAnsi(StringGrid1->item(r, 1)->text()));
  }
  return rows;
}

int TStatsForm::VisualRowOf(const char* name) const {
  for (int r = 0; r < StringGrid1->rowCount(); ++r)
    if (StringGrid1->item(r, 0)->text() == name) return StringGrid1->verticalHeader()->visualIndex(r);
  return -1;
}

QString TStatsForm::ValueOf(const char* name) {
  // A hidden window may hold old figures, so due rows are read before the lookup. A name that no
  // row has gives an empty string.
  FillRowsIfOutOfDate();
  for (int r = 0; r < StringGrid1->rowCount(); ++r)
    if (StringGrid1->item(r, 0)->text() == name) return StringGrid1->item(r, 1)->text();
  return {};
}

}  // namespace kv
