// The basic checkup's first work, before the element loop: every record file
// cut back to whole records, the optimization record made whole, and the
// element file set against the knowledge tree. An element file cut short
// (or emptied) loses the records of elements the tree still links, the
// component store still holds and the repetition history still counts:
// each such element gets its record back from what they know; an element
// nothing knows is removed, its tree record marked deleted and its uses
// dropped from the registries. Tree records past the last element are cut
// off.
#include <algorithm>
#include <cstring>
#include <set>

#include "collection/component_data.h"
#include "collection/component_store.h"
#include "collection/element_member_uses.h"
#include "collection/file_guard.h"
#include "collection/member_use_recount.h"
#include "collection/record_files.h"
#include "collection/repair_database.h"
#include "collection/repetition_history.h"
#include "collection/scheduling_services.h"
#include "collection/store_slots.h"
#include "collection/workload_guard.h"
#include "foundation/errors.h"
#include "platform/file_handle.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

// Cuts a partial record off the end of a file the collection does not hold
// open; the bytes cut (0: whole, or no file).
int64_t CutFileTail(const std::string& file, int64_t recordSize) {
  const int64_t size = FileSizeOf(std::filesystem::path(file));
  if (size <= 0 || size % recordSize == 0) return 0;
  TFileHandle handle = TFileHandle::Open(file, TOpenMode::ReadWrite);
  handle.Truncate(size - size % recordSize);
  handle.Close();
  return size % recordSize;
}

// The same for a record file of the collection, through its own handle.
template <class TFile>
int64_t CutRecordFileTail(TFile& file) {
  const int64_t size = FileSizeOf(file.Path());
  const int64_t whole = file.RecordCount() * static_cast<int64_t>(file.RecordSize());
  if (size <= whole) return 0;
  file.Truncate(file.RecordCount());
  return size - whole;
}

}  // namespace

void TRDatabase::CutPartialRecords() {
  const std::string nl = RepairNewLine;
  auto report = [&](const std::string& file, int64_t bytes, int64_t recordSize) {
    if (bytes > 0)
      ReportError(file + " ends in a partial record" + nl + "Record size: " + Num(recordSize) + " bytes" + nl +
                  "The last " + Num(bytes) + " bytes have been cut off");
  };
  try {
    {
      TElementInfoGuard info(*this);
      report("info\\elinfo.dat", CutRecordFileTail(ElementInfoFile), sizeof(TItemInfo));
    }
    {
      TContentsGuard tree(*this);
      report("info\\contents.dat", CutRecordFileTail(ContentsFile), sizeof(TContentsRecord));
    }
    {
      TWorkloadGuard workload(*this);
      report("info\\workload.dat", CutRecordFileTail(WorkloadFile), sizeof(TWorkloadRecord));
    }
    // The others are not held open: each is cut through a handle of its own.
    const std::vector<TRecordFileSize> files = CollectionRecordFiles();
    for (size_t i = HeldRecordFiles; i < files.size(); ++i)
      report(files[i].File, CutFileTail(CollectionFile(files[i].File), files[i].RecordSize), files[i].RecordSize);
    // The history of visited elements was read whole records only: written
    // again from what was read, it ends whole.
    if (History) {
      const std::string visited = "info\\history.sub";
      const int64_t size = FileSizeOf(std::filesystem::path(CollectionFile(visited)));
      const int64_t partial = size > 0 ? size % static_cast<int64_t>(sizeof(int32_t)) : 0;
      if (partial > 0 && History->BackQueue.SaveToFile(History->BackQueue.FileName()))
        report(visited, partial, sizeof(int32_t));
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot cut partial records off the record files", e);
  }
  // The opening kept what it could read of a record of the wrong size (and
  // a copy of the file): that is written whole now.
  try {
    const std::string file = CollectionFile("info\\kv8opt.dat");
    const int64_t size = FileSizeOf(std::filesystem::path(file));
    if (size >= 0 && size != static_cast<int64_t>(OptimizationDataSize) && OptimizationDataSize > 0) {
      ReportError("Wrong size of the optimization record (info\\kv8opt.dat)" + nl + "Expected: " +
                  Num(OptimizationDataSize) + " bytes" + nl + "Found:    " + Num(size) + " bytes" + nl +
                  "The record is written whole: what the opening read, start values for the rest");
      WriteOptimizationRecord(true);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write the optimization record", e);
  }
  // Counts that contradict each other (damage, or a kill between the cells
  // of one grade): set right and written whole.
  try {
    if (const int mended = MendOptimizationCounts(true); mended > 0)
      ReportError("The optimization record (info\\kv8opt.dat) holds counts that contradict each other" + nl +
                  "Cells set right: " + Num(mended) + " (more recalls than repetitions, or cases past their limit)");
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot set right the counts of the optimization record", e);
  }
}

uint32_t TRDatabase::SizeRecordFiles(uint32_t elements) {
  elementFileCount_ = elements;
  lostElements_.clear();
  lostElementsHandled_ = false;
  CutPartialRecords();
  uint32_t count = elements;
  try {
    FindLostElements(elements, count);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot compare elinfo.dat with contents.dat", e);
    return elements;
  }
  return count;
}

void TRDatabase::FindLostElements(uint32_t elements, uint32_t& count) {
  const std::string nl = RepairNewLine;
  TContentsGuard guard(*this);
  const int64_t treeRecords = ContentsFile.RecordCount();
  if (treeRecords <= elements) return;
  // The tree as its file holds it, walked from the root: a record past the
  // element file that the walk reaches is an element the element file lost.
  std::vector<TContentsRecord> tree(static_cast<size_t>(treeRecords) + 1);
  ContentsFile.ReadRange(0, treeRecords, &tree[1]);
  std::vector<uint8_t> reached(static_cast<size_t>(treeRecords) + 1, 0);
  std::vector<int32_t> pending{1};
  reached[1] = 1;
  while (!pending.empty()) {
    const int32_t parent = pending.back();
    pending.pop_back();
    for (int32_t e = tree[parent].FirstChild; e >= 1 && e <= treeRecords && !reached[e]; e = tree[e].NextSibling) {
      if (tree[e].Deleted != 0) break;
      reached[e] = 1;
      pending.push_back(e);
    }
  }
  const auto lost = [&](int64_t n) { return n > elements && n <= treeRecords; };
  std::map<uint32_t, TLostElement> known;
  for (int64_t n = elements + 1; n <= treeRecords; ++n)
    if (reached[n] && tree[n].Deleted == 0) known[static_cast<uint32_t>(n)];
  // The component store: the newest slot of each lost element.
  ForEachStoreSlot(CollectionFile("info\\compon.dat"), [&](const TStoreSlot& slot) {
    if (lost(slot.Element)) {
      TLostElement& l = known[static_cast<uint32_t>(slot.Element)];
      l.SlotPosition = slot.Position;
      l.SlotSize = slot.Size;
    }
  });
  // The repetition history: the newest record of each lost element.
  {
    TRepetitionHistory& history = RepetitionHistory();
    TRepHistGuard hold(history);
    const int64_t records = history.RecordCount();
    for (int64_t i = 1; i <= records; ++i) {
      const TRepetitionRecord h = history.StoredRecord(i);
      if (lost(h.Element)) known[static_cast<uint32_t>(h.Element)].HistoryHead = static_cast<int32_t>(i);
    }
  }
  const uint32_t last = known.empty() ? elements : std::max(elements, known.rbegin()->first);
  if (last < treeRecords) {
    ReportError("Records of contents.dat past the last element" + nl + "Elements: " + Num(last) + nl +
                "Records:  " + Num(treeRecords) + nl + "The " + Num(treeRecords - last) +
                " records that no element owns have been cut off");
    ContentsFile.Truncate(last);
  }
  if (last > elements)
    ReportError("Elements missing from elinfo.dat" + nl + "ItemInfo:  " + Num(elements) + " elements" + nl +
                "Hierarchy: " + Num(last) + " elements" + nl + Num(known.size()) +
                " of them are recovered from the knowledge tree, the component store and the repetition history;" +
                nl + "the other " + Num(last - elements - known.size()) + " are removed with their uses");
  lostElements_ = std::move(known);
  count = last;
  FindLostElementMembers();
}

void TRDatabase::FindLostElementMembers() {
  if (lostElements_.empty()) return;
  // What each lost element's components name is not its title.
  std::map<uint32_t, std::set<int32_t>> componentTexts;
  for (const auto& [n, l] : lostElements_)
    if (l.SlotPosition >= 0)
      for (const TNamedMember& m : SlotMembers(*this, l.SlotPosition))
        if (m.Kind == rkText) componentTexts[n].insert(m.Member);
  // The members that list a lost element as their user: its title, its
  // comment and its template.
  for (IRegistry* registry : {Registries.TextRegistry.get(), Registries.CommentRegistry.get(),
                              Registries.TemplateRegistry.get()}) {
    if (registry == nullptr) continue;
    TRegistryFiles files(registry);
    const int32_t members = registry->CountMemberRecords();
    std::vector<int32_t> users;
    for (int32_t p = 1; p <= members; ++p) {
      if (registry->IsMemberDeleted(p)) continue;
      registry->GetNoOfUser(p, users, false);
      for (int32_t u : users) {
        auto it = lostElements_.find(static_cast<uint32_t>(u));
        if (it == lostElements_.end()) continue;
        TLostElement& l = it->second;
        const TRegistryKind kind = registry->Kind();
        if (kind == rkText && l.Title == 0 && !componentTexts[it->first].count(p))
          l.Title = p;
        else if (kind == rkComment && l.Comment == 0)
          l.Comment = p;
        else if (kind == rkTemplate && l.Template == 0)
          l.Template = p;
      }
    }
  }
}

void TRDatabase::RecoverLostElement(uint32_t element) {
  const int32_t n = static_cast<int32_t>(element);
  const std::string nl = RepairNewLine;
  lostElementsHandled_ = true;
  const auto found = lostElements_.find(element);
  TItemInfo r;
  if (found == lostElements_.end()) {
    // Nothing knows it: a deleted element, out of the tree.
    ReportError("Removing element #" + Num(n) + " missing from elinfo.dat" + nl +
                "Neither the knowledge tree nor the component store nor the repetition history knows it");
    InitItemInfo(r, etTopic);
    r.Status = esDeleted;
    r.Title = -1;
    WriteItemInfo(n, r);
    TContentsRecord c;
    ClearContentsRecord(c);
    c.Deleted = 1;
    TContentsGuard tree(*this);
    while (ContentsFile.RecordCount() < n - 1) {
      TContentsRecord empty;
      ClearContentsRecord(empty);
      SetContentsRecord(static_cast<int32_t>(ContentsFile.RecordCount()) + 1, empty);
    }
    SetContentsRecord(n, c);
    return;
  }
  const TLostElement& l = found->second;
  TElementHistory history;
  if (l.HistoryHead > 0) {
    try {
      RepetitionHistory().ReadStoredChain(n, l.HistoryHead, history);
    } catch (const std::exception&) {
      history.clear();
    }
  }
  // Its kind: what its repetitions were (graded items, reviewed topics),
  // else what its components ask (a question and an answer: an item).
  TElementType type = etTopic;
  if (!history.empty()) {
    type = history.back().Grade == GradeNone ? etTopic : etItem;
  } else if (n != 1) {
    // Its own components or its template's (what it shows is both): a
    // question and an answer make an item. -1: no components to tell.
    const auto asks = [this](int32_t owner, int64_t slot) {
      if (slot < 0) return -1;
      TComponentData data(&View());
      int32_t position = static_cast<int32_t>(slot);
      data.LoadComponentData(owner, CollectionFile("info\\compon.dat"), position);
      if (position < 0 || data.ComponentNo == 0) return -1;
      int question = 0, answer = 0;
      return data.IsQATemplate(question, answer) ? 1 : 0;
    };
    int said = asks(n, l.SlotPosition);
    if (said != 1 && l.Template > 0 && Registries.TemplateRegistry)
      said = asks(0, Registries.TemplateRegistry->GetMemberSlot(l.Template));
    if (said == 1) type = etItem;
  }
  InitItemInfo(r, type);
  r.Title = l.Title;
  r.Comment = l.Comment;
  r.Template = l.Template;
  r.ComponentPosition = l.SlotPosition >= 0 ? static_cast<int32_t>(l.SlotPosition) : -1;
  r.ComponentSize = l.SlotPosition >= 0 ? l.SlotSize : 0;
  std::string state;
  if (!history.empty() && n != 1) {
    // Learned: the last repetition gives the schedule.
    const TRepetitionRecord& h = history.back();
    r.Status = esMemorized;
    r.Repetitions = std::max<uint8_t>(h.Repetition, 1);
    r.Lapses = type == etItem ? h.Lapses : 0;
    r.LastRepetition = h.Date;
    r.HistoryHead = l.HistoryHead;
    if (h.AFactor != 0) r.AFactor = h.AFactor;
    if (h.UFactor != 0) r.UFactor = h.UFactor;
    // The U-Factor is the new interval over the one before it (the
    // interval itself after a first repetition).
    const double factor = r.UFactor / 1000.0;
    const double interval = h.Repetition <= 1 || h.Interval == 0 ? factor : factor * h.Interval;
    r.Interval = static_cast<uint16_t>(std::clamp(interval + 0.5, 1.0, 14600.0));
    if (history.front().Grade <= 5) r.FirstGrade = history.front().Grade;
    state = "memorized, due on " + DayToString(r.LastRepetition + r.Interval);
  } else if (n == 1) {
    r.Status = esDismissed;
    r.HistoryHead = l.HistoryHead;
    state = "the root";
  } else {
    bool queued = false;
    if (PendingQueue)
      for (int32_t i = 1; i <= PendingQueue->Count() && !queued; ++i) queued = PendingQueue->GetItem(i) == n;
    r.Status = queued ? esPending : esDismissed;
    state = queued ? "pending" : "dismissed";
  }
  WriteItemInfo(n, r);
  std::string sources = "the knowledge tree";
  if (l.SlotPosition >= 0) sources += ", the component store";
  if (!history.empty()) sources += ", the repetition history";
  ReportError("Recovering element #" + Num(n) + " missing from elinfo.dat" + nl + "Recovered as " +
              (type == etItem ? std::string("an item") : std::string("a topic")) + ", " + state + nl +
              "Title: " + (r.Title > 0 ? GetTitleText(n) : std::string("none")) + nl + "From: " + sources);
}

void TRDatabase::RecountLostElementUses() {
  if (!lostElementsHandled_) return;
  try {
    std::vector<TItemInfo> records(static_cast<size_t>(ElementCount) + 1);
    {
      TElementInfoGuard info(*this);
      if (ElementCount > 0) ElementInfoFile.ReadRange(0, ElementCount, &records[1]);
    }
    std::vector<bool> live(records.size(), false);
    for (uint32_t e = 1; e <= ElementCount; ++e) live[e] = records[e].Status != esDeleted;
    TCollectionUses gathered = GatherMemberUses(*this, records);
    for (TRegistryUses& uses : gathered.ByKind) {
      if (!uses.Registry || !uses.Registry->WritesFiles()) continue;
      const TRegistryKind kind = uses.Registry->Kind();
      if (!gathered.ComponentsRead && kind != rkComment && kind != rkTemplate) continue;
      // A member whose users lost their component data to damage is kept:
      // its text may be all that is left of them.
      for (const std::string& line :
           RecountMemberUsers(uses, live, TBeyondMembers::Damage, TLeftWithoutUsers::KeptUnused))
        ReportError("Registry users recounted after elements missing from elinfo.dat" + std::string(RepairNewLine) +
                    line);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot recount the registries' users", e);
  }
}

std::vector<int32_t> TRDatabase::CheckTemplateSlots(IRegistry& templates) {
  const int32_t count = templates.CountMemberRecords();
  std::vector<int32_t> slotOf(static_cast<size_t>(std::max(count, 0)) + 1, -1);
  std::set<int64_t> templateSlots;
  ForEachStoreSlot(CollectionFile("info\\compon.dat"), [&](const TStoreSlot& slot) {
    if (slot.Element == 0) templateSlots.insert(slot.Position);
  });
  std::set<int64_t> claimed;
  std::vector<int32_t> without;
  for (int32_t p = 1; p <= count; ++p) {
    if (templates.IsMemberDeleted(p)) continue;
    const int32_t slot = templates.GetMemberSlot(p);
    if (slot < 0) continue;  // never given data
    if (templateSlots.count(slot) && claimed.insert(slot).second)
      slotOf[p] = slot;
    else
      without.push_back(p);
  }
  const std::string nl = RepairNewLine;
  int64_t orphan = -1;
  for (auto it = templateSlots.rbegin(); it != templateSlots.rend() && orphan < 0; ++it)
    if (!claimed.count(*it)) orphan = *it;
  for (int32_t p : without) {
    const std::string was = Num(templates.GetMemberSlot(p));
    if (without.size() == 1 && orphan >= 0) {
      slotOf[p] = static_cast<int32_t>(orphan);
      ReportError("Wrong template slot in compon.dat" + nl + templates.DescribeMember(p) + nl + "Slot " + was +
                  " holds no data of this template; its data found at slot " + Num(orphan));
    } else {
      ReportError("Template data lost" + nl + templates.DescribeMember(p) + nl + "Slot " + was +
                  " holds no data of this template, and " +
                  (without.size() > 1 ? "more templates than one lack theirs" : std::string("no other slot does")) +
                  ": the template is left without components");
    }
  }
  return slotOf;
}

}  // namespace kv
