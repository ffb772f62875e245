/*
 * Repeats today the topics listed in a subset file, giving each a short random interval, and
 * reports averages over those that changed. Each number in the file is checked against its stored
 * record, and the record from before the repetition is compared with the one handed back after it.
 * The sums, and the burden read before and after the loop, feed the final message.
 */
#include "scheduling/topic_advancement.h"

#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/workload_guard.h"
#include "foundation/clock.h"
#include "collection/contents_services.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/number_format.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "foundation/rounding.h"
#include "collection/scheduling_services.h"

namespace kv {

bool AskIntervalRange(int32_t& range) {
  range = 30;
  return GetIntValue("Input the interval range", range, 1, 365);
}

void AdvanceTopicReview(TDatabase& db, int32_t range) {
  if (db.IsReadOnly()) {
    ShowError("Cannot advance topics in a read-only collection");
    return;
  }
  std::string folder;
  if (!db.GetSubsetsFolder(folder)) return;
  TQueue queue(folder + "/advance.sub", false);
  int32_t advanced = 0;
  double oldIntervals = 0, newIntervals = 0, advancement = 0, oldAFactors = 0, newAFactors = 0;
  // Read before the loop, because the repetitions change it and the report needs the difference.
  const double burdenBefore = Real48ToDouble(db.DataRecord.TopicBurden);
  {
    TProgressBox box;
    box.Start("Advancing topic review", queue.Count());
    ElementWindowSeam->CommitRepetition(false);
    TElementInfoGuard info(db);
    TWorkloadGuard workload(db);
    const int32_t today = db.GetToday();
    const int32_t count = db.GetElementCount();
    for (int32_t i = 1; i <= queue.Count(); ++i) {
      // Stopping is polled at every tenth position. A break leaves just the loop, so topics
      // already advanced stay advanced and are still reported.
      if (i % 10 == 0) {
        if (box.Break()) break;
        box.ShowDone(i);
        box.SetCounter("Advanced", advanced);
      }
      const int32_t e = queue.GetItem(i);
      if (e < 1 || e > count) continue;
      try {
        const TItemInfo r = db.ReadItemInfo(e);
        // An interval equal to the range does not qualify: with 30, a topic at 31 passes and one
        // at 30 stays. The date test also stops a number listed twice from being advanced again.
        if (r.Status != esMemorized || r.ElementType != etTopic || r.LastRepetition == today || r.Interval <= range)
          continue;
        // The result runs from 1 to range + 1. With range 30, a draw of 0.99 gives 29.7, rounded
        // to 30, plus 1 is 31.
        const int32_t interval = static_cast<int32_t>(RoundHalfEven(RandomReal() * range)) + 1;
        // Starts as a copy whose last repetition is not today, so finding today in it afterwards
        // proves the repetition took place.
        TItemInfo after = r;
        db.ForceRepetition(e, interval, after, true);
        if (after.LastRepetition != today) continue;  // refused and reported
        ++advanced;
        oldIntervals += r.Interval;
        newIntervals += after.Interval;
        advancement += r.Interval - interval;
        oldAFactors += r.AFactor / 1000.0;
        newAFactors += after.AFactor / 1000.0;
      } catch (const std::exception& ex) {
        ShowExceptionError("Cannot advance " + db.ElementCaption(e), ex);
      }
    }
    const int32_t shown = ElementWindowSeam->ElementNo();
    if (shown != 0 && queue.Contains(shown)) ContentsSeam->ParamsShowElementData(shown);
  }
  if (advanced == 0) {
    ShowInformation("No topics qualify for advancement");
  } else {
    const double burdenNow = Real48ToDouble(db.DataRecord.TopicBurden);
    auto avg = [&](double sum) { return FormatFloat("0.00", sum / advanced); };
    ShowInformation("Topics advanced: " + std::to_string(advanced) + "\r\nInterval change: " + avg(oldIntervals) +
                    "->" + avg(newIntervals) + "\r\nAverage advancement: " + avg(advancement) +
                    " days\r\nTopic burden change: " + FormatFloat("0.00", burdenBefore) + "->" +
                    FormatFloat("0.00", burdenNow) + "\r\nBurden difference: " +
                    FormatFloat("0.000", burdenNow - burdenBefore) + "\r\nA-Factor change: " + avg(oldAFactors) +
                    "->" + avg(newAFactors));
  }
  // Also reached when no topic qualified, but not after the early returns.
  SchedulingServicesSeam->UpdateStatistics();
}

}  // namespace kv
