#pragma once
// The Time toolbar: the repetition stopwatch with its start/stop and reset
// buttons and its display, and the learning date and the time of day. The
// date picker sets the program's learning date (a day other than the
// system's shows in bold); the time of day is the system's and only shown.
#include <QToolBar>

class QDateEdit;
class QLabel;
class QTimeEdit;
class QToolButton;

namespace kv {

class TMainShell;

class TTimeBar final : public QToolBar {
  Q_OBJECT

 public:
  TTimeBar(TMainShell& shell, QWidget* parent);

  QToolButton* TimerButton;
  QToolButton* ResetTimer;
  QDateEdit* DatePicker;
  QLabel* TimerDisplay;
  QTimeEdit* TimePicker;

  // The stopwatch's state and text.
  void ShowStopwatch(bool running, const QString& text);
  // The date timer: the learning date and the time; the date not while it
  // is being edited, unless forced.
  void ShowDate(bool force = false);

 private:
  void DatePicked();
  // The stopwatch's display takes the size of its widest text: its ticks,
  // four a second, then change its text without laying out the bar again.
  void FitTimerDisplay();
  TMainShell& shell_;
  bool showing_ = false;  // changes made by ShowDate are not picks
};

}  // namespace kv
