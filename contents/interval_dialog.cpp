/*
 * Keeps a single value, the interval in days, and derives the texts and the calendar date from it.
 * Typed text is only stored and flagged until it is applied; a change then ends in UpdateControls,
 * which clamps the interval and rewrites all the controls. The day called today is read once at
 * construction, so a dialog left open past midnight keeps its reckoning.
 */
#include "contents/interval_dialog.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "collection/database.h"
#include "foundation/clock.h"
#include "foundation/conversions.h"
#include "foundation/day_numbers.h"
#include "foundation/rounding.h"

namespace kv {

namespace {

TDateTime TodayOf(TDatabase* db) {
  if (db != nullptr && db->CollectionOpen) return db->DayToDate(db->GetToday());
  return Date();
}

}  // namespace

TIntervalDialog::TIntervalDialog(TDatabase* db, int32_t interval, int32_t min, int32_t max)
    : today_(TodayOf(db)), interval_(interval) {
  // Bounds come in either order; those wholly beyond the dialog's range
  // leave nothing to choose.
  if (min > max) std::swap(min, max);
  // Bounds of 20000 to 30000 become 20000 and 10000 here, and this crossing is what the check
  // below detects.
  min_ = std::max(min, -IntervalDialogLimit);
  max_ = std::min(max, IntervalDialogLimit);
  if (min_ > max_)
    throw std::invalid_argument("No interval from " + std::to_string(min) + " to " + std::to_string(max) +
                                " days can be chosen");
  Caption = "Interval [" + std::to_string(min_) + ".." + std::to_string(max_) + "]";
  CalendarMin = today_ + min_;
  CalendarMax = today_ + max_;
  // The interval passed in may lie outside the bounds; it is clamped here.
  UpdateControls();
}

TIntervalDialog TIntervalDialog::ForDate(TDatabase* db, TDateTime date) {
  const TDateTime today = TodayOf(db);
  double days = std::floor(date) - today;
  // Must come before the clamp, which lets NaN through to the integer conversion, where it has no
  // defined result.
  if (std::isnan(days)) days = 0;  // no date: today
  // Clamped as a double, because converting a value too large for int32_t is undefined. Infinity
  // ends at the limit as well.
  days = std::clamp(days, double(-IntervalDialogLimit), double(IntervalDialogLimit));
  return TIntervalDialog(db, static_cast<int32_t>(days), -IntervalDialogLimit, IntervalDialogLimit);
}

// Clears both flags and overwrites both texts, so applying one edit discards what was typed in the
// other.
void TIntervalDialog::UpdateControls() {
  interval_ = std::clamp(interval_, min_, max_);
  IntervalText = std::to_string(interval_);
  CalendarDate = ChosenDate();
  DateText = EnglishDateText(CalendarDate);
  IntervalModified = false;
  DateModified = false;
}

void TIntervalDialog::EditInterval(const std::string& text) {
  IntervalText = text;
  IntervalModified = true;
}

void TIntervalDialog::EditDate(const std::string& text) {
  DateText = text;
  DateModified = true;
}

void TIntervalDialog::ApplyIntervalEdit() {
  double value = 0;
  int code = 0;
  // Sets code to nonzero when the text can't be read as a number.
  ValDecimal(IntervalText, value, code);
  // An entry that is no number changes nothing.
  if (code == 0 && std::isfinite(value)) interval_ = static_cast<int32_t>(RoundHalfEven(std::clamp<double>(value, min_, max_)));
  // Runs for an unreadable entry too, which puts the previous interval back in the edit.
  UpdateControls();
}

// Applying clears the flag, so a second Enter without further typing answers true.
bool TIntervalDialog::IntervalEnter() {
  if (!IntervalModified) return true;
  ApplyIntervalEdit();
  return false;
}

void TIntervalDialog::SetDate(TDateTime date) {
  if (!std::isfinite(date)) return;  // no date read: nothing changes
  // The calendar holds only the dates it accepts.
  const double d = std::clamp(std::floor(date), CalendarMin, CalendarMax);
  interval_ = static_cast<int32_t>(d - today_);
  UpdateControls();
}

bool TIntervalDialog::DateEnter() {
  if (!DateModified) return true;
  SetDate(ExtractDateFromText(DateText));
  return false;
}

void TIntervalDialog::CalendarClick(TDateTime date) { SetDate(date); }

void TIntervalDialog::Ok() {
  if (IntervalModified) ApplyIntervalEdit();
}

}  // namespace kv
