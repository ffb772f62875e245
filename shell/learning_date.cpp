/*
 * Moves the program's learning date by changing the day offset of the clock, then brings the open
 * collection up to date with the new day. Dates are compared as whole days, so the time of day
 * plays no part. Recount must follow the change of offset, since it works from the new today.
 */
#include "shell/learning_date.h"

#include <cmath>

#include "collection/database.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "collection/scheduling_services.h"

namespace kv {

namespace {

double DayOf(TDateTime t) { return std::floor(t); }

bool HasMemorized(TDatabase* db) { return db && db->CollectionOpen && db->DataRecord.MemorizedElements > 0; }

void ReportWrongDate(TDateTime date, TDateTime first) {
  ShowInformation("Wrong date: " + FormatDateTime("c", DayOf(date)) + "\r\n" + "Learning started on " +
                  FormatDateTime("c", DayOf(first)));
}

void Recount(TDatabase* db) {
  if (!db || !db->CollectionOpen) return;
  // The cached day is cleared before counting so that the count does not rest on the old date.
  db->TodayCache = 0;
  db->CountOutstanding(db->OutstandingItems, db->OutstandingTopics);
  if (db->DataRecord.MemorizedElements == 0) db->SetFirstDay();
  SchedulingServicesSeam->UpdateStatistics();
}

}  // namespace

TDatePick PickLearningDate(TLearningDateClock& clock, TDatabase* db, TDateTime picked) {
  const double today = DayOf(clock.Now());
  double day = DayOf(picked);
  if (day == today) return TDatePick::Unchanged;
  if (db && db->CollectionOpen) {
    const double first = DayOf(db->DayToDate(1));
    if (day < first) {
      if (HasMemorized(db)) {
        ReportWrongDate(picked, first);
        return TDatePick::Refused;
      }
      // With nothing memorized an earlier pick is raised to the first day instead of being
      // refused.
      day = first;
      if (day == today) return TDatePick::Unchanged;
    }
  }
  // The step is added to the offset already in force: with offset 2, today 100 and day 105 the new
  // offset is 7.
  clock.SetOffsetDays(clock.OffsetDays() + static_cast<int32_t>(day - today));
  Recount(db);
  return TDatePick::Moved;
}

bool RaiseLearningDateTo(TLearningDateClock& clock, TDateTime firstDay) {
  const double today = DayOf(clock.Now());
  const double first = DayOf(firstDay);
  if (today >= first) return false;
  ReportWrongDate(today, first);
  clock.SetOffsetDays(clock.OffsetDays() + static_cast<int32_t>(first - today));
  return true;
}

bool KeepLearningDateInCollection(TLearningDateClock& clock, TDatabase* db) {
  if (!HasMemorized(db) || !RaiseLearningDateTo(clock, db->DayToDate(1))) return false;
  Recount(db);
  return true;
}

}  // namespace kv
