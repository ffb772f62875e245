#pragma once
// The interval and date dialog ("Interval"): an interval edit, a date edit
// and a month calendar that always show one moment, today + interval, with
// the interval kept within the caller's bounds. "Today" is the open
// collection's today (with its midnight shift), the system date without one;
// the dialog measures every date against that one day.
#include <cstdint>
#include <string>

#include "foundation/codecs.h"

namespace kv {

class TDatabase;

inline constexpr int32_t IntervalDialogLimit = 10000;

class TIntervalDialog {
 public:
  // db: the open collection, or nullptr. Reversed bounds are taken the
  // other way round; bounds wholly beyond 10000 days either side of today
  // throw std::invalid_argument.
  TIntervalDialog(TDatabase* db, int32_t interval, int32_t min, int32_t max);
  // Preset with a date instead: bounds of 10000 days either side of today.
  static TIntervalDialog ForDate(TDatabase* db, TDateTime date);

  // --- What the controls show ---
  std::string Caption;
  std::string IntervalText;
  std::string DateText;
  TDateTime CalendarDate = 0;
  TDateTime CalendarMin = 0, CalendarMax = 0;  // dates the calendar accepts
  bool IntervalModified = false;
  bool DateModified = false;

  int32_t Interval() const { return interval_; }
  int32_t Min() const { return min_; }
  int32_t Max() const { return max_; }
  TDateTime Today() const { return today_; }
  // today + interval.
  TDateTime ChosenDate() const { return today_ + interval_; }

  // The interval edit's text, typed by the user.
  void EditInterval(const std::string& text);
  void EditDate(const std::string& text);
  // Enter in an edit: applies a modified edit and answers false; an
  // unmodified edit answers true (the dialog closes with OK).
  bool IntervalEnter();
  bool DateEnter();
  // A date clicked in the calendar.
  void CalendarClick(TDateTime date);
  // "&OK": applies a modified interval edit first.
  void Ok();

 private:
  void UpdateControls();
  void ApplyIntervalEdit();
  void SetDate(TDateTime date);

  TDateTime today_;
  int32_t interval_, min_, max_;
};

}  // namespace kv
