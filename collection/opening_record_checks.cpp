// The opening's look at the record files: the first and the last record of
// the repetition history and the retention files; elements at places spread
// over the pending queue; a sample of the elements (every one of a small
// collection) with their records, tree records, component slots and the
// members these name, histories and the
// retention days those histories count (where the retention files are
// kept); the users of
// the last member of the comment and template registries, and those of
// members spread over every registry. A bounded number of reads, whatever
// the size of the collection; damage the sample misses is the repair's to
// find.
#include "collection/opening_record_checks.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "collection/component_data.h"
#include "collection/contents_record.h"
#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/filespace_slots.h"
#include "collection/font_links.h"
#include "collection/registry_services.h"
#include "collection/component_store.h"
#include "collection/element_member_uses.h"
#include "collection/repetition_record.h"
#include "collection/retention_counts.h"
#include "collection/scheduling_services.h"
#include "collection/session_recovery.h"
#include "platform/file_handle.h"
#include "platform/paths.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {
// The users of a registry member whose records are read.
constexpr size_t UsersLookedAt = 64;
// The members of a registry whose users are counted.
constexpr int32_t MembersLookedAt = 32;
// The largest component data of an element.
constexpr int64_t LargestComponentSize = 40400;
// The elements looked at: all of a collection up to this size, else as many
// in runs of neighbours spread evenly from the first element to the last.
// A run's element records, tree records and (where they lie together)
// history records are read in one call each: an element looked at alone
// cost a call for each.
constexpr int32_t ElementsLookedAt = 256;
constexpr int32_t SampleRuns = 16;
// Damaged records named one by one; more are counted in one line.
constexpr size_t RecordsNamed = 3;
// The links read in all of the lists of members counting more than
// UsersLookedAt uses.
constexpr int32_t LongListLinksLookedAt = 1024;
// The places of the pending queue whose elements are read (all of a queue
// up to this length, else as many in runs spread from its first place to
// its last).
constexpr int32_t QueuePlacesLookedAt = 32;
constexpr int32_t QueueRuns = 4;
// The component slots of listed users read to count what they name, beyond
// those of the sample, in all the registries together.
constexpr size_t UserSlotsLookedAt = 256;
// The member records of file members the sample names whose filespace slots
// are looked at, a read each.
constexpr size_t MemberSlotsLookedAt = 32;

std::vector<int32_t> SampledElements(int32_t count) {
  std::vector<int32_t> sample;
  if (count <= ElementsLookedAt) {
    for (int32_t e = 1; e <= count; ++e) sample.push_back(e);
    return sample;
  }
  constexpr int32_t run = ElementsLookedAt / SampleRuns;
  for (int32_t k = 0; k < SampleRuns; ++k) {
    const auto first = static_cast<int32_t>(1 + int64_t{count - run} * k / (SampleRuns - 1));
    for (int32_t i = 0; i < run; ++i) sample.push_back(first + i);
  }
  return sample;
}

// The sample's runs of neighbouring elements: [begin, end) of places in it.
std::vector<std::pair<size_t, size_t>> RunsOf(const std::vector<std::pair<int32_t, TItemInfo>>& sample) {
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t i = 0; i < sample.size(); ++i)
    if (i == 0 || sample[i].first != sample[i - 1].first + 1)
      runs.emplace_back(i, i + 1);
    else
      runs.back().second = i + 1;
  return runs;
}

// One line for each of the first damaged records, one for the rest.
class TRecordFaults {
 public:
  TRecordFaults(std::vector<std::string>& damage, std::string more) : damage_(damage), more_(std::move(more)) {}
  ~TRecordFaults() {
    if (count_ > RecordsNamed) damage_.push_back("And " + Num(static_cast<int64_t>(count_ - RecordsNamed)) + more_);
  }
  void Add(const std::string& line) {
    if (++count_ <= RecordsNamed) damage_.push_back(line);
  }

 private:
  std::vector<std::string>& damage_;
  std::string more_;
  size_t count_ = 0;
};

struct TEndChecks {
  TDatabase& Db;
  std::vector<std::string>& Damage;
  const int32_t Count = Db.GetElementCount();
  int64_t HistoryRecords = FileSizeOf(std::filesystem::path(Db.CollectionFile("info\\RepHist.dat"))) / int64_t{sizeof(TRepetitionRecord)};
  // The elements looked at with their records.
  std::vector<std::pair<int32_t, TItemInfo>> Sample{};
  // What the histories of the sample count in the retention files.
  TExpectedRetention Expected{};
  // Components naming members their registries lack.
  TRecordFaults MemberFaults{Damage, " more elements (info\\compon.dat) name members their registries do not have"};
  // The links of lists longer than UsersLookedAt left to read.
  int32_t LongListLinks = LongListLinksLookedAt;
  // What an element names: its title, and what its component slot names
  // (its parameters among them).
  struct TUserNames {
    int32_t Title = 0;
    bool Task = false;
    std::vector<TNamedMember> Members;
  };
  static TUserNames NamesOf(const TItemInfo& r, std::vector<TNamedMember> members) {
    return {r.Title, r.ElementType == etTask, std::move(members)};
  }
  // What the elements read so far name, by element; nullopt for a deleted
  // element.
  std::map<int32_t, std::optional<TUserNames>> Slots{};
  // The slots read for users beyond the sample.
  size_t UserSlotsRead = 0;
  // The element records, opened by the first user read and held for the
  // rest of the checks: each user read opened and closed the file.
  std::optional<TElementInfoGuard> HeldInfo{};
  // The component store, opened once for every slot the checks read.
  std::optional<TFileHandle> Store{};
  bool StoreTried = false;

  const TFileHandle* ComponentStore() {
    if (!std::exchange(StoreTried, true)) try {
        Store = TFileHandle::Open(Db.CollectionFile("info\\compon.dat"), TOpenMode::Read);
      } catch (const std::exception&) {
        // A store that cannot be read names nothing the checks could count.
      }
    return Store ? &*Store : nullptr;
  }
  std::vector<TNamedMember> StoredSlotMembers(int64_t position) {
    const TFileHandle* store = ComponentStore();
    return store ? SlotMembers(*store, position) : std::vector<TNamedMember>{};
  }
  // File members naming slots beyond the filespace.
  TRecordFaults SlotFaults{Damage, " more members name filespace slots beyond the filespace"};
  // The file members whose records were read, and the files they were read from.
  std::set<std::pair<int, int32_t>> MemberSlotsRead{};
  std::map<int, TFileHandle> MemberRecordFiles{};

  void Report(const std::string& line) { Damage.push_back(line); }
  bool Outside(int64_t e) const { return e < 0 || e > Count; }

  // What is wrong with an element record on its own, or empty.
  std::string ElementFault(int32_t n, const TItemInfo& r) const {
    if (r.ElementType > etTask) return "type " + Num(r.ElementType);
    if (r.Status > esDeleted) return "status " + Num(r.Status);
    if (n == 1 && r.Status == esDeleted) return "the root is deleted";
    if (r.Title < -1) return "title " + Num(r.Title);
    if (r.Status == esDeleted) return {};
    if (r.ComponentSize > LargestComponentSize || r.ComponentPosition < -1)
      return "components at " + Num(r.ComponentPosition) + ", " + Num(r.ComponentSize) + " bytes";
    if (Outside(r.NextScheduled)) return "next scheduled element #" + Num(r.NextScheduled);
    if (r.HistoryHead < 0 || r.HistoryHead > HistoryRecords)
      return "repetition history at record " + Num(r.HistoryHead) + " of " + Num(HistoryRecords);
    if (r.Status == esMemorized && (r.Interval == 0 || r.Repetitions == 0))
      return "memorized with interval " + Num(r.Interval) + " after " + Num(r.Repetitions) + " repetitions";
    return {};
  }

  void Elements() {
    if (Count < 1) return;
    TElementInfoGuard guard(Db);
    TRecordFaults faults(Damage, " more element records (info\\elinfo.dat) are damaged");
    const std::vector<int32_t> elements = SampledElements(Count);
    std::vector<int64_t> indices;
    for (const int32_t n : elements) indices.push_back(n - 1);
    const std::vector<TItemInfo> records = Db.ElementInfoFile.ReadScattered(indices);
    for (size_t i = 0; i < elements.size(); ++i) {
      const int32_t n = elements[i];
      Sample.emplace_back(n, records[i]);
      const std::string fault = ElementFault(n, Sample.back().second);
      if (!fault.empty()) faults.Add("The record of element #" + Num(n) + " (info\\elinfo.dat) is damaged: " + fault);
    }
  }

  // Each live element's component slot is its own: the store's marker
  // where the record points, and the element's number in it. An element
  // pointing elsewhere (an older store's position) shows another's data.
  void Components() {
    const std::filesystem::path path = Db.CollectionFile("info\\compon.dat");
    if (FileSizeOf(path) < 0) return;
    if (!Store) {
      Store = TFileHandle::Open(path, TOpenMode::Read);
      StoreTried = true;
    }
    const TFileHandle& file = *Store;
    TRecordFaults faults(Damage, " more elements (info\\elinfo.dat) point to component data that is not theirs");
    for (const auto& [n, r] : Sample) {
      if (r.Status == esDeleted || r.ComponentPosition < 0 || r.ComponentSize > LargestComponentSize) continue;
#pragma pack(push, 1)
      struct {
        uint16_t Marker, Length;
        int32_t Element;
      } head{};
#pragma pack(pop)
      const size_t got = file.ReadSomeAt(r.ComponentPosition, &head, sizeof head);
      if (got != sizeof head || head.Marker != ComponentSlotMarker || head.Element != n)
        faults.Add("Element #" + Num(n) + " (info\\elinfo.dat) points to component data at " +
                   Num(r.ComponentPosition) + " that is not its own (info\\compon.dat)");
      else
        ComponentMembers(n, r);
    }
  }

  // The members an element's components name lie within their registries:
  // a component naming one beyond the registry's end shows nothing (a slot
  // changed by bits flipped or bytes moved). One that reads deleted may be
  // merged into another, which the component then shows. A registry that
  // told of damage to its own files may have lost members the elements
  // rightly name.
  void ComponentMembers(int32_t n, const TItemInfo& r) {
    // Kept for the look at the users of the members it names.
    const TUserNames& slot = *Slots.emplace(n, NamesOf(r, StoredSlotMembers(r.ComponentPosition))).first->second;
    for (const TNamedMember& m : slot.Members) {
      IRegistry* registry = m.Member > 0 ? Db.GetRegistry(m.Kind) : nullptr;
      if (!registry || registry->DamageReported()) continue;
      if (m.Member <= registry->CountMemberRecords()) {
        MemberSlot(*registry, m);
        continue;
      }
      MemberFaults.Add("The components of element #" + Num(n) + " (info\\compon.dat) name " +
                       RegistryKindName(m.Kind) + " member #" + Num(m.Member) + ", which the registry does not have");
      return;
    }
  }

  // A live file member's slot lies within the filespace's slots: one beyond
  // them is handed out again to the next new file, and one outside the
  // filespace names no file at all. The record is read from the member file.
  void MemberSlot(IRegistry& registry, const TNamedMember& m) {
    const int kind = m.Kind;
    const bool files = kind == rkText || kind == rkOLE || (kind >= rkImage && kind <= rkProgram);
    if (!files || MemberSlotsRead.size() >= MemberSlotsLookedAt || !MemberSlotsRead.emplace(kind, m.Member).second)
      return;
    auto file = MemberRecordFiles.find(kind);
    if (file == MemberRecordFiles.end()) {
      const std::filesystem::path path = ResolveCaseInsensitive(registry.GetFileStem() + ".mem");
      if (FileSizeOf(path) < 0) return;
      file = MemberRecordFiles.emplace(kind, TFileHandle::Open(path, TOpenMode::Read)).first;
    }
    TRegistryMemberRecord r{};
    if (file->second.ReadSomeAt(int64_t{m.Member - 1} * int64_t{sizeof r}, &r, sizeof r) != sizeof r) return;
    // The record is packed: its fields are read by value.
    const int32_t slot = r.Slot, offset = r.TextOffset;
    const uint8_t format = r.Format;
    if (offset == 0 || slot == 0) return;
    if ((kind == rkText && format != 2) || ((kind == rkImage || kind == rkSound) && format == 3)) return;
    const int32_t last = Db.DataRecord.LastSlot;
    if (slot < 1 || slot > last || slot > FilespaceCapacity)
      SlotFaults.Add("The " + RegistryKindName(kind) + " member #" + Num(m.Member) + " (registry\\" +
                     std::filesystem::path(registry.GetFileStem()).filename().string() + ".mem) names the filespace slot #" +
                     Num(slot) + ", beyond the filespace's " + Num(last) + " slots");
  }

  // The tree records of the sample: links within the tree, and the records
  // they name linking back.
  void Tree() {
    const int64_t records = FileSizeOf(std::filesystem::path(Db.CollectionFile("info\\contents.dat"))) / int64_t{sizeof(TContentsRecord)};
    const int32_t last = static_cast<int32_t>(std::min<int64_t>(records, Count));
    if (last < 2) return;
    TContentsGuard guard(Db);
    TRecordFaults faults(Damage, " more tree records (info\\contents.dat) are damaged");
    // Each run's records with their neighbours on both sides in one read.
    for (const auto& [begin, end] : RunsOf(Sample)) {
      const int32_t first = std::max(Sample[begin].first - 1, 1), stop = std::min(Sample[end - 1].first + 1, last);
      if (first > stop) continue;
      std::vector<TContentsRecord> run(static_cast<size_t>(stop - first + 1));
      Db.ContentsFile.ReadRange(first - 1, stop - first + 1, run.data());
      for (int32_t k = first; k <= stop; ++k) TreeRecords.emplace(k, run[static_cast<size_t>(k - first)]);
    }
    for (const auto& [n, info] : Sample) {
      if (n < 2 || n > last) continue;
      const std::string fault = TreeFault(n, last);
      if (!fault.empty()) faults.Add("The tree record of element #" + Num(n) + " (info\\contents.dat) is damaged: " + fault);
    }
  }

  // The tree records read, by element: a record is read with its two
  // neighbours, which are most often its siblings, and a parent shared by
  // many is read once; each read was a system call of its own.
  std::unordered_map<int32_t, TContentsRecord> TreeRecords{};

  TContentsRecord TreeRecord(int32_t e, int32_t last) {
    if (const auto known = TreeRecords.find(e); known != TreeRecords.end()) return known->second;
    const int32_t first = std::max(e - 1, 1), end = std::min(e + 1, last);
    TContentsRecord window[3];
    Db.ContentsFile.ReadRange(first - 1, end - first + 1, window);
    for (int32_t k = first; k <= end; ++k) TreeRecords.emplace(k, window[k - first]);
    return window[e - first];
  }

  std::string TreeFault(int32_t n, int32_t last) {
    const TContentsRecord r = TreeRecord(n, last);
    if (r.Deleted > 1) return "deleted mark " + Num(r.Deleted);
    if (r.Deleted != 0) return {};
    const auto read = [&](int32_t e) { return TreeRecord(e, last); };
    const auto inTree = [&](int32_t e) { return e >= 1 && e <= last; };
    if (!inTree(r.Parent) || r.Parent == n || Outside(r.FirstChild) || Outside(r.LastChild) ||
        Outside(r.PrevSibling) || Outside(r.NextSibling) || r.PrevSibling == n || r.NextSibling == n)
      return "links outside the tree";
    if (read(r.Parent).Deleted != 0) return "its parent #" + Num(r.Parent) + " is deleted";
    if (r.PrevSibling != 0 ? !inTree(r.PrevSibling) || read(r.PrevSibling).NextSibling != n
                           : read(r.Parent).FirstChild != n)
      return "the element before it does not lead to it";
    if (r.NextSibling != 0 ? !inTree(r.NextSibling) || read(r.NextSibling).PrevSibling != n
                           : read(r.Parent).LastChild != n)
      return "the element after it does not lead back to it";
    // Only its siblings tell a middle child's parent: one changed there
    // would leave it under two parents once it moves.
    if ((r.PrevSibling != 0 && read(r.PrevSibling).Parent != r.Parent) ||
        (r.NextSibling != 0 && read(r.NextSibling).Parent != r.Parent))
      return "its parent #" + Num(r.Parent) + " is not its siblings'";
    if ((r.FirstChild == 0) != (r.LastChild == 0) ||
        (r.FirstChild != 0 && (!inTree(r.FirstChild) || read(r.FirstChild).Parent != n)))
      return "its children do not name it";
    return {};
  }

  // The first and the last repetition record name an element of the
  // collection (0: a released record) and hold a grade.
  void History() {
    if (HistoryRecords < 1) return;
    TRepetitionHistory& history = Db.RepetitionHistory();
    TRepHistGuard guard(history);
    for (const int64_t p : {int64_t{1}, HistoryRecords}) {
      const TRepetitionRecord r = history.StoredRecord(p);
      std::string fault;
      if (Outside(r.Element))
        fault = "element #" + Num(r.Element);
      else if (r.Element != 0 && r.Grade > NoGrade && r.Grade != 255)
        fault = "grade " + Num(r.Grade);
      else if (r.Next < 0 || r.Next > HistoryRecords || (r.Next != 0 && r.Next == p))
        fault = "next record " + Num(r.Next);
      if (!fault.empty())
        Report("Repetition record " + Num(p) + " (info\\RepHist.dat) is damaged: " + fault);
      if (HistoryRecords == 1) break;
    }
  }

  // The histories of the sample: each chain holds its element's records
  // only and ends within the file.
  void Histories() {
    if (FileSizeOf(std::filesystem::path(Db.CollectionFile("info\\RepHist.dat"))) < 0) return;
    TRepetitionHistory& history = Db.RepetitionHistory();
    TRepHistGuard guard(history);
    TRecordFaults faults(Damage, " more repetition histories (info\\RepHist.dat) are damaged");
    TElementHistory chain;
    // The heads of a run's histories in one read where they lie together
    // (histories written in the order of their elements).
    constexpr int64_t kHeadsTogether = 4096;
    std::vector<TRepetitionRecord> heads;
    TKnownHistoryRecords known;
    const auto live = [&](const TItemInfo& r) {
      return r.Status != esDeleted && r.HistoryHead > 0 && r.HistoryHead <= HistoryRecords;
    };
    const std::vector<std::pair<size_t, size_t>> runs = RunsOf(Sample);
    size_t run = 0;
    for (size_t i = 0; i < Sample.size(); ++i) {
      const auto& [n, r] = Sample[i];
      if (run < runs.size() && i == runs[run].first) {
        int64_t lo = INT64_MAX, hi = 0;
        for (size_t k = runs[run].first; k < runs[run].second; ++k)
          if (live(Sample[k].second)) {
            lo = std::min<int64_t>(lo, Sample[k].second.HistoryHead);
            hi = std::max<int64_t>(hi, Sample[k].second.HistoryHead);
          }
        known = {};
        if (hi > 0 && hi - lo < kHeadsTogether) {
          std::vector<int64_t> numbers;
          for (int64_t p = lo; p <= hi; ++p) numbers.push_back(p);
          heads = history.StoredRecords(numbers);
          known = {lo, heads};
        }
        ++run;
      }
      if (r.Status == esDeleted || r.HistoryHead < 0 || r.HistoryHead > HistoryRecords) continue;
      try {
        history.ReadStoredChain(n, r.HistoryHead, chain, known);
        Expected.Count(chain);
      } catch (const std::exception& e) {
        faults.Add("The repetition history of element #" + Num(n) + " (info\\RepHist.dat) is damaged: " + e.what());
      }
    }
  }

  // The queue's elements at places spread over it (its first and last among
  // them) wait to be learned: one changed in the middle of the queue is
  // what the first use may never meet.
  void Pending() {
    const TQueue* queue = Db.PendingQueue.get();
    const int32_t length = queue ? queue->Count() : 0;
    if (length == 0) return;
    // Runs of neighbouring places: a queue in the order of the tree holds
    // neighbouring elements there, whose records are read together.
    std::vector<int32_t> places;
    if (length <= QueuePlacesLookedAt) {
      for (int32_t place = 1; place <= length; ++place) places.push_back(place);
    } else {
      constexpr int32_t run = QueuePlacesLookedAt / QueueRuns;
      for (int32_t k = 0; k < QueueRuns; ++k) {
        const auto from = static_cast<int32_t>(1 + int64_t{length - run} * k / (QueueRuns - 1));
        for (int32_t i = 0; i < run; ++i) places.push_back(from + i);
      }
    }
    std::vector<int64_t> indices;
    // Elements the collection does not have are told by the opening's look
    // at the whole queue.
    std::erase_if(places, [&](int32_t place) {
      const int32_t e = queue->GetItem(place);
      return e < 1 || e > Count;
    });
    for (const int32_t place : places) indices.push_back(queue->GetItem(place) - 1);
    TElementInfoGuard guard(Db);
    const std::vector<TItemInfo> records = Db.ElementInfoFile.ReadScattered(indices);
    bool ends = false;
    int64_t learned = 0;
    int32_t firstLearned = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      if (records[i].Status == esPending) continue;
      if (places[i] == 1 || places[i] == length)
        ends = true;
      else if (learned++ == 0)
        firstLearned = static_cast<int32_t>(indices[i] + 1);
    }
    if (ends) Report("The pending queue (info\\intact.dat) begins or ends with an element that is not pending");
    if (learned)
      Report("The pending queue (info\\intact.dat) holds " + Num(learned) + " elements that are not pending among the " +
             Num(static_cast<int64_t>(records.size())) + " looked at, the first #" + Num(firstLearned));
  }

  // Every pending element but the root is queued (an addition, a Forget and
  // Save pending keep it so; the recovery after a kill sets it right before
  // this look): a sampled one outside the queue would never be introduced,
  // and tells of a queue file deleted, emptied or cut. The collection keeps
  // no count of its pending elements to hold the queue's length against.
  void PendingLeftOut() {
    int64_t pending = 0;
    for (const auto& [n, r] : Sample) pending += n > 1 && r.Status == esPending;
    if (pending == 0) return;
    // Before the recovery an interrupted session's additions may stand
    // outside the queue; the opening says it needs the recovery.
    if (Db.IsReadOnly() && SessionWasInterrupted(Db)) return;
    // The queue is read until every sampled pending element was met in it:
    // nothing is sized by the collection, and a whole queue is read only
    // when one of them stands at its end or outside it.
    std::set<int32_t> unmet;
    for (const auto& [n, r] : Sample)
      if (n > 1 && r.Status == esPending) unmet.insert(n);
    if (const TQueue* queue = Db.PendingQueue.get())
      for (int32_t i = 1; i <= queue->Count() && !unmet.empty(); ++i) unmet.erase(queue->GetItem(i));
    const auto left = static_cast<int64_t>(unmet.size());
    const int32_t first = unmet.empty() ? 0 : *unmet.begin();
    if (left)
      Report(Num(left) + " of the " + Num(pending) + " pending elements looked at are not in the pending queue " +
             "(info\\intact.dat): they would never be learned, the first #" + Num(first));
  }

  // A day's counts of the retention files: at most one new item per element,
  // no count at its largest value (a record overwritten), and no new items
  // in the back file.
  void Retention() {
    for (const char* name : {RetentionFileName, BackRetentionFileName}) {
      const std::string path = Db.CollectionFile(std::string("info\\") + name);
      const int64_t days = FileSizeOf(std::filesystem::path(path)) / int64_t{sizeof(TRetentionRecord)};
      if (days < 1) continue;
      const TFileHandle file = TFileHandle::Open(path, TOpenMode::Read);
      const bool back = std::string(name) == BackRetentionFileName;
      for (const int64_t d : {int64_t{1}, days}) {
        TRetentionRecord r;
        file.ReadAt((d - 1) * int64_t{sizeof r}, &r, sizeof r);
        const bool wrong = r.NewItems > std::max(Count, 1) || (back && r.NewItems != 0) ||
                           std::max({r.NewItems, r.Grade5, r.Grade4, r.Grade3, r.Failed, r.Ungraded}) == UINT16_MAX;
        if (wrong) Report("The record of day " + Num(d) + " of info\\" + std::string(name) + " is damaged");
        if (days == 1) break;
      }
    }
  }

  // The retention files count at least the repetitions of the histories
  // looked at, each on its day (a file cut, emptied, or with days zeroed or
  // swapped counts fewer).
  void RetentionDays() {
    if (!SchedulingServicesSeam->KeepsRetentionRecords()) return;
    const std::filesystem::path info = Db.GetInfoFolder();
    // A file missing is built anew from the histories once the collection
    // opens with write access.
    if (FileSizeOf(info / RetentionFileName) < 0 || FileSizeOf(info / BackRetentionFileName) < 0) return;
    const int32_t today = Db.GetToday();
    for (const char* name : {RetentionFileName, BackRetentionFileName}) {
      const bool back = std::string(name) == BackRetentionFileName;
      std::vector<int32_t> days =
          RetentionDaysAmiss(ReadRetention(info / name), back ? Expected.Back : Expected.Ret, false)
              .Disagreeing;
      // Days after today are left to the repair (a clock set back).
      std::erase_if(days, [&](int32_t day) { return day > today; });
      if (!days.empty())
        Report("info\\" + std::string(name) + " counts fewer repetitions than the repetition history on " +
               Num(static_cast<int64_t>(days.size())) + " days, the first day " + Num(days.front()));
    }
  }

  // The uses that templates' own components count without listing a user,
  // by kind and member; none known (nullopt) where the templates are too
  // many to read at opening.
  std::optional<std::map<std::pair<int, int32_t>, int32_t>> TemplateUses() {
    std::map<std::pair<int, int32_t>, int32_t> uses;
    IRegistry* templates = Db.GetRegistry(rkTemplate);
    if (!templates) return uses;
    const int32_t highest = templates->CountMemberRecords();
    if (highest > MembersLookedAt * 2) return std::nullopt;
    const std::filesystem::path path = Db.CollectionFile("info\\compon.dat");
    if (FileSizeOf(path) < 0) return uses;
    // Held once for every template's slot: each load opened the store.
    TComponentStoreReadHold store(path.string());
    TComponentData data(&Db.View());
    for (int32_t p = 1; p <= highest; ++p) {
      int32_t slot = templates->IsMemberDeleted(p) ? -1 : templates->GetMemberSlot(p);
      if (slot < 0) continue;
      // A slot that is not one is the repair's to find; its uses stay unknown.
      uint16_t marker = 0;
      if (store.ReadSome(slot, &marker, sizeof marker) != sizeof marker || marker != ComponentSlotMarker)
        return std::nullopt;
      data.LoadComponentData(0, "", slot);
      for (const TNamedMember& m : ParameterMembers(data.Parameters))
        if (m.Member > 0) ++uses[{m.Kind, m.Member}];
      for (int i = 1; i <= data.ComponentNo; ++i)
        for (const TNamedMember& m : ComponentRecordMembers(data.Slots[i].Type, data.Slots[i].Record.data(),
                                                            data.Slots[i].Record.size()))
          if (m.Member > 0) ++uses[{m.Kind, m.Member}];
      data.DisposeComponents();
    }
    return uses;
  }

  // What element e names (read once), none for a deleted element; false
  // when the slots to read are used up.
  bool ReadUserSlot(int32_t e, const std::optional<TUserNames>*& slot) {
    auto it = Slots.find(e);
    if (it == Slots.end()) {
      if (UserSlotsRead++ >= UserSlotsLookedAt) return false;
      if (!HeldInfo) HeldInfo.emplace(Db);
      const TItemInfo r = Db.ElementInfoFile.Read(e - 1);
      std::optional<TUserNames> names;
      if (r.Status != esDeleted)
        names = NamesOf(r, r.ComponentPosition < 0 ? std::vector<TNamedMember>{} : StoredSlotMembers(r.ComponentPosition));
      it = Slots.emplace(e, std::move(names)).first;
    }
    slot = &it->second;
    return true;
  }

  // How the listed users of a member of the components' kinds (and of the
  // text registry, whose members titles name too) hold with what their
  // titles and component slots name.
  enum class TListedUsers { Sound, Lost, Strangers, Unknown };
  TListedUsers ComponentUsers(IRegistry* registry, int kind, int32_t m, int32_t uses,
                              const std::vector<int32_t>& users, int64_t templateUses) {
    // An element may name a member more than once, each a use and one user:
    // the uses the users' slots name add up to the count.
    int64_t named = templateUses;
    // A member merged into this one passes its users on while the elements
    // go on naming it: what they count is not known here.
    const auto merged = [&](int32_t x) {
      return x > 0 && x != m && x <= registry->CountMemberRecords() && registry->IsMemberDeleted(x);
    };
    for (const int32_t e : users) {
      // A link that lists no user names nothing: the uses stay short.
      if (e < 1) continue;
      const std::optional<TUserNames>* slot = nullptr;
      if (!ReadUserSlot(e, slot)) return TListedUsers::Unknown;
      // A deleted user is let go by the recount of an interrupted session.
      if (!slot->has_value()) continue;
      const TUserNames& names = **slot;
      int64_t n = 0;
      if (kind == rkText) {
        // A task is listed by its description, which its tasklist's files
        // name.
        if (names.Task || std::any_of(names.Members.begin(), names.Members.end(), [](const TNamedMember& x) {
              return x.Kind == rkTasklist && x.Member > 0;
            }))
          return TListedUsers::Unknown;
        if (merged(names.Title)) return TListedUsers::Unknown;
        n += names.Title == m;
      }
      for (const TNamedMember& x : names.Members) {
        if (x.Kind != kind || x.Member <= 0) continue;
        if (x.Member == m) ++n;
        else if (merged(x.Member)) return TListedUsers::Unknown;
      }
      if (n == 0) return TListedUsers::Strangers;
      named += n;
    }
    return named < uses ? TListedUsers::Lost : TListedUsers::Sound;
  }

  // Every registry whose members list their users: the users the last live
  // member of the comment and the template registry lists name it in their
  // records, and members spread over each registry list no user the
  // collection does not have, as many users as they count uses in the
  // comment and the template registry (each user names one comment and one
  // template), and in the registries of the components' kinds users whose
  // component slots name the member as often as it counts uses beyond the
  // templates' own components (which count a use without a user). A user
  // list lost, cut or crossed with another's loses users the count keeps,
  // or lists users of another member.
  void RegistryUsers() {
    const std::optional<std::map<std::pair<int, int32_t>, int32_t>> templateUses = TemplateUses();
    for (const int kind : {rkComment, rkTemplate, rkText, rkFont, rkCategory, rkTasklist, rkImage, rkSound, rkVideo,
                           rkOLE, rkScript, rkProgram}) {
      IRegistry* registry = Db.GetRegistry(kind);
      // Damage a registry found in its own files it has told already.
      if (!registry || registry->DamageReported()) continue;
      const std::string name = RegistryKindName(kind);
      const bool named = kind == rkComment || kind == rkTemplate;  // by the element records alone
      const int32_t highest = registry->CountMemberRecords();
      if (named) {
        int32_t p = highest;
        for (int steps = 0; p > 0 && steps < 16 && registry->IsMemberDeleted(p); ++steps) --p;
        if (p >= 1 && !registry->IsMemberDeleted(p)) LastMemberUsers(registry, name, kind == rkComment, p);
      } else if (!templateUses) {
        continue;
      }
      int64_t unlisted = 0, strange = 0, crossed = 0;
      int32_t first = 0, firstStrange = 0, firstCrossed = 0;
      const int32_t looked = std::min(highest, MembersLookedAt);
      for (int32_t k = 0; k < looked; ++k) {
        const int32_t m = looked == 1 ? 1 : 1 + static_cast<int32_t>(int64_t{highest - 1} * k / (looked - 1));
        if (registry->IsMemberDeleted(m)) continue;
        // A member many share costs as many reads: the comments' and the
        // templates' lists are read while the links left to read last, the
        // others' are left to the repair, as are lists beyond the longest.
        const int32_t uses = registry->GetUseCount(m);
        if (uses < 1) continue;
        if (uses > static_cast<int32_t>(UsersLookedAt)) {
          if (!named || uses >= IRegistry::MaxListedUsers || uses > LongListLinks) continue;
          LongListLinks -= uses;
        }
        std::vector<int32_t> users;
        registry->GetNoOfUser(m, users, false);
        // Template members list the templates' own slots beside elements.
        if (kind != rkTemplate && std::any_of(users.begin(), users.end(), [&](int32_t e) { return Outside(e); })) {
          if (strange++ == 0) firstStrange = m;
          continue;
        }
        int64_t unlinked = 0;
        if (!named)
          if (const auto it = templateUses->find({kind, m}); it != templateUses->end()) unlinked = it->second;
        TListedUsers listed = TListedUsers::Sound;
        if (named) {
          if (static_cast<int64_t>(users.size()) < uses) listed = TListedUsers::Lost;
        } else {
          listed = ComponentUsers(registry, kind, m, uses, users, unlinked);
          // Past the slots to read, only a list that lost every user tells.
          if (listed == TListedUsers::Unknown && users.empty() && unlinked < uses) listed = TListedUsers::Lost;
        }
        switch (listed) {
          case TListedUsers::Sound:
          case TListedUsers::Unknown: break;
          case TListedUsers::Lost:
            if (unlisted++ == 0) first = m;
            break;
          case TListedUsers::Strangers:
            if (crossed++ == 0) firstCrossed = m;
            break;
        }
      }
      if (unlisted)
        Report("The " + name + " registry lists fewer users than it counts for " + Num(unlisted) +
               " members, the first #" + Num(first) + " (registry\\" + name + ".lst)");
      if (strange)
        Report("The " + name + " registry lists users the collection does not have for " + Num(strange) +
               " members, the first #" + Num(firstStrange) + " (registry\\" + name + ".lst)");
      if (crossed)
        Report("The " + name + " registry lists users that do not name them for " + Num(crossed) +
               " members, the first #" + Num(firstCrossed) + " (registry\\" + name + ".lst)");
    }
  }

  // The default text font is a font the registry has: new text components
  // take it, and one it does not have is refused at each.
  void DefaultTextFont() {
    IRegistry* fonts = Db.GetRegistry(rkFont);
    if (!fonts || fonts->DamageReported()) return;
    if (std::string fault = DefaultTextFontFault(*fonts, Db.Settings.TextFont); !fault.empty()) Report(fault);
  }

  void LastMemberUsers(IRegistry* registry, const std::string& name, bool comment, int32_t p) {
    std::vector<int32_t> users;
    registry->GetNoOfUser(p, users, false);
    // A member many share: a few of its users tell as much.
    if (users.size() > UsersLookedAt) users.resize(UsersLookedAt);
    if (!HeldInfo) HeldInfo.emplace(Db);
    int64_t strangers = 0;
    for (const int32_t e : users) {
      if (e < 1 || e > Count) {
        // Template members list the templates' own slots beside elements.
        strangers += comment;
        continue;
      }
      const TItemInfo info = Db.ElementInfoFile.Read(e - 1);
      strangers += info.Status != esDeleted && (comment ? info.Comment : info.Template) != p;
    }
    if (strangers)
      Report("The " + name + " registry lists " + Num(strangers) + " users of its member #" + Num(p) +
             " that do not name it");
  }
};
}  // namespace

void CheckEndRecords(TDatabase& db, std::vector<std::string>& damage) {
  // A collection of an older format is upgraded and repaired whole.
  if (db.OlderStructure) return;
  TEndChecks checks{db, damage};
  using TCheck = void (TEndChecks::*)();
  for (const TCheck check :
       {&TEndChecks::Elements, &TEndChecks::Components, &TEndChecks::Tree, &TEndChecks::History, &TEndChecks::Histories,
        &TEndChecks::Pending, &TEndChecks::PendingLeftOut, &TEndChecks::Retention, &TEndChecks::RetentionDays,
        &TEndChecks::RegistryUsers, &TEndChecks::DefaultTextFont}) {
    try {
      (checks.*check)();
    } catch (const std::exception& e) {
      damage.push_back(std::string("Cannot check the collection's files: ") + e.what());
    }
  }
}

}  // namespace kv
