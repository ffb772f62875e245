/*
 * Shows an element's data in two side-by-side grids of captions and values, filled from the
 * engine's Left and Right rows. Calls that bring new data change the engine first and then run
 * ShowGrids, which rewrites all cells; edits and row drags in the left grid take the same path.
 * The showing_ flag and the signal blockers keep that rewriting from being taken for a user's
 * edit. An event filter adds the row hints and the Alt key's way to the element window, and
 * closing only hides the window.
 */
#include "contents/ui/params_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolTip>
#include <cmath>
#include <cstdlib>

#include "collection/database.h"
#include "collection/ui/rep_history_form.h"
#include "foundation/errors.h"
#include "foundation/conversions.h"
#include "foundation/element_window_services.h"
#include "foundation/ui/program_windows.h"
#include "foundation/window_placement.h"
#include "platform/codepage.h"

namespace kv {

namespace {

// Red is in the low byte and blue in the third: 0xFF8000 gives red 0, green 128, blue 255.
QColor ToQColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Each cell gets an item at once, because ShowGrids uses item() without a null check. Mouse
// tracking is on so that moves arrive with no button held, which the row hints need.
QTableWidget* MakeGrid(QWidget* parent, const char* name) {
  auto* grid = new QTableWidget(ElementDataRowCount, 2, parent);
  grid->setObjectName(name);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->viewport()->setMouseTracking(true);
  grid->setWordWrap(false);
  for (int r = 0; r < ElementDataRowCount; ++r)
    for (int c = 0; c < 2; ++c) grid->setItem(r, c, new QTableWidgetItem);
  return grid;
}

}  // namespace

// The database is kept by reference and must outlive the window.
TParamsForm::TParamsForm(TDatabase& db, QWidget* parent) : QWidget(parent, Qt::Tool), db_(db), engine_(db) {
  setObjectName("Params");
  setWindowTitle("Element data");
  StringGrid1 = MakeGrid(this, "StringGrid1");
  StringGrid2 = MakeGrid(this, "StringGrid2");
  // The left grid's rows can be dragged to another place.
  StringGrid1->verticalHeader()->show();
  StringGrid1->verticalHeader()->setSectionsMovable(true);
  StringGrid1->verticalHeader()->setFixedWidth(8);
  StringGrid1->setVerticalHeaderLabels(QStringList(ElementDataRowCount, QString()));  // a grip, no numbers
  // A double click opens the repetition history: a click on the selected
  // cell and the keys edit.
  StringGrid1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
  StringGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (QTableWidget* grid : {StringGrid1, StringGrid2}) {
    // Mouse moves arrive at the viewport and key presses at the grid itself, which is why the left
    // grid gets a second filter further down.
    grid->viewport()->installEventFilter(this);
    // The repetitions of the element this window shows.
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] {
      // With no element shown or no collection open, a double click does nothing.
      if (engine_.ElementNumber > 0 && db_.CollectionOpen)
        TRepHistoryForm::ShowRepetitionHistory(this, db_, engine_.ElementNumber);
    });
    for (int r = 0; r < ElementDataRowCount; ++r) {
      QTableWidgetItem* caption = grid->item(r, 0);
      caption->setFlags(caption->flags() & ~Qt::ItemIsEditable);
    }
  }
  StringGrid1->installEventFilter(this);

  // An edited value applies when it is committed (Enter, Up, Down or
  // another cell).
  connect(StringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // itemChanged also fires when the program sets text, flags or brushes, so changes made by
    // ShowGrids are skipped. Only column 1 holds values.
    if (showing_ || item->column() != 1) return;
    engine_.ApplyRowEdit(item->row(), QStringToAnsi(item->text()));
    ShowGrids();
  });
  connect(StringGrid1->verticalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
    // The positions can serve as engine rows because the header is put back in order after each
    // move.
    engine_.MoveRow(from, to);
    // The grid keeps its rows in place; the engine's order is shown.
    QHeaderView* header = StringGrid1->verticalHeader();
    // Without the blocker each moveSection would emit sectionMoved and move engine rows again.
    const QSignalBlocker block(header);
    // Puts section n back at position n. After row 0 is dragged to place 2 the order is 1, 2, 0;
    // the first pass moves section 0 from place 2 to 0, and the rest already fit.
    for (int visual = 0; visual < ElementDataRowCount; ++visual) header->moveSection(header->visualIndex(visual), visual);
    ShowGrids();
  });

  setContextMenuPolicy(Qt::ActionsContextMenu);
  // The key is the main window's program-wide "Next window", which goes on
  // from here to the element window as this entry does: a key of this
  // window's own would make both silent.
  auto* next = new QAction("&Next window\tCtrl+F6", this);
  next->setObjectName("MINextWindow");
  next->setToolTip("Switch to the next window");
  connect(next, &QAction::triggered, this, [] { ElementWindowSeam->ShowElementWindow(); });
  addAction(next);

  if (KV8Main) {
    StringGrid1->setFont(KV8Main->font());
    StringGrid2->setFont(KV8Main->font());
  }
  move(3 * CaptionHeight, 3 * CaptionHeight);
  // Three quarters of the screen's width and twelve text lines with 8 pixels added to each: a font
  // height of 16 gives 12 * 24 = 288.
  resize(static_cast<int>(std::lround(0.75 * ScreenWidth)), 12 * (QFontMetrics(StringGrid1->font()).height() + 8));
  ShowGrids();
}

// The grids are children, destroyed only after this destructor's body, so the filters are taken
// off while this object is still whole.
TParamsForm::~TParamsForm() {
  StringGrid1->viewport()->removeEventFilter(this);
  StringGrid2->viewport()->removeEventFilter(this);
  StringGrid1->removeEventFilter(this);
}

// Copies the engine's state into the cells and the title; whatever changes the engine has to call
// it afterwards. The blocker silences the grid's own signals, while its model still tells the view
// to repaint.
void TParamsForm::ShowGrids() {
  showing_ = true;
  for (QTableWidget* grid : {StringGrid1, StringGrid2}) {
    const TElementDataGrid& rows = grid == StringGrid1 ? engine_.Left : engine_.Right;
    const QSignalBlocker block(grid);
    for (int r = 0; r < ElementDataRowCount; ++r) {
      grid->item(r, 0)->setText(AnsiToQString(rows[r].Caption));
      QTableWidgetItem* value = grid->item(r, 1);
      value->setText(AnsiToQString(rows[r].Value));
      if (grid == StringGrid1) {
        // Without full access the values are only shown.
        const Qt::ItemFlags flags = value->flags() & ~Qt::ItemIsEditable;
        const Qt::ItemFlags wanted = engine_.Editable() ? flags | Qt::ItemIsEditable : flags;
        // A change of flags repaints the cell even when they stay the same.
        if (wanted != value->flags()) value->setFlags(wanted);
      }
      // Only the left grid is coloured. An empty brush returns a cell to the default look, so a
      // colour from the previous element does not linger; coloured cells get black text to stay
      // readable on a dark theme.
      const TColor color = grid == StringGrid1 ? ElementDataCellColor(rows[r].Caption, rows[r].Value) : clNone;
      value->setBackground(color == clNone ? QBrush() : QBrush(ToQColor(color)));
      value->setForeground(color == clNone ? QBrush() : QBrush(Qt::black));
    }
  }
  setWindowTitle(AnsiToQString(isMinimized() ? std::string("Element data") : engine_.Caption));
  showing_ = false;
}

void TParamsForm::ShowElementData(int32_t element) {
  // The engine is told whether the window is minimized, and ShowGrids picks the short title by the
  // same test.
  engine_.ShowElementData(element, isMinimized());
  ShowGrids();
}

void TParamsForm::ShowRepetitionData(const TRepetitionData& data) {
  engine_.ShowRepetitionData(data);
  ShowGrids();
}

void TParamsForm::ShowTopicRepetitionData(const TItemInfo& info) {
  engine_.ShowTopicRepetitionData(info);
  ShowGrids();
}

void TParamsForm::ClearData() {
  engine_.ClearData();
  ShowGrids();
}

// Watches both viewports for mouse moves and the left grid for keys. The base class's result is
// returned, so the events still reach the grids.
bool TParamsForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    QTableWidget* grid = watched == StringGrid1->viewport() ? StringGrid1 : watched == StringGrid2->viewport() ? StringGrid2 : nullptr;
    if (grid != nullptr) {
      // The position is relative to the viewport, as rowAt expects; below the last row it gives
      // -1, which is passed on to HintForRow.
      const int row = grid->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
      const std::string hint = engine_.HintForRow(grid == StringGrid1 ? engine_.Left : engine_.Right, row);
      if (!hint.empty()) {
        // The tip on screen is taken down first, so that the next one shows the new row's hint.
        QToolTip::hideText();
        setToolTip(AnsiToQString(hint));
      }
    }
  } else if (watched == StringGrid1 && event->type() == QEvent::KeyPress &&
             (static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier)) {
    // Any key pressed with Alt held in the left grid leads to the element window.
    ElementWindowSeam->ShowElementWindow();
  }
  return QWidget::eventFilter(watched, event);
}

void TParamsForm::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window and its engine alive, ready to be shown again.
  event->ignore();
  hide();
}

void TParamsForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width() / 2, h = height() - 2;
  StringGrid1->setGeometry(0, 0, w, h);
  StringGrid2->setGeometry(w, 0, w, h);
  // Rows share the height evenly, less 2 pixels each, but never fall below the text height plus 5.
  const int rowHeight =
      std::max(h / ElementDataRowCount - 2, std::abs(QFontMetrics(StringGrid1->font()).height()) + 5);
  for (QTableWidget* grid : {StringGrid1, StringGrid2}) {
    const int inner = grid->width() - 2 * grid->frameWidth() -
                      (grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0);
    // Captions take 43 percent and values the exact remainder, so rounding leaves no gap: 400
    // pixels split into 172 and 228.
    grid->setColumnWidth(0, static_cast<int>(std::lround(0.43 * inner)));
    grid->setColumnWidth(1, inner - grid->columnWidth(0));
    for (int r = 0; r < ElementDataRowCount; ++r) grid->setRowHeight(r, rowHeight);
  }
}

// The test of the event type matters: ShowGrids sets the window title, which itself sends a change
// event here. A change of window state also switches between the short and the full title.
void TParamsForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The access mode may have changed while the window stood in the back.
  if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange) ShowGrids();
}

}  // namespace kv
