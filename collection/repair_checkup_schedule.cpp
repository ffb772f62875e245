// The basic checkup of the repair, third part: every day's schedule chain is
// rebuilt from the element records, the pending queue cleaned, and elements
// that are in neither queued or scheduled. The collection's memorized
// counts, burdens, averages and distributions are counted up again as the
// chains are rebuilt; a cancel or a failure puts back what was kept.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unordered_set>

#include "collection/file_guard.h"
#include "collection/repair_database.h"
#include "collection/session_journal.h"
#include "collection/workload_guard.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
// Calls write(first, count) for runs of the changed indexes (ascending):
// a run spans less than a block, the unchanged records in it written again
// as they are.
template <class Write>
void WriteRuns(const std::vector<size_t>& changed, Write write) {
  for (size_t i = 0; i < changed.size();) {
    size_t j = i;
    while (j + 1 < changed.size() && changed[j + 1] - changed[i] < static_cast<size_t>(RepairRecordBlock)) ++j;
    write(changed[i], changed[j] - changed[i] + 1);
    i = j + 1;
  }
}

// The schedule as the rebuild holds it in memory: the element records and
// days as it leaves them, and what they were found to link.
struct TScheduleImage {
  std::vector<TItemInfo> Records;        // by element number - 1
  std::vector<int32_t> FoundNext;        // each record's link as read
  std::vector<TWorkloadRecord> Days;     // by day - 1
  std::vector<TWorkloadRecord> FoundDays;
};

// Puts a checked entry of the day at the head of the day's rebuilt chain,
// counting it as scheduling an element does.
void LinkAtHead(TDatabase& db, int32_t element, TItemInfo& r, int32_t day, TWorkloadRecord& w) {
  try {
    if (day < 1 || day > 65535) throw std::range_error("Day " + Num(day) + " out of range");
    if (r.Status != esMemorized)
      throw std::logic_error(std::string(StatusName(r.Status)) + " elements are not scheduled");
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot schedule item " + Num(element) + " on day " + Num(day), e);
    return;
  }
  r.NextScheduled = w.FirstScheduled;
  w.FirstScheduled = element;
  db.CountOnDay(w, r, +1);
  db.UpdateLearningParameters(r, +1, TDatabase::TDayCount::Counted);
  if (day <= db.GetToday()) {
    if (r.ElementType == etItem)
      ++db.OutstandingItems;
    else
      ++db.OutstandingTopics;
  }
  if (day < db.DataRecord.FirstWorkloadDay) db.DataRecord.FirstWorkloadDay = static_cast<uint16_t>(day);
}

// Writes what the rebuild changed. Every changed day and element goes to
// the session journal before any of them reaches its file, so a kill at any
// point is set right at the next opening; then the element records, then
// the days, each in runs of neighbouring records.
void WriteSchedule(TDatabase& db, const TScheduleImage& image) {
  std::vector<size_t> days, elements;
  for (size_t i = 0; i < image.Days.size(); ++i)
    if (std::memcmp(&image.Days[i], &image.FoundDays[i], sizeof(TWorkloadRecord)) != 0) days.push_back(i);
  for (size_t i = 0; i < image.Records.size(); ++i)
    if (image.Records[i].NextScheduled != image.FoundNext[i]) elements.push_back(i);
  if (days.empty() && elements.empty()) return;
  db.CheckWriteAccess(TWriteKind::Learning);
  if (TSessionJournal* journal = SessionJournalOf(db)) {
    if (!db.ElementInfoFile.Writable()) throw TFileError("write read-only file", db.ElementInfoFile.Path(), 0);
    for (size_t i : days) journal->NoteDayWrite(db, static_cast<int32_t>(i) + 1);
    for (size_t i : elements) {
      TItemInfo before = image.Records[i];
      before.NextScheduled = image.FoundNext[i];
      journal->NoteRecordWrite(db, static_cast<int32_t>(i) + 1, &before, image.Records[i]);
    }
  }
  WriteRuns(elements, [&](size_t first, size_t count) {
    db.ElementInfoFile.WriteRange(static_cast<int64_t>(first), static_cast<int64_t>(count),
                                  image.Records.data() + first);
  });
  WriteRuns(days, [&](size_t first, size_t count) {
    db.WorkloadFile.WriteRange(static_cast<int64_t>(first), static_cast<int64_t>(count), image.Days.data() + first);
  });
}

}  // namespace

TRDatabase::TKeptTotals TRDatabase::KeepTotals() const {
  const TDataRecord& r = DataRecord;
  return {r.MemorizedElements,     r.MemorizedItems,   r.ItemBurden,      r.TopicBurden,
          r.AverageRepetitions,    r.AverageLapses,    r.AverageInterval, r.AverageLastRepetition,
          r.AverageAFactor,        r.AverageForgettingIndex};
}

void TRDatabase::RestoreTotals(const TKeptTotals& k) {
  TDataRecord& r = DataRecord;
  r.MemorizedElements = k.MemorizedElements;
  r.MemorizedItems = k.MemorizedItems;
  r.ItemBurden = k.ItemBurden;
  r.TopicBurden = k.TopicBurden;
  r.AverageRepetitions = k.AverageRepetitions;
  r.AverageLapses = k.AverageLapses;
  r.AverageInterval = k.AverageInterval;
  r.AverageLastRepetition = k.AverageLastRepetition;
  r.AverageAFactor = k.AverageAFactor;
  r.AverageForgettingIndex = k.AverageForgettingIndex;
}

void TRDatabase::RecoverSchedule() {
  totalsKept_ = false;
  try {
    TWorkloadGuard workload(*this);
    VerifySchedule();
    if (!Cancelled) VerifyPendingQueue();
    if (!Cancelled) ScheduleUnscheduled();
  } catch (const std::exception& e) {
    // Nothing half-counted stays: the totals and distributions go back to
    // what they were before the rebuild, and the rest of the step is skipped.
    if (totalsKept_) RestoreTotals(keptTotals_);
    RestoreDistributions();
    ShowExceptionError("Error recovering the schedule", e);
  }
}

void TRDatabase::VerifySchedule() {
  keptTotals_ = KeepTotals();
  totalsKept_ = true;
  const TReal48 zero = DoubleToReal48(0);
  for (TReal48* f : {&DataRecord.ItemBurden, &DataRecord.TopicBurden, &DataRecord.AverageRepetitions,
                     &DataRecord.AverageLapses, &DataRecord.AverageInterval, &DataRecord.AverageLastRepetition,
                     &DataRecord.AverageAFactor, &DataRecord.AverageForgettingIndex})
    *f = zero;
  if (Progress != nullptr) Progress->AddMessage("Verifying repetition schedule (Workload.dat and ElInfo.dat)", false);
  TElementInfoGuard info(*this);
  TWorkloadGuard workload(*this);
  const std::string nl = RepairNewLine;

  if (DataRecord.FirstWorkloadDay == 0) DataRecord.FirstWorkloadDay = 1;
  const int64_t records = WorkloadFile.RecordCount();
  if (records < DataRecord.FirstWorkloadDay - 1) {
    ReportError("Wrong Last Day value: " + Num(DataRecord.FirstWorkloadDay) + nl +
                "Furthest day recorded in Workload.dat is " + Num(records));
    DataRecord.FirstWorkloadDay = static_cast<uint16_t>(std::clamp(GetToday(), 1, 65535));
  }
  for (int32_t d = 1; d < DataRecord.FirstWorkloadDay && d <= records; ++d) {
    ++ProgressDone;
    const TWorkloadRecord w = WorkloadFile.Read(d - 1);
    if (w.ScheduledItems + w.ScheduledTopics > 0 || w.FirstScheduled >= 1) {
      ReportError("Non-zero burden before last repetition date" + nl + "Date: " + DayToString(d) + nl +
                  "Last: " + DayToString(DataRecord.FirstWorkloadDay) + nl +
                  "Elements: " + Num(w.ScheduledItems + w.ScheduledTopics));
      DataRecord.FirstWorkloadDay = static_cast<uint16_t>(d);
      break;
    }
  }
  const int64_t days = WorkloadFile.RecordCount();
  DataRecord.MemorizedElements = 0;
  DataRecord.MemorizedItems = 0;

  // The schedule is rebuilt in memory: the element records and the days
  // read in large blocks, the chains walked and linked anew here, and what
  // changed written once at the end.
  TScheduleImage image;
  image.Records.resize(static_cast<size_t>(std::min<int64_t>(ElementCount, ElementInfoFile.RecordCount())));
  const int64_t loaded = static_cast<int64_t>(image.Records.size());
  for (int64_t i = 0; i < loaded; i += RepairRecordBlock)
    ElementInfoFile.ReadRange(i, std::min(RepairRecordBlock, loaded - i), image.Records.data() + i);
  image.FoundNext.resize(image.Records.size());
  for (size_t i = 0; i < image.Records.size(); ++i) image.FoundNext[i] = image.Records[i].NextScheduled;
  image.Days.resize(static_cast<size_t>(days));
  if (days > 0) WorkloadFile.ReadRange(0, days, image.Days.data());
  image.FoundDays = image.Days;
  auto recordOf = [&](int32_t e) -> TItemInfo& {
    if (e < 1 || e > loaded) throw std::out_of_range("No element #" + Num(e));
    return image.Records[static_cast<size_t>(e) - 1];
  };

  std::vector<int32_t> chain;  // the day's entries: e valid, -e not
  std::unordered_set<int32_t> seen;
  for (int64_t d = std::max<int32_t>(DataRecord.FirstWorkloadDay, 1); d <= days; ++d) {
    ++ProgressDone;
    if (ProgressDone % 2 == 0 && PollCancel()) break;
    const int32_t day = static_cast<int32_t>(d);
    TWorkloadRecord& w = image.Days[static_cast<size_t>(d) - 1];
    int32_t foundItems = 0, foundTopics = 0;
    chain.clear();
    seen.clear();
    for (int32_t e = w.FirstScheduled; e >= 1;) {
      if (static_cast<uint32_t>(e) > ElementCount) {
        ReportError("Wrong item number in the schedule on " + DayToString(day) + ": " + Num(e));
        break;
      }
      const TItemInfo& r = recordOf(e);
      bool valid = true;
      if (!TestFlag(e, efMemorized)) {
        ReportError("Unmemorized item #" + Num(e) + " in the schedule");
        valid = false;
      } else if (r.LastRepetition + r.Interval != day) {
        ReportError("Wrong repetition date" + nl + "Item:          " + Num(e) + nl +
                    "Date expected: " + DayToString(r.LastRepetition + r.Interval) + nl +
                    "Date found:    " + DayToString(day));
        valid = false;
      } else if (TestFlag(e, efScheduled)) {
        ReportError("Item #" + Num(e) + " is scheduled again on " + DayToString(day));
        valid = false;
      }
      if (valid) {
        if (r.ElementType == etItem)
          ++foundItems;
        else
          ++foundTopics;
        SetFlag(e, efScheduled);
      } else if (seen.count(e) != 0) {
        ReportError("Circular schedule detected on " + DayToString(day));
        break;
      }
      seen.insert(e);
      chain.push_back(valid ? e : -e);
      e = r.NextScheduled;
    }
    if (w.ScheduledItems != foundItems)
      ReportError("Wrong number of items scheduled on " + DayToString(day) + nl + "Expected: " +
                  Num(w.ScheduledItems) + nl + "Found:    " + Num(foundItems));
    if (w.ScheduledTopics != foundTopics)
      ReportError("Wrong number of topics scheduled on " + DayToString(day) + nl + "Expected: " +
                  Num(w.ScheduledTopics) + nl + "Found:    " + Num(foundTopics));
    w = TWorkloadRecord{};
    // Each entry goes to the head of the day: from the last entry back, the
    // chain keeps its order without the invalid entries.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if (*it <= 0) continue;
      LinkAtHead(*this, *it, recordOf(*it), day, w);
      ++ProgressDone;
    }
  }
  WriteSchedule(*this, image);
  if (!Cancelled && static_cast<int64_t>(MemorizedFound) != DataRecord.MemorizedElements)
    ReportError("Unexpected number of items in the repetition schedule" + nl + "Expected: " + Num(MemorizedFound) +
                nl + "Found:    " + Num(DataRecord.MemorizedElements));
  if (Cancelled) {
    RestoreTotals(keptTotals_);
    return;
  }
  const TKeptTotals& k = keptTotals_;
  const TDataRecord& r = DataRecord;
  const std::pair<const char*, std::pair<const TReal48*, const TReal48*>> corrections[] = {
      {"Item Burden", {&r.ItemBurden, &k.ItemBurden}},
      {"Topic Burden", {&r.TopicBurden, &k.TopicBurden}},
      {"Avg Reps", {&r.AverageRepetitions, &k.AverageRepetitions}},
      {"Avg Laps", {&r.AverageLapses, &k.AverageLapses}},
      {"Avg Interval", {&r.AverageInterval, &k.AverageInterval}},
      {"Avg Last Rep", {&r.AverageLastRepetition, &k.AverageLastRepetition}},
      {"Avg A-Factor", {&r.AverageAFactor, &k.AverageAFactor}},
      {"Avg FI", {&r.AverageForgettingIndex, &k.AverageForgettingIndex}},
  };
  for (const auto& [name, values] : corrections)
    ReportCorrection(name, Real48ToDouble(*values.first), Real48ToDouble(*values.second));
}

void TRDatabase::ReportCorrection(const std::string& name, double newValue, double oldValue) {
  if (newValue == oldValue) return;
  const int decimals = DebugMode ? 5 : 4;
  char newText[64], oldText[64];
  std::snprintf(newText, sizeof newText, "%.*f", decimals, newValue);
  std::snprintf(oldText, sizeof oldText, "%.*f", decimals, oldValue);
  if (std::string(newText) == oldText) return;
  ReportError(name + " has been corrected from " + oldText + " to " + newText);
}

void TRDatabase::VerifyPendingQueue() {
  if (Progress != nullptr) Progress->AddMessage("Verifying pending queue (intact.dat)", false);
  try {
    if (!PendingQueue) return;
    TElementInfoGuard info(*this);
    TQueue& queue = *PendingQueue;
    std::vector<int32_t> kept, removed;
    kept.reserve(static_cast<size_t>(queue.Count()));
    for (int32_t i = 1; i <= queue.Count(); ++i) {
      ++ProgressDone;
      if (i % 30 == 0 && Progress != nullptr) Progress->ShowDone(ProgressDone);
      const int32_t e = queue.GetItem(i);
      if (e < 1 || static_cast<uint32_t>(e) > ElementCount) {
        ReportError("Wrong item number in the pending queue: " + Num(e));
        removed.push_back(e);
        continue;
      }
      if (TestFlag(e, efQueued)) {
        // Listed twice: the first place stands.
        removed.push_back(e);
        continue;
      }
      if (!TestFlag(e, efPending)) {
        TItemInfo r = ReadItemInfo(e);
        if (r.Status == esDismissed) {
          r.Status = esPending;
          WriteItemInfo(e, r);
          if (DismissedFound > 0) --DismissedFound;
          ElementFlags[e - 1] = (ElementFlags[e - 1] & ~efDismissed) | efPending;
        } else if (r.Status != esPending) {
          ReportError("Deleted/Memorized element #" + Num(e) + " in the pending queue");
          removed.push_back(e);
          continue;
        }
      }
      // Only what stays in the queue counts as queued.
      SetFlag(e, efQueued);
      kept.push_back(e);
    }
    VerifyFinalDrill();
    if (removed.empty()) return;
    ReportError(Num(removed.size()) + " wrong elements in the pending queue");
    for (int32_t e : removed) ReportError("Removing element #" + Num(e) + " from the pending queue");
    queue.SetCount(static_cast<int32_t>(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i) queue.SetItem(static_cast<int32_t>(i) + 1, kept[i]);
    queue.SaveIfAuto();
  } catch (const std::exception& e) {
    ShowExceptionError("Error verifying pending queue", e);
  }
}

void TRDatabase::VerifyFinalDrill() {
  if (!FinalDrillQueue) return;
  // Only memorized elements are drilled: an element the element check reset
  // to pending leaves the drill.
  TQueue& drill = *FinalDrillQueue;
  std::vector<int32_t> kept;
  for (int32_t i = 1; i <= drill.Count(); ++i) {
    const int32_t e = drill.GetItem(i);
    if (TestFlag(e, efMemorized)) {
      kept.push_back(e);
      continue;
    }
    ReportError("Removing element #" + Num(e) + " from the final drill queue");
  }
  if (kept.size() == static_cast<size_t>(drill.Count())) return;
  drill.SetCount(static_cast<int32_t>(kept.size()));
  for (size_t i = 0; i < kept.size(); ++i) drill.SetItem(static_cast<int32_t>(i) + 1, kept[i]);
  drill.SaveIfAuto();
}

void TRDatabase::ScheduleUnscheduled() {
  if (Progress != nullptr) Progress->AddMessage("Looking for unscheduled elements", false);
  try {
    TElementInfoGuard info(*this);
    std::vector<int32_t> appended;
    for (uint32_t n = 1; n <= ElementCount; ++n) {
      ++ProgressDone;
      if (n % 300 == 0 && Progress != nullptr) Progress->ShowDone(ProgressDone);
      if (TestFlag(n, efScheduled | efQueued)) continue;
      const int32_t e = static_cast<int32_t>(n);
      TItemInfo r = ReadItemInfo(e);
      if (r.Status == esPending) {
        ReportError("Adding item #" + Num(n) + " to pending queue");
        appended.push_back(e);
        SetFlag(n, efQueued);
      } else if (r.Status == esMemorized) {
        int32_t d = r.LastRepetition + r.Interval;
        if (d <= 0) {
          d = 1;
          r.Interval = static_cast<uint16_t>(1 - r.LastRepetition);
          WriteItemInfo(e, r);
        }
        ReportError("Scheduling item #" + Num(n) + " on " + DayToString(d));
        ScheduleElement(e, d);
        SetFlag(n, efScheduled);
      }
    }
    if (!appended.empty() && PendingQueue) {
      TQueue& queue = *PendingQueue;
      const int32_t start = queue.Count();
      queue.SetCount(start + static_cast<int32_t>(appended.size()));
      for (size_t i = 0; i < appended.size(); ++i) queue.SetItem(start + static_cast<int32_t>(i) + 1, appended[i]);
      queue.SaveIfAuto();
    }
    DataRecord.TotalElements =
        static_cast<int32_t>(DismissedFound) + (PendingQueue ? PendingQueue->Count() : 0) + DataRecord.MemorizedElements;
  } catch (const std::exception& e) {
    ShowExceptionError("Error scheduling unscheduled elements", e);
  }
}

}  // namespace kv
