/*
 * Spreads the outstanding repetitions in random order by collecting the days from the first
 * workload day to today into one set, shuffling it and then rescheduling it.
 */
#include "shell/random_learning.h"

#include "collection/database.h"
#include "collection/scheduling_services.h"
#include "contents/browser_rows.h"
#include "foundation/collection_access.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/queue.h"

namespace kv {

void RandomizeRepetitions(TDatabase& db) {
  if (!db.CollectionOpen) return;
  try {
    if (db.GetOutstandingCount(false) == 0) {
      ShowInformation("Nothing to randomize");
      return;
    }
    const int32_t first = db.DataRecord.FirstWorkloadDay;
    const int32_t today = db.GetToday();
    TItems due(db, bkOutstandingDays);
    TBrowserParameters p;
    // The day range is held in 16 bits, so both days must lie within 0 .. 65535.
    p.FromDay = static_cast<uint16_t>(first);
    p.ToDay = static_cast<uint16_t>(today);
    due.FillOut(p);
    due.Elements.Shuffle();
    due.Reschedule(first, today, today, today);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot randomize repetitions", e);
  }
}

}  // namespace kv
