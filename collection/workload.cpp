// The day schedule: info/workload.dat, the day chains through the element
// records, outstanding counts and the serving order of outstanding work.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/session_journal.h"
#include "collection/workload_guard.h"
#include "foundation/conversions.h"
#include "foundation/day_numbers.h"
#include "foundation/element_window_services.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/stepwise_change.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
int32_t DueDay(const TItemInfo& r) { return int32_t{r.LastRepetition} + int32_t{r.Interval}; }

void CheckDay(int32_t day) {
  if (day < 1 || day > 65535) throw std::range_error("Day " + Num(day) + " out of range");
}

// Adds delta to a 16-bit count; a count never goes below 0 or past 65535.
uint16_t AddToCount(uint16_t count, int delta, const char* what) {
  int32_t v = int32_t{count} + delta;
  if (v < 0 || v > 65535) throw std::range_error(std::string("Wrong count of ") + what);
  return static_cast<uint16_t>(v);
}

// The one writer of day records, which are learning data.
void WriteDay(TDatabase& db, int32_t day, const TWorkloadRecord& w) {
  db.CheckWriteAccess(TWriteKind::Learning);
  if (TSessionJournal* journal = SessionJournalOf(db)) journal->NoteDayWrite(db, day);
  db.WorkloadFile.Write(day - 1, w);
}
}  // namespace

// ---- element records of the learning process ----------------------------------

TItemInfo TDatabase::ReadItemInfo(int32_t element) {
  TElementInfoGuard guard(*this);
  if (element < 1 || element > ElementInfoFile.RecordCount()) throw std::out_of_range("No element #" + Num(element));
  return ElementInfoFile.Read(element - 1);
}

namespace {
// What a change of an element record needs: a record added, deleted or
// brought back, or a new type, title, component data, comment or template,
// changes the collection's content; the rest is learning data.
TWriteKind KindOfChange(const TItemInfo& before, const TItemInfo& after) {
  const bool content = (before.Status == esDeleted) != (after.Status == esDeleted) ||
                       before.ElementType != after.ElementType || before.Title != after.Title ||
                       before.ComponentPosition != after.ComponentPosition ||
                       before.ComponentSize != after.ComponentSize || before.Comment != after.Comment ||
                       before.Template != after.Template;
  return content ? TWriteKind::Content : TWriteKind::Learning;
}
}  // namespace

void TDatabase::WriteItemInfo(int32_t element, const TItemInfo& info) {
  TElementInfoGuard guard(*this);
  const int64_t count = ElementInfoFile.RecordCount();
  if (element < 1 || element > count + 1) throw std::out_of_range("No element #" + Num(element));
  // Full access writes anything; below it the change decides.
  const bool checked = !MayWrite(TWriteKind::Content);
  TSessionJournal* journal = SessionJournalOf(*this);
  if (!checked && !journal) {
    ElementInfoFile.Write(element - 1, info);
    return;
  }
  const std::optional<TItemInfo> before =
      element <= count ? std::optional<TItemInfo>(ElementInfoFile.Read(element - 1)) : std::nullopt;
  if (checked) CheckWriteAccess(before ? KindOfChange(*before, info) : TWriteKind::Content);
  // The session's journal lists the element before its record changes; a
  // write the file refuses is not listed.
  if (journal) {
    if (!ElementInfoFile.Writable()) throw TFileError("write read-only file", ElementInfoFile.Path(), 0);
    journal->NoteRecordWrite(*this, element, before ? &*before : nullptr, info);
  }
  ElementInfoFile.Write(element - 1, info);
}

// ---- the file ------------------------------------------------------------------------

void TDatabase::CreateWorkloadFile() {
  try {
    std::error_code ec;
    std::filesystem::create_directories(GetInfoFolder(), ec);
    // A file held open is made anew through its own handle, which stays open.
    TRecordFile<TWorkloadRecord> own;
    TRecordFile<TWorkloadRecord>& f = WorkloadOpen ? WorkloadFile : own;
    f.Create(CollectionFile("info\\workload.dat"));
    if (!WorkloadOpen) f.Close();
  } catch (const std::exception& e) {
    ShowFatalError("Cannot create Workload.dat file", e);
  }
}

void TDatabase::OpenWorkloadFile(bool& openedHere) {
  OpenNested(
      WorkloadFile, WorkloadOpen, openedHere, [this] { return CollectionFile("info\\workload.dat"); },
      [](const std::string& path, const std::exception& e) { ShowFatalError("Cannot open file: " + path, e); });
}

void TDatabase::CloseWorkloadFile(bool openedHere) {
  CloseNested(WorkloadFile, WorkloadOpen, openedHere,
              [](const std::exception&) { ShowError("Cannot close Workload.dat"); });
}

// ---- day counts ------------------------------------------------------------------------

int32_t TDatabase::GetWorkload(int32_t day, int32_t& items, int32_t& topics) {
  items = topics = 0;
  try {
    TWorkloadGuard guard(*this);
    if (day < 1 || day > WorkloadFile.RecordCount()) return -1;
    TWorkloadRecord w = WorkloadFile.Read(day - 1);
    items = w.ScheduledItems;
    topics = w.ScheduledTopics;
    return items + topics;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine workload for day " + Num(day), e);
    return -1;
  }
}

void TDatabase::UpdateWorkloadCounts(const TItemInfo& info, int8_t delta) {
  const int32_t day = DueDay(info);
  try {
    TWorkloadGuard guard(*this);
    CheckDay(day);
    if (day > WorkloadFile.RecordCount()) throw std::out_of_range("Day beyond the workload file");
    TWorkloadRecord w = WorkloadFile.Read(day - 1);
    if (CountOnDay(w, info, delta)) WriteDay(*this, day, w);
  } catch (const std::exception& e) {
    // A step of a change: a refused write stops it.
    StepFailed("Cannot upldate workload statistics for day " + Num(day), e);
  }
}

bool TDatabase::CountOnDay(TWorkloadRecord& w, const TItemInfo& info, int8_t delta) {
  try {
    if (info.ElementType == etItem)
      w.ScheduledItems = AddToCount(w.ScheduledItems, delta, "items");
    else
      w.ScheduledTopics = AddToCount(w.ScheduledTopics, delta, "topics");
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot upldate workload statistics for day " + Num(DueDay(info)), e);
    return false;
  }
}

int32_t TDatabase::CountOutstanding(int32_t& items, int32_t& topics) {
  items = topics = 0;
  try {
    TWorkloadGuard guard(*this);
    // The days from the first with work to today, read a block at a time:
    // a read a day was most of the system calls of an opening.
    const int64_t first = std::max<int64_t>(DataRecord.FirstWorkloadDay, 1);
    const int64_t last = std::min<int64_t>(GetToday(), WorkloadFile.RecordCount());
    constexpr int64_t kBlock = 512;
    std::array<TWorkloadRecord, kBlock> days;
    for (int64_t day = first; day <= last; day += kBlock) {
      const int64_t n = std::min(kBlock, last - day + 1);
      WorkloadFile.ReadRange(day - 1, n, days.data());
      for (int64_t k = 0; k < n; ++k) {
        items += days[static_cast<size_t>(k)].ScheduledItems;
        topics += days[static_cast<size_t>(k)].ScheduledTopics;
      }
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error counting outstanding items", e);
  }
  return items + topics;
}

int32_t TDatabase::GetOutstandingCount(bool withPreview) {
  int64_t sum = int64_t{OutstandingItems} + OutstandingTopics;
  if (!withPreview) return static_cast<int32_t>(sum);
  int64_t corrected = sum + GradingPreview.PreviewItemCorrection + GradingPreview.PreviewTopicCorrection;
  if (corrected < 0 || corrected > INT32_MAX) {
    ShowError("Error updating Outstanding parameter");
    return static_cast<int32_t>(sum);
  }
  return static_cast<int32_t>(corrected);
}

bool TDatabase::IsOutstanding(int32_t element) {
  try {
    TItemInfo r = ReadItemInfo(element);
    return r.Status == esMemorized && DueDay(r) <= GetToday();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot determine the outstanding status of " + ElementCaption(element), e);
    return false;
  }
}

// ---- scheduling ---------------------------------------------------------------------------

void TDatabase::ScheduleElement(int32_t element, int32_t day) {
  TItemInfo r;
  try {
    r = ReadItemInfo(element);
  } catch (const std::exception& e) {
    StepFailed("Cannot schedule item " + Num(element) + " on day " + Num(day), e);
    return;
  }
  ScheduleRecord(element, r, day);
}

void TDatabase::ScheduleRecord(int32_t element, TItemInfo r, int32_t day) {
  TSessionJournal* journal = nullptr;
  try {
    CheckDay(day);
    TWorkloadGuard workload(*this);
    TElementInfoGuard info(*this);
    if (r.Status != esMemorized)
      throw std::logic_error(std::string(StatusName(r.Status)) + " elements are not scheduled");
    const TWorkloadRecord zero{};
    while (WorkloadFile.RecordCount() < day) WriteDay(*this, static_cast<int32_t>(WorkloadFile.RecordCount()) + 1, zero);
    TWorkloadRecord w = WorkloadFile.Read(day - 1);
    if (DueDay(r) != day) {
      const int32_t interval = day - r.LastRepetition;
      ShowError("Repetition date vs. interval discrepancy!\r\nChanging interval from: " + Num(r.Interval) +
                "\r\nTo: " + Num(interval) + " days\r\nElement=" + Num(element));
      if (interval < 0 || interval > 65535) throw std::range_error("Interval out of range");
      r.Interval = static_cast<uint16_t>(interval);
    }
    const int32_t formerHead = w.FirstScheduled;
    r.NextScheduled = formerHead;
    // The day's note goes to the journal with the element's, in one write.
    journal = SessionJournalOf(*this);
    if (journal) journal->NoteDayWriteWithNext(*this, day);
    WriteItemInfo(element, r);
    // The new head and the day's count in one write.
    w.FirstScheduled = element;
    CountOnDay(w, r, +1);
    WriteDay(*this, day, w);
    DayChains.LinkedAtHead(day, element, formerHead);
    UpdateLearningParameters(r, +1, TDayCount::Counted);
    if (day <= GetToday()) {
      if (r.ElementType == etItem)
        ++OutstandingItems;
      else
        ++OutstandingTopics;
    }
    if (day < DataRecord.FirstWorkloadDay) DataRecord.FirstWorkloadDay = static_cast<uint16_t>(day);
  } catch (const std::exception& e) {
    // A day's note that waited for writes that failed is not written for it.
    if (journal) journal->DropWaitingDay();
    StepFailed("Cannot schedule item " + Num(element) + " on day " + Num(day), e);
  }
}

void TDatabase::RemoveFromSchedule(int32_t element, TOwnLink own) {
  try {
    TWorkloadGuard workload(*this);
    TElementInfoGuard info(*this);
    TItemInfo r = ReadItemInfo(element);
    int32_t day = DueDay(r);
    if (day <= GetToday()) {
      if (r.ElementType == etItem) {
        if (OutstandingItems > 0) --OutstandingItems;
      } else if (OutstandingTopics > 0) {
        --OutstandingTopics;
      }
    }
    RemoveFromSubsetLearning(element, r.ElementType);
    if (day <= 0) day = 1;
    switch (RemoveFromDaySchedule(day, element, own)) {
      case TChainRemoval::Unlinked:
      case TChainRemoval::Failed:
        break;
      case TChainRemoval::NotReached:
        // A chain cut before the element (a write lost before a recovery):
        // the element still leaves its day's count and the totals, which
        // the caller counts it in again where it goes next; only the cut
        // is left to the repair.
        if (r.Status != esMemorized) break;
        if (DueDay(r) == day) {
          TWorkloadRecord w = WorkloadFile.Read(day - 1);
          if ((r.ElementType == etItem ? w.ScheduledItems : w.ScheduledTopics) > 0 && CountOnDay(w, r, -1))
            WriteDay(*this, day, w);
        }
        UpdateLearningParameters(r, -1, TDayCount::Counted);
        break;
    }
  } catch (const std::exception& e) {
    StepFailed("Cannot remove item " + Num(element) + " from schedule", e);
  }
}

TDatabase::TChainRemoval TDatabase::RemoveFromDaySchedule(int32_t day, int32_t element, TOwnLink own) {
  try {
    TWorkloadGuard workload(*this);
    TElementInfoGuard info(*this);
    CheckDay(day);
    if (day > WorkloadFile.RecordCount()) throw std::out_of_range("Day beyond the workload file");
    TWorkloadRecord w = WorkloadFile.Read(day - 1);
    const int32_t count = int32_t{w.ScheduledItems} + w.ScheduledTopics;
    // A head that the day's counts do not know of still leaves the chain:
    // kept, it would be found again and again.
    if (count == 0 && w.FirstScheduled != element) {
      ShowError("No elements found scheduled on day " + DayToString(day));
      return TChainRemoval::NotReached;
    }
    TItemInfo previousRecord{};
    int32_t previous = DayChains.Active() ? NotedPredecessor(day, element, w, previousRecord) : -1;
    if (previous < 0) {
      previous = 0;
      int32_t current = w.FirstScheduled, looked = 0;
      while (current != element) {
        if (current == 0) {
          ReportDamageMet("Missing element in the repetition schedule on " + DayToString(day) +
                    "\r\nNot found: " + ElementCaption(element) + "\r\nRun File > Repair collection (Ctrl+F12)");
          return TChainRemoval::NotReached;
        }
        ++looked;
        if (count < looked / 2) {
          ReportDamageMet("Circular queue of outstanding items\r\nDay=" + Num(day) + "\r\nElement=" + Num(current) +
                    "\r\nQueue length=" + Num(count) + "\r\nElements searched: " + Num(looked) +
                    "\r\n\r\nUse File > Repair collection (Ctrl+F12)!!!");
          return TChainRemoval::NotReached;
        }
        previousRecord = ReadItemInfo(current);
        previous = current;
        current = previousRecord.NextScheduled;
      }
    }
    TItemInfo r = ReadItemInfo(element);
    const int32_t successor = r.NextScheduled;
    // A memorized element counted on this day (its due day) leaves the
    // day's count here, with the head when it is the head; any other
    // element's count is its due day's, left to UpdateLearningParameters.
    const bool countedHere = r.Status == esMemorized && DueDay(r) == day;
    const TDayCount counted = countedHere ? TDayCount::Counted : TDayCount::Update;
    // The chain passes the element by, then the day lets go of its count,
    // then the element lets go of the rest: a crash between the writes
    // leaves the chain whole, and each write refused throws on to the
    // change, which stops there (the day is in the session's journal before
    // its write, so the opening recounts it from the chain).
    if (previous != 0) {
      previousRecord.NextScheduled = successor;
      WriteItemInfo(previous, previousRecord);
      if (countedHere && CountOnDay(w, r, -1)) WriteDay(*this, day, w);
    } else {
      w.FirstScheduled = successor;
      if (countedHere) CountOnDay(w, r, -1);
      WriteDay(*this, day, w);
    }
    switch (own) {
      case TOwnLink::Cleared:
        r.NextScheduled = 0;
        WriteItemInfo(element, r);
        break;
      case TOwnLink::LeftToCaller:
        // Out of the chain already; the stale link is written over by the
        // caller's one write of the record.
        break;
    }
    DayChains.Unlinked(day, element, previous, successor);
    UpdateLearningParameters(r, -1, counted);
    return TChainRemoval::Unlinked;
  } catch (const std::exception& e) {
    StepFailed("Cannot remove element " + Num(element) + " from " + DayToString(day), e);
    return TChainRemoval::Failed;
  }
}

int32_t TDatabase::NotedPredecessor(int32_t day, int32_t element, const TWorkloadRecord& w,
                                    TItemInfo& previousRecord) {
  const int32_t records = ElementInfoFile.RecordCount();
  if (DayChains.MayNote(day)) {
    // One walk for the batch. A chain that leaves the file or runs longer
    // than twice its counts is left to the walk of each removal, which
    // reports it.
    const int64_t limit = 2 * (int64_t{w.ScheduledItems} + w.ScheduledTopics) + 2;
    std::vector<int32_t> chain;
    bool sound = true;
    for (int32_t e = w.FirstScheduled; e != 0; e = ReadItemInfo(e).NextScheduled) {
      sound = e >= 1 && e <= records && static_cast<int64_t>(chain.size()) < limit;
      if (!sound) break;
      chain.push_back(e);
    }
    if (sound)
      DayChains.Note(day, chain);
    else
      DayChains.Refuse(day);
  }
  const int32_t p = DayChains.Previous(day, element);
  if (p < 0) return -1;
  if (p == 0 && w.FirstScheduled == element) return 0;
  if (p > 0 && p <= records) {
    previousRecord = ReadItemInfo(p);
    if (previousRecord.NextScheduled == element) return p;
  }
  // Changed around the schedule: the notes of the day are not used again.
  DayChains.Refuse(day);
  return -1;
}

// ---- chains and the outstanding queue ---------------------------------------------------

int32_t TDatabase::GetFirstScheduledElement(int32_t day) {
  int32_t result = -1;
  try {
    TWorkloadGuard workload(*this);
    TElementInfoGuard info(*this);
    if (day < 1 || WorkloadFile.RecordCount() < day) return -1;
    TWorkloadRecord w = WorkloadFile.Read(day - 1);
    result = w.FirstScheduled;
    if (w.FirstScheduled == 0) {
      // Both counts are checked: either may claim work that no chain holds.
      const int32_t expected = int32_t{w.ScheduledItems} + w.ScheduledTopics;
      // The day is mended where the collection may be written.
      if (expected != 0) {
        ReportDamageMet(Num(expected) + " elements expected on " + DayToString(day) +
                  "\r\nNone found.\r\nRun File > Repair collection (Ctrl+F12)");
        if (!MayWrite(TWriteKind::Learning)) return 0;
        if (day <= GetToday()) {
          OutstandingItems = std::max(0, OutstandingItems - w.ScheduledItems);
          OutstandingTopics = std::max(0, OutstandingTopics - w.ScheduledTopics);
        }
        w.ScheduledItems = w.ScheduledTopics = 0;
        WriteDay(*this, day, w);
      }
      return 0;
    }
    const int32_t head = w.FirstScheduled;
    TItemInfo r = head >= 1 && head <= ElementInfoFile.RecordCount() ? ReadItemInfo(head) : TItemInfo{};
    if (head < 1 || head > ElementInfoFile.RecordCount() || r.Status != esMemorized) {
      // A head that cannot be learned is reported and unlinked, so that the
      // rest of the chain is served.
      ReportDamageMet(std::string(head >= 1 && r.Status == esDeleted ? "Deleted" : StatusName(r.Status)) +
                " item in the repetition queue!\r\n" + ElementCaption(head) + "\r\nRun File > Repair collection (Ctrl+F12)");
      if (!MayWrite(TWriteKind::Learning)) return -1;
      const bool item = r.ElementType == etItem;
      uint16_t& count = item ? w.ScheduledItems : w.ScheduledTopics;
      if (count > 0) {
        --count;
        if (day <= GetToday()) {
          int32_t& outstanding = item ? OutstandingItems : OutstandingTopics;
          if (outstanding > 0) --outstanding;
        }
      }
      w.FirstScheduled = head >= 1 && head <= ElementInfoFile.RecordCount() ? r.NextScheduled : 0;
      WriteDay(*this, day, w);
      DayChains.Unlinked(day, head, 0, w.FirstScheduled);
      if (head >= 1 && head <= ElementInfoFile.RecordCount()) {
        r.NextScheduled = 0;
        WriteItemInfo(head, r);
      }
      return -1;
    }
    if (DueDay(r) != day) {
      ReportDamageMet("Wrong scheduling date for " + ElementCaption(head) + "\r\nFound: " + DayToString(day) +
                "\r\nExpected: " + DayToString(DueDay(r)) + "\r\nRun File > Repair collection (Ctrl+F12)");
      if (!MayWrite(TWriteKind::Learning)) return -1;
      RemoveFromDaySchedule(day, head);
      RemoveFromDaySchedule(DueDay(r), head);
      ScheduleElement(head, DueDay(r));
      return -1;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get first item scheduled on " + DayToString(day), e);
    return -1;
  }
  return result;
}

int32_t TDatabase::GetNextScheduledElement(int32_t element) {
  try {
    TItemInfo r = ReadItemInfo(element);
    if (r.Status == esDeleted) ShowError("Deleted element in the outstanding queue; " + Num(element));
    return r.NextScheduled;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get next outstanding element", e);
    return 0;
  }
}

bool TDatabase::CollectOutstandingForDay(TQueue& queue, int32_t day, bool mayCancel, int kind) {
  try {
    TElementInfoGuard info(*this);
    int32_t items, topics;
    const int32_t n = GetWorkload(day, items, topics);
    std::unique_ptr<TProgressBox> box;
    if (n > 2000) {
      box = std::make_unique<TProgressBox>(false);
      int y, m, d;
      DecodeDate(DayToDate(day), y, m, d);
      static const char* const days[] = {"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"};
      const int64_t serial = static_cast<int64_t>(DayToDate(day));
      char date[40];
      std::snprintf(date, sizeof date, "%s, %s %02d, %04d", days[((serial % 7) + 7) % 7], MonthShortName(m).c_str(), d,
                    y);
      box->Start("Collecting outstanding elements for " + std::string(date), n);
    }
    int32_t e = GetFirstScheduledElement(day);
    uint8_t type = e > 0 && kind != 0 ? GetElementType(e) : 0;
    int32_t counter = 0;
    while (e > 0) {
      if (kind == 0 || KindAdmits(kind, type)) queue.Add(e, true);
      e = GetNextScheduledElement(e);
      if (e > 0 && kind != 0) type = GetElementType(e);
      if (counter > n) {
        ReportDamageMet("Circular outstanding queue on day #" + Num(day) + "\r\nUse File > Repair collection (Ctrl+F12)");
        break;
      }
      ++counter;
      if (box && counter % 88 == 0) {
        box->ShowDone(counter);
        box->SetCounter("Found:", queue.Count());
        if (mayCancel && box->Break()) return false;
      }
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error collecting outstanding items", e);
  }
  return true;
}

int32_t TDatabase::GetNextOutstanding() {
  const int32_t today = GetToday();
  // One opening of each file for the whole search.
  TWorkloadGuard workload(*this);
  TElementInfoGuard info(*this);
  // Each retry follows a local repair of a bad head (unlinked or moved to
  // its own day), so the loop ends; the bound guards against a damaged file.
  for (int retry = 0; retry < 100000; ++retry) {
    int32_t items, topics;
    while (GetWorkload(DataRecord.FirstWorkloadDay, items, topics) <= 0 && DataRecord.FirstWorkloadDay < today)
      ++DataRecord.FirstWorkloadDay;
    const int32_t day = DataRecord.FirstWorkloadDay;
    if (day > today) return 0;
    const int32_t head = GetFirstScheduledElement(day);
    if (head > 0) return head;
    // A bad head that may not be mended would be found again and again.
    if (!MayWrite(TWriteKind::Learning)) return 0;
    if (head == 0) {
      // A day whose counts were mended: the next pass moves past it.
      if (day < today) continue;
      return 0;
    }
    if (GetWorkload(day, items, topics) < 0) return 0;  // beyond the file
  }
  return 0;
}

// ---- navigation by element number ------------------------------------------------------

int32_t TDatabase::GetNextElementNumber(int32_t element) {
  int32_t n = element;
  try {
    TElementInfoGuard info(*this);
    const int32_t count = GetElementCount();
    for (int32_t steps = 0; steps < count; ++steps) {
      n = n >= count ? 1 : n + 1;
      if (ReadItemInfo(n).Status != esDeleted) return n;
    }
    return 1;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get next element number", e);
    return n;
  }
}

int32_t TDatabase::GetPrevElementNumber(int32_t element) {
  int32_t n = element;
  try {
    TElementInfoGuard info(*this);
    while (n > 1) {
      --n;
      if (ReadItemInfo(n).Status != esDeleted) return n;
    }
    return 1;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot get previous element number", e);
    return n < 1 ? 1 : n;
  }
}

int32_t TDatabase::GetNextElementInMode(int32_t element) {
  try {
    switch (ElementWindowSeam->NavigationMode()) {
      case nmNextTopic:
        return GetNextTopic(element);
      case nmNextInTree:
        return GetNextInTree(element);
      case nmNextNumber:
        return GetNextElementNumber(element);
      case nmNextPending:
        return GetNextPendingElement(element);
      default:
        return 1;
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot locate next element", e);
    return 1;
  }
}

}  // namespace kv
