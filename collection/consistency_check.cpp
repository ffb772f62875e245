/*
 * Compares the day chains, queues, counters and histories of a collection with its element records
 * and lists where they disagree. FindConsistencyFaults reads the element records into a
 * TConsistencyScan and runs its checks in a fixed order, because some leave results for later
 * ones: the day chain and pending queue checks mark the elements they meet for the element record
 * check, and the history check counts the repetitions the retention check needs. The checks append
 * to one fault list held by reference, so what was found before an exception still reaches the
 * caller.
 */
#include "collection/consistency_check.h"

#include <filesystem>
#include <map>

#include "collection/collection_statistics.h"
#include "collection/contents_services.h"
#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/retention_counts.h"
#include "collection/workload_guard.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
// Turns the two day lists of RetentionDaysAmiss into faults, one per listed day. The path is built
// here from the file name because two retention files share one area, for which FileOf can give no
// single name; the element stays 0 since the counts belong to a day.
void CompareRetention(const char* file, const std::vector<TRetentionRecord>& actual,
                      const std::map<int32_t, TRetentionCounts>& expected, bool exact,
                      std::vector<TConsistencyFault>& faults) {
  const TRetentionDaysAmiss amiss = RetentionDaysAmiss(actual, expected, exact);
  const std::string path = std::string("info\\") + file;
  for (const int32_t day : amiss.Disagreeing)
    faults.push_back({TFaultArea::Retention, path, day, 0,
                      std::string(file) + " of day " + Num(day) + " disagrees with the repetition history"});
  for (const int32_t day : amiss.Unexplained)
    faults.push_back({TFaultArea::Retention, path, day, 0,
                      std::string(file) + " counts repetitions on day " + Num(day) + " that the history does not hold"});
}

// The file each area's faults lie in.
std::string FileOf(TFaultArea area) {
  // The switch has no default label, so a compiler that warns about unhandled enumerators can
  // point out a newly added area here.
  switch (area) {
    case TFaultArea::Schedule: return "info\\workload.dat";
    case TFaultArea::PendingQueue: return "info\\intact.dat";
    case TFaultArea::FinalDrill: return "info\\drill.dat";
    case TFaultArea::ElementRecord: return "info\\elinfo.dat";
    case TFaultArea::Tree: return "info\\contents.dat";
    case TFaultArea::History: return "info\\RepHist.dat";
    case TFaultArea::Subset:
    case TFaultArea::Totals:
    case TFaultArea::RecordFile:
    case TFaultArea::Retention:
    case TFaultArea::MemberUses:
    case TFaultArea::Filespace:
    case TFaultArea::FontLinks:
    case TFaultArea::Unreadable: return "";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

// What the checks share: the element records, read once, and what one check
// learns for the next (the day of each element's chain, its places in the
// pending queue).
struct TConsistencyScan {
  TDatabase& Db;
  // The highest element number; a link or queue entry is tested against 1..Count before it is used
  // as an index.
  int32_t Count = 0;
  std::vector<TItemInfo> Records;
  // Day whose chain first reached the element, 0 while none has.
  std::vector<int32_t> ChainDay;
  std::vector<int32_t> PendingPlaces;
  // Repetitions by day as the histories count them, for the retention records.
  TExpectedRetention Retention;
  // The caller's list, not a copy; it must outlive the scan.
  std::vector<TConsistencyFault>& Faults;

  TConsistencyScan(TDatabase& db, std::vector<TConsistencyFault>& faults) : Db(db), Faults(faults) {
    Count = db.GetElementCount();
    // One slot more than there are elements, so that an element number is its own index: with 3
    // elements the slots are 0 to 3 and slot 0 stays unused. The cast comes before the addition so
    // that the sum is made in size_t.
    Records.resize(static_cast<size_t>(Count) + 1);
    for (int32_t e = 1; e <= Count; ++e) Records[e] = db.ReadItemInfo(e);
    ChainDay.assign(static_cast<size_t>(Count) + 1, 0);
    PendingPlaces.assign(static_cast<size_t>(Count) + 1, 0);
  }

  // Files a fault under the area's own file. Day or element 0 means that the fault concerns no
  // particular one.
  void Fault(TFaultArea area, int32_t day, int32_t element, std::string text) {
    Faults.push_back({area, FileOf(area), day, element, std::move(text)});
  }

  // Each day chain against the element records it links and the day's counts.
  void CheckDayChains() {
    const int64_t days = Db.WorkloadFile.RecordCount();
    // Days count from 1 and workload records from 0, so day 1 is record 0.
    for (int32_t day = 1; day <= days; ++day) {
      const TWorkloadRecord w = Db.WorkloadFile.Read(day - 1);
      int64_t items = 0, topics = 0;
      // Follows the links from the day's first element until a link of 0. The range test has to
      // come first in the body, since both ChainDay and the loop's own step index by e.
      for (int32_t e = w.FirstScheduled; e != 0; e = Records[e].NextScheduled) {
        if (e < 0 || e > Count) {
          Fault(TFaultArea::Schedule, day, 0, "Day " + Num(day) + ": chain names element #" + Num(e) + " beyond the records");
          break;
        }
        // A mark already set means a second visit. If day 5 links 2, 7 and 2 again, ChainDay[2] is
        // already 5 and the chain is circular; a mark of 3 would mean that day 3 holds the element
        // too. Leaving the loop here is what makes the walk end on a circular chain, and the
        // element stays credited to the first day.
        if (ChainDay[e] != 0) {
          Fault(TFaultArea::Schedule, day, e,
              "Day " + Num(day) + ": element #" + Num(e) +
              (ChainDay[e] == day ? " closes a circular chain" : " is also in the chain of day " + Num(ChainDay[e])));
          break;
        }
        ChainDay[e] = day;
        const TItemInfo& r = Records[e];
        // The due day is tested for memorized elements only. One last repeated on day 100 with an
        // interval of 12 belongs in the chain of day 112 and is a fault in any other.
        if (r.Status != esMemorized)
          Fault(TFaultArea::Schedule, day, e, "Day " + Num(day) + ": " + StatusName(r.Status) + " element #" + Num(e) + " in the chain");
        else if (int32_t{r.LastRepetition} + r.Interval != day)
          Fault(TFaultArea::Schedule, day, e, "Day " + Num(day) + ": element #" + Num(e) + " is due on day " +
                           Num(int32_t{r.LastRepetition} + r.Interval));
        (r.ElementType == etItem ? items : topics)++;
      }
      // The tally includes elements just reported for status or due day, but stops where a walk
      // was broken off, so one bad link can bring a count fault as well.
      if (items != w.ScheduledItems || topics != w.ScheduledTopics)
        Fault(TFaultArea::Schedule, day, 0, "Day " + Num(day) + ": counts " + Num(w.ScheduledItems) + "/" + Num(w.ScheduledTopics) +
                         ", chain " + Num(items) + "/" + Num(topics));
    }
  }

  // The work of the days up to today against the outstanding counts; no work
  // before the first workload day.
  void CheckOutstandingCounts() {
    const int64_t days = Db.WorkloadFile.RecordCount();
    int64_t outstandingItems = 0, outstandingTopics = 0;
    const int32_t today = Db.GetToday();
    // Ends at today or at the last stored day, whichever comes first.
    for (int32_t day = 1; day <= days && day <= today; ++day) {
      const TWorkloadRecord w = Db.WorkloadFile.Read(day - 1);
      if (day < Db.DataRecord.FirstWorkloadDay && w.ScheduledItems + w.ScheduledTopics > 0)
        Fault(TFaultArea::Schedule, day, 0, "Day " + Num(day) + " holds work before the first workload day");
      // With a first workload day of 10 and today 12, days 10 to 12 are summed; work on day 9 is
      // reported above but stays out of the sum. The sums use the stored day counts, not the
      // chains.
      if (day >= Db.DataRecord.FirstWorkloadDay) {
        outstandingItems += w.ScheduledItems;
        outstandingTopics += w.ScheduledTopics;
      }
    }
    if (outstandingItems != Db.OutstandingItems || outstandingTopics != Db.OutstandingTopics)
      Fault(TFaultArea::Totals, 0, 0, "Outstanding " + Num(Db.OutstandingItems) + "/" + Num(Db.OutstandingTopics) +
                       ", scheduled up to today " + Num(outstandingItems) + "/" + Num(outstandingTopics));
  }

  // The pending queue against the element records.
  void CheckPendingQueue() {
    if (TQueue* q = Db.PendingQueue.get()) {
      for (int32_t i = 1; i <= q->Count(); ++i) {
        const int32_t e = q->GetItem(i);
        // Skips just this entry: unlike a chain, a queue can be read on past a bad number.
        if (e < 1 || e > Count) {
          Fault(TFaultArea::PendingQueue, 0, 0, "Pending queue names element #" + Num(e) + " beyond the records");
          continue;
        }
        // Testing for exactly 2 reports a repeated element once, however many more places it has.
        if (++PendingPlaces[e] == 2) Fault(TFaultArea::PendingQueue, 0, e, "Element #" + Num(e) + " stands twice in the pending queue");
        if (Records[e].Status != esPending)
          Fault(TFaultArea::PendingQueue, 0, e,
                std::string(StatusName(Records[e].Status)) + " element #" + Num(e) + " in the pending queue");
      }
    }
  }

  // The final drill against the element records.
  void CheckFinalDrill() {
    if (TQueue* q = Db.FinalDrillQueue.get()) {
      for (int32_t i = 1; i <= q->Count(); ++i) {
        const int32_t e = q->GetItem(i);
        // The range tests short-circuit before the record is indexed. An element number outside
        // the records is named in the text only, and the fault's element is 0.
        if (e < 1 || e > Count || Records[e].Status != esMemorized)
          Fault(TFaultArea::FinalDrill, 0, e >= 1 && e <= Count ? e : 0, "Final drill names element #" + Num(e) + " that is not memorized");
      }
    }
  }

  // The queues and counters of subset learning against the element records.
  void CheckSubsetLearning() {
    // Runs only when both queues exist.
    if (SubsetLearning.RepetitionQueue && SubsetLearning.NewQueue) {
      int64_t dueItems = 0, dueOthers = 0;
      for (int32_t i = 1; i <= SubsetLearning.RepetitionQueue->Count(); ++i) {
        const int32_t e = SubsetLearning.RepetitionQueue->GetItem(i);
        if (e < 1 || e > Count || Records[e].Status != esMemorized)
          Fault(TFaultArea::Subset, 0, e >= 1 && e <= Count ? e : 0, "Subset repetitions name element #" + Num(e) + " that is not memorized");
        else
          (Records[e].ElementType == etItem ? dueItems : dueOthers)++;
      }
      // Entries reported above were not tallied, so counters that include them disagree here too.
      if (dueItems != SubsetLearning.RepItemCounter || dueOthers != SubsetLearning.RepOtherCounter)
        Fault(TFaultArea::Subset, 0, 0, "Subset counters disagree with the subset's repetition queue");
      for (int32_t i = 1; i <= SubsetLearning.NewQueue->Count(); ++i) {
        const int32_t e = SubsetLearning.NewQueue->GetItem(i);
        if (e < 1 || e > Count || Records[e].Status != esPending)
          Fault(TFaultArea::Subset, 0, e >= 1 && e <= Count ? e : 0, "Subset new material names element #" + Num(e) + " that is not pending");
      }
    }
  }

  // Each record against the day chains and the pending queue.
  void CheckElementRecords() {
    // Relies on CheckDayChains and CheckPendingQueue having run: without their marks, memorized
    // elements would look unchained and pending ones unqueued.
    for (int32_t e = 1; e <= Count; ++e) {
      const TItemInfo& r = Records[e];
      if (r.Status == esDeleted) continue;
      if (r.Status == esMemorized) {
        // Elements behind a broken link were never reached by the walk, so they are reported here
        // as well.
        if (ChainDay[e] == 0) Fault(TFaultArea::Schedule, 0, e, "Memorized element #" + Num(e) + " is in no day chain");
      } else if (r.NextScheduled != 0) {
        Fault(TFaultArea::ElementRecord, 0, e, std::string(StatusName(r.Status)) + " element #" + Num(e) + " keeps a schedule link");
      }
      // Element 1 may be pending without a place in the queue.
      if (r.Status == esPending && e != 1 && PendingPlaces[e] == 0)
        Fault(TFaultArea::PendingQueue, 0, e, "Pending element #" + Num(e) + " is not in the pending queue");
    }
  }

  // The totals of the collection record against the element records.
  void CheckTotals() {
    const TElementTotals t = CountElementTotals(Records);
    const TDataRecord& d = Db.DataRecord;
    // Each comparison pairs a count with its share of items, so one fault covers a difference in
    // either.
    if (d.MemorizedElements != t.Memorized || d.MemorizedItems != t.MemorizedItems)
      Fault(TFaultArea::Totals, 0, 0, "Totals say " + Num(d.MemorizedElements) + " memorized (" + Num(d.MemorizedItems) +
                       " items), the records " + Num(t.Memorized) + " (" + Num(t.MemorizedItems) + ")");
    if (d.TotalElements != t.Elements || d.TotalItems != t.Items)
      Fault(TFaultArea::Totals, 0, 0, "Totals say " + Num(d.TotalElements) + " elements (" + Num(d.TotalItems) +
                       " items), the records " + Num(t.Elements) + " (" + Num(t.Items) + ")");
  }

  // The repetition histories against the element records; the repetitions of
  // each day are counted for the retention check.
  void CheckHistories() {
    for (int32_t e = 1; e <= Count; ++e) {
      const TItemInfo& r = Records[e];
      if (r.Status == esDeleted) continue;
      TElementHistory history;
      // Caught per element, so one unreadable history does not end the check. Its repetitions are
      // then missing from the retention counts, which can make days disagree there.
      try {
        Db.RepetitionHistory().ReadStoredChain(e, r.HistoryHead, history);
      } catch (const std::exception& ex) {
        Fault(TFaultArea::History, 0, e, "History of element #" + Num(e) + ": " + ex.what());
        continue;
      }
      // Only memorized items must have a history; an empty one is no fault for topics or pending
      // elements.
      if (r.Status == esMemorized && r.ElementType == etItem) {
        if (history.empty()) {
          Fault(TFaultArea::History, 0, e, "Memorized item #" + Num(e) + " has no repetition history");
        } else {
          const TRepetitionRecord& last = history.back();
          // A repetition moved by hand changes the record without a new
          // history record; the counts are compared while the record still
          // shows the last recorded repetition.
          if (last.Date == r.LastRepetition && (last.Repetition != r.Repetitions || last.Lapses != r.Lapses))
            Fault(TFaultArea::History, 0, e, "Item #" + Num(e) + ": history ends at repetition " + Num(last.Repetition) + "/" +
                             Num(last.Lapses) + ", the record says " + Num(r.Repetitions) + "/" + Num(r.Lapses));
        }
      }
      // Counts histories of any status but deleted. Repetitions of deleted elements are therefore
      // not explained by these counts, which matters when exact equality is asked for.
      Retention.Count(history);
    }
  }

  // The retention records against the repetitions the histories count.
  void CheckRetention(bool exact) {
    // Needs the counts gathered by CheckHistories.
    const std::filesystem::path infoFolder = Db.GetInfoFolder();
    CompareRetention(RetentionFileName, ReadRetention(infoFolder / RetentionFileName), Retention.Ret, exact, Faults);
    CompareRetention(BackRetentionFileName, ReadRetention(infoFolder / BackRetentionFileName), Retention.Back, exact,
                     Faults);
  }
};
}  // namespace

std::vector<std::string> FaultTexts(const std::vector<TConsistencyFault>& faults) {
  std::vector<std::string> texts;
  texts.reserve(faults.size());
  for (const TConsistencyFault& f : faults) texts.push_back(f.Text);
  return texts;
}

std::vector<std::string> CheckCollectionConsistency(TDatabase& db, const TConsistencyOptions& options) {
  return FaultTexts(FindConsistencyFaults(db, options));
}

std::vector<TConsistencyFault> FindConsistencyFaults(TDatabase& db, const TConsistencyOptions& options) {
  std::vector<TConsistencyFault> faults;
  // The list is declared outside the try block, so an exception adds one Unreadable fault to those
  // already found instead of losing them.
  try {
    // Both guards are constructed before the scan reads its records and live until the checks are
    // done.
    TElementInfoGuard info(db);
    TWorkloadGuard workload(db);
    TConsistencyScan scan(db, faults);
    scan.CheckDayChains();
    scan.CheckOutstandingCounts();
    scan.CheckPendingQueue();
    scan.CheckFinalDrill();
    scan.CheckSubsetLearning();
    scan.CheckElementRecords();
    scan.CheckTotals();
    CheckKnowledgeTree(db, faults);
    CheckRecordFiles(db, faults);
    // Retention is checked only along with the histories, since the expected counts come from
    // them; with History off, the Retention option has no effect.
    if (options.History) {
      scan.CheckHistories();
      if (options.Retention) scan.CheckRetention(options.ExactRetention);
    }
  } catch (const std::exception& e) {
    faults.push_back({TFaultArea::Unreadable, "", 0, 0, std::string("Cannot check the collection: ") + e.what()});
  }
  return faults;
}

}  // namespace kv
