#include "collection/opening_checks.h"

#include <algorithm>
#include <filesystem>

#include "collection/contents_record.h"
#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/opening_record_checks.h"
#include "collection/record_files.h"
#include "collection/repetition_record.h"
#include "collection/retention_record.h"
#include "collection/workload_guard.h"
#include "foundation/errors.h"
#include "platform/file_handle.h"
#include "platform/message_paths.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
// The last day a schedule can hold: the latest repetition day a record keeps
// plus the longest interval.
constexpr int64_t LastScheduleDay = 32767 + 65535;

struct TOpeningChecks {
  TOpeningChecks(TDatabase& db, std::vector<std::string>& damage) : Db(db), Damage(damage) {}
  TDatabase& Db;
  std::vector<std::string>& Damage;
  const TDataRecord& Record = Db.DataRecord;
  // False when the collection record's own check has said its counts are
  // wrong: nothing is compared with them then, so that it is said once.
  bool RecordTrusted = true;
  const int32_t Count = Db.GetElementCount();
  int64_t ScheduleDays = 0;
  // The heads of the schedule's days that are memorized and due that day,
  // with the heads of their histories.
  std::vector<std::pair<int32_t, int32_t>> Heads;

  // The file names in the lines are stored ones: they are shown with the
  // system's separators.
  void Report(const std::string& line) { Damage.push_back(PathForMessage(line)); }

  void WholeRecords() {
    for (const TRecordFileSize& f : CollectionRecordFiles()) {
      const int64_t size = FileSizeOf(std::filesystem::path(Db.CollectionFile(f.File)));
      if (size > 0 && size % f.RecordSize != 0) Report(f.File + " ends in a torn record");
    }
  }

  // The counters of the collection record against each other and the
  // element file. A total below the memorized count has its own warning.
  void Totals() {
    if (!RecordTrusted) return;
    const TDataRecord& r = Record;
    if (r.TotalElements > Count)
      Report("The collection record counts " + Num(r.TotalElements) + " elements, info\\elinfo.dat holds " +
             Num(Count));
    if (r.TotalItems < 0 || r.MemorizedItems < 0 || r.MemorizedElements < 0 || r.TotalItems > r.TotalElements ||
        r.MemorizedItems > r.MemorizedElements || r.MemorizedItems > r.TotalItems)
      Report("The collection record's counts contradict each other: " + Num(r.TotalElements) + " elements (" +
             Num(r.TotalItems) + " items), " + Num(r.MemorizedElements) + " memorized (" + Num(r.MemorizedItems) +
             " items)");
  }

  // The tree file's length against the element file, and its root, whose
  // branch holds every element that is not deleted.
  void Tree() {
    const int64_t tree = FileSizeOf(std::filesystem::path(Db.CollectionFile("info\\contents.dat"))) / int64_t{sizeof(TContentsRecord)};
    if (tree < Count)
      Report(Num(Count - tree) + " elements have no place in the knowledge tree (info\\contents.dat)");
    if (tree > Count)
      Report("The knowledge tree (info\\contents.dat) holds " + Num(tree - Count) +
             " records of elements the collection does not have");
    if (tree < 1 || Count < 1) return;
    TContentsGuard guard(Db);
    const TContentsRecord root = Db.ContentsFile.Read(0);
    const auto outside = [&](int32_t e) { return e < 0 || e > Count; };
    if (root.Deleted != 0 || root.Parent != 0 || root.PrevSibling != 0 || root.NextSibling != 0 ||
        outside(root.FirstChild) || outside(root.LastChild))
      Report("The root of the knowledge tree (info\\contents.dat) is damaged");
    else if (RecordTrusted && !Db.OlderStructure && root.DescendantCount != int64_t{Record.TotalElements} - 1)
      Report("The knowledge tree (info\\contents.dat) holds " + Num(root.DescendantCount) +
             " elements below its root, the collection record " + Num(int64_t{Record.TotalElements} - 1));
  }

  // Values outside the element numbers; twice the same in the pending queue,
  // and more than there are elements to learn.
  void Queues() {
    const auto strangers = [&](const TQueue* queue) {
      int64_t n = 0;
      if (queue)
        for (int32_t i = 1; i <= queue->Count(); ++i) {
          const int32_t e = queue->GetItem(i);
          n += e < 1 || e > Count;
        }
      return n;
    };
    if (const int64_t n = strangers(Db.PendingQueue.get()))
      Report("The pending queue (info\\intact.dat) names " + Num(n) + " elements the collection does not have");
    if (const int64_t n = strangers(Db.FinalDrillQueue.get()))
      Report("The final drill (info\\drill.dat) names " + Num(n) + " elements the collection does not have");
    const TQueue* pending = Db.PendingQueue.get();
    if (!pending || pending->Count() == 0) return;
    std::vector<bool> seen(static_cast<size_t>(Count) + 1);
    int64_t twice = 0;
    for (int32_t i = 1; i <= pending->Count(); ++i) {
      const int32_t e = pending->GetItem(i);
      if (e < 1 || e > Count) continue;
      twice += seen[e];
      seen[e] = true;
    }
    if (twice) Report("The pending queue (info\\intact.dat) names " + Num(twice) + " elements more than once");
    // More than the total has a warning of its own.
    const int64_t learnable = int64_t{Record.TotalElements} - Record.MemorizedElements;
    if (RecordTrusted && !Db.OlderStructure && pending->Count() > learnable && learnable >= 0 &&
        pending->Count() <= Record.TotalElements)
      Report("The pending queue (info\\intact.dat) holds " + Num(pending->Count()) + " elements, the collection " +
             Num(learnable) + " that are not memorized");
  }

  // One read of the schedule: its counts against the memorized totals, each
  // day's chain head against its counts, and the record and history of each
  // head, which is the element scheduled on that day last.
  void Schedule() {
    TWorkloadGuard workload(Db);
    ScheduleDays = Db.WorkloadFile.RecordCount();
    if (ScheduleDays > LastScheduleDay) {
      Report("The schedule (info\\workload.dat) holds " + Num(ScheduleDays) + " days, more than any schedule can");
      ScheduleDays = LastScheduleDay;
    }
    std::vector<TWorkloadRecord> schedule(static_cast<size_t>(ScheduleDays));
    if (ScheduleDays > 0) Db.WorkloadFile.ReadRange(0, ScheduleDays, schedule.data());
    int64_t strangers = 0, items = 0, others = 0, unlinked = 0, early = 0;
    std::vector<std::pair<int32_t, int32_t>> heads;  // (day, element)
    for (int32_t day = 1; day <= ScheduleDays; ++day) {
      const TWorkloadRecord& w = schedule[day - 1];
      items += w.ScheduledItems;
      others += w.ScheduledTopics;
      const bool counted = w.ScheduledItems + w.ScheduledTopics > 0;
      if (counted && day < Record.FirstWorkloadDay) ++early;
      if (w.FirstScheduled < 0 || w.FirstScheduled > Count)
        ++strangers;
      else if (counted != (w.FirstScheduled != 0))
        ++unlinked;
      else if (counted)
        heads.emplace_back(day, w.FirstScheduled);
    }
    if (strangers)
      Report("The schedule (info\\workload.dat) names elements the collection does not have on " + Num(strangers) +
             " days");
    if (unlinked)
      Report("The schedule (info\\workload.dat) has " + Num(unlinked) +
             " days whose counts and chains of elements disagree");
    if (Db.OlderStructure) return;
    if (early)
      Report("The schedule (info\\workload.dat) holds work on " + Num(early) + " days before its first workload day " +
             Num(Record.FirstWorkloadDay));
    if (RecordTrusted &&
        (items != Record.MemorizedItems || others != int64_t{Record.MemorizedElements} - Record.MemorizedItems))
      Report("The schedule (info\\workload.dat) counts " + Num(items) + " items and " + Num(others) +
             " other elements, the collection record " + Num(Record.MemorizedItems) + " memorized items and " +
             Num(int64_t{Record.MemorizedElements} - Record.MemorizedItems) + " other memorized elements");
    DayHeads(schedule, heads);
  }

  // Each day's head is memorized, due that day and counted by its kind.
  void DayHeads(const std::vector<TWorkloadRecord>& schedule, const std::vector<std::pair<int32_t, int32_t>>& heads) {
    if (heads.empty()) return;
    TElementInfoGuard info(Db);
    // The heads of neighbouring days are often neighbouring elements.
    std::vector<int64_t> indices;
    indices.reserve(heads.size());
    for (const auto& head : heads) indices.push_back(int64_t{head.second} - 1);
    const std::vector<TItemInfo> records = Db.ElementInfoFile.ReadScattered(indices);
    int64_t notDue = 0;
    for (size_t i = 0; i < heads.size(); ++i) {
      const auto& [day, e] = heads[i];
      const TItemInfo& r = records[i];
      const TWorkloadRecord& w = schedule[day - 1];
      if (r.Status != esMemorized || int32_t{r.LastRepetition} + r.Interval != day ||
          (r.ElementType == etItem ? w.ScheduledItems : w.ScheduledTopics) == 0)
        ++notDue;
      else
        Heads.emplace_back(e, int32_t{r.HistoryHead});
    }
    if (notDue)
      Report("The schedule (info\\workload.dat) has " + Num(notDue) +
             " days whose first element is not due on them (info\\elinfo.dat)");
  }

  // The history of each day's head, the element scheduled on that day last,
  // is where the latest repetitions are: its head lies within the file and
  // is its own. The file's last record names an element.
  void History() {
    if (FileSizeOf(std::filesystem::path(Db.CollectionFile("info\\RepHist.dat"))) < 0) return;
    TRepetitionHistory& history = Db.RepetitionHistory();
    TRepHistGuard guard(history);
    const int64_t records = history.RecordCount();
    int64_t lost = 0;
    std::vector<int64_t> stored;  // record numbers within the file, read together
    std::vector<int32_t> owners;
    for (const auto& [e, head] : Heads)
      if (head < 0 || head > records)
        ++lost;
      else if (head > 0) {
        stored.push_back(head);
        owners.push_back(e);
      }
    const std::vector<TRepetitionRecord> read = history.StoredRecords(stored);
    for (size_t i = 0; i < read.size(); ++i) lost += read[i].Element != owners[i];
    if (lost)
      Report("The repetition history (info\\RepHist.dat) has lost the last repetitions of " + Num(lost) +
             " elements at the heads of the schedule's days");
    if (records > 0) {
      const int32_t e = history.StoredRecord(records).Element;
      if (e < 0 || e > Count)
        Report("The last record of the repetition history (info\\RepHist.dat) names element #" + Num(e) +
               ", which the collection does not have");
    }
  }

  // Repetitions are counted on the day they are made, and under the day of
  // the repetition before in the back file: no day after the last one the
  // collection was learned on, which the schedule covers or is today.
  void Retention() {
    const std::string info = "info\\";
    const int64_t size = sizeof(TRetentionRecord);
    const int64_t ret = FileSizeOf(std::filesystem::path(Db.CollectionFile(info + RetentionFileName))) / size;
    const int64_t back = FileSizeOf(std::filesystem::path(Db.CollectionFile(info + BackRetentionFileName))) / size;
    const int64_t lastDay = std::max<int64_t>(Db.GetToday(), ScheduleDays);
    if (ret > lastDay)
      Report(info + RetentionFileName + " holds " + Num(ret) + " days, the collection was learned on " +
             Num(lastDay) + " at most");
    if (back > 0 && back >= ret)
      Report(info + BackRetentionFileName + " holds " + Num(back) + " days, more than the " + Num(ret) + " of " +
             info + RetentionFileName);
  }
};
}  // namespace

std::vector<std::string> CheckOpeningFiles(TDatabase& db, bool recordTrusted) {
  std::vector<std::string> damage;
  TOpeningChecks checks{db, damage};
  checks.RecordTrusted = recordTrusted;
  // A file that cannot be read as far as its length says is damage too;
  // the checks after it still run.
  using TCheck = void (TOpeningChecks::*)();
  for (const TCheck check : {&TOpeningChecks::WholeRecords, &TOpeningChecks::Totals, &TOpeningChecks::Tree,
                             &TOpeningChecks::Queues, &TOpeningChecks::Schedule, &TOpeningChecks::History,
                             &TOpeningChecks::Retention}) {
    try {
      (checks.*check)();
    } catch (const std::exception& e) {
      damage.push_back(std::string("Cannot check the collection's files: ") + e.what());
    }
  }
  CheckEndRecords(db, damage);
  return damage;
}

bool ReportCollectionDamage(const std::vector<std::string>& damage, TDamageRemedy remedy, bool mayRepair) {
  if (damage.empty()) return false;
  std::string list;
  for (const std::string& line : damage) list += "\r\n   " + line;
  switch (remedy) {
    case TDamageRemedy::Repair:
      // The opening goes on meanwhile, so that what is sound can still be
      // read and learned.
      list += "\r\n" + std::string(CollectionNeedsRepair);
      break;
    // Its line says what sets it right: an opening with write access.
    case TDamageRemedy::RecoveryWithWriteAccess: mayRepair = false; break;
  }
  ShowError("The collection is damaged:" + list);
  return mayRepair && AskYesNo(RepairNowQuestion) == mrYes;
}

}  // namespace kv
