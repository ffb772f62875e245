#pragma once
// The "Interval" dialog: an interval edit, a date edit and a month calendar
// over TIntervalDialog, and the two ways the program asks with it.
#include <QDialog>

#include "contents/interval_dialog.h"

class QCalendarWidget;
class QLineEdit;
class QPushButton;

namespace kv {

class TGetIntervalDlg : public QDialog {
  Q_OBJECT

 public:
  TGetIntervalDlg(TIntervalDialog engine, QWidget* owner = nullptr);

  TIntervalDialog& Engine() { return engine_; }
  QLineEdit* IntervalEdit;
  QLineEdit* DateEdit;
  QCalendarWidget* Calendar;
  QPushButton *OkButton, *CancelButton;

 private:
  void ShowControls();

  TIntervalDialog engine_;
};

// Asks for a number of days in [min, max]; true with the days on OK.
bool AskForInterval(TDatabase* db, int32_t& interval, int32_t min, int32_t max);
// Asks for a date; true with the date on OK.
bool AskForDate(TDatabase* db, TDateTime& date);

}  // namespace kv
