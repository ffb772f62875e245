/*
 * Drives a mercy rescheduling from the window's numbers to the changed schedule. The constructor,
 * Update and SetConsiderFuture keep the shared MercyPlan computed from the present workload, and
 * View turns it into the window's texts. Run refreshes that plan, collects the elements, gives
 * them sort keys, orders them and deals them out over the days from today on. Collecting must be
 * finished before the first element moves, since the number found sets how many go to each day.
 */
#include "scheduling/mercy_run.h"

#include <algorithm>
#include <memory>

#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/repetition_data.h"
#include "collection/schedule_batch.h"
#include "collection/workload_guard.h"
#include "collection/contents_services.h"
#include "foundation/day_numbers.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/number_format.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "collection/scheduling_services.h"

namespace kv {

// Shared by every TMercyRescheduling. The constructor resets the driver and both periods but not
// ConsiderFuture, so that choice carries over until a given set clears it.
TMercyPlan MercyPlan;

namespace {
std::string Percent(double criterion) { return FormatFloat("0", criterion * 100) + "%"; }
}  // namespace

TMercyRescheduling::TMercyRescheduling(TDatabase& db, const std::vector<int32_t>* set)
    : db_(db), givenSet_(set != nullptr) {
  // The set is copied, so later changes to the caller's vector have no effect. A null pointer
  // means the collection's own workload, while an empty vector is a given set with nothing in it.
  if (set) set_ = *set;
  MercyPlan.Driver = mdReschedulingPeriod;
  MercyPlan.ReschedulingPeriod = 1;
  MercyPlan.GatheringPeriod = 1;
  ComputeMercyPlan(MercyPlan, Load());
}

std::string TMercyRescheduling::Date(int32_t day) const { return FormatDateTime("c", db_.DayToDate(day)); }

TMercyLoad TMercyRescheduling::Load() const {
  TMercyLoad load;
  load.Today = db_.GetToday();
  load.FirstDay = db_.DataRecord.FirstWorkloadDay;
  load.GivenSet = givenSet_;
  load.SetSize = static_cast<int32_t>(set_.size());
  // The lambdas hold this, so the load must not outlive the object. Limiting to 0 keeps the rule
  // that a workload is never negative; the separate counts of items and topics are not needed
  // here.
  load.Workload = [this](int32_t day) {
    int32_t items, topics;
    return std::max(db_.GetWorkload(day, items, topics), 0);
  };
  load.DateText = [this](int32_t day, bool longForm) {
    return FormatDateTime(longForm ? "mmm d, yyyy" : "c", db_.DayToDate(day));
  };
  return load;
}

TMercyView TMercyRescheduling::View() const {
  const TMercyPlan& p = MercyPlan;
  const int32_t t = db_.GetToday();
  TMercyView v;
  v.Outstanding = std::to_string(db_.OutstandingItems) + "+" + std::to_string(db_.OutstandingTopics);
  v.Today = Date(t);
  v.ElementsToReschedule = std::to_string(p.ElementsToReschedule);
  v.Collected = std::to_string(p.ElementsToReschedule) + " elements collected from a gathering period of";
  v.Gathered = std::to_string(p.GatheringPeriod) + " day(s) will be rescheduled up to";
  // Periods count today as their first day, so a period of 1 ends today, hence the - 1 in both
  // dates.
  v.GatheringDate = Date(t + p.GatheringPeriod - 1);
  v.Scheduled = Date(t + p.ReschedulingPeriod - 1).substr(0, 12) + " with " + std::to_string(p.ElementsPerDay) +
                " repetitions per day.";
  v.ElementsPerDay = std::to_string(p.ElementsPerDay);
  v.ReschedulingPeriod = std::to_string(p.ReschedulingPeriod);
  v.GatheringPeriod = std::to_string(p.GatheringPeriod);
  v.FutureEnabled = !givenSet_;
  v.GatheringEnabled = !givenSet_ && p.ConsiderFuture;
  return v;
}

void TMercyRescheduling::Update(const TMercyEdits& edits) {
  // The edits are tried on a copy, so a plan that cannot be computed leaves the shared one as it
  // was.
  TMercyPlan plan = MercyPlan;
  ReadMercyEdits(plan, edits);
  if (ComputeMercyPlan(plan, Load())) MercyPlan = plan;
}

void TMercyRescheduling::SetConsiderFuture(bool on) {
  TMercyPlan plan = MercyPlan;
  // A given set has no gathering days, so the option cannot be turned on for it.
  plan.ConsiderFuture = on && !givenSet_;
  if (ComputeMercyPlan(plan, Load())) MercyPlan = plan;
  MercyPlan.GatheringPeriod = MercyPlan.ReschedulingPeriod;
}

// Returns false when there is nothing to do or the collection is read-only, and true once the run
// has started, even if the user breaks it off.
bool TMercyRescheduling::Run(bool report) {
  if (MercyPlan.ElementsToReschedule == 0) return false;
  if (db_.IsReadOnly()) {
    ShowError("Cannot reschedule repetitions in a read-only collection");
    return false;
  }
  // Feeding the plan its own numbers with no edit marked as modified keeps the driver and
  // recomputes the rest from the current day and workload.
  Update(TMercyEdits{std::to_string(MercyPlan.ElementsPerDay), std::to_string(MercyPlan.ReschedulingPeriod),
                     std::to_string(MercyPlan.GatheringPeriod)});
  const TMercyPlan plan = MercyPlan;
  const TMercyWeights weights = MercyWeights(db_.Settings);
  const int32_t t = db_.GetToday();
  // If the report file does not open, the run goes on without a report.
  const bool reporting = report && OpenReportFile("Mercy", true);
  {
    TProgressBox box;
    // Each element counts 1 step for collecting and 40 for rescheduling. For 100 elements the
    // total is 4100: collecting ends at 100 and the moves add the other 4000.
    box.Start("Mercy rescheduling", 41 * int64_t{plan.ElementsToReschedule});
    // These objects are destroyed in reverse order at the end of the block: the batch first, then
    // the workload guard and the info guard, and the progress box last. All are gone before the
    // report is closed and the statistics are updated.
    TElementInfoGuard info(db_);
    TWorkloadGuard workload(db_);
    // The sorted elements leave their day chains in any order, and each
    // element and day record is written once.
    TScheduleBatch batch(db_);

    // Collect.
    box.AddMessage("Collecting elements", false);
    box.AddMessage("Collecting outstanding elements", false);
    TQueue elements("", false), keys("", false);
    if (givenSet_) {
      // Numbers outside the collection and deleted elements are passed over, so fewer elements may
      // be collected than the plan counted.
      for (int32_t e : set_)
        if (e >= 1 && e <= db_.GetElementCount() && !db_.IsDeleted(e)) elements.Add(e, true);
    } else {
      for (int32_t d = db_.DataRecord.FirstWorkloadDay; d <= t + plan.GatheringPeriod - 1; ++d)
        if (!db_.CollectOutstandingForDay(elements, d, true, 0)) break;
    }
    box.AddMessage("Collecting element information", false);
    const int32_t n = elements.Count();
    // The keys run parallel to the elements: key j belongs to element j until the sort.
    keys.SetCount(n);
    for (int32_t j = 1; j <= n; ++j) {
      const int32_t e = elements.GetItem(j);
      TRepetitionData rd;
      db_.GetOptimizationData(e, rd);
      TMercyCriteria c;
      // Computed in every mode, even where the key ignores it, because the report prints the
      // criteria.
      const int32_t m = ComputeMercyOrdinals(c, weights, MercyScale, plan.ReschedulingPeriod, rd);
      // Reversing mirrors the ordinal within the scale, so 300000 becomes 700000. The other modes
      // take falling positions: three elements get 2, 1, 0, which keeps the collected sequence
      // recognisable to the sort.
      keys.SetItem(j, weights.Mode == mmUseCriteria ? m : weights.Mode == mmReverse ? MercyScale - m : n - j);
      if (j % 600 == 0) box.ShowDone(j);
      if (reporting) {
        const std::string indent = "\r\n   ";
        box.AddMessage("Collecting " + db_.ElementCaption(e) + indent + "Ordinal=" + FormatFloat("0.0", rd.Ordinal) +
                           indent + "Repetitions=" + std::to_string(rd.Repetitions) + indent +
                           "Lapses=" + std::to_string(rd.Lapses) + indent + "Inverval=" + std::to_string(rd.Interval) +
                           indent + "Last repetition=" + Date(rd.LastRepetition),
                       false);
        box.AddMessage("   Mercy factors:" + indent + " Recency=" + Percent(c.Recency) + indent +
                           " Investment=" + Percent(c.Investment) + indent + " Easiness=" + Percent(c.Easiness) +
                           indent + " Importance=" + Percent(c.Importance) + indent + " Lateness=" +
                           Percent(c.Lateness) + "\r\n Ordinal=" + Percent(c.Ordinal),
                       false);
      }
    }
    box.ShowDone(n);

    // Sort.
    box.AddMessage("Sorting repetitions", false);
    if (weights.Mode == mmRandomize) {
      // Shuffling ignores the keys altogether.
      elements.Shuffle();
    } else {
      elements.SortQueue(keys);
    }

    // Distribute: each day gets the next q elements; every one goes to the
    // head of its day's chain, so putting them in from the back leaves the
    // day in sorted order.
    box.AddMessage("Rescheduling repetitions", false);
    const int32_t r = plan.ReschedulingPeriod;
    // The share is taken from the elements really found, not from the plan's number a day. Ten
    // elements over 4 days give q = 3 and days of 3, 3, 3 and 1.
    const int32_t q = (n + r - 1) / r;
    int32_t rescheduled = 0;
    bool cancelled = false;
    for (int32_t s = 1; s <= r && !cancelled; ++s) {
      box.AddMessage("Scheduling repetitions on " + Date(t + s - 1), false);
      // The upper end is limited to n for a last day that is not full. With 6 elements over 4 days
      // q is 2, and on day 4 the loop starts at 6, below its lower end 7, so that day gets none.
      for (int32_t pos = std::min((s - 1) * q + q, n); pos >= (s - 1) * q + 1; --pos) {
        const int32_t e = elements.GetItem(pos);
        db_.Reschedule(e, t + s - 1);
        ++rescheduled;
        box.ShowIncrement(40);
        if (reporting)
          box.AddMessage("  Ord=" + FormatFloat("0.000", (MercyScale - keys.GetItem(pos)) / 10000.0) + "% " +
                             db_.ElementCaption(e),
                         false);
        // Without a report, the statistics and the check for a break come once in 29 elements;
        // with one, after each element.
        if (reporting || rescheduled % 29 == 0) {
          box.SetCounter("Rescheduled", rescheduled);
          SchedulingServicesSeam->UpdateStatistics();
          if (box.Break()) {
            // The flag stops the outer loop and break the inner one. Moves already made are not
            // undone here, and the counting and writing below still take place.
            cancelled = true;
            break;
          }
        }
      }
    }
    // Moving elements changes what is outstanding, so the totals are counted afresh before the
    // file is written.
    db_.CountOutstanding(db_.OutstandingItems, db_.OutstandingTopics);
    db_.WriteKnoFile(false);
  }
  if (reporting) CloseReportFile(true);
  SchedulingServicesSeam->UpdateStatistics();
  // An element number of 0 means there is no element to refresh.
  if (const int32_t shown = ElementWindowSeam->ElementNo(); shown != 0) ContentsSeam->ParamsShowElementData(shown);
  return true;
}

}  // namespace kv
