// The workload window.
#include "scheduling/ui/workload_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "collection/database.h"
#include "foundation/errors.h"
#include "platform/codepage.h"
#include "scheduling/workload_window_settings.h"

namespace kv {

TWorkloadForm* TWorkloadForm::instance_ = nullptr;

namespace {

constexpr int DayRows = 35, SumRow = 33, AverageRow = 34;
constexpr int SpacerWidth = 4;

const QColor ModeColours[WorkloadModeCount] = {Qt::white, QColor(0x00FFFF), QColor(0x00FF00),
                                               QColor(145, 145, 255), QColor(151, 255, 151), QColor(0x00FFFF)};

}  // namespace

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
  if (instance_) instance_->RefreshDaily();
}

TWorkloadForm::TWorkloadForm(TDatabase& db, TWorkloadWindowSettings& settings, QWidget* owner)
    : QWidget(owner, Qt::Window), db_(db), settings_(settings) {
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
    if (row.InMenu) PopupMenu1->addAction(action);
    else ToolBar1->addAction(action);
    actions_[static_cast<size_t>(id)] = action;
  }
  ToolBar1->addWidget(TypeCombo);
  ToolBar1->addWidget(FormatCombo);

  StringGrid1 = new QTableWidget(DayRows, 4, this);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->horizontalHeader()->hide();
  StringGrid1->verticalHeader()->hide();
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 3);
  StringGrid1->setWordWrap(false);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(StringGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at)); });
  connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { Run(TWorkloadCommand::View); });
  // Only value cells of days are selected: a press elsewhere moves to the
  // value column of its panel.
  connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    if (row < 0 || column < 0) return;
    const int value = (column / 4) * 4 + 2;
    const int day = std::clamp(row, 1, DayRows - 4);
    if (value != column || day != row) StringGrid1->setCurrentCell(day, value);
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ToolBar1);
  layout->addWidget(StringGrid1);

  int year, month, day;
  DecodeDate(db_.DayToDate(db_.GetToday()), year, month, day);
  first_ = {month, year};
  const int caption = 24;
  const int width = settings_.Width > 0 ? settings_.Width
                                        : 3 * (settings_.DayColumns[0] + settings_.DayColumns[1] +
                                               settings_.DayColumns[2]) + 8;
  const int height = settings_.Height > 0 ? settings_.Height : 34 * (fontMetrics().height() + 3) + 5 * caption;
  setGeometry(settings_.Left > 0 ? settings_.Left : caption, settings_.Top > 0 ? settings_.Top : caption, width,
              height);
  for (size_t f = 0; f < WorkloadDateFormats.size(); ++f)
    if (settings_.DateFormat == WorkloadDateFormats[f].Pattern) FormatCombo->setCurrentIndex(static_cast<int>(f));
  connect(FormatCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    settings_.DateFormat = WorkloadDateFormats[size_t(index)].Pattern;
    RefreshDaily();
  });
  const std::string stored = db_.CollectionIni ? db_.CollectionIni->ReadString("Workload", "Mode", "Workload")
                                               : std::string("Workload");
  mode_ = WorkloadModeByName(stored);
  TypeCombo->setCurrentIndex(mode_);
  connect(TypeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) SetMode(static_cast<TWorkloadMode>(index));
  });
  SetMode(mode_);
  FocusDay(db_.GetToday());
}

TWorkloadForm::~TWorkloadForm() {
  if (instance_ == this) instance_ = nullptr;
}

void TWorkloadForm::closeEvent(QCloseEvent* event) {
  try {
    settings_.Open = false;
    settings_.Width = width(), settings_.Height = height(), settings_.Top = y(), settings_.Left = x();
    // The first panel whose widths the learner changed gives the stored widths.
    for (int p = 0; p < panels_; ++p) {
      bool changed = false;
      for (int c = 0; c < 3; ++c) {
        const int w = StringGrid1->columnWidth(p * 4 + c);
        if (w != settings_.DayColumns[size_t(c)]) {
          settings_.DayColumns[size_t(c)] = std::clamp(w, 40, 250);
          changed = true;
        }
      }
      if (changed) break;
    }
    if (db_.CollectionOpen && db_.CollectionIni && db_.MayWrite(TWriteKind::Learning))
      db_.CollectionIni->WriteString("Workload", "Mode", WorkloadModeNames[mode_]);
  } catch (const std::exception& e) {
    ShowExceptionError("Error closing Workload", e);
  }
  if (instance_ == this) instance_ = nullptr;
  QWidget::closeEvent(event);
}

void TWorkloadForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOutPanels();
}

void TWorkloadForm::LayOutPanels() {
  const int panelWidth = settings_.DayColumns[0] + settings_.DayColumns[1] + settings_.DayColumns[2] + SpacerWidth;
  // One more panel than fits: the last one is cut off.
  const int panels = std::max(1, width() / std::max(1, panelWidth) + 1);
  if (panels == panels_ && StringGrid1->columnCount() == panels * 4) return;
  panels_ = panels;
  StringGrid1->setColumnCount(panels_ * 4);
  for (int p = 0; p < panels_; ++p) {
    for (int c = 0; c < 3; ++c) StringGrid1->setColumnWidth(p * 4 + c, settings_.DayColumns[size_t(c)]);
    StringGrid1->setColumnWidth(p * 4 + 3, SpacerWidth);
  }
  RefreshDaily();
}

void TWorkloadForm::SetMode(TWorkloadMode mode) {
  try {
    mode_ = mode;
    if (TypeCombo->currentIndex() != mode) TypeCombo->setCurrentIndex(mode);
    QPalette palette = TypeCombo->palette();
    palette.setColor(QPalette::Base, ModeColours[mode]);
    palette.setColor(QPalette::Button, ModeColours[mode]);
    TypeCombo->setPalette(palette);
    RefreshDaily();
  } catch (const std::exception& e) {
    ShowExceptionError("Error changing workload display mode", e);
  }
}

void TWorkloadForm::ShowMonth(TCalendarMonth month) {
  first_ = month;
  RefreshDaily();
}

void TWorkloadForm::RefreshDaily() {
  if (!db_.CollectionOpen) return;
  const int keepRow = StringGrid1->currentRow();
  StringGrid1->clearContents();
  StringGrid1->clearSpans();
  for (int p = 0; p < panels_; ++p) {
    const TCalendarMonth m = MovedMonth(first_, p);
    const TWorkloadMonthPanel panel = FillMonthPanel(db_, m.Year, m.Month, mode_, settings_.DateFormat);
    const int c0 = p * 4;
    const auto put = [&](int row, int column, const std::string& text, int32_t day) {
      auto* cell = new QTableWidgetItem(AnsiToQString(text));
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
      if (!d.No.empty()) no->setBackground(ModeColours[mode_]);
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
      spacer->setFlags(Qt::NoItemFlags);
      StringGrid1->setItem(r, c0 + 3, spacer);
    }
  }
  if (keepRow >= 1) StringGrid1->setCurrentCell(keepRow, std::max(2, StringGrid1->currentColumn()));
}

int32_t TWorkloadForm::SelectedDay() const {
  const QTableWidgetItem* cell = StringGrid1->currentItem();
  return cell ? cell->data(Qt::UserRole).toInt() : 0;
}

void TWorkloadForm::FocusDay(int32_t day) {
  try {
    int year, month, dayOfMonth;
    DecodeDate(db_.DayToDate(day), year, month, dayOfMonth);
    for (int p = 0; p < panels_; ++p) {
      const TCalendarMonth m = MovedMonth(first_, p);
      if (m.Month == month && m.Year == year) {
        StringGrid1->setCurrentCell(dayOfMonth, p * 4 + 2);
        return;
      }
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error chosing the focus day", e);
  }
}

void TWorkloadForm::Run(TWorkloadCommand id) {
  switch (id) {
    case TWorkloadCommand::View: ViewDay(db_, SelectedDay(), mode_); break;
    case TWorkloadCommand::Export: ExportWorkload(db_); break;
    case TWorkloadCommand::Home:
    case TWorkloadCommand::End: {
      const bool start = id == TWorkloadCommand::Home;
      int32_t day;
      if (ShowsSchedule(mode_)) day = start ? db_.DataRecord.FirstWorkloadDay : db_.GetLastWorkloadDay();
      else day = start ? 1 : db_.GetToday();
      int year, month, dayOfMonth;
      DecodeDate(db_.DayToDate(std::max(1, day)), year, month, dayOfMonth);
      ShowMonth({month, year});
      FocusDay(std::max(1, day));
      break;
    }
    case TWorkloadCommand::Back4: ShowMonth(MovePanels(first_, -4, panels_)); break;
    case TWorkloadCommand::Back: ShowMonth(MovePanels(first_, -1, panels_)); break;
    case TWorkloadCommand::Ahead: ShowMonth(MovePanels(first_, 1, panels_)); break;
    case TWorkloadCommand::Ahead4: ShowMonth(MovePanels(first_, 4, panels_)); break;
    case TWorkloadCommand::NextMode: SetMode(static_cast<TWorkloadMode>((mode_ + 1) % WorkloadModeCount)); break;
    case TWorkloadCommand::Refresh: RefreshDaily(); break;
    case TWorkloadCommand::Close: close(); break;
  }
}

}  // namespace kv
