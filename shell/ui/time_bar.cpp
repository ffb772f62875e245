#include "shell/ui/time_bar.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QTimeEdit>
#include <QToolButton>

#include "foundation/clock.h"
#include "foundation/codecs.h"
#include "shell/main_shell.h"

namespace kv {

namespace {

QDate ToQDate(TDateTime t) {
  int y, m, d;
  DecodeDate(t, y, m, d);
  return QDate(y, m, d);
}

TDateTime FromQDate(const QDate& date) { return EncodeDate(date.year(), date.month(), date.day()); }

// The stopwatch's display at rest.
const QString ZeroTime = " 00:00.000";

}  // namespace

TTimeBar::TTimeBar(TMainShell& shell, QWidget* parent) : QToolBar("Time", parent), shell_(shell) {
  setObjectName("TimeBar");
  TimerButton = new QToolButton(this);
  TimerButton->setObjectName("TimerButton");
  TimerButton->setText("Start");
  TimerButton->setCheckable(true);
  TimerButton->setToolTip("Start or stop the stopwatch (e.g. to measure video subtitling pauses)");
  connect(TimerButton, &QToolButton::clicked, this, [this] {
    if (shell_.Stopwatch().Running())
      shell_.StopStopwatch();
    else
      shell_.StartStopwatch(true);
  });
  ResetTimer = new QToolButton(this);
  ResetTimer->setObjectName("ResetTimer");
  ResetTimer->setText("Reset");
  ResetTimer->setToolTip("Reset the stopwatch");
  ResetTimer->setEnabled(false);
  connect(ResetTimer, &QToolButton::clicked, this, [this] { shell_.ResetStopwatch(); });
  TimerDisplay = new QLabel(ZeroTime, this);
  TimerDisplay->setObjectName("TimerDisplay");
  TimerDisplay->setToolTip("Stopwatch (e.g. for measuring repetition time)");
  TimerDisplay->setStyleSheet("QLabel { background: lime; color: black; padding: 0 4px; }");
  FitTimerDisplay();
  DatePicker = new QDateEdit(this);
  DatePicker->setObjectName("DatePicker");
  DatePicker->setToolTip("Current date");
  DatePicker->setCalendarPopup(true);
  // Room for the date in bold, which marks a learning date other than the system's.
  QFont bold = DatePicker->font();
  bold.setBold(true);
  DatePicker->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(" 28 Sep 2088 ") + 32);
  TimePicker = new QTimeEdit(this);
  TimePicker->setObjectName("TimePicker");
  TimePicker->setToolTip("Current time");
  TimePicker->setReadOnly(true);
  TimePicker->setButtonSymbols(QAbstractSpinBox::NoButtons);
  TimePicker->setDisplayFormat("HH:mm:ss");
  addWidget(TimerButton);
  addWidget(ResetTimer);
  addWidget(TimerDisplay);
  addSeparator();
  addWidget(DatePicker);
  addWidget(TimePicker);
  // A date counts once it is entered or chosen, not while it is typed.
  connect(DatePicker, &QDateEdit::editingFinished, this, [this] {
    if (!showing_) DatePicked();
  });
  connect(DatePicker->calendarWidget(), &QCalendarWidget::clicked, this, [this] { DatePicked(); },
          Qt::QueuedConnection);
  ShowDate(true);
}

void TTimeBar::ShowStopwatch(bool running, const QString& text) {
  TimerButton->setChecked(running);
  TimerButton->setText(running ? "Stop" : "Start");
  TimerDisplay->setText(text);
  // A stopwatch at rest at zero has nothing to reset.
  ResetTimer->setEnabled(running || text != ZeroTime);
}

void TTimeBar::FitTimerDisplay() {
  // A label whose size is fixed asks no new layout of its bar when its text
  // changes. The stopwatch shows minutes, seconds and milliseconds: its
  // widest text is the one of the widest digit.
  const QString shown = TimerDisplay->text();
  TimerDisplay->ensurePolished();
  QSize widest;
  for (const QChar digit : QStringLiteral("0123456789")) {
    TimerDisplay->setText(QStringLiteral(" %1%1:%1%1.%1%1%1").arg(digit));
    widest = widest.expandedTo(TimerDisplay->sizeHint());
  }
  TimerDisplay->setText(shown);
  TimerDisplay->setFixedSize(widest);
}

void TTimeBar::ShowDate(bool force) {
  showing_ = true;
  const TDateTime now = Now();
  // Each runs every second: what did not change is not laid out and drawn
  // again.
  const QDate date = ToQDate(now);
  if (force || (!DatePicker->hasFocus() && DatePicker->date() != date)) DatePicker->setDate(date);
  const bool bold = shell_.LearningDate().OffsetDays() != 0;
  if (DatePicker->font().bold() != bold) {
    QFont font = DatePicker->font();
    font.setBold(bold);
    DatePicker->setFont(font);
  }
  int h, m, s, ms;
  DecodeTime(now, h, m, s, ms);
  if (const QTime time(h, m, s); TimePicker->time() != time) TimePicker->setTime(time);
  showing_ = false;
}

void TTimeBar::DatePicked() {
  const TDateTime now = Now();
  shell_.PickDate(FromQDate(DatePicker->date()) + (now - static_cast<double>(static_cast<int64_t>(now))));
  ShowDate(true);
}

}  // namespace kv
