/*
 * Keeps one modeless window in step with a TPlanner. Edits, clicks, drags and commands go to the
 * planner, and ShowPlan rewrites the grid, the hours box and the list from it. While showing_ is
 * set, the grid's change signals come from the window's own writes and are not taken as edits.
 * Plan rows count from 1 and grid rows from 0, so each crossing shifts by one. RunCommand hands
 * the grid's cursor to the planner, then carries out the effect it returns. Showing the window
 * reads the settings and opens the last plan; closing it asks about saving, then writes the
 * settings.
 */
#include "analysis/ui/planner_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "analysis/ui/command_placement.h"
#include "foundation/errors.h"
#include "foundation/shell_services.h"
#include "platform/ini_file.h"

namespace kv {

namespace {

// Becomes null by itself when the window is destroyed, so PlanDlg and OpenPlanner do not see a
// dead pointer after a close.
QPointer<TPlanDlg> instance;

// Column widths kept in the settings, by header.
constexpr std::pair<TPlanColumn, int> kWidths[] = {
    {pcStart, 50},   {pcLength, 60},   {pcActLen, 60}, {pcActShift, 65}, {pcTotal, 65}, {pcOptLen, 60},
    {pcOptStart, 65}, {pcOptShift, 65}, {pcMarg, 31},   {pcDelay, 43},    {pcPercent, 42}};

// May be null: showEvent then uses fixed sizes and closeEvent writes nothing.
TIniFile* Settings() { return ShellSeam->ProgramSettings(); }

bool TypedColumn(int column) { return column == pcStart || column == pcActivity || column == pcLength; }

// A computed column takes no typed value: each character typed into its
// editor, the one that opened it included, is written as "*".
class TStarredKeys final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* box = qobject_cast<QLineEdit*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Backspace, Return and the like carry no printable text; they pass on to the box, as do
    // shortcuts with Ctrl, Alt or Meta.
    if (!box || text.isEmpty() || !text.at(0).isPrint() ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
      return false;
    // One star for each character, put at the cursor or over the selection. Returning true keeps
    // the real character from the box.
    box->insert(QString(text.size(), '*'));
    return true;
  }
};

class TPlanCellDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The filter is a child of the editor and goes with it. It is installed before the view passes
    // on the key that opened the editor.
    if (auto* box = qobject_cast<QLineEdit*>(editor); box && !TypedColumn(index.column()))
      box->installEventFilter(new TStarredKeys(box));
    return editor;
  }
};

}  // namespace

TPlanDlg* PlanDlg() { return instance; }

// While a window is open, host and parent are ignored and the window just comes to the front; its
// plan is not loaded again.
TPlanDlg* OpenPlanner(IPlannerHost& host, QWidget* parent) {
  if (!instance) {
    instance = new TPlanDlg(host, parent);
    instance->setAttribute(Qt::WA_DeleteOnClose);
  }
  instance->show();
  instance->raise();
  instance->activateWindow();
  return instance;
}

TPlanDlg::TPlanDlg(IPlannerHost& host, QWidget* parent) : QDialog(parent), planner_(host) {
  setWindowTitle("Schedule plan");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  toolBar_ = new QToolBar(this);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto* hoursLabel = new QLabel("&hours");
  hours_ = new QLineEdit("16");
  hours_->setMaximumWidth(50);
  hours_->setToolTip("Determine the length of the schedule (in hours)");
  hoursLabel->setBuddy(hours_);
  list_ = new QComboBox;
  list_->setMinimumWidth(160);
  list_->setToolTip("Select a schedule from the list of options");
  toolBar_->addWidget(hoursLabel);
  toolBar_->addWidget(hours_);
  toolBar_->addWidget(list_);
  layout->addWidget(toolBar_);
  grid_ = new QTableWidget(1, PlanColumnCount, this);
  QStringList headers;
  for (int c = 0; c < PlanColumnCount; ++c) headers << PlanColumnHeader(static_cast<TPlanColumn>(c));
  grid_->setHorizontalHeaderLabels(headers);
  // Double click is left out of the triggers because it runs the Edit command.
  grid_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  // The grid does not take ownership of a delegate, hence the grid as its parent.
  grid_->setItemDelegate(new TPlanCellDelegate(grid_));
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
  grid_->horizontalHeader()->setSectionsMovable(true);
  grid_->verticalHeader()->setSectionsMovable(true);
  // A row dragged by its header moves in the plan; the grid shows the plan's
  // order again.
  connect(grid_->verticalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
    // Moving the section back emits sectionMoved again, and showing_ stops that second call. The
    // header must be restored first, since ShowPlan fills rows in their logical order. Dragging
    // the third row to the top gives from 2, to 0: the section returns to 2 and the planner gets
    // RowDragged(3, 1).
    if (showing_) return;
    showing_ = true;
    grid_->verticalHeader()->moveSection(to, from);
    showing_ = false;
    planner_.RowDragged(from + 1, to + 1);
    ShowPlan();
  });
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  grid_->installEventFilter(this);
  layout->addWidget(grid_, 1);

  popup_ = new QMenu(this);
  QMenu* alarm = new QMenu("&Alarm", popup_);
  QMenu* tools = new QMenu("&Tools", popup_);
  bool alarmPlaced = false;
  for (const TPlanCommandRow& r : PlanCommands()) {
    QAction* a = NewCommandAction(this, r);
    actions_.Add(r.Id, a);
    connect(a, &QAction::triggered, this, [this, id = r.Id] { RunCommand(id); });
    if (r.Placement & ppPopup) {
      if (r.SeparatorBefore) popup_->addSeparator();
      popup_->addAction(a);
    }
    if (r.Placement & ppAlarmMenu) alarm->addAction(a);
    if (r.Placement & ppToolsMenu) tools->addAction(a);
    // The two submenus follow the Archive entry of the pop-up menu, once even if several rows
    // carry that command.
    if ((r.Placement & ppPopup) && r.Id == TPlanCommand::Archive && !alarmPlaced) {
      popup_->addMenu(alarm);
      popup_->addMenu(tools);
      alarmPlaced = true;
    }
    if (r.Placement & ppToolbar) PlaceOnToolbar(toolBar_, a, r);
  }
  connect(alarm, &QMenu::aboutToShow, this, &TPlanDlg::RefreshCommands);
  connect(popup_, &QMenu::aboutToShow, this, &TPlanDlg::RefreshCommands);
  connect(grid_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    const QModelIndex cell = grid_->indexAt(at);
    // The cell under the mouse becomes current first, because commands work on the cursor's row.
    if (cell.isValid()) grid_->setCurrentCell(cell.row(), cell.column());
    popup_->popup(grid_->viewport()->mapToGlobal(at));
  });
  connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (showing_) return;
    planner_.CommitCell(item->column(), item->row() + 1, item->text().toStdString());
    ShowPlan();
  });
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int column) {
    if (column != pcFixed && column != pcRigid) return;
    planner_.ToggleFlag(column, row + 1);
    ShowPlan();
  });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { RunCommand(TPlanCommand::Edit); });
  // textEdited comes from typing and not from setText, so ShowPlan can fill the box without
  // calling back here.
  connect(hours_, &QLineEdit::textEdited, this, [this](const QString& text) {
    planner_.HoursTyped(text.toStdString());
    RefreshCommands();
  });
  connect(hours_, &QLineEdit::editingFinished, this, [this] {
    planner_.HoursLeft();
    ShowPlan();
  });
  connect(hours_, &QLineEdit::returnPressed, this, [this] { grid_->setFocus(); });
  // activated comes from a user's choice, so rebuilding the list in ShowPlan does not load a plan.
  connect(list_, &QComboBox::activated, this, [this](int index) {
    planner_.LoadSelectedSchedule(list_->itemText(index).toStdString());
    highlightPlaced_ = false;
    ShowPlan();
  });
  // The highlight of the current activity follows the clock.
  repaint_.setInterval(20000);
  connect(&repaint_, &QTimer::timeout, this, &TPlanDlg::ShowPlan);
}

// planner_ is destroyed before the base class deletes the child widgets, so a late editingFinished
// or itemChanged would run on a dead planner.
TPlanDlg::~TPlanDlg() {
  // The boxes lose their focus as they go: nothing may reach the plan then.
  for (QObject* box : std::initializer_list<QObject*>{hours_, list_, grid_}) box->disconnect(this);
}

// Later rules override earlier ones. In the current activity's row the Start and Length cells keep
// their own colours, and in Length rigid wins over fixed.
QColor TPlanDlg::CellColour(int column, int row) const {
  const TSchedulePlan& plan = planner_.Plan;
  if (planner_.Loading || row < 1) return {};
  QColor colour;
  if (column != pcActivity) colour = column == pcActLen ? QColor(Qt::yellow) : QColor(0xE1, 0xE1, 0xE1);
  if (planner_.CurrentActivity(planner_.HourNow()) == row && column > 2) colour = QColor(0xFE, 0xC5, 0xAF);
  if (column == pcStart) colour = plan.Fixed(row) ? QColor(0xB5, 0xFF, 0x6A) : QColor(0xFF, 0xFF, 0x9D);
  if (column == pcLength)
    colour = plan.Rigid(row) ? QColor(0x00, 0xF0, 0x78) : plan.Fixed(row) ? QColor(0xB5, 0xFF, 0x6A) : QColor(0xA6, 0xCA, 0xF0);
  // Last, so that a row with a fitted length of 0 takes this colour in every column, the current
  // row included.
  if (!plan.Text(pcActLen, row).empty() && plan.Number(pcActLen, row) < 1) colour = QColor(0x86, 0xBE, 0xF7);
  return colour;
}

void TPlanDlg::ShowPlan() {
  showing_ = true;
  const TSchedulePlan& plan = planner_.Plan;
  // Row 0 of the plan is not shown: a RowCount of 4 gives three grid rows, for plan rows 1 to 3.
  grid_->setRowCount(plan.RowCount() - 1);
  for (int r = 1; r < plan.RowCount(); ++r)
    for (int c = 0; c < PlanColumnCount; ++c) {
      QTableWidgetItem* item = grid_->item(r - 1, c);
      if (!item) grid_->setItem(r - 1, c, item = new QTableWidgetItem);
      item->setText(QString::fromStdString(plan.Text(static_cast<TPlanColumn>(c), r)));
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      if (c > pcL) flags |= Qt::ItemIsEditable;
      item->setFlags(flags);
      const QColor colour = CellColour(c, r);
      item->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
      // The dark text goes with the grey of computed cells, so changing that grey in CellColour
      // means changing it here.
      item->setForeground(colour == QColor(0xE1, 0xE1, 0xE1) ? QBrush(Qt::darkBlue) : QBrush(Qt::black));
    }
  if (!highlightPlaced_) {
    // Once after a plan was opened the cursor goes to the current activity.
    if (const int now = planner_.CurrentActivity(planner_.HourNow()); now > 0) {
      planner_.Row = now;
      PlaceCursor();
    }
    // Set even when no activity is current; otherwise a later tick of the timer could move the
    // cursor away from where the user put it.
    highlightPlaced_ = true;
  }
  hours_->setText(QString::fromStdString(plan.HoursText));
  list_->clear();
  for (const std::string& name : planner_.PlanList) list_->addItem(QString::fromStdString(name));
  list_->setCurrentText(QString::fromStdString(planner_.ListName));
  // setCurrentText selects nothing when the name is not in the list, as with a new plan not yet
  // saved; the name is then added for this showing.
  if (list_->currentText().toStdString() != planner_.ListName) {
    list_->addItem(QString::fromStdString(planner_.ListName));
    list_->setCurrentText(QString::fromStdString(planner_.ListName));
  }
  showing_ = false;
  RefreshCommands();
}

void TPlanDlg::RefreshCommands() {
  actions_.Refresh([this](TPlanCommand id) { return planner_.StateOf(id); });
  // The Stop entry's caption changes with the alarm, so it is set again at each refresh.
  const TPlanCommandState stop = planner_.StateOf(TPlanCommand::AlarmStop);
  if (QAction* a = actions_.Find(TPlanCommand::AlarmStop)) a->setText(QString::fromStdString(stop.Caption));
}

void TPlanDlg::SyncCursor() {
  // With no current cell the grid reports -1, and the planner keeps its old position.
  if (grid_->currentRow() >= 0) planner_.Row = grid_->currentRow() + 1;
  if (grid_->currentColumn() >= 0) planner_.Column = grid_->currentColumn();
}

void TPlanDlg::PlaceCursor() {
  // The inner max keeps the upper bound at 1 for an empty grid, as clamp needs bounds in order.
  // Row 7 in a grid of five rows becomes 5.
  planner_.Row = std::clamp(planner_.Row, 1, std::max(1, grid_->rowCount()));
  grid_->setCurrentCell(planner_.Row - 1, planner_.Column);
}

void TPlanDlg::RunCommand(TPlanCommand id) {
  SyncCursor();
  switch (planner_.Run(id)) {
    case TPlanEffect::None: RefreshCommands(); break;
    case TPlanEffect::Refresh:
      // The rows must exist before the cursor is placed, or PlaceCursor would clamp it to the old
      // row count.
      ShowPlan();
      PlaceCursor();
      break;
    case TPlanEffect::DropPlanList:
      list_->setFocus();
      list_->showPopup();
      break;
    case TPlanEffect::ShowMenu: popup_->popup(toolBar_->mapToGlobal(toolBar_->rect().bottomLeft())); break;
    case TPlanEffect::CloseWindow: close(); break;
  }
}

// Gives Activity the width the other columns leave, counting 3 pixels more for each. If they take
// 560 of 800 pixels it gets 240; if they take 720 it still gets 120 and the grid scrolls.
void TPlanDlg::FitActivityColumn() {
  int others = 0;
  for (int c = 0; c < PlanColumnCount; ++c)
    if (c != pcActivity) others += grid_->columnWidth(c) + 3;
  grid_->setColumnWidth(pcActivity, std::max(120, grid_->viewport()->width() - others));
}

void TPlanDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous event comes from the window system, as on restoring a minimised window; going on
  // would open the last plan over the one being edited.
  if (event->spontaneous()) return;
  planner_.FillPlanList();
  for (int c : {pcFixed, pcRigid, pcL}) grid_->setColumnWidth(c, 15);
  std::string last = "Default schedule";
  if (TIniFile* ini = Settings()) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int width = static_cast<int>(ini->ReadInteger("Plan", "Width", 800));
    const int height = static_cast<int>(ini->ReadInteger("Plan", "Height", 600));
    // Centred by default, but at most 400 down and 600 across: a height of 600 gives 240 on a
    // screen 1080 high, and 400 on one 1600 high.
    const int top = static_cast<int>(ini->ReadInteger("Plan", "Top", std::min(400, (screen.height() - height) / 2)));
    const int left = static_cast<int>(ini->ReadInteger("Plan", "Left", std::min(600, (screen.width() - width) / 2)));
    setGeometry(left, top, width, height);
    // The header text is also the settings key, so renaming a column loses its stored width.
    for (const auto& [column, width] : kWidths)
      grid_->setColumnWidth(column, static_cast<int>(ini->ReadInteger("Plan", PlanColumnHeader(column), width)));
    last = ini->ReadString("Schedule", "Last used", last);
    planner_.AutoAlarm = ini->ReadBool("Schedule", "AutoAlarm", true);
  } else {
    resize(800, 600);
    for (const auto& [column, width] : kWidths) grid_->setColumnWidth(column, width);
  }
  planner_.Plan.SetLength(DefaultScheduleLength);
  planner_.OpenPlan(last);
  // Must be cleared before ShowPlan, which then moves the cursor to the current activity of the
  // opened plan.
  highlightPlaced_ = false;
  FitActivityColumn();
  ShowPlan();
  repaint_.start();
}

void TPlanDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitActivityColumn();
}

bool TPlanDlg::eventFilter(QObject* watched, QEvent* event) {
  // Keys reach the grid itself only while no cell editor is open.
  if (watched != grid_ || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
    RunCommand(TPlanCommand::Delete);
    return true;
  }
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
    // The step starts from the grid's cursor, which the user may have moved since the planner last
    // heard of it.
    SyncCursor();
    // Enter moves on: Start to Activity, Activity to Length, Length to the
    // next row's Activity (a row is added after the last).
    if (planner_.Column == pcStart) {
      planner_.Column = pcActivity;
    } else if (planner_.Column == pcActivity) {
      planner_.Column = pcLength;
    } else if (planner_.Column == pcLength) {
      // With RowCount 4 the last row is 3: Enter in its Length raises RowCount to 5 and moves to
      // row 4.
      if (planner_.Row >= planner_.Plan.RowCount() - 1) planner_.Plan.SetRowCount(planner_.Plan.RowCount() + 1);
      ++planner_.Row;
      planner_.Column = pcActivity;
    }
    ShowPlan();
    PlaceCursor();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// QDialog's own reject would end the dialog without running closeEvent, leaving out the save
// question and the settings.
void TPlanDlg::reject() { close(); }

void TPlanDlg::closeEvent(QCloseEvent* event) {
  // On a refusal the window stays open and the timer keeps running.
  if (!planner_.AskSavePlan()) {
    event->ignore();
    return;
  }
  repaint_.stop();
  if (TIniFile* ini = Settings()) {
    try {
      ini->WriteInteger("Plan", "Width", width());
      ini->WriteInteger("Plan", "Height", height());
      ini->WriteInteger("Plan", "Left", x());
      ini->WriteInteger("Plan", "Top", y());
      for (const auto& [column, width] : kWidths) ini->WriteInteger("Plan", PlanColumnHeader(column), grid_->columnWidth(column));
      std::string last = planner_.PlanPath;
      // Leading spaces are dropped. For a blank path find_first_not_of returns npos, the whole
      // string is erased and the default name is stored.
      last.erase(0, last.find_first_not_of(' '));
      ini->WriteString("Schedule", "Last used", last.empty() ? "Default schedule" : last);
      ini->WriteBool("Schedule", "AutoAlarm", planner_.AutoAlarm);
    } catch (const std::exception& e) {
      // A failed write is reported, but the window still closes.
      ShowExceptionError("Error writing Plan window size", e);
    }
  }
  // The base closeEvent is not called: it would call reject, which leads back to close.
  event->accept();
}

}  // namespace kv
