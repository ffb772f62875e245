// The workload window.
#include "scheduling/ui/workload_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "collection/database.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "platform/codepage.h"
#include "scheduling/workload_window_settings.h"

namespace kv {

// Shows workload figures in panels of four columns, one month a panel on the daily page and one
// year a panel on the monthly page. first_ and firstYear_ say where the panels begin. The
// refreshes fill from there and note it in dailyCache_ and monthlyCache_; a repeated refresh
// returns at once, so a caller that needs new figures must reset the cache first. Selections pass
// through SelectDaily and SelectMonthly, with selecting_ marking the program's own moves, and
// SyncPages carries the place in time from one page to the other.
TWorkloadForm* TWorkloadForm::instance_ = nullptr;

namespace {

// Row 0 is the header and day n of a month stands in row n, which FocusDay relies on. A month of
// 31 days ends in row 31, above the sum.
constexpr int DayRows = 35, SumRow = 33, AverageRow = 34;
constexpr int YearRows = 16;  // header, twelve months, "Annual", "Monthly", "Daily"
constexpr int SpacerWidth = 4;
// Where a month cell keeps its calendar month (year x 12 + month - 1).
constexpr int CalendarMonthRole = Qt::UserRole + 1;

// Indexed by the mode's number, so the order must follow TWorkloadMode. The type box and the
// number cells share these colours.
const QColor ModeColours[WorkloadModeCount] = {Qt::white, QColor(0x00FFFF), QColor(0x00FF00),
                                               QColor(145, 145, 255), QColor(151, 255, 151), QColor(0x00FFFF)};

QTableWidget* NewGrid(QWidget* parent, const char* name, int rows, int rowHeight) {
  auto* grid = new QTableWidget(rows, 4, parent);
  grid->setObjectName(name);
  grid->horizontalHeader()->hide();
  grid->horizontalHeader()->setMinimumSectionSize(0);  // the spacers are 4 pixels
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->setDefaultSectionSize(rowHeight);
  grid->setWordWrap(false);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // The panels stand still, the last one cut off: time moves through them.
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QScrollBar* bar = grid->horizontalScrollBar();
  // Selecting a cell in the cut-off panel makes Qt scroll it into view, and this puts the grid
  // back. The call raises valueChanged once more with 0, which ends it.
  QObject::connect(bar, &QScrollBar::valueChanged, grid, [bar](int at) {
    if (at != 0) bar->setValue(0);
  });
  return grid;
}

// The first panel whose column widths the learner changed gives the stored
// widths (40 to 250 pixels); later panels are not looked at.
void StoreChangedWidths(const QTableWidget& grid, int panels, std::array<int32_t, 3>& widths) {
  for (int p = 0; p < panels; ++p) {
    bool changed = false;
    for (int c = 0; c < 3; ++c) {
      // Column c of panel p is p * 4 + c, so the third column of the second panel is 6. A width
      // dragged to 30 is stored as 40, one of 300 as 250.
      const int w = grid.columnWidth(p * 4 + c);
      if (w != widths[size_t(c)]) {
        widths[size_t(c)] = std::clamp(w, 40, 250);
        changed = true;
      }
    }
    // Tested after all three columns, so the widths come from one panel and are not mixed from
    // several.
    if (changed) return;
  }
}

// Three columns of a panel with the stored widths, then the spacer.
void SetPanelWidths(QTableWidget& grid, int panels, const std::array<int32_t, 3>& widths) {
  for (int p = 0; p < panels; ++p) {
    for (int c = 0; c < 3; ++c) grid.setColumnWidth(p * 4 + c, widths[size_t(c)]);
    grid.setColumnWidth(p * 4 + 3, SpacerWidth);
  }
}

}  // namespace

// There is one window at a time. If it is open it is brought forward, and the arguments of this
// call are not used. A new window deletes itself when closed, so the pointer must not be kept
// beyond that.
TWorkloadForm* TWorkloadForm::ShowWorkload(TDatabase& db, TWorkloadWindowSettings& settings, QWidget* owner) {
  if (instance_) {
    instance_->raise();
    instance_->activateWindow();
    return instance_;
  }
  auto* form = new TWorkloadForm(db, settings, owner);
  form->show();
  form->raise();
  return form;
}

void TWorkloadForm::UpdateWorkloadWindow() {
  if (instance_) instance_->RefillActive();
}

TWorkloadForm::TWorkloadForm(TDatabase& db, TWorkloadWindowSettings& settings, QWidget* owner)
    : QWidget(owner, Qt::Window), db_(db), settings_(settings) {
  // Set first, so that ShowWorkload and UpdateWorkloadWindow find this window. The boxes are given
  // their stored choices before their signals are connected, so restoring a choice does not set
  // off a refill or write the setting back.
  instance_ = this;
  settings_.Open = true;
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("Workload");
  setWindowTitle("Workload");
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  TypeCombo = new QComboBox(this);
  TypeCombo->setObjectName("TypeCombo");
  TypeCombo->setToolTip("Change the type of elements viewed");
  for (const char* name : WorkloadModeNames) TypeCombo->addItem(name);
  FormatCombo = new QComboBox(this);
  FormatCombo->setObjectName("FormatCombo");
  FormatCombo->setToolTip("Change the display format ");
  for (const TWorkloadDateFormat& f : WorkloadDateFormats) FormatCombo->addItem(f.Name);
  for (const TWorkloadCommandRow& row : WorkloadCommands) {
    auto* action = new QAction(row.Caption, this);
    action->setObjectName(row.Name);
    if (*row.Shortcut) action->setShortcut(QKeySequence(row.Shortcut));
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(row.Hint);
    const TWorkloadCommand id = row.Id;
    connect(action, &QAction::triggered, this, [this, id] { Run(id); });
    addAction(action);
    // A command stands either in the menu or on the tool bar; addAction on the window makes its
    // shortcut work in both cases.
    if (row.InMenu) PopupMenu1->addAction(action);
    else ToolBar1->addAction(action);
    actions_[static_cast<size_t>(id)] = action;
  }
  ToolBar1->addWidget(TypeCombo);
  ToolBar1->addWidget(FormatCombo);

  const int rowHeight = fontMetrics().height() + 3;
  Pages = new QTabWidget(this);
  Pages->setObjectName("Pages");
  DailyPage = new QWidget;
  DailyPage->setObjectName("DailyPage");
  MonthlyPage = new QWidget;
  MonthlyPage->setObjectName("MonthlyPage");
  // The pages' keys (Alt+D, Alt+M) belong to the local menu's items: a
  // mnemonic on the tab as well would make them ambiguous.
  Pages->addTab(DailyPage, "Daily");
  Pages->addTab(MonthlyPage, "Monthly");
  StringGrid1 = NewGrid(DailyPage, "StringGrid1", DayRows, rowHeight);
  StringGrid2 = NewGrid(MonthlyPage, "StringGrid2", YearRows, rowHeight);
  for (QWidget* page : {DailyPage, MonthlyPage}) {
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(page == DailyPage ? StringGrid1 : StringGrid2);
  }
  for (QTableWidget* grid : {StringGrid1, StringGrid2}) {
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& at) { PopupMenu1->popup(grid->viewport()->mapToGlobal(at)); });
    // The first press of the double click has already moved the selection, so View finds the cell
    // there and needs no row or column.
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { Run(TWorkloadCommand::View); });
    grid->installEventFilter(this);
  }
  // A press on the daily grid moves the selection as the keys do.
  connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    // SelectDaily sets the current cell itself, and without the selecting_ test that would call it
    // again. A negative row or column means that no cell is current.
    if (selecting_ || row < 0 || column < 0) return;
    SelectDaily(row, column);
  });
  // Only the value columns of the monthly grid are selected.
  connect(StringGrid2, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    if (selecting_ || row < 0 || column < 0) return;
    SelectMonthly(row, column);
  });
  // The pages are matched here and not in the commands, so a click on a tab has the same effect as
  // a command.
  connect(Pages, &QTabWidget::currentChanged, this, [this] { SyncPages(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ToolBar1);
  layout->addWidget(Pages);

  int year, month, day;
  // Both pages start from the collection's own today: its month leads the daily page, its year the
  // monthly one.
  DecodeDate(db_.DayToDate(db_.GetToday()), year, month, day);
  first_ = {month, year};
  firstYear_ = year;
  const int caption = 24;
  // Without a stored width there is room for three month panels: columns of 50, 80 and 60 give 3 *
  // 190 + 8 = 578 pixels.
  const int width = settings_.Width > 0 ? settings_.Width
                                        : 3 * (settings_.DayColumns[0] + settings_.DayColumns[1] +
                                               settings_.DayColumns[2]) + 8;
  // The default height is 34 rows and 144 pixels for the bars: 824 with rows of 20.
  const int height = settings_.Height > 0 ? settings_.Height : 34 * rowHeight + 6 * caption;
  // A stored position of 0 or less counts as none, and 24 is used.
  setGeometry(settings_.Left > 0 ? settings_.Left : caption, settings_.Top > 0 ? settings_.Top : caption, width,
              height);
  for (size_t f = 0; f < WorkloadDateFormats.size(); ++f)
    if (settings_.DateFormat == WorkloadDateFormats[f].Pattern) FormatCombo->setCurrentIndex(static_cast<int>(f));
  connect(FormatCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    settings_.DateFormat = WorkloadDateFormats[size_t(index)].Pattern;
    // The pattern affects the daily page only, so that page is brought up. Switching can already
    // refresh it, and resetting the cache afterwards makes sure the dates are written again in the
    // new format.
    ShowPage(false);
    dailyCache_ = {0, 0};
    RefreshDaily();
  });
  // The mode belongs to the collection, not to the window settings. Without an ini file the mode
  // is "Workload", the same as for a missing entry.
  const std::string stored = db_.CollectionIni ? db_.CollectionIni->ReadString("Workload", "Mode", "Workload")
                                               : std::string("Workload");
  mode_ = WorkloadModeByName(stored);
  TypeCombo->setCurrentIndex(mode_);
  connect(TypeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) SetMode(static_cast<TWorkloadMode>(index));
  });
  // Called directly because the box's signal was not connected when its index was set; this
  // colours the box and fills the page before today is selected.
  SetMode(mode_);
  FocusDay(db_.GetToday());
}

// An owner that is destroyed deletes this window without a closeEvent, so instance_ is cleared
// here as well.
TWorkloadForm::~TWorkloadForm() {
  if (instance_ == this) instance_ = nullptr;
}

void TWorkloadForm::closeEvent(QCloseEvent* event) {
  try {
    // Cleared only on a real close. A window destroyed without one leaves Open set in the
    // settings.
    settings_.Open = false;
    settings_.Width = width(), settings_.Height = height(), settings_.Top = y(), settings_.Left = x();
    StoreChangedWidths(*StringGrid1, panels_, settings_.DayColumns);
    StoreChangedWidths(*StringGrid2, across_, settings_.MonthColumns);
    // The mode is written only while the collection is open and may be written to for learning;
    // the window's size and widths are kept in any case.
    if (db_.CollectionOpen && db_.CollectionIni && db_.MayWrite(TWriteKind::Learning))
      db_.CollectionIni->WriteString("Workload", "Mode", WorkloadModeNames[mode_]);
  } catch (const std::exception& e) {
    ShowExceptionError("Error closing Workload", e);
  }
  // Qt deletes a closed window later, from the event loop. Clearing instance_ now lets
  // ShowWorkload make a new window in between instead of raising this one.
  if (instance_ == this) instance_ = nullptr;
  QWidget::closeEvent(event);
}

// Both pages are laid out, also the one not shown; each function refills its grid only when that
// page is in front.
void TWorkloadForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOutPanels();
  LayOutYearPanels();
}

void TWorkloadForm::LayOutPanels() {
  const int panelWidth = settings_.DayColumns[0] + settings_.DayColumns[1] + settings_.DayColumns[2] + SpacerWidth;
  // One more panel than fits: the last one is cut off.
  const int panels = std::max(1, width() / std::max(1, panelWidth) + 1);
  // Most resizing steps leave the number of panels alone. Returning here spares a refill and
  // leaves column widths the learner has just dragged as they are.
  if (panels == panels_ && StringGrid1->columnCount() == panels * 4) return;
  panels_ = panels;
  StringGrid1->setColumnCount(panels_ * 4);
  SetPanelWidths(*StringGrid1, panels_, settings_.DayColumns);
  // Added columns are empty although first_ has not changed, so the cache must go. If the other
  // page is in front, the refill happens when the learner comes back.
  dailyCache_ = {0, 0};
  if (!MonthlyShown()) RefreshDaily();
}

void TWorkloadForm::LayOutYearPanels() {
  const int panelWidth =
      settings_.MonthColumns[0] + settings_.MonthColumns[1] + settings_.MonthColumns[2] + SpacerWidth;
  // Only whole year panels are made here, at least one, because each of them can be selected.
  const int across = std::max(1, width() / std::max(1, panelWidth));
  // A second row of years once thirty rows fit; it stays when the window shrinks.
  const int gridHeight = height() - ToolBar1->height() - Pages->tabBar()->height();
  // With rows of 20 pixels the second row of years appears once the grid is higher than 600.
  const int rows = StringGrid2->verticalHeader()->defaultSectionSize() * 30 < gridHeight ? 2 : panelRows_;
  if (across == across_ && rows == panelRows_ && StringGrid2->columnCount() == across * 4) return;
  across_ = across;
  panelRows_ = rows;
  StringGrid2->setColumnCount(across_ * 4);
  StringGrid2->setRowCount(panelRows_ * YearRows);
  SetPanelWidths(*StringGrid2, across_, settings_.MonthColumns);
  // The number of panels changed, so the old fill no longer covers the grid even for the same
  // first year.
  monthlyCache_ = 0;
  if (MonthlyShown()) RefreshMonthly();
}

void TWorkloadForm::SetMode(TWorkloadMode mode) {
  try {
    mode_ = mode;
    // Called from a command, this sets off currentIndexChanged and so SetMode a second time with
    // the same mode. The index then matches, and it goes no deeper.
    if (TypeCombo->currentIndex() != mode) TypeCombo->setCurrentIndex(mode);
    QPalette palette = TypeCombo->palette();
    palette.setColor(QPalette::Base, ModeColours[mode]);
    palette.setColor(QPalette::Button, ModeColours[mode]);
    TypeCombo->setPalette(palette);
    RefillActive();
  } catch (const std::exception& e) {
    ShowExceptionError("Error changing workload display mode", e);
  }
}

void TWorkloadForm::ShowMonth(TCalendarMonth month) {
  first_ = month;
  RefreshDaily();
}

bool TWorkloadForm::MonthlyShown() const { return Pages->currentWidget() == MonthlyPage; }

void TWorkloadForm::RefillActive() {
  // Both caches are dropped though one page is filled: the hidden page then reads its figures anew
  // when it is shown.
  dailyCache_ = {0, 0};
  monthlyCache_ = 0;
  if (MonthlyShown()) RefreshMonthly();
  else RefreshDaily();
}

void TWorkloadForm::RefreshDaily() {
  // {0, 0} is no real month, so resetting the cache to it always gets past this test while a
  // collection is open.
  if (!db_.CollectionOpen || first_ == dailyCache_) return;
  // Clearing and filling would otherwise raise the grid's cell signals, among them
  // currentCellChanged, which leads to SelectDaily.
  const QSignalBlocker quiet(StringGrid1);
  const int keepRow = StringGrid1->currentRow();
  StringGrid1->clearContents();
  StringGrid1->clearSpans();
  for (int p = 0; p < panels_; ++p) {
    // Panel p shows the month p places after first_: with November first, the third panel is
    // January of the next year.
    const TCalendarMonth m = MovedMonth(first_, p);
    const TWorkloadMonthPanel panel = FillMonthPanel(db_, m.Year, m.Month, mode_, settings_.DateFormat);
    const int c0 = p * 4;
    const auto put = [&](int row, int column, const std::string& text, int32_t day) {
      auto* cell = new QTableWidgetItem(AnsiToQString(text));
      // The day number travels with the cell, and SelectedDay reads it back. Headings and sums
      // carry 0, which means no day.
      cell->setData(Qt::UserRole, day);
      StringGrid1->setItem(row, c0 + column, cell);
      return cell;
    };
    put(0, 0, "No", 0);
    put(0, 1, panel.Header, 0);
    put(0, 2, "Reps", 0);
    for (size_t i = 0; i < panel.Days.size(); ++i) {
      const TWorkloadDayRow& d = panel.Days[i];
      const int row = static_cast<int>(i) + 1;
      QTableWidgetItem* no = put(row, 0, d.No, d.Day);
      if (!d.No.empty()) {
        const int32_t c = d.NoColor;
        // A negative colour stands for the mode's own. Otherwise red is in the lowest byte, so
        // 0x0000FF is red and 0xFF0000 is blue.
        no->setBackground(c < 0 ? ModeColours[mode_] : QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
      }
      put(row, 1, d.Date, d.Day);
      put(row, 2, d.Value, d.Day);
    }
    put(SumRow, 1, "SUM", 0);
    put(SumRow, 2, panel.Sum, 0);
    put(AverageRow, 1, "AVERAGE", 0);
    put(AverageRow, 2, panel.Average, 0);
    for (int r = 0; r < DayRows; ++r) {
      auto* spacer = new QTableWidgetItem;
      spacer->setBackground(palette().color(QPalette::Highlight));
      // Without flags the spacer cannot be selected or receive the keyboard.
      spacer->setFlags(Qt::NoItemFlags);
      StringGrid1->setItem(r, c0 + 3, spacer);
    }
  }
  // Noted only after the last panel. If filling throws, the month does not count as shown and the
  // next refresh tries again.
  dailyCache_ = first_;
  if (keepRow >= 1) {
    selecting_ = true;
    // The row stays selected across a change of month. The header row, or no selection, is not
    // restored, and the column is at least 2, the first column of values.
    StringGrid1->setCurrentCell(keepRow, std::max(2, StringGrid1->currentColumn()));
    selecting_ = false;
  }
  // After a choice in one of the boxes the arrow keys work on the grid again; an inactive window
  // leaves its focus alone.
  if (isActiveWindow()) StringGrid1->setFocus();
}

void TWorkloadForm::RefreshMonthly() {
  if (!db_.CollectionOpen || firstYear_ == monthlyCache_) return;
  const int keepRow = StringGrid2->currentRow(), keepColumn = StringGrid2->currentColumn();
  const QSignalBlocker quiet(StringGrid2);
  StringGrid2->clearContents();
  const int panels = across_ * panelRows_;
  TProgressBox box(false);
  box.Start("Updating tables", panels);
  for (int k = 0; k < panels; ++k) {
    const int year = firstYear_ + k;
    // Panels beyond the last calendar year stay empty, since the grid was cleared before.
    if (year > LastCalendarYear) break;
    const TWorkloadYearPanel panel = FillYearPanel(db_, year, mode_);
    // Panels run from left to right and then down. With 3 across, panel 4 starts at column 4 and
    // row 16, the second place in the second row of years.
    const int c0 = (k % across_) * 4;
    const int r0 = (k / across_) * YearRows;
    const auto put = [&](int row, int column, const std::string& text, int32_t month, int calendarMonth) {
      auto* cell = new QTableWidgetItem(AnsiToQString(text));
      cell->setData(Qt::UserRole, month);
      cell->setData(CalendarMonthRole, calendarMonth);
      StringGrid2->setItem(r0 + row, c0 + column, cell);
      return cell;
    };
    // Only the first row of panels has a header.
    if (r0 == 0) {
      put(0, 0, "No", 0, -1);
      put(0, 1, panel.Header, 0, -1);
      put(0, 2, "Reps", 0, -1);
    }
    for (int m = 0; m < 12; ++m) {
      const TWorkloadMonthRow& row = panel.Months[size_t(m)];
      // March 2024 becomes 2024 * 12 + 2 = 24290. SelectedMonth undoes this: the remainder 2 gives
      // month 3 and the quotient gives 2024. Headings and totals carry -1 instead.
      const int calendarMonth = year * 12 + m;
      QTableWidgetItem* no = put(m + 1, 0, row.No, row.Month, calendarMonth);
      // A month carries no colour of its own in the retention and repetitions modes.
      if (!row.No.empty()) no->setBackground(mode_ == wmRetention || mode_ == wmRepetitions ? QColor(Qt::white)
                                                                                             : ModeColours[mode_]);
      put(m + 1, 1, row.Date, row.Month, calendarMonth);
      put(m + 1, 2, row.Value, row.Month, calendarMonth);
    }
    put(13, 1, "Annual", 0, -1);
    put(13, 2, panel.Annual, 0, -1);
    put(14, 1, "Monthly", 0, -1);
    put(14, 2, panel.Monthly, 0, -1);
    put(15, 1, "Daily", 0, -1);
    put(15, 2, panel.Daily, 0, -1);
    for (int r = 0; r < YearRows; ++r) {
      auto* spacer = new QTableWidgetItem;
      spacer->setBackground(palette().color(QPalette::Highlight));
      spacer->setFlags(Qt::NoItemFlags);
      StringGrid2->setItem(r0 + r, c0 + 3, spacer);
    }
    box.ShowDone(k + 1);
    // When the learner stops the run, the panels not yet reached stay empty. The year is still
    // noted as filled, so they are not read until the cache is reset.
    if (box.Break()) break;
  }
  monthlyCache_ = firstYear_;
  // The place was taken before clearing; SelectMonthly brings it back inside the grid if there are
  // now fewer panels.
  if (keepRow >= 1) SelectMonthly(keepRow, keepColumn);
  if (isActiveWindow()) StringGrid2->setFocus();
}

int32_t TWorkloadForm::SelectedDay() const {
  const QTableWidgetItem* cell = StringGrid1->currentItem();
  return cell ? cell->data(Qt::UserRole).toInt() : 0;
}

std::optional<TCalendarMonth> TWorkloadForm::SelectedMonth() const {
  const QTableWidgetItem* cell = StringGrid2->currentItem();
  const int index = cell ? cell->data(CalendarMonthRole).toInt() : -1;
  // A cell without this data, such as a spacer, would read as 0 and pass for a month of year 0, so
  // the data must also be valid.
  if (!cell || index < 0 || !cell->data(CalendarMonthRole).isValid()) return std::nullopt;
  return TCalendarMonth{index % 12 + 1, index / 12};
}

void TWorkloadForm::FocusDay(int32_t day) {
  try {
    int year, month, dayOfMonth;
    DecodeDate(db_.DayToDate(day), year, month, dayOfMonth);
    // A day outside the months shown leaves the selection where it is, so callers show its month
    // first.
    for (int p = 0; p < panels_; ++p) {
      const TCalendarMonth m = MovedMonth(first_, p);
      if (m.Month == month && m.Year == year) {
        selecting_ = true;
        // The day of the month is the row itself: the 15th in the second panel is row 15, column
        // 6.
        StringGrid1->setCurrentCell(dayOfMonth, p * 4 + 2);
        selecting_ = false;
        return;
      }
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error chosing the focus day", e);
  }
}

void TWorkloadForm::SelectDaily(int row, int column) {
  // The keys pass targets that may lie outside the grid, such as column -2 for Left in the first
  // panel. The answer is a cell inside it and the number of months to move, and the months are
  // moved before the cell is set.
  const TDailySelection to = MoveDailySelection(row, column, panels_);
  if (to.MonthShift != 0) ShowMonth(MovedMonth(first_, to.MonthShift));
  selecting_ = true;
  StringGrid1->setCurrentCell(to.Row, to.Column);
  selecting_ = false;
}

void TWorkloadForm::SelectMonthly(int row, int column) {
  selecting_ = true;
  // Row 0 is kept out, and the column snaps to the value column of its panel: 5 and 7 both become
  // 6, and -1 becomes 2.
  StringGrid2->setCurrentCell(std::clamp(row, 1, StringGrid2->rowCount() - 1),
                              std::clamp(column / 4 * 4 + 2, 2, across_ * 4 - 2));
  selecting_ = false;
}

void TWorkloadForm::MoveMonthlySideways(int panels) {
  const int row = std::max(1, StringGrid2->currentRow());
  const int column = StringGrid2->currentColumn() + 4 * panels;
  // At the grid's edges the years scroll by one.
  if (column > across_ * 4 - 2) ShowYear(std::min(firstYear_ + 1, LastCalendarYear));
  else if (column < 2) ShowYear(std::max(firstYear_ - 1, FirstCalendarYear));
  SelectMonthly(row, std::clamp(column, 2, across_ * 4 - 2));
}

void TWorkloadForm::ShowYear(int year) {
  firstYear_ = std::clamp(year, FirstCalendarYear, LastCalendarYear);
  RefreshMonthly();
}

void TWorkloadForm::ShowPage(bool monthly) {
  // When the page really changes, the tab signal runs SyncPages before this returns. A caller that
  // wants another month must therefore set it afterwards.
  Pages->setCurrentWidget(monthly ? MonthlyPage : DailyPage);
}

void TWorkloadForm::SyncPages() {
  if (MonthlyShown()) {
    int year, month, dayOfMonth;
    const int32_t day = SelectedDay();
    // The year follows the selected day, which can lie in a later panel than first_. With no day
    // selected the first month shown decides.
    if (day != 0) DecodeDate(db_.DayToDate(day), year, month, dayOfMonth);
    else year = first_.Year;
    // The panel count must be settled before the years are shown, because the refill and the
    // selection both use it.
    LayOutYearPanels();
    ShowYear(year);
    if (StringGrid2->currentRow() < 1) SelectMonthly(1, 2);
    StringGrid2->setFocus();
  } else {
    const std::optional<TCalendarMonth> month = SelectedMonth();
    // A selected month becomes the first panel; if a heading or total is selected, January of the
    // first year does.
    ShowMonth(month ? *month : TCalendarMonth{1, firstYear_});
    StringGrid1->setFocus();
  }
}

// The panel of the month, its cell selected.
void TWorkloadForm::GoTo(bool start) {
  int32_t day;
  // Modes that show the schedule run from the first to the last workload day, the others from day
  // 1 to today. A lower result is raised to day 1.
  if (ShowsSchedule(mode_)) day = start ? db_.DataRecord.FirstWorkloadDay : db_.GetLastWorkloadDay();
  else day = start ? 1 : db_.GetToday();
  day = std::max(1, day);
  int year, month, dayOfMonth;
  DecodeDate(db_.DayToDate(day), year, month, dayOfMonth);
  if (MonthlyShown()) {
    ShowYear(year);
    // The year is now the leftmost panel, where the month's number is also its row.
    SelectMonthly(month, 2);
  } else {
    ShowMonth({month, year});
    FocusDay(day);
  }
}

bool TWorkloadForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || (watched != StringGrid1 && watched != StringGrid2))
    return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Combinations with Ctrl or Alt are left to the grid and its parents.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return QWidget::eventFilter(watched, event);
  if (watched == StringGrid1) {
    const int row = StringGrid1->currentRow(), column = StringGrid1->currentColumn();
    switch (key->key()) {
      // Four columns are one panel, so Left and Right move by a month. Returning true keeps the
      // grid from also moving one cell.
      case Qt::Key_Left: SelectDaily(row, column - 4); return true;
      case Qt::Key_Right: SelectDaily(row, column + 4); return true;
      case Qt::Key_Up: SelectDaily(row - 1, column); return true;
      case Qt::Key_Down: SelectDaily(row + 1, column); return true;
      default: break;
    }
  } else {
    switch (key->key()) {
      // Up and Down are left to the grid: its move raises currentCellChanged, and SelectMonthly
      // then puts the selection on a value cell.
      case Qt::Key_Left: MoveMonthlySideways(-1); return true;
      case Qt::Key_Right: MoveMonthlySideways(1); return true;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TWorkloadForm::Run(TWorkloadCommand id) {
  // Read before the switch, as several commands change the page.
  const bool monthly = MonthlyShown();
  switch (id) {
    case TWorkloadCommand::Browse: ViewDay(db_, SelectedDay(), mode_); break;
    case TWorkloadCommand::Daily: ShowPage(false); break;
    case TWorkloadCommand::Monthly: ShowPage(true); break;
    case TWorkloadCommand::SwitchPages: ShowPage(!monthly); break;
    case TWorkloadCommand::View:
      if (!monthly) {
        ViewDay(db_, SelectedDay(), mode_);
      } else if (const std::optional<TCalendarMonth> month = SelectedMonth()) {
        // The month becomes the first one of the daily page.
        ShowPage(false);
        ShowMonth(*month);
        FocusDay(db_.DateToDay(month->Year, month->Month, 1));
      }
      break;
    case TWorkloadCommand::Export: ExportWorkload(db_); break;
    case TWorkloadCommand::Home:
    case TWorkloadCommand::End: GoTo(id == TWorkloadCommand::Home); break;
    case TWorkloadCommand::Back4:
    case TWorkloadCommand::Back:
    case TWorkloadCommand::Ahead:
    case TWorkloadCommand::Ahead4: {
      const int panels = id == TWorkloadCommand::Back4 ? -4 : id == TWorkloadCommand::Back ? -1
                         : id == TWorkloadCommand::Ahead ? 1 : 4;
      // Both functions are told how many panels are in view, and ShowYear still limits the result
      // to the calendar's years.
      if (monthly) ShowYear(MoveYearPanels(firstYear_, panels, across_ * panelRows_));
      else ShowMonth(MovePanels(first_, panels, panels_));
      break;
    }
    // After the last mode comes mode 0 again. SetMode also moves the type box, so both stay in
    // step.
    case TWorkloadCommand::NextMode: SetMode(static_cast<TWorkloadMode>((mode_ + 1) % WorkloadModeCount)); break;
    case TWorkloadCommand::Refresh:
      dailyCache_ = {0, 0};
      if (!monthly) RefreshDaily();
      break;
    // Passes through closeEvent, which stores the size, widths and mode before the window deletes
    // itself.
    case TWorkloadCommand::Close: close(); break;
  }
}

}  // namespace kv
