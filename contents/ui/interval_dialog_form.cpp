/*
 * Lays an interval edit, a date edit and a month calendar over an engine that holds the values,
 * and builds two modal questions on that dialog. Typing is passed to the engine as it happens;
 * Enter, a calendar click or OK lets the engine act, and ShowControls then copies its state back
 * into the three controls. The questions read the interval and the date from the engine only after
 * the dialog was accepted.
 */
#include "contents/ui/interval_dialog_form.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/ui/program_windows.h"
#include "platform/codepage.h"

namespace kv {

namespace {

// Day 0 of TDateTime, so 2.0 stands for 1 January 1900.
const QDate DateEpoch(1899, 12, 30);

// The time of day is dropped: 2.75 gives the same date as 2.0. The way back yields whole days
// only.
QDate ToQDate(TDateTime t) { return DateEpoch.addDays(static_cast<qint64>(std::floor(t))); }
TDateTime FromQDate(const QDate& d) { return static_cast<TDateTime>(DateEpoch.daysTo(d)); }

}  // namespace

// The dialog owns its engine, so results must be fetched through Engine() while the dialog still
// exists.
TGetIntervalDlg::TGetIntervalDlg(TIntervalDialog engine, QWidget* owner) : QDialog(owner), engine_(std::move(engine)) {
  setObjectName("GetIntervalDlg");
  IntervalEdit = new QLineEdit(this);
  IntervalEdit->setObjectName("IntervalEdit");
  IntervalEdit->setToolTip("Interval in days (from now till the selected date)");
  DateEdit = new QLineEdit(this);
  DateEdit->setObjectName("DateEdit");
  DateEdit->setToolTip("Selected date (determined by the length of the interval)");
  Calendar = new QCalendarWidget(this);
  Calendar->setObjectName("MonthCalendar1");
  OkButton = new QPushButton("&OK", this);
  CancelButton = new QPushButton("&Cancel", this);
  // Enter belongs to the edits: it applies what was typed, or closes.
  for (QPushButton* b : {OkButton, CancelButton}) {
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit would
    // then click one of them as well.
    b->setAutoDefault(false);
    b->setDefault(false);
  }

  auto* form = new QFormLayout;
  form->addRow("&Interval", IntervalEdit);
  form->addRow("&Date", DateEdit);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(Calendar);
  layout->addLayout(buttons);

  // textEdited fires for the user's typing only, not for setText. The controls are not refreshed
  // at this point, so the text does not change under the cursor.
  connect(IntervalEdit, &QLineEdit::textEdited, this, [this](const QString& t) { engine_.EditInterval(QStringToAnsi(t)); });
  connect(DateEdit, &QLineEdit::textEdited, this, [this](const QString& t) { engine_.EditDate(QStringToAnsi(t)); });
  connect(IntervalEdit, &QLineEdit::returnPressed, this, [this] {
    // True closes the dialog; on false it stays open and shows what the engine made of the entry.
    if (engine_.IntervalEnter()) accept();
    ShowControls();
  });
  connect(DateEdit, &QLineEdit::returnPressed, this, [this] {
    if (engine_.DateEnter()) accept();
    ShowControls();
  });
  connect(Calendar, &QCalendarWidget::clicked, this, [this](const QDate& d) {
    engine_.CalendarClick(FromQDate(d));
    ShowControls();
  });
  connect(OkButton, &QPushButton::clicked, this, [this] {
    // The engine handles OK before accept, because Ask reads its values as soon as exec returns.
    engine_.Ok();
    ShowControls();
    accept();
  });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  setWindowTitle(AnsiToQString(engine_.Caption));
  // The range goes in before the first ShowControls, so that the calendar checks the selected date
  // against the engine's limits.
  Calendar->setDateRange(ToQDate(engine_.CalendarMin), ToQDate(engine_.CalendarMax));
  ShowControls();
}

void TGetIntervalDlg::ShowControls() {
  const QSignalBlocker a(IntervalEdit), b(DateEdit), c(Calendar);
  IntervalEdit->setText(AnsiToQString(engine_.IntervalText));
  DateEdit->setText(AnsiToQString(engine_.DateText));
  Calendar->setSelectedDate(ToQDate(engine_.CalendarDate));
}

namespace {

// The engine is made by a callable so that its construction runs inside the try: an exception
// there is reported and answered with false. On Cancel, date and interval keep the caller's
// values.
template <class MakeEngine>
bool Ask(MakeEngine makeEngine, bool focusDate, TDateTime& date, int32_t& interval) {
  bool ok = false;
  try {
    TGetIntervalDlg dialog(makeEngine(), ElWind);
    (focusDate ? dialog.DateEdit : dialog.IntervalEdit)->setFocus();
    ok = dialog.exec() == QDialog::Accepted;
    if (ok) {
      interval = dialog.Engine().Interval();
      date = dialog.Engine().ChosenDate();
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get the interval data", e);
    ok = false;
  }
  // Runs after OK, Cancel and a reported exception alike, when the dialog is already destroyed.
  ElementWindowSeam->SetDefaultFocus();
  return ok;
}

}  // namespace

// The incoming interval is handed to the engine with the limits; the date that Ask also returns is
// discarded.
bool AskForInterval(TDatabase* db, int32_t& interval, int32_t min, int32_t max) {
  TDateTime date = 0;
  return Ask([&] { return TIntervalDialog(db, interval, min, max); }, false, date, interval);
}

bool AskForDate(TDatabase* db, TDateTime& date) {
  int32_t interval = 0;
  return Ask([&] { return TIntervalDialog::ForDate(db, date); }, true, date, interval);
}

}  // namespace kv
