#include "collection/session_recovery.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <filesystem>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "collection/database.h"
#include "collection/collection_statistics.h"
#include "collection/file_guard.h"
#include "collection/recovery_records.h"
#include "collection/element_member_uses.h"
#include "collection/missing_pages.h"
#include "collection/session_journal.h"
#include "collection/task_recovery.h"
#include "collection/tree_count_hold.h"
#include "collection/tree_journal.h"
#include "collection/workload_guard.h"
#include "foundation/codecs.h"
#include "foundation/errors.h"
#include "platform/atomic_replace.h"
#include "platform/file_cache_identity.h"
#include "platform/file_handle.h"
#include "platform/paths.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
int32_t DueDayOf(const TItemInfo& r) { return int32_t{r.LastRepetition} + int32_t{r.Interval}; }

// The averages and the two runs of distributions in the collection record.
constexpr TReal48 TDataRecord::*kAverages[] = {&TDataRecord::AverageRepetitions,    &TDataRecord::AverageInterval,
                                               &TDataRecord::AverageLastRepetition, &TDataRecord::AverageLapses,
                                               &TDataRecord::AverageAFactor,        &TDataRecord::AverageForgettingIndex};
constexpr std::pair<size_t, size_t> kDistributions[] = {
    {offsetof(TDataRecord, ItemAFactorDistribution), offsetof(TDataRecord, Reserved222)},
    {offsetof(TDataRecord, TopicAFactorDistribution), offsetof(TDataRecord, Reserved776)}};

// The averages and distributions of one record given to another.
void CopyLearningAverages(const TDataRecord& from, TDataRecord& to) {
  for (auto field : kAverages) to.*field = from.*field;
  auto* y = reinterpret_cast<char*>(&to);
  const auto* x = reinterpret_cast<const char*>(&from);
  for (auto [begin, end] : kDistributions) std::memcpy(y + begin, x + begin, end - begin);
}

// The journal of the session when it is sound, with every element past the
// records the session began with, which it added (its journal notes such an
// element only when it names members): touched, found without a record.
// Otherwise nothing, and why not.
// A session adds records and never takes back one it began with: a journal
// that says it began with more records than there are is damaged
// (`impossible`), and its count sizes nothing.
std::optional<TTouchedElements> ReadWholeJournal(TDatabase& db, int32_t count, std::string& fault, bool& impossible) {
  std::optional<TTouchedElements> touched = ReadSessionJournal(db, fault);
  if (!touched) return touched;
  if (touched->BaseCount > count) {
    fault = "the journal of the session is damaged: it says the session began with " + Num(touched->BaseCount) +
            " element records, and the collection has " + Num(count);
    impossible = true;
    return std::nullopt;
  }
  std::vector<int32_t>& listed = touched->Elements;
  const size_t noted = listed.size();
  for (int64_t n = int64_t{std::max(touched->BaseCount, 0)} + 1; n <= count; ++n)
    if (const auto e = static_cast<int32_t>(n);
        !std::binary_search(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(noted), e)) {
      listed.push_back(e);
      touched->Found.push_back({e, std::nullopt});
    }
  std::inplace_merge(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(noted), listed.end());
  return touched;
}

struct TRecovery {
  TRecovery(TDatabase& db, std::vector<std::string>& lines)
      : Db(db),
        Lines(lines),
        Count(db.GetElementCount()),
        Touched(ReadWholeJournal(db, Count, Fault, Impossible)),
        Records(db.ElementInfoFile, Count, !Touched) {}

  TDatabase& Db;
  std::vector<std::string>& Lines;
  int32_t Count = 0;
  // Why every element is looked at, when the journal cannot tell, and
  // whether that is said in any case (a count no collection can hold).
  std::string Fault;
  bool Impossible = false;
  // The elements the session touched, when its journal is sound and whole.
  std::optional<TTouchedElements> Touched;
  // With the journal only the records looked at are read.
  TRecoveryRecords Records;
  // What the recovery asks of the tree, element n at n: read in blocks, one
  // byte each rather than the whole tree records.
  static constexpr uint8_t kLinked = 1;    // in the tree, under a parent
  static constexpr uint8_t kHasChild = 2;  // and with children
  std::vector<uint8_t> Tree;
  // Names of records the recovery itself took back.
  std::vector<TReleasedMember> Dropped;
  // The elements whose place in the tree is looked at.
  std::vector<int32_t> Candidates;
  std::vector<int32_t> touchedNow_;
  // The elements the session added that its first notes tell, ascending
  // (gathered when first asked).
  std::optional<std::vector<int32_t>> addedBefore_;

  // What the rebuild of the day chains changed.
  struct TChainCounts {
    int Rescheduled = 0, Relinked = 0, Recounted = 0;
  };

  void Load() {
    const int64_t links = std::min<int64_t>(Db.ContentsFile.RecordCount(), Count);
    Tree.assign(static_cast<size_t>(Count) + 1, 0);  // beyond the tree file: not in it
    auto flags = [](const TContentsRecord& t) -> uint8_t {
      return t.Deleted == 0 && t.Parent != 0 ? kLinked | (t.FirstChild != 0 ? kHasChild : 0) : 0;
    };
    if (Touched) {
      // Only a touched element can have left the tree or missed it.
      for (int32_t e : Touched->Elements)
        if (e >= 2 && e <= Count) Candidates.push_back(e);
      // Read in runs: the elements a session adds or moves lie together.
      std::vector<int64_t> inFile;
      for (int32_t e : Candidates)
        if (e <= links) inFile.push_back(e - 1);
      const std::vector<TContentsRecord> records = Db.ContentsFile.ReadScattered(inFile);
      for (size_t i = 0; i < inFile.size(); ++i) Tree[static_cast<size_t>(inFile[i] + 1)] = flags(records[i]);
      return;
    }
    for (int32_t e = 2; e <= Count; ++e) Candidates.push_back(e);
    constexpr int64_t kBlock = 1 << 14;
    std::vector<TContentsRecord> block(static_cast<size_t>(std::min(kBlock, std::max<int64_t>(links, 1))));
    for (int64_t from = 0; from < links; from += kBlock) {
      const int64_t n = std::min(kBlock, links - from);
      Db.ContentsFile.ReadRange(from, n, block.data());
      for (int64_t i = 0; i < n; ++i) Tree[static_cast<size_t>(from + i + 1)] = flags(block[static_cast<size_t>(i)]);
    }
  }

  void Write(int32_t e, const TItemInfo& r) {
    Db.WriteItemInfo(e, r);
    Records.Set(e, r);
  }

  // An element the session added: its record is beyond the records the
  // session began with, or its first note says it had none or a deleted one
  // (a new element takes a deleted record over), or a later note says that
  // an addition took over the record the session deleted it with.
  bool AddedInSession(int32_t e) {
    if (!Touched) return false;
    if (e > Touched->BaseCount) return true;
    if (!addedBefore_) {
      addedBefore_.emplace(Touched->TakenOver);
      for (const TFoundElement& f : Touched->Found)
        if (!f.Record || f.Record->Status == esDeleted) addedBefore_->push_back(f.Element);
      std::sort(addedBefore_->begin(), addedBefore_->end());
    }
    return std::binary_search(addedBefore_->begin(), addedBefore_->end(), e);
  }

  // An addition cut off before it reached the tree never happened: with the
  // journal, every element the session added that is outside the tree goes,
  // with what it named (its title, comment and template, and the members
  // its component slot names, read before the slot is let go; the slot's
  // bytes stay in the store unused, as a deletion leaves them). An element
  // older than the session, or any element with content of its own when
  // the journal cannot tell, is kept and reported instead.
  void RemoveUnlinkedAdditions() {
    int removed = 0;
    for (int32_t e : Candidates) {
      const TItemInfo r = Records[e];
      if (r.Status == esDeleted || (Tree[e] & kLinked) != 0) continue;
      if (!AddedInSession(e) && (r.Status != esPending || r.ComponentPosition != -1)) {
        Lines.push_back("Element #" + Num(e) + " is not in the knowledge tree: run File > Repair collection (Ctrl+F12)");
        continue;
      }
      // The members it named may count it yet.
      for (const TNamedMember m : {TNamedMember{rkText, r.Title}, TNamedMember{rkComment, r.Comment},
                                   TNamedMember{rkTemplate, r.Template}})
        if (m.Member > 0) Dropped.push_back({e, m});
      if (r.ComponentPosition != -1)
        for (const TNamedMember& m : SlotMembers(Db, r.ComponentPosition))
          if (m.Member > 0) Dropped.push_back({e, m});
      Write(e, Db.DeletedRecord(static_cast<TElementType>(r.ElementType)));
      ++removed;
    }
    // Every element keeps its place in the tree file, a removed one too.
    TContentsRecord none{};
    none.Deleted = 1;
    for (int64_t e = Db.ContentsFile.RecordCount() + 1; e <= Count; ++e) {
      if (Records[e].Status != esDeleted) break;
      Db.ContentsFile.Write(e - 1, none);
    }
    if (removed) Lines.push_back("Additions cut off before they reached the knowledge tree, removed: " + Num(removed));
  }

  // Repetition records their elements never took (history.NeverTaken): a
  // grade stopped or cut off between its record and its element's, whose
  // repetition never happened, or a deletion stopped before it released the
  // deleted element's history. They are released, so that no repair puts
  // them back into a history. With the journal only the records the
  // session appended and the chains of its elements as it found them can
  // be such; without it every record is looked at. One test for both, so
  // that the two leave the same history.
  void ReleaseStrayRepetitions() {
    TRepetitionHistory& history = Db.RepetitionHistory();
    TRepHistGuard guard(history);
    const int64_t count = history.RecordCount();
    std::vector<int64_t> stray;
    std::unordered_set<int64_t> seen;
    const auto look = [&](int64_t p, const TRepetitionRecord& r) {
      if (r.Element < 1 || r.Element > Count || !seen.insert(p).second) return;
      if (history.NeverTaken(p, r, Records[r.Element])) stray.push_back(p);
    };
    // Records first..last, read in blocks.
    const auto lookAtRange = [&](int64_t first, int64_t last) {
      constexpr int64_t kBlock = 1 << 16;
      std::vector<int64_t> numbers;
      for (int64_t from = first; from <= last; from += kBlock) {
        numbers.resize(static_cast<size_t>(std::min(kBlock, last - from + 1)));
        std::iota(numbers.begin(), numbers.end(), from);
        const std::vector<TRepetitionRecord> records = history.StoredRecords(numbers);
        for (size_t i = 0; i < numbers.size(); ++i) look(numbers[i], records[i]);
      }
    };
    if (!Touched) {
      lookAtRange(1, count);
    } else {
      lookAtRange(std::min<int64_t>(Touched->BaseHistory, count) + 1, count);
      for (const TFoundElement& f : Touched->Found) {
        if (!f.Record || f.Record->Status == esDeleted) continue;
        int64_t p = f.Record->HistoryHead;
        for (int steps = 0; p >= 1 && p <= count && steps < MaxHistoryChain; ++steps) {
          const TRepetitionRecord link = history.StoredRecord(p);
          if (link.Element != f.Element) break;
          look(p, link);
          p = link.Next;
        }
      }
    }
    if (stray.empty()) return;
    history.ReleaseRecords(stray);
    Lines.push_back("Repetitions that never reached their elements, taken out of the repetition history: " +
                    Num(static_cast<int64_t>(stray.size())));
  }

  // Tasks a deletion, a move or an addition of a task left behind: in the
  // tasklists the journal names (the slots saved and the uses changed name
  // them before their tasks change), or in every one.
  void RemoveTasksLeftBehind() {
    std::vector<int32_t> lists;
    if (Touched) {
      for (const TReleasedMember& m : Touched->Released)
        if (m.Member.Kind == rkTasklist && m.Member.Member > 0) lists.push_back(m.Member.Member);
      std::sort(lists.begin(), lists.end());
      lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    } else {
      lists = LiveTasklists(Db);
    }
    if (const int removed = RemoveTasksNotNamed(Db, lists))
      Lines.push_back("Tasks whose elements no longer name them, deleted: " + Num(removed));
  }

  // A deletion cut off after the records changed takes the deleted leaves
  // out of the tree, and then each deleted element that is left without
  // children: a branch deleted leaf by leaf, whose tree change was put back,
  // hangs in the tree with its erased elements below its live ones. One
  // change of the tree for all of them.
  void UnlinkDeletedLeaves() {
    std::vector<int32_t> linked;
    for (int32_t e : Candidates)
      if (Records[e].Status == esDeleted && (Tree[e] & kLinked) != 0) linked.push_back(e);
    if (linked.empty()) return;
    std::sort(linked.begin(), linked.end());
    const auto waiting = [&linked](int32_t e) { return std::binary_search(linked.begin(), linked.end(), e); };
    int unlinked = 0;
    TTreeChange batch(Db);
    for (int32_t e : linked) {
      // Up from a leaf while the parent is a deleted element that went
      // childless; each element is unlinked once, as a leaf.
      for (int32_t x = e; x > 1 && waiting(x);) {
        const TContentsRecord r = Db.GetContentsRecord(x);
        if (r.Deleted != 0 || r.Parent == 0 || r.FirstChild != 0) break;
        Db.DeleteHierarchyElement(x);
        if (Db.GetContentsRecord(x).Deleted == 0) break;  // reported there
        ++unlinked;
        x = r.Parent;
      }
    }
    batch.Commit();
    if (unlinked) Lines.push_back("Deleted elements taken out of the knowledge tree: " + Num(unlinked));
  }

  // The day chains and counts against the records: with the journal the
  // days the session wrote and those its touched elements were or are due
  // on, without it every day.
  void RebuildDayChains() {
    TRecordFile<TWorkloadRecord>& workload = Db.WorkloadFile;
    // With the journal only a touched element can be due beyond the schedule.
    std::vector<int32_t> all;
    if (!Touched)
      for (int32_t e = 1; e <= Count; ++e) all.push_back(e);
    const std::vector<int32_t>& looked = Touched ? TouchedNow() : all;
    int32_t lastDue = 0;
    for (int32_t e : looked)
      if (const TItemInfo r = Records[e]; r.Status == esMemorized && DueDayOf(r) <= 65535)
        lastDue = std::max(lastDue, DueDayOf(r));
    int64_t days = workload.RecordCount();
    if (days < lastDue) {
      for (; days < lastDue; ++days) workload.Write(days, TWorkloadRecord{});
      Lines.push_back("Days added to the schedule for elements due beyond it: up to day " + Num(lastDue));
    }
    TChainCounts counts;
    if (Touched)
      RebuildTouchedDays(static_cast<int32_t>(days), counts);
    else
      RebuildAllDays(static_cast<int32_t>(days), counts);
    int cleared = 0;
    for (int32_t e : looked) {
      TItemInfo r = Records[e];
      if (r.Status == esMemorized || r.NextScheduled == 0) continue;
      r.NextScheduled = 0;
      Write(e, r);
      ++cleared;
    }
    if (counts.Rescheduled)
      Lines.push_back("Memorized elements that no day chain held, scheduled again: " + Num(counts.Rescheduled));
    if (counts.Relinked + cleared) Lines.push_back("Links of the day chains set right: " + Num(counts.Relinked + cleared));
    if (counts.Recounted) Lines.push_back("Days whose counts or first element were set right: " + Num(counts.Recounted));
  }

  bool IsTouched(int32_t e) const { return std::binary_search(Touched->Elements.begin(), Touched->Elements.end(), e); }

  // The pending elements the session did not touch: the pending queue held
  // every pending element once when it began, the touched ones among them.
  int64_t UntouchedPending() const {
    int64_t pending = Touched->BasePending;
    for (const TFoundElement& f : Touched->Found) pending -= f.Record && f.Record->Status == esPending;
    return pending;
  }

  // The touched elements the collection has now.
  const std::vector<int32_t>& TouchedNow() {
    if (touchedNow_.empty())
      for (int32_t e : Touched->Elements)
        if (e >= 1 && e <= Count) touchedNow_.push_back(e);
    return touchedNow_;
  }

  // Every day: the elements of the stored chain while they are due that
  // day, after them none; memorized elements that no chain holds go first,
  // as scheduling puts the newest first.
  void RebuildAllDays(int32_t days, TChainCounts& counts) {
    std::vector<TWorkloadRecord> stored(static_cast<size_t>(days) + 1);
    if (days > 0) Db.WorkloadFile.ReadRange(0, days, &stored[1]);
    std::vector<std::vector<int32_t>> due(static_cast<size_t>(days) + 1);
    const std::vector<TItemInfo>& records = Records.All();
    for (int32_t e = 1; e <= Count; ++e)
      if (records[e].Status == esMemorized && DueDayOf(records[e]) >= 1 && DueDayOf(records[e]) <= days)
        due[DueDayOf(records[e])].push_back(e);
    for (int32_t day = 1; day <= days; ++day) SetDay(day, stored[day], due[day], counts);
  }

  // The days the session may have changed. Its untouched elements kept
  // their records, so each such day's chain as the session began follows
  // from the day's first element then (the journal's, or the stored one
  // for a day the session did not write) through the records as found:
  // its untouched elements are still due that day, and the touched ones
  // due now join them. A chain as found that does not hold (it leaves the
  // file, loops, or passes an element not due that day) was damaged before
  // the session: that day takes every element due on it.
  void RebuildTouchedDays(int32_t days, TChainCounts& counts) {
    std::unordered_map<int32_t, const TFoundElement*> found;
    for (const TFoundElement& f : Touched->Found) found[f.Element] = &f;
    std::map<int32_t, int32_t> firstThen;  // day -> its first element as found
    for (const TStartDay& d : Touched->Days)
      if (d.Day <= days) firstThen[d.Day] = d.FirstScheduled;
    auto dueOn = [&](const TItemInfo& r) {
      if (r.Status == esMemorized && DueDayOf(r) >= 1 && DueDayOf(r) <= days) firstThen.try_emplace(DueDayOf(r), -1);
    };
    for (const TFoundElement& f : Touched->Found)
      if (f.Record) dueOn(*f.Record);
    for (int32_t e : TouchedNow()) dueOn(Records[e]);
    std::map<int32_t, std::vector<int32_t>> due;  // by day: its elements, ascending
    std::vector<int32_t> damaged;
    std::unordered_set<int32_t> seen;
    for (auto& [day, first] : firstThen) {
      const TWorkloadRecord stored = Db.WorkloadFile.Read(day - 1);
      std::vector<int32_t>& members = due[day];
      seen.clear();
      bool sound = true;
      for (int32_t e = first < 0 ? stored.FirstScheduled : first; e != 0 && sound;) {
        const auto it = found.find(e);
        std::optional<TItemInfo> then;
        if (it != found.end())
          then = it->second->Record;
        else if (e >= 1 && e <= Count)
          then = Records[e];
        sound = then && seen.insert(e).second && then->Status == esMemorized && DueDayOf(*then) == day;
        if (!sound) break;
        if (it == found.end()) members.push_back(e);
        e = then->NextScheduled;
      }
      if (!sound) damaged.push_back(day);
    }
    for (int32_t e : TouchedNow()) {
      const TItemInfo r = Records[e];
      if (r.Status == esMemorized && due.count(DueDayOf(r))) due[DueDayOf(r)].push_back(e);
    }
    if (!damaged.empty()) {
      for (int32_t day : damaged) due[day].clear();
      const std::vector<TItemInfo>& records = Records.All();
      for (int32_t e = 1; e <= Count; ++e)
        if (records[e].Status == esMemorized && std::binary_search(damaged.begin(), damaged.end(), DueDayOf(records[e])))
          due[DueDayOf(records[e])].push_back(e);
    }
    for (auto& [day, members] : due) {
      std::sort(members.begin(), members.end());
      members.erase(std::unique(members.begin(), members.end()), members.end());
      SetDay(day, Db.WorkloadFile.Read(day - 1), members, counts);
    }
  }

  // A day's chain given the elements due on it (ascending): the elements
  // of the stored chain while they are due that day, after them none; the
  // rest go first, as scheduling puts the newest first.
  void SetDay(int32_t day, const TWorkloadRecord& stored, const std::vector<int32_t>& due, TChainCounts& counts) {
    std::vector<bool> walkedAt(due.size(), false);  // by place in due
    std::vector<int32_t> walked;
    for (int32_t e = stored.FirstScheduled; e >= 1 && e <= Count; e = Records[e].NextScheduled) {
      const auto at = std::lower_bound(due.begin(), due.end(), e);
      if (at == due.end() || *at != e || walkedAt[static_cast<size_t>(at - due.begin())]) break;
      walkedAt[static_cast<size_t>(at - due.begin())] = true;
      walked.push_back(e);
    }
    std::vector<int32_t> chain;
    for (size_t i = 0; i < due.size(); ++i)
      if (!walkedAt[i]) chain.push_back(due[i]);
    counts.Rescheduled += static_cast<int>(chain.size());
    chain.insert(chain.end(), walked.begin(), walked.end());
    for (size_t i = 0; i < chain.size(); ++i) {
      const int32_t next = i + 1 < chain.size() ? chain[i + 1] : 0;
      if (Records[chain[i]].NextScheduled == next) continue;
      TItemInfo r = Records[chain[i]];
      r.NextScheduled = next;
      Write(chain[i], r);
      ++counts.Relinked;
    }
    TWorkloadRecord w = stored;
    w.FirstScheduled = chain.empty() ? 0 : chain.front();
    int32_t items = 0;
    for (int32_t e : chain) items += Records[e].ElementType == etItem;
    w.ScheduledItems = static_cast<uint16_t>(std::min<int32_t>(items, 65535));
    w.ScheduledTopics = static_cast<uint16_t>(std::min<int64_t>(static_cast<int64_t>(chain.size()) - items, 65535));
    if (w.FirstScheduled != stored.FirstScheduled || w.ScheduledItems != stored.ScheduledItems ||
        w.ScheduledTopics != stored.ScheduledTopics) {
      Db.WorkloadFile.Write(day - 1, w);
      ++counts.Recounted;
    }
    if (!chain.empty() && day < Db.DataRecord.FirstWorkloadDay) Db.DataRecord.FirstWorkloadDay = static_cast<uint16_t>(day);
  }

  // Whether the journal's collection record, changed step by step by what
  // the touched elements were and are, keeps every count within the records
  // there are. A count the journal holds damaged (negative, or more than
  // the records) would wrap or throw in the sums; the totals are then
  // counted from every record instead.
  bool JournalCountsFit() {
    const TDataRecord& b = Touched->Base;
    int64_t counts[] = {b.TotalElements, b.TotalItems, b.MemorizedElements, b.MemorizedItems};
    const auto fit = [&] {
      return std::all_of(std::begin(counts), std::end(counts), [&](int64_t n) { return n >= 0 && n <= Count; });
    };
    if (!fit()) return false;
    for (const TFoundElement& f : Touched->Found) {
      const bool now = f.Element >= 1 && f.Element <= Count;
      for (const auto& [r, delta] :
           {std::pair{f.Record, -1}, std::pair{now ? std::optional(Records[f.Element]) : std::nullopt, 1}}) {
        if (!r || r->Status == esDeleted) continue;
        const bool item = r->ElementType == etItem, memorized = r->Status == esMemorized;
        counts[0] += delta;
        counts[1] += item ? delta : 0;
        counts[2] += memorized ? delta : 0;
        counts[3] += memorized && item ? delta : 0;
        if (!fit()) return false;
      }
    }
    return true;
  }

  // The totals and averages of the records: with the journal, those of the
  // collection record the session began with, the touched elements taken
  // out as they were and put in as they are; otherwise counted from all.
  void RecountTotals() {
    TElementTotals t;
    TDataRecord derived = Db.DataRecord;
    const bool journalFits = !Touched || JournalCountsFit();
    if (!journalFits) {
      const TDataRecord& b = Touched->Base;
      Lines.push_back("The journal of the session holds counts of the collection that cannot be (" +
                      Num(b.TotalElements) + " elements, " + Num(b.TotalItems) + " items, " + Num(b.MemorizedElements) +
                      " memorized, " + Num(b.MemorizedItems) + " memorized items, of " + Num(Count) +
                      " records): the totals were counted from every element record");
    }
    if (Touched && journalFits) {
      const TDataRecord stored = std::exchange(Db.DataRecord, Touched->Base);
      for (const TFoundElement& f : Touched->Found) {
        const bool now = f.Element >= 1 && f.Element <= Count;
        for (const auto& [r, delta] : {std::pair{f.Record, int8_t{-1}},
                                       std::pair{now ? std::optional(Records[f.Element]) : std::nullopt, int8_t{1}}}) {
          if (!r || r->Status == esDeleted) continue;
          Db.DataRecord.TotalElements += delta;
          if (r->ElementType == etItem) Db.DataRecord.TotalItems += delta;
          Db.UpdateLearningParameters(*r, delta, TDatabase::TDayCount::Counted);
        }
      }
      const TDataRecord& b = Db.DataRecord;
      t = {b.TotalElements, b.TotalItems, b.MemorizedElements, b.MemorizedItems, Real48ToDouble(b.ItemBurden),
           Real48ToDouble(b.TopicBurden)};
      derived = std::exchange(Db.DataRecord, stored);
    } else {
      t = CountElementTotals(Records.All());
      DeriveLearningAverages(Records.All(), derived);
    }
    TDataRecord& d = Db.DataRecord;
    if (d.TotalElements != t.Elements || d.TotalItems != t.Items || d.MemorizedElements != t.Memorized ||
        d.MemorizedItems != t.MemorizedItems) {
      Lines.push_back("Collection totals set from the element records: " + Num(t.Elements) + " elements (" +
                      Num(t.Items) + " items), " + Num(t.Memorized) + " memorized (" + Num(t.MemorizedItems) +
                      " items); they said " + Num(d.TotalElements) + " (" + Num(d.TotalItems) + "), " +
                      Num(d.MemorizedElements) + " (" + Num(d.MemorizedItems) + ")");
      d.TotalElements = t.Elements;
      d.TotalItems = t.Items;
      d.MemorizedElements = t.Memorized;
      d.MemorizedItems = t.MemorizedItems;
    }
    // The burden is a sum of reals: only a drift beyond rounding is reported.
    if (std::abs(Real48ToDouble(d.ItemBurden) - t.ItemBurden) > 1e-6 ||
        std::abs(Real48ToDouble(d.TopicBurden) - t.TopicBurden) > 1e-6) {
      Lines.push_back("Burden set from the element records");
      d.ItemBurden = DoubleToReal48(t.ItemBurden);
      d.TopicBurden = DoubleToReal48(t.TopicBurden);
    }
    if (!SameLearningAverages(d, derived)) {
      Lines.push_back("Averages and distributions of the memorized elements set from the element records");
      CopyLearningAverages(derived, d);
    }
  }

  // The users of the members elements name (titles, comments, templates,
  // what components and parameters name) against the records and the
  // component store; a record naming a member that is gone stops naming
  // it, one naming a merged member names the member it was merged into.
  // With the session's journal only the members its touched elements name
  // or named are recounted; without it (or for a registry whose members
  // have more users than their lists hold) every member is.
  void RecountMemberUses() {
    const std::optional<TTouchedElements>& touched = Touched;
    std::vector<bool> whole(rkTasklist + 1, !touched);
    if (touched) {
      const auto record = [this](int32_t e) { return Records[e]; };
      const auto live = [this](int32_t e) { return e <= Count && Records[e].Status != esDeleted; };
      TCollectionUses gathered = GatherTouchedUses(Db, Count, record, touched->Elements);
      SetRight(gathered, [&](TRegistryUses& uses) {
        std::vector<int32_t> released;
        for (const std::vector<TReleasedMember>* list : {&touched->Released, &std::as_const(Dropped)})
          for (const TReleasedMember& m : *list)
            if (m.Member.Kind == uses.Registry->Kind()) released.push_back(m.Member.Member);
        bool all = false;
        std::vector<std::string> lines = RecountTouchedMemberUsers(uses, released, touched->Elements, live, all);
        whole[uses.Registry->Kind()] = all;
        if (uses.Registry->Kind() == rkText && !all) AddPagesMended(uses, released, lines);
        return lines;
      });
    }
    if (std::find(whole.begin(), whole.end(), true) == whole.end()) return;
    const std::vector<TItemInfo>& records = Records.All();
    std::vector<bool> live(records.size(), false);
    for (int32_t e = 1; e <= Count; ++e) live[e] = records[e].Status != esDeleted;
    TCollectionUses gathered = GatherMemberUses(Db, records);
    SetRight(gathered, [&](TRegistryUses& uses) {
      if (!whole[uses.Registry->Kind()]) return std::vector<std::string>{};
      std::vector<std::string> lines = RecountMemberUsers(uses, live, TBeyondMembers::CutOffAddition);
      if (uses.Registry->Kind() == rkText)
        for (std::string& line : MendEveryMissingPage(*uses.Registry)) lines.push_back(std::move(line));
      return lines;
    });
  }

  // The text members the touched elements name or named whose page is
  // missing become plain texts.
  static void AddPagesMended(const TRegistryUses& uses, std::vector<int32_t> members, std::vector<std::string>& lines) {
    for (const TMemberUse& u : uses.Uses) members.push_back(u.Member);
    for (std::string& line : MendMissingPages(*uses.Registry, std::move(members))) lines.push_back(std::move(line));
  }

  // Recounts each registry of the gathered uses and sets right what the
  // records name.
  template <class Recount>
  void SetRight(TCollectionUses& gathered, Recount recount) {
    if (!gathered.ComponentsRead)
      Lines.push_back("The component store could not be read: the uses of members that components name were not "
                      "recounted");
    for (TRegistryUses& uses : gathered.ByKind) {
      // A registry kept to reading after damage lost members the elements
      // still name: nothing is counted against it.
      if (!uses.Registry || !uses.Registry->WritesFiles()) continue;
      const TRegistryKind kind = uses.Registry->Kind();
      if (!gathered.ComponentsRead && kind != rkComment && kind != rkTemplate) continue;
      for (std::string& line : recount(uses)) Lines.push_back(std::move(line));
      int64_t gone = 0, merged = 0;
      for (const TMemberUse& u : uses.Uses) {
        if (!u.InRecord || u.Member < 0) continue;
        // Records name titles, comments and templates.
        TItemInfo r = Records[u.User];
        const int32_t named = kind == rkText ? r.Title : kind == rkComment ? r.Comment : r.Template;
        if (named == u.Member) continue;
        (u.Member == 0 ? gone : merged) += 1;
        if (kind == rkText)
          r.Title = u.Member;
        else if (kind == rkComment)
          r.Comment = u.Member;
        else
          r.Template = u.Member;
        Write(u.User, r);
      }
      const std::string name = uses.Registry->Name();
      if (gone) Lines.push_back("Elements naming a deleted " + name + " member, which they no longer name: " + Num(gone));
      if (merged)
        Lines.push_back("Elements naming a merged " + name + " member, which now name the member it was merged into: " +
                        Num(merged));
    }
  }

  void RecheckQueues() {
    if (TQueue* q = Db.PendingQueue.get()) {
      std::vector<bool> queued(static_cast<size_t>(Count) + 1, false);
      std::vector<int32_t> kept;
      int64_t untouched = 0;  // pending elements the session did not touch, queued
      for (int32_t i = 1; i <= q->Count(); ++i) {
        const int32_t e = q->GetItem(i);
        if (e < 1 || e > Count || queued[e] || Records[e].Status != esPending) continue;
        queued[e] = true;
        kept.push_back(e);
        untouched += Touched && !IsTouched(e);
      }
      const size_t dropped = static_cast<size_t>(q->Count()) - kept.size();
      size_t added = 0;
      auto add = [&](int32_t e, const TItemInfo& r) {
        if (e < 2 || r.Status != esPending || queued[e]) return;
        kept.push_back(e);
        ++added;
      };
      if (Touched && untouched == UntouchedPending()) {
        // Every pending element the session did not touch is queued.
        for (int32_t e : TouchedNow()) add(e, Records[e]);
      } else {
        const std::vector<TItemInfo>& records = Records.All();
        for (int32_t e = 2; e <= Count; ++e) add(e, records[e]);
      }
      if (dropped + added > 0) {
        q->Clear();
        for (size_t i = 0; i < kept.size(); ++i) q->SetItem(static_cast<int32_t>(i + 1), kept[i]);
        q->SaveIfAuto();
        if (dropped) Lines.push_back("Elements that are not pending, taken from the pending queue: " + Num(dropped));
        if (added) Lines.push_back("Pending elements added to the end of the pending queue: " + Num(added));
      }
    }
    if (TQueue* q = Db.FinalDrillQueue.get()) {
      std::vector<int32_t> kept;
      for (int32_t i = 1; i <= q->Count(); ++i) {
        const int32_t e = q->GetItem(i);
        if (e >= 1 && e <= Count && Records[e].Status == esMemorized) kept.push_back(e);
      }
      if (kept.size() != static_cast<size_t>(q->Count())) {
        Lines.push_back("Elements that are not memorized, taken from the final drill: " +
                        Num(q->Count() - static_cast<int64_t>(kept.size())));
        q->Clear();
        for (size_t i = 0; i < kept.size(); ++i) q->SetItem(static_cast<int32_t>(i + 1), kept[i]);
        q->SaveIfAuto();
      }
    }
  }
};
}  // namespace

bool SessionWasInterrupted(TDatabase& db) {
  // A tree journal that still holds records belongs to a change whose
  // records the tree could not take and that was not put back before the
  // collection closed: that session too ended with its tree half written.
  // So does a session whose held counts of the tree could not be written.
  return FileSizeOf(std::filesystem::path(db.CollectionFile(SessionMarkerFile))) >= 0 || FileSizeOf(std::filesystem::path(db.CollectionFile(TreeJournalFile))) > 0 ||
         TreeCountsMarked(db);
}

namespace {
// The open sessions left to the recovery (LeaveSessionToRecovery).
std::set<const TDatabase*>& LeftToRecovery() {
  static std::set<const TDatabase*> left;
  return left;
}
}  // namespace

void LeaveSessionToRecovery(const TDatabase& db) { LeftToRecovery().insert(&db); }

void MarkSessionOpen(TDatabase& db) {
  LeftToRecovery().erase(&db);
  // The journal first: a marker without it only costs the whole pass.
  BeginSessionJournal(db);
  TFileHandle marker = TFileHandle::Open(db.CollectionFile(SessionMarkerFile), TOpenMode::OpenOrCreate);
  // The marker holds where this session's writes live (a marker of an
  // earlier session kept its own): one cut off before it is whole, or
  // emptied, tells nothing, and the next opening trusts no journal.
  marker.Truncate(0);
  if (const std::optional<TFileCacheIdentity> id = FileCacheIdentityOf(marker)) marker.WriteAt(0, &*id, sizeof *id);
  marker.Close();
}

bool LastSessionWritesKept(const std::string& collectionFolder) {
  try {
    const std::filesystem::path file = ResolveCaseInsensitive(std::filesystem::path(collectionFolder) / NativePath(SessionMarkerFile));
    TFileHandle marker = TFileHandle::Open(file, TOpenMode::Read);
    TFileCacheIdentity written;
    if (marker.Size() != sizeof written) return false;
    marker.ReadAt(0, &written, sizeof written);
    return FileCacheIdentityOf(marker) == written;
  } catch (const TFileError&) {
    return false;  // no marker: no session to speak for
  }
}

bool LastSessionLeftEveryWrite(const std::string& collectionFolder) {
  const std::filesystem::path file =
      ResolveCaseInsensitive(std::filesystem::path(collectionFolder) / NativePath(SessionMarkerFile));
  std::error_code ec;
  const bool marked = std::filesystem::exists(file, ec);
  if (ec) return false;
  return !marked || LastSessionWritesKept(collectionFolder);
}

void MarkSessionClosed(TDatabase& db) {
  EndSessionJournal(db);
  if (LeftToRecovery().erase(&db) != 0) return;
  std::error_code ec;
  std::filesystem::remove(db.CollectionFile(SessionMarkerFile), ec);
  std::filesystem::remove(db.CollectionFile(SessionJournalFile), ec);
}


bool SameLearningAverages(const TDataRecord& a, const TDataRecord& b) {
  // Averages kept by running changes drift by rounding: only more counts.
  for (auto field : kAverages) {
    const double x = Real48ToDouble(a.*field), y = Real48ToDouble(b.*field);
    if (std::abs(x - y) > 1e-6 * std::max(1.0, std::abs(y))) return false;
  }
  const auto* x = reinterpret_cast<const char*>(&a);
  const auto* y = reinterpret_cast<const char*>(&b);
  for (auto [begin, end] : kDistributions)
    if (std::memcmp(x + begin, y + begin, end - begin) != 0) return false;
  return true;
}

std::vector<std::string> RecoverInterruptedSession(TDatabase& db) {
  std::vector<std::string> lines;
  // The registries set their own files right as they opened, before this.
  for (int kind = rkText; kind <= rkTasklist; ++kind)
    if (IRegistry* registry = db.GetRegistry(kind))
      if (std::string line = registry->TakeOpeningRecovery(); !line.empty()) lines.push_back(std::move(line));
  const TTreeRollBack rolledBack = RollBackTreeChange(db.CollectionFile(TreeJournalFile), db.CollectionFile("info\\contents.dat"));
  if (rolledBack.Undone)
    lines.push_back("A change of the knowledge tree cut off by the interruption was undone (" + Num(rolledBack.Undone) +
                    " records)");
  if (!rolledBack.SetAside.empty())
    lines.push_back("The journal of the knowledge tree has a format this version does not know, perhaps from a newer "
                    "version: the tree was left as it is and the journal kept as " + rolledBack.SetAside);
  TElementInfoGuard info(db);
  TContentsGuard tree(db);
  TWorkloadGuard workload(db);
  TRecovery recovery(db, lines);
  recovery.Load();
  recovery.RemoveUnlinkedAdditions();
  // Counts of ancestors that waited for a run of additions to end; before
  // any count is written through, since the recount of the branches that
  // grew takes their ancestors' counts from before.
  if (const int counts = RecountTreeCounts(db); counts > 0)
    lines.push_back("Counts of children and descendants in the knowledge tree set right: " + Num(counts));
  else if (counts < 0)
    lines.push_back("The links of the knowledge tree are damaged, so its counts were not set right: run File > Repair "
                    "collection (Ctrl+F12)");
  recovery.UnlinkDeletedLeaves();
  recovery.ReleaseStrayRepetitions();
  recovery.RebuildDayChains();
  recovery.RecountTotals();
  recovery.RecheckQueues();
  recovery.RemoveTasksLeftBehind();
  recovery.RecountMemberUses();
  // Why every element was looked at, when that found something.
  if (!recovery.Touched && (!lines.empty() || recovery.Impossible))
    lines.push_back("Every element was checked: " + recovery.Fault);
  // A kill between the cells of one grade leaves a recall counted for a
  // repetition that is not.
  if (const int mended = db.MendOptimizationCounts(false); mended > 0)
    lines.push_back("Cells of the optimization record whose counts contradicted each other set right: " + Num(mended));
  if (!lines.empty()) db.WriteKnoFile(false);
  return lines;
}

void ReportSessionRecovery(TDatabase& db, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::string text = "The last session of " + db.CollectionPath + " was interrupted. The opening set right:\r\n";
  for (const std::string& line : lines) text += "   " + line + "\r\n";
  try {
    std::string folder;
    if (!db.GetReportsFolder(folder)) throw std::runtime_error("Cannot create " + folder);
    const std::filesystem::path file = std::filesystem::path(folder) / "Recovery.txt";
    ReplaceFile(file, text);
    // One message says it all: the first lines themselves, and where the
    // whole list is kept.
    constexpr size_t kShown = 8;
    std::string said = "The last session of this collection was interrupted. The opening set right:\r\n";
    for (size_t i = 0; i < lines.size() && i < kShown; ++i) said += "   " + lines[i] + "\r\n";
    if (lines.size() > kShown) said += "   and " + Num(static_cast<int64_t>(lines.size() - kShown)) + " more\r\n";
    ShowInformation(said + "The list is kept in\r\n" + file.string());
  } catch (const std::exception& e) {
    // The list is not lost: it is shown instead.
    ShowExceptionError(text + "Cannot write the report", e);
  }
}

}  // namespace kv
