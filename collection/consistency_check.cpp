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
void CompareRetention(const char* file, const std::vector<TRetentionRecord>& actual,
                      const std::map<int32_t, TRetentionCounts>& expected, bool exact, std::vector<std::string>& faults) {
  const TRetentionDaysAmiss amiss = RetentionDaysAmiss(actual, expected, exact);
  for (const int32_t day : amiss.Disagreeing)
    faults.push_back(std::string(file) + " of day " + Num(day) + " disagrees with the repetition history");
  for (const int32_t day : amiss.Unexplained)
    faults.push_back(std::string(file) + " counts repetitions on day " + Num(day) +
                     " that the history does not hold");
}

// What the checks share: the element records, read once, and what one check
// learns for the next (the day of each element's chain, its places in the
// pending queue).
struct TConsistencyScan {
  TDatabase& Db;
  int32_t Count = 0;
  std::vector<TItemInfo> Records;
  std::vector<int32_t> ChainDay;
  std::vector<int32_t> PendingPlaces;
  // Repetitions by day as the histories count them, for the retention records.
  TExpectedRetention Retention;
  std::vector<std::string>& Faults;

  TConsistencyScan(TDatabase& db, std::vector<std::string>& faults) : Db(db), Faults(faults) {
    Count = db.GetElementCount();
    Records.resize(static_cast<size_t>(Count) + 1);
    for (int32_t e = 1; e <= Count; ++e) Records[e] = db.ReadItemInfo(e);
    ChainDay.assign(static_cast<size_t>(Count) + 1, 0);
    PendingPlaces.assign(static_cast<size_t>(Count) + 1, 0);
  }

  // Each day chain against the element records it links and the day's counts.
  void CheckDayChains() {
    const int64_t days = Db.WorkloadFile.RecordCount();
    for (int32_t day = 1; day <= days; ++day) {
      const TWorkloadRecord w = Db.WorkloadFile.Read(day - 1);
      int64_t items = 0, topics = 0;
      for (int32_t e = w.FirstScheduled; e != 0; e = Records[e].NextScheduled) {
        if (e < 0 || e > Count) {
          Faults.push_back("Day " + Num(day) + ": chain names element #" + Num(e) + " beyond the records");
          break;
        }
        if (ChainDay[e] != 0) {
          Faults.push_back(
              "Day " + Num(day) + ": element #" + Num(e) +
              (ChainDay[e] == day ? " closes a circular chain" : " is also in the chain of day " + Num(ChainDay[e])));
          break;
        }
        ChainDay[e] = day;
        const TItemInfo& r = Records[e];
        if (r.Status != esMemorized)
          Faults.push_back("Day " + Num(day) + ": " + StatusName(r.Status) + " element #" + Num(e) + " in the chain");
        else if (int32_t{r.LastRepetition} + r.Interval != day)
          Faults.push_back("Day " + Num(day) + ": element #" + Num(e) + " is due on day " +
                           Num(int32_t{r.LastRepetition} + r.Interval));
        (r.ElementType == etItem ? items : topics)++;
      }
      if (items != w.ScheduledItems || topics != w.ScheduledTopics)
        Faults.push_back("Day " + Num(day) + ": counts " + Num(w.ScheduledItems) + "/" + Num(w.ScheduledTopics) +
                         ", chain " + Num(items) + "/" + Num(topics));
    }
  }

  // The work of the days up to today against the outstanding counts; no work
  // before the first workload day.
  void CheckOutstandingCounts() {
    const int64_t days = Db.WorkloadFile.RecordCount();
    int64_t outstandingItems = 0, outstandingTopics = 0;
    const int32_t today = Db.GetToday();
    for (int32_t day = 1; day <= days && day <= today; ++day) {
      const TWorkloadRecord w = Db.WorkloadFile.Read(day - 1);
      if (day < Db.DataRecord.FirstWorkloadDay && w.ScheduledItems + w.ScheduledTopics > 0)
        Faults.push_back("Day " + Num(day) + " holds work before the first workload day");
      if (day >= Db.DataRecord.FirstWorkloadDay) {
        outstandingItems += w.ScheduledItems;
        outstandingTopics += w.ScheduledTopics;
      }
    }
    if (outstandingItems != Db.OutstandingItems || outstandingTopics != Db.OutstandingTopics)
      Faults.push_back("Outstanding " + Num(Db.OutstandingItems) + "/" + Num(Db.OutstandingTopics) +
                       ", scheduled up to today " + Num(outstandingItems) + "/" + Num(outstandingTopics));
  }

  // The pending queue against the element records.
  void CheckPendingQueue() {
    if (TQueue* q = Db.PendingQueue.get()) {
      for (int32_t i = 1; i <= q->Count(); ++i) {
        const int32_t e = q->GetItem(i);
        if (e < 1 || e > Count) {
          Faults.push_back("Pending queue names element #" + Num(e) + " beyond the records");
          continue;
        }
        if (++PendingPlaces[e] == 2) Faults.push_back("Element #" + Num(e) + " stands twice in the pending queue");
        if (Records[e].Status != esPending)
          Faults.push_back(std::string(StatusName(Records[e].Status)) + " element #" + Num(e) +
                           " in the pending queue");
      }
    }
  }

  // The final drill against the element records.
  void CheckFinalDrill() {
    if (TQueue* q = Db.FinalDrillQueue.get()) {
      for (int32_t i = 1; i <= q->Count(); ++i) {
        const int32_t e = q->GetItem(i);
        if (e < 1 || e > Count || Records[e].Status != esMemorized)
          Faults.push_back("Final drill names element #" + Num(e) + " that is not memorized");
      }
    }
  }

  // The queues and counters of subset learning against the element records.
  void CheckSubsetLearning() {
    if (SubsetLearning.RepetitionQueue && SubsetLearning.NewQueue) {
      int64_t dueItems = 0, dueOthers = 0;
      for (int32_t i = 1; i <= SubsetLearning.RepetitionQueue->Count(); ++i) {
        const int32_t e = SubsetLearning.RepetitionQueue->GetItem(i);
        if (e < 1 || e > Count || Records[e].Status != esMemorized)
          Faults.push_back("Subset repetitions name element #" + Num(e) + " that is not memorized");
        else
          (Records[e].ElementType == etItem ? dueItems : dueOthers)++;
      }
      if (dueItems != SubsetLearning.RepItemCounter || dueOthers != SubsetLearning.RepOtherCounter)
        Faults.push_back("Subset counters disagree with the subset's repetition queue");
      for (int32_t i = 1; i <= SubsetLearning.NewQueue->Count(); ++i) {
        const int32_t e = SubsetLearning.NewQueue->GetItem(i);
        if (e < 1 || e > Count || Records[e].Status != esPending)
          Faults.push_back("Subset new material names element #" + Num(e) + " that is not pending");
      }
    }
  }

  // Each record against the day chains and the pending queue.
  void CheckElementRecords() {
    for (int32_t e = 1; e <= Count; ++e) {
      const TItemInfo& r = Records[e];
      if (r.Status == esDeleted) continue;
      if (r.Status == esMemorized) {
        if (ChainDay[e] == 0) Faults.push_back("Memorized element #" + Num(e) + " is in no day chain");
      } else if (r.NextScheduled != 0) {
        Faults.push_back(std::string(StatusName(r.Status)) + " element #" + Num(e) + " keeps a schedule link");
      }
      if (r.Status == esPending && e != 1 && PendingPlaces[e] == 0)
        Faults.push_back("Pending element #" + Num(e) + " is not in the pending queue");
    }
  }

  // The totals of the collection record against the element records.
  void CheckTotals() {
    const TElementTotals t = CountElementTotals(Records);
    const TDataRecord& d = Db.DataRecord;
    if (d.MemorizedElements != t.Memorized || d.MemorizedItems != t.MemorizedItems)
      Faults.push_back("Totals say " + Num(d.MemorizedElements) + " memorized (" + Num(d.MemorizedItems) +
                       " items), the records " + Num(t.Memorized) + " (" + Num(t.MemorizedItems) + ")");
    if (d.TotalElements != t.Elements || d.TotalItems != t.Items)
      Faults.push_back("Totals say " + Num(d.TotalElements) + " elements (" + Num(d.TotalItems) +
                       " items), the records " + Num(t.Elements) + " (" + Num(t.Items) + ")");
  }

  // The repetition histories against the element records; the repetitions of
  // each day are counted for the retention check.
  void CheckHistories() {
    for (int32_t e = 1; e <= Count; ++e) {
      const TItemInfo& r = Records[e];
      if (r.Status == esDeleted) continue;
      TElementHistory history;
      try {
        Db.RepetitionHistory().ReadStoredChain(e, r.HistoryHead, history);
      } catch (const std::exception& ex) {
        Faults.push_back("History of element #" + Num(e) + ": " + ex.what());
        continue;
      }
      if (r.Status == esMemorized && r.ElementType == etItem) {
        if (history.empty()) {
          Faults.push_back("Memorized item #" + Num(e) + " has no repetition history");
        } else {
          const TRepetitionRecord& last = history.back();
          // A repetition moved by hand changes the record without a new
          // history record; the counts are compared while the record still
          // shows the last recorded repetition.
          if (last.Date == r.LastRepetition && (last.Repetition != r.Repetitions || last.Lapses != r.Lapses))
            Faults.push_back("Item #" + Num(e) + ": history ends at repetition " + Num(last.Repetition) + "/" +
                             Num(last.Lapses) + ", the record says " + Num(r.Repetitions) + "/" + Num(r.Lapses));
        }
      }
      Retention.Count(history);
    }
  }

  // The retention records against the repetitions the histories count.
  void CheckRetention(bool exact) {
    const std::filesystem::path infoFolder = Db.GetInfoFolder();
    CompareRetention(RetentionFileName, ReadRetention(infoFolder / RetentionFileName), Retention.Ret, exact, Faults);
    CompareRetention(BackRetentionFileName, ReadRetention(infoFolder / BackRetentionFileName), Retention.Back, exact,
                     Faults);
  }
};
}  // namespace

std::vector<std::string> CheckCollectionConsistency(TDatabase& db, const TConsistencyOptions& options) {
  std::vector<std::string> faults;
  try {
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
    if (options.History) {
      scan.CheckHistories();
      if (options.Retention) scan.CheckRetention(options.ExactRetention);
    }
  } catch (const std::exception& e) {
    faults.push_back(std::string("Cannot check the collection: ") + e.what());
  }
  return faults;
}

}  // namespace kv
