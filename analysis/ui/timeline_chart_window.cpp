/*
 * Shows a timeline as a chart with one row per day, in which blocks can be selected, added and
 * changed. Commands and left clicks go to chart_, which holds the state, and the TChartEffect that
 * results passes through Apply, which brings timer, cursor, title, scroll bar, commands and
 * picture back in line. TChartPaintBox paints from the form's chart_ and timeline_ and hands its
 * mouse events to the form. Relayout has to give chart_ the box size before hours and days can be
 * turned into positions. Closing by either route goes through CloseQuery, with closing_ keeping
 * the question from being asked twice.
 */
#include "analysis/ui/timeline_chart_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analysis/circadian_approximation.h"
#include "analysis/ui/command_placement.h"

namespace kv {

namespace {

// Not drawn: Relayout measures it in the 6-point font that DrawDay uses for day labels and hands
// the width to Layout.
const char* const kSampleLabel = "3333. MMM 33, 2003; 00:00-22:33; 22:22-23:33; 88%";

QFont ChartFont(int points) {
  QFont f("Arial");
  f.setPointSize(points);
  return f;
}

// The colour tells which marks are non-zero: both blue, Retirement alone cyan, Awakening alone
// green, neither silver.
QColor BlockBrush(const TTimelineBlock& b) {
  if (b.Awakening != 0 && b.Retirement != 0) return Qt::blue;
  if (b.Awakening == 0 && b.Retirement != 0) return Qt::cyan;
  if (b.Retirement == 0 && b.Awakening != 0) return Qt::green;
  return QColor(0xC0, 0xC0, 0xC0);
}

}  // namespace

class TChartPaintBox final : public QWidget {
 public:
  explicit TChartPaintBox(TSleepForm& form) : QWidget(&form), form_(form) {
    // Without tracking, moves arrive only while a button is held, and the status line and trace
    // mode follow the bare pointer.
    setMouseTracking(true);
    setMinimumSize(260, 140);
    setContextMenuPolicy(Qt::NoContextMenu);
  }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override { form_.MousePress(e->position().toPoint(), e->button()); }
  void mouseMoveEvent(QMouseEvent* e) override { form_.MouseMove(e->position().toPoint()); }
  void resizeEvent(QResizeEvent*) override { form_.Relayout(); }

 private:
  void DrawDay(QPainter& p, int32_t day, QPoint& arising, QPoint& retiring, bool& hasArising, bool& hasRetiring);
  void DrawBlock(QPainter& p, int32_t day, size_t index, int y);
  TSleepForm& form_;
};

void TChartPaintBox::DrawBlock(QPainter& p, int32_t day, size_t index, int y) {
  const TTimelineChart& c = form_.chart_;
  const TTimelineBlock& b = form_.timeline_.Day(day)[index];
  const bool selected = c.SelectedDay == day && c.SelectedIndex == index;
  p.setPen(QPen(selected ? Qt::red : Qt::black, 2));
  p.setBrush(selected ? QColor(Qt::yellow) : BlockBrush(b));
  const int xs = c.HourToX(HourOfValue(b.Start)), xe = c.HourToX(HourOfValue(b.End));
  const int rh = c.RowHeight;
  // A block from 23:00 to 06:30 ends left of where it starts, so xe < xs splits it. One from 10:00
  // to 11:00 the next day ends further right, and only the day test catches it.
  if (xe < xs || DayOfValue(b.End) > day) {
    // Across midnight: to the right edge, then from the left edge on the
    // next row.
    if (y >= 0) p.drawRect(QRect(QPoint(xs, y), QPoint(c.W + c.Left, y + rh)));
    // The last visible row has no row below it to take the rest.
    if (day < c.TopDay + c.Rows - 1) p.drawRect(QRect(QPoint(c.Left, y + rh), QPoint(xe, y + 2 * rh)));
  } else if (y >= 0) {
    p.drawRect(QRect(QPoint(xs, y), QPoint(xe, y + rh)));
  }
}

// The points and flags belong to paintEvent and carry over from row to row, so each curve can be
// joined to its point on an earlier day.
void TChartPaintBox::DrawDay(QPainter& p, int32_t day, QPoint& arising, QPoint& retiring, bool& hasArising,
                             bool& hasRetiring) {
  const TTimelineChart& c = form_.chart_;
  const int y = c.RowY(day), rh = c.RowHeight;
  if (y >= 0) {
    // In info mode the space right of the chart belongs to the info panel.
    if (!c.InfoMode) {
      p.setFont(ChartFont(6));
      const QString label = QString::fromStdString(c.DayLabel(day));
      const QRect r(c.W + 35, y + 2, p.fontMetrics().horizontalAdvance(label), p.fontMetrics().height());
      p.fillRect(r, palette().color(QPalette::Button));
      p.setPen(Qt::black);
      p.drawText(r, Qt::AlignLeft | Qt::AlignTop, label);
    }
    p.setPen(QPen(Qt::gray, 1));
    p.drawLine(c.Left, y + rh, c.W + c.Left, y + rh);
  }
  for (size_t i = 0; i < form_.timeline_.Day(day).size(); ++i) DrawBlock(p, day, i, y);
  if (y < 0 || CircadianData.Empty()) return;
  const auto [retirement, rising] = OptimumHoursOfDay(day);
  auto trace = [&](double hour, QPoint& previous, bool& has, QColor colour) {
    // A negative hour adds no point and leaves the previous one in place, so the next valid day is
    // joined across the gap.
    if (hour < 0) return;
    const QPoint point(c.HourToX(hour), y + static_cast<int>(std::lround(rh * 0.5001)));
    // A jump of half the width or more is a curve passing midnight: from 23.5 to 0.5 the points
    // lie 23/24 of the width apart. No line is drawn then, and the curve goes on from the new
    // point.
    if (has && std::abs(previous.x() - point.x()) < c.W / 2) {
      p.setPen(QPen(colour, 3));
      p.drawLine(previous, point);
    }
    previous = point;
    has = true;
  };
  trace(rising, arising, hasArising, QColor(0x80, 0, 0));
  trace(retirement, retiring, hasRetiring, Qt::red);
}

void TChartPaintBox::paintEvent(QPaintEvent*) {
  TTimelineChart& c = form_.chart_;
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  p.setPen(QPen(Qt::blue, 1));
  p.setBrush(Qt::white);
  p.drawRect(c.Left, c.Top, c.W, c.H);
  p.setFont(ChartFont(7));
  for (int h = 0; h <= 24; ++h) {
    // Rounded after multiplying, so errors do not add up: with a width of 500 hour 24 falls on
    // 500, while a step rounded to 21 would reach 504.
    const int x = static_cast<int>(std::lround(c.W / 24.0 * h)) + c.Left;
    if (h >= 1) {
      p.setPen(QColor(0xC0, 0xDC, 0xC0));
      p.drawLine(x, c.Top + 1, x, c.H + c.Top - 1);
    }
    p.setPen(Qt::black);
    const QString text = QString::number(h);
    const int tw = p.fontMetrics().horizontalAdvance(text);
    p.drawText(x - tw / 2, 13 - c.Th + p.fontMetrics().ascent(), text);
  }
  // Painting changes the chart here: info mode without a selection takes the first block of the
  // top day. This comes before the rows are drawn, so that the block already shows as selected.
  if (c.InfoMode && !c.HasSelection() && !form_.timeline_.Day(c.TopDay).empty()) {
    c.SelectedDay = c.TopDay;
    c.SelectedIndex = 0;
  }
  if (c.TopDay != 0) {
    QPoint arising, retiring;
    bool hasArising = false, hasRetiring = false;
    for (int32_t day = c.TopDay; day <= c.TopDay + c.Rows - 1; ++day)
      DrawDay(p, day, arising, retiring, hasArising, hasRetiring);
  }
  if (c.InfoMode) {
    p.fillRect(QRect(QPoint(c.W + c.Left, c.Top), QPoint(width(), height())), palette().color(QPalette::Window));
    p.setPen(Qt::black);
    p.setFont(ChartFont(6));
    int y = c.Top;
    for (const std::string& line : c.InfoPanel()) {
      p.drawText(c.W + 30, y + p.fontMetrics().ascent(), QString::fromStdString(line));
      y += c.RowHeight;
    }
  }
  // blink_ is flipped by addingTimer_, which makes the mark of the first point flash while an
  // adding is under way.
  if (c.Adding && form_.blink_) {
    const int y = c.RowY(c.AddDay);
    p.setPen(QPen(Qt::blue, 2));
    p.drawLine(c.AddX, y + 1, c.AddX, y + c.RowHeight - 1);
  }
  p.setPen(Qt::black);
  p.setFont(ChartFont(7));
  p.drawText(c.Left, c.H + 18 + p.fontMetrics().ascent(), form_.status_);
}

// A non-null standalone does two things: it puts the chart in sleep log mode, and it has the
// window state read here and written back in CloseQuery.
TSleepForm::TSleepForm(TTimeline& timeline, QWidget* parent, TStandaloneSleepChart* standalone)
    : QDialog(parent),
      timeline_(timeline),
      standalone_(standalone),
      chart_(timeline, standalone ? TChartMode::SleepLog : TChartMode::RepetitionTimeline) {
  setWindowTitle("Sleep Schedule");
  resize(1027, 839);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  menuBar_ = new QMenuBar(this);
  layout->setMenuBar(menuBar_);
  QMenu* file = menuBar_->addMenu("&File");
  QMenu* edit = menuBar_->addMenu("&Edit");
  pages_ = new QTabWidget(this);
  // Neither the tabs nor the scroll bar take the keyboard focus, so using them does not draw keys
  // away from the chart's commands.
  pages_->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(pages_);
  auto* page = new QWidget;
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  toolBar_ = new QToolBar(page);
  pageLayout->addWidget(toolBar_);
  auto* row = new QHBoxLayout;
  box_ = new TChartPaintBox(*this);
  scroll_ = new QScrollBar(Qt::Vertical, page);
  scroll_->setFocusPolicy(Qt::NoFocus);
  row->addWidget(box_, 1);
  row->addWidget(scroll_);
  pageLayout->addLayout(row, 1);
  pages_->addTab(page, QString::fromStdString(chart_.PageCaption()));
  popup_ = new QMenu(this);

  for (const TChartCommandRow& r : ChartCommands()) {
    QAction* a = NewCommandAction(this, r);
    actions_.Add(r.Id, a);
    // The id is copied into the lambda, since r refers to the loop's row and is gone when the
    // command runs.
    connect(a, &QAction::triggered, this, [this, id = r.Id] { RunCommand(id); });
    if (r.Placement & cpFileMenu) file->addAction(a);
    if (r.Placement & cpEditMenu) edit->addAction(a);
    if (r.Placement & cpToolbar) PlaceOnToolbar(toolBar_, a, r);
    if (r.Placement & cpPopup) {
      if (*r.PopupText == '\0') {
        popup_->addAction(a);
      } else {
        // A row with its own pop-up wording gets a second action that triggers the first. The
        // shortcut is only text after the tab: registering it twice would make the key ambiguous.
        QAction* item = popup_->addAction(QString(r.PopupText) + "\t" + r.Shortcut);
        connect(item, &QAction::triggered, a, &QAction::trigger);
      }
    }
  }
  connect(popup_, &QMenu::aboutToShow, this, &TSleepForm::RefreshCommands);
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
    if (value == chart_.TopDay) return;
    chart_.SetTopDay(value);
    box_->update();
  });
  if (standalone_) {
    const TSleepChartWindowState state = standalone_->ReadWindowState();
    if (state.Maximized) setWindowState(Qt::WindowMaximized);
    else resize(state.Width, state.Height);
    // The days shown last, from the log's first day on.
    if (state.TopDay != 0) chart_.TopDay = std::clamp(state.TopDay, chart_.ScrollMin(), chart_.ScrollMax());
  }
  addingTimer_.setInterval(100);
  connect(&addingTimer_, &QTimer::timeout, this, [this] {
    blink_ = !blink_;
    box_->update();
  });
}

TSleepForm::~TSleepForm() = default;

QWidget* TSleepForm::PaintBox() const { return box_; }

void TSleepForm::RefreshCommands() {
  actions_.Refresh([this](TChartCommand id) { return chart_.StateOf(id); });
}

void TSleepForm::Relayout() {
  const QFontMetrics metrics(ChartFont(6));
  chart_.Layout(box_->width(), box_->height(), metrics.height(), metrics.horizontalAdvance(kSampleLabel));
  box_->update();
}

void TSleepForm::UpdateScrollBar() {
  // Setting range and value would otherwise emit valueChanged, whose handler would write a value
  // cut to the new range back into the chart. The range goes first because setValue limits the
  // value to it.
  const QSignalBlocker quiet(scroll_);
  scroll_->setRange(chart_.ScrollMin(), chart_.ScrollMax());
  scroll_->setPageStep(28);
  scroll_->setValue(chart_.TopDay);
}

void TSleepForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  setWindowTitle(QString::fromStdString(chart_.Caption()));
  // Layout comes before Prepare, and the scroll bar after it, so that it takes the range and
  // TopDay as Prepare leaves them.
  Relayout();
  chart_.Prepare();
  UpdateScrollBar();
  RefreshCommands();
}

void TSleepForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Relayout();
}

void TSleepForm::Apply(TChartEffect effect) {
  // Touched only on a change: start() on a running timer begins its interval anew and would hold
  // up the blinking.
  if (chart_.Adding != addingTimer_.isActive()) chart_.Adding ? addingTimer_.start() : addingTimer_.stop();
  box_->setCursor(chart_.Adding ? Qt::IBeamCursor : Qt::ArrowCursor);
  switch (effect) {
    case TChartEffect::None: break;
    case TChartEffect::Beep: QApplication::beep(); break;
    case TChartEffect::Repaint: break;
    // Leaves at once, because the refresh below is meant for a window that goes on showing the
    // chart.
    case TChartEffect::CloseWindow: reject(); return;
  }
  setWindowTitle(QString::fromStdString(chart_.Caption()));
  UpdateScrollBar();
  RefreshCommands();
  box_->update();
}

void TSleepForm::RunCommand(TChartCommand id) { Apply(chart_.Run(id)); }

void TSleepForm::MousePress(QPoint p, Qt::MouseButton button) {
  if (button == Qt::RightButton) {
    RefreshCommands();
    popup_->popup(box_->mapToGlobal(p));
    return;
  }
  if (button != Qt::LeftButton || !chart_.InChart(p.x(), p.y())) return;
  // A press on a block selects it; one on free space becomes a point of a new block. Presses at
  // 22:00 and at 06:00 the next day give a block of 8 hours.
  if (chart_.SelectAt(chart_.DayAtY(p.y()), chart_.XToHour(p.x())))
    Apply(TChartEffect::Repaint);
  else
    Apply(chart_.AddPoint(p.x(), p.y()));
}

void TSleepForm::MouseMove(QPoint p) {
  status_ = QString::fromStdString(chart_.StatusLine(p.x(), p.y()));
  // Trace mode selects the block under the pointer without a click. The commands are refreshed
  // because their state can depend on the selection.
  if (chart_.TraceMode && chart_.InChart(p.x(), p.y())) {
    chart_.SelectAt(chart_.DayAtY(p.y()), chart_.XToHour(p.x()));
    RefreshCommands();
  }
  // Needed on every move, as the status line is drawn by paintEvent.
  box_->update();
}

bool TSleepForm::CloseQuery() {
  if (!chart_.AskSaveTimeline()) return false;
  // Kept after the question: a log saved under a new name then is the one
  // shown next time.
  if (standalone_)
    standalone_->WriteWindowState({isMaximized(), isMinimized(), width(), height(), chart_.TopDay}, timeline_);
  return true;
}

void TSleepForm::closeEvent(QCloseEvent* event) {
  if (!closing_ && !CloseQuery()) {
    event->ignore();
    return;
  }
  // QDialog::closeEvent calls the virtual reject() for a visible dialog, which lands in the
  // override below; with closing_ set it passes without a second question.
  closing_ = true;
  QDialog::closeEvent(event);
  closing_ = false;
}

void TSleepForm::reject() {
  if (!closing_ && !CloseQuery()) return;
  closing_ = true;
  QDialog::reject();
  // Cleared again so that a form shown once more asks its question anew.
  closing_ = false;
}

// With no stand-alone settings the chart opens as a repetition timeline, and no window state is
// read or kept.
void ShowSleepSchedule(QWidget* parent) {
  TSleepForm form(Timeline, parent);
  form.setModal(true);
  form.exec();
}

void ShowStandaloneSleepChart(TStandaloneSleepChart& standalone) {
  TSleepForm form(Timeline, nullptr, &standalone);
  form.exec();
}

}  // namespace kv
