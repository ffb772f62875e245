// The basic checkup of the repair, first part: the element records one by
// one, the counts of the collection record, and the distributions that the
// schedule rebuild counts up again.
#include <algorithm>
#include <cstring>

#include "collection/file_guard.h"
#include "collection/learning_bounds.h"
#include "collection/repair_database.h"
#include "collection/store_slots.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

// The seven distributions of the collection record in the order of the
// saved block.
struct TDistributionField {
  size_t Offset;  // in TDataRecord
  // Counted in 16-bit values, not bytes: 20 entries take 40 bytes.
  size_t Count;
};
// The order fixes where each distribution lies in the saved block, and the Field numbers in
// VerifyDistributions index this table, so a reordering must change both. The counts add up to 4 *
// 20 + 2 * 13 + 15 = 121 values, which are the 242 bytes of the block.
constexpr TDistributionField DistributionFields[] = {
    {offsetof(TDataRecord, ItemAFactorDistribution), 20},   {offsetof(TDataRecord, TopicAFactorDistribution), 20},
    {offsetof(TDataRecord, ItemRepetitionsDistribution), 20}, {offsetof(TDataRecord, TopicRepetitionsDistribution), 20},
    {offsetof(TDataRecord, ItemIntervalDistribution), 13},  {offsetof(TDataRecord, TopicIntervalDistribution), 13},
    {offsetof(TDataRecord, LapsesDistribution), 15},
};
static_assert(offsetof(TDataRecord, TopicAFactorDistribution) > 0);

// The offset is in bytes, so entry k of a distribution lies at the distribution's start plus 2 *
// k.
uint16_t SavedValue(const std::array<uint8_t, 242>& block, size_t offset) {
  uint16_t v;
  std::memcpy(&v, block.data() + offset, 2);
  return v;
}

uint16_t RecordValue(const TDataRecord& record, size_t offset) {
  uint16_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&record) + offset, 2);
  return v;
}

}  // namespace

// Moves the distributions out of the collection record and leaves zeros, so that the schedule
// rebuild counts from nothing. A second call before the figures are used would put the zeros or
// the partly rebuilt counts over the saved ones.
void TRDatabase::SaveDistributions() {
  size_t at = 0;
  auto* record = reinterpret_cast<uint8_t*>(&DataRecord);
  for (const TDistributionField& f : DistributionFields) {
    std::memcpy(SavedDistributions.data() + at, record + f.Offset, f.Count * 2);
    std::memset(record + f.Offset, 0, f.Count * 2);
    at += f.Count * 2;
  }
}

// Overwrites whatever has been counted since SaveDistributions. A comparison by
// VerifyDistributions has to come before this, as afterwards both sides are the same and no
// discrepancy can show.
void TRDatabase::RestoreDistributions() {
  size_t at = 0;
  auto* record = reinterpret_cast<uint8_t*>(&DataRecord);
  for (const TDistributionField& f : DistributionFields) {
    std::memcpy(record + f.Offset, SavedDistributions.data() + at, f.Count * 2);
    at += f.Count * 2;
  }
}

// Compares the saved figures with those now in the collection record, entry by entry. Differences
// are only reported: the record keeps the rebuilt values.
void TRDatabase::VerifyDistributions() {
  if (Progress != nullptr) Progress->AddMessage("Verifying A-Factor, Lapses and Repetitions distributions", false);
  struct TReport {
    size_t Field;  // index into DistributionFields
    const char* First;
    const char* Kind;  // "Items" or "Topics"
  };
  // Reported in this order, each with its own words.
  constexpr TReport Reports[] = {
      {0, "A-Factor distribution discrepancy in category ", "Items"},
      {1, "Topic A-Factor distribution discrepancy in category ", "Topics"},
      {4, "Item interval distribution discrepancy in category ", "Items"},
      {5, "Topic interval distribution discrepancy in category ", "Topics"},
      {2, "Repetition distribution discrepancy in category ", "Items"},
      {3, "Topic review distribution discrepancy in category ", "Topics"},
      {6, "Lapses distribution discrepancy in category ", "Items"},
  };
  // The reports run in another order than the block, so the start of each distribution is worked
  // out first: 0, 40, 80, 120, 160, 186 and 212.
  size_t blockOffset[7];
  size_t at = 0;
  for (size_t i = 0; i < 7; ++i) {
    blockOffset[i] = at;
    at += DistributionFields[i].Count * 2;
  }
  const std::string nl = RepairNewLine;
  for (const TReport& r : Reports) {
    const TDistributionField& f = DistributionFields[r.Field];
    for (size_t k = 0; k < f.Count; ++k) {
      // For the topic intervals (field 5) the third entry, k = 2, is read at 186 + 4 = 190 and
      // reported as category 3.
      const uint16_t saved = SavedValue(SavedDistributions, blockOffset[r.Field] + 2 * k);
      const uint16_t rebuilt = RecordValue(DataRecord, f.Offset + 2 * k);
      if (saved == rebuilt) continue;
      const std::string kind = r.Kind;
      ReportError(r.First + Num(k + 1) + nl + kind + " reported: " + Num(saved) + nl + kind +
                  " found:    " + Num(rebuilt));
    }
  }
}

// ---- element records ---------------------------------------------------------------------

void TRDatabase::VerifyElementData() {
  // VerifyElement adds to these counters and VerifyCounts compares them with the collection
  // record, so they must start at zero for each pass.
  ItemsFound = PendingFound = MemorizedFound = MemorizedItemsFound = DismissedFound = DeletedFound = 0;
  try {
    TElementInfoGuard info(*this);
    TContentsGuard tree(*this);
    if (Progress != nullptr)
      Progress->AddMessage("Verifying integrity of element data (" + Num(ElementInfoFile.RecordCount()) +
                               " elements in elinfo.dat)",
                           false);
    // One set of bounds serves the whole pass: the component file's size, the open store and the
    // map of its slots are filled in when first needed and then reused. Without a text registry
    // the highest title allowed is 0.
    TElementBounds bounds{Registries.TextRegistry ? Registries.TextRegistry->CountMemberRecords() : 0, {}};
    // The records are read a block at a time: the check of an element
    // writes only that element's records.
    std::vector<TItemInfo> infos;
    std::vector<TContentsRecord> trees;
    // The block covers blockStart up to but not including blockEnd; it starts empty, so element 1
    // triggers the first read.
    uint32_t blockStart = 1, blockEnd = 1;
    for (uint32_t n = 1; n <= ElementCount; ++n) {
      ++ProgressDone;
      if (n % 900 == 0 && PollCancel()) break;
      try {
        if (n <= ElementInfoFile.RecordCount() && n >= blockEnd) {
          // Near the end of a file the block shrinks: with 1000 element records and 950 tree
          // records, n = 901 can read at most 100 and 50. A tree file that ends before n gives 0,
          // not a negative count.
          const int64_t count = std::min<int64_t>(RepairRecordBlock, ElementInfoFile.RecordCount() - n + 1);
          const int64_t inTree = std::clamp<int64_t>(ContentsFile.RecordCount() - n + 1, 0, count);
          infos.resize(static_cast<size_t>(count));
          trees.resize(static_cast<size_t>(inTree));
          ElementInfoFile.ReadRange(n - 1, count, infos.data());
          if (inTree > 0) ContentsFile.ReadRange(n - 1, inTree, trees.data());
          // Set only after both reads: if one of them throws, the next element is still outside
          // the block and reads a fresh one starting at itself.
          blockStart = n;
          blockEnd = n + static_cast<uint32_t>(count);
        }
        if (n > ElementInfoFile.RecordCount()) {
          // Lost from the element file: its record made again (records in
          // between first, each as itself), then checked as any other.
          RecoverLostElement(n);
          VerifyElement(n);
          continue;
        }
        const size_t i = n - blockStart;
        // Past the end of the tree file the check pads it first.
        if (i < trees.size())
          VerifyElement(n, infos[i], trees[i], bounds);
        else
          VerifyElement(n);
      } catch (const std::exception& e) {
        // One element's failure is reported and the pass goes on with the next.
        ShowExceptionError("Error recovering iteminfo data #" + Num(n), e);
      }
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot proceed with elinfo.dat recovery", e);
    return;
  }
  // The counters of a cancelled pass cover only part of the elements; comparing them would report
  // false mismatches and write the partial counts into the collection record.
  if (!Cancelled) VerifyCounts();
  RecountLostElementUses();
}

// Reads the element's records itself and hands them to the full check; the pass uses it for
// elements whose records are not both in the block.
void TRDatabase::VerifyElement(uint32_t element) {
  const int32_t n = static_cast<int32_t>(element);
  TItemInfo r = ReadItemInfo(n);
  // A tree file shorter than the element file gets cleared records up to n.
  {
    TContentsGuard tree(*this);
    if (ContentsFile.RecordCount() < n) {
      TContentsRecord empty;
      ClearContentsRecord(empty);
      while (ContentsFile.RecordCount() < n) SetContentsRecord(static_cast<int32_t>(ContentsFile.RecordCount()) + 1, empty);
    }
  }
  // These bounds last for this call only, so a map of the store's slots built here is not kept for
  // the next element.
  TElementBounds bounds{Registries.TextRegistry ? Registries.TextRegistry->CountMemberRecords() : 0, {}};
  VerifyElement(element, r, GetContentsRecord(n), bounds);
}

// Accepts the pointer when the slot it leads to carries the slot marker and this element's number.
// Otherwise the pointer is set to the slot found by element number, or the element is left without
// components. Only r is changed here; the calling VerifyElement writes it to the file.
void TRDatabase::VerifyComponentPointer(int32_t n, TItemInfo& r, TElementBounds& bounds) {
  const std::string store = CollectionFile("info\\compon.dat");
  // The handle is kept in bounds, so the store is opened once for all elements that share them. A
  // missing store leaves a closed handle, and the pointer then fails the test below.
  if (!bounds.Store) bounds.Store = FileSizeOf(std::filesystem::path(store)) >= 0 ? TFileHandle::Open(store, TOpenMode::Read) : TFileHandle();
  uint8_t head[8] = {};
  // A pointer too near the end of the store gives fewer than 8 bytes and counts as wrong. The
  // marker is in bytes 0 and 1 and the owner in bytes 4 to 7.
  if (bounds.Store->IsOpen() && bounds.Store->ReadSomeAt(r.ComponentPosition, head, sizeof head) == sizeof head) {
    uint16_t marker = 0;
    int32_t owner = 0;
    std::memcpy(&marker, head, 2);
    std::memcpy(&owner, head + 4, 4);
    if (marker == ComponentSlotMarker && owner == n) return;
  }
  // A pointer into another element's slot, or between slots (a store
  // replaced without the records' new pointers): the element's data is
  // looked for by its own marker.
  if (!bounds.SlotsByElement) {
    // Built only for the first wrong pointer, since it walks the whole store. The map exists from
    // here on even if no slot is found, so the walk is not repeated for later elements.
    bounds.SlotsByElement.emplace();
    ForEachStoreSlot(store, [&](const TStoreSlot& slot) {
      // If several slots name the same element, the last one visited wins.
      if (slot.Element > 0) (*bounds.SlotsByElement)[slot.Element] = {slot.Position, slot.Size};
    });
  }
  const std::string nl = RepairNewLine;
  const auto found = bounds.SlotsByElement->find(n);
  // The record holds the position in 32 signed bits, so data beyond that range cannot be pointed
  // to and is treated as not found.
  if (found != bounds.SlotsByElement->end() && found->second.first <= INT32_MAX) {
    ReportError("The component pointer of " + ElementCaption(n) + " does not lead to its data" + nl + "Pointer: " +
                Num(r.ComponentPosition) + nl + "Its data was found in compon.dat at " +
                Num(found->second.first));
    r.ComponentPosition = static_cast<int32_t>(found->second.first);
    r.ComponentSize = found->second.second;
  } else {
    ReportError("The component pointer of " + ElementCaption(n) + " does not lead to its data" + nl + "Pointer: " +
                Num(r.ComponentPosition) + nl +
                "Its data is not in compon.dat: its texts cannot be recovered, and it is left without components");
    // Position -1 with size 0 is the pair that VerifyElement accepts as an element without
    // components.
    r.ComponentPosition = -1;
    r.ComponentSize = 0;
    // The members its components named lose it as a user.
    lostElementsHandled_ = true;
  }
}

// Checks and repairs one element on copies of its two records. A changed tree record is written at
// once, while r gathers its repairs and is written once at the end. The order matters: the status
// is settled first because most later tests depend on it, and the flags and counters come last so
// that they see the repaired status.
void TRDatabase::VerifyElement(uint32_t element, TItemInfo r, TContentsRecord c, TElementBounds& bounds) {
  const int32_t n = static_cast<int32_t>(element);
  const uint32_t errorsBefore = ErrorCount;
  const std::string nl = RepairNewLine;

  if (r.ElementType == etItem && r.Status != esDeleted) {
    ++ItemsFound;
    if (r.Status == esMemorized) ++MemorizedItemsFound;
  }
  if (r.ElementType > etTask) {
    ReportError("Unknown item type " + Num(r.ElementType));
    r.ElementType = etTopic;
  }
  // Has to come before the status tests below; it also makes sure that the switch near the end
  // finds a case.
  if (r.Status > esDeleted) {
    ReportError("Unknown item status " + Num(r.Status));
    r.Status = esPending;
  }
  // Where the two records disagree on deletion, the element record's status decides and the tree's
  // mark is brought into line, here and in the next block.
  if (r.Status != esDeleted && c.Deleted != 0) {
    ReportError("Element is marked as deleted in the hierarchy #" + Num(n));
    c.Deleted = 0;
    SetContentsRecord(n, c);
  }
  if (r.Status == esDeleted) {
    if (c.Deleted == 0) {
      ReportError("Removing deleted element that makes part of the hierarchy #" + Num(n));
      c.Deleted = 1;
      SetContentsRecord(n, c);
    } else if (c.Deleted != 1) {
      // The mark is 1 or nothing: the opening reads any other value as a
      // damaged record and would report it at every opening.
      ReportError("Wrong deletion mark " + Num(c.Deleted) + " in the hierarchy #" + Num(n));
      c.Deleted = 1;
      SetContentsRecord(n, c);
    }
    // A deleted element has title -1, whereas a live one with a bad title gets 0 further down.
    if (r.Title != -1) {
      ReportError("Non-zero title in a deleted item #" + Num(n));
      r.Title = -1;
    }
    if (r.Interval != 0 || r.Repetitions != 0 || r.Lapses != 0 || r.LastRepetition != 0 || r.FirstGrade != NoGrade) {
      ReportError("Non-zero parameters in a deleted item #" + Num(n));
      r.Interval = 0;
      r.Repetitions = r.Lapses = 0;
      r.LastRepetition = 0;
      r.FirstGrade = NoGrade;
    }
  }
  // Takes the database as a parameter because it captures only r and n. It returns without a
  // report when the values are already clear, and it leaves LastRepetition as it is.
  auto clearUnlearned = [&r, n](TRDatabase& db, const char* state) {
    if (r.Interval == 0 && r.Repetitions == 0 && r.Lapses == 0 && r.FirstGrade == NoGrade) return;
    db.ReportError(std::string("Non-zero parameters in a ") + state + " item #" + Num(n));
    r.Interval = 0;
    r.Repetitions = r.Lapses = 0;
    r.FirstGrade = NoGrade;
  };
  if (r.Status == esPending) clearUnlearned(*this, "pending");
  if (r.Status == esDismissed) clearUnlearned(*this, "dismissed");
  // A memorized element needs both an interval and at least one repetition. Without them it goes
  // back to pending, and the switch below counts it there.
  if (r.Status == esMemorized && (r.Interval == 0 || r.Repetitions == 0)) {
    ReportError("Resetting item #" + Num(n) + " with wrong repetition data");
    r.Status = esPending;
    r.Interval = 0;
    r.Repetitions = r.Lapses = 0;
    r.LastRepetition = 0;
    r.FirstGrade = NoGrade;
  }
  // Valid values run from -1 to the number of text members: with 500 members, 501 is reported and
  // becomes 0.
  if (r.Title > bounds.Titles || r.Title < -1) {
    ReportError("Wrong title pointer at " + ElementCaption(n) + nl + "Value=" + Num(r.Title));
    r.Title = 0;
  }
  // The file size is asked for once per set of bounds. This test only reports; the pointer itself
  // is repaired by VerifyComponentPointer.
  if (r.ComponentPosition > 0) {
    if (!bounds.ComponentBytes) bounds.ComponentBytes = GetComponentFileSize();
    if (static_cast<uint32_t>(r.ComponentPosition) > *bounds.ComponentBytes)
      ReportError("Wrong component pointer " + Num(r.ComponentPosition));
  }
  // Deleted elements and those without component data are passed over, as they have no slot to
  // find. Position 0 is included, as a slot may start there.
  if (r.Status != esDeleted && r.ComponentPosition >= 0 && r.ComponentSize != 0)
    VerifyComponentPointer(n, r, bounds);
  // The replacement is not 0, so the next test does not take the element for an empty one and drop
  // its pointer.
  if (r.ComponentSize > 40400) {
    ReportError("Wrong size of topic components " + Num(r.ComponentSize));
    r.ComponentSize = 1;
  }
  // Size 0 and position -1 go together for a live element. One without the other, such as position
  // 1200 with size 0, empties both.
  if (r.Status != esDeleted &&
      ((r.ComponentSize == 0 && r.ComponentPosition != -1) || (r.ComponentPosition == -1 && r.ComponentSize != 0))) {
    ReportError("Empty element #" + Num(n) + " contains non-empty component pointers");
    r.ComponentSize = 0;
    r.ComponentPosition = -1;
  }
  if (r.NextScheduled < 0 || static_cast<int64_t>(r.NextScheduled) > ElementCount) {
    ReportError("Wrong next outstanding element pointer" + nl + "Element: " + Num(n) + nl + "Next outstanding " +
                Num(r.NextScheduled));
    r.NextScheduled = 0;
  }
  // Tests the status as repaired above, so a memorized element just reset to pending loses its
  // successor here too.
  if (r.NextScheduled != 0 && r.Status != esMemorized) {
    ReportError("Non-zero outstanding successor of a unmemorized element" + nl + "Element:      " + Num(n) + nl +
                "Successor: " + Num(r.NextScheduled));
    r.NextScheduled = 0;
  }
  // Passing each fault to ReportError also counts it, which decides below whether the record is
  // written.
  for (const std::string& fault : BoundLearningData(*this, n, r)) ReportError(fault);
  // A deleted element's record is set back to its initial state, with status and title filled in
  // after InitItemInfo so that they hold whatever it puts there. This is not reported as an error,
  // so by itself it does not cause a write.
  if (r.Status == esDeleted) {
    InitItemInfo(r, etTopic);
    r.Status = esDeleted;
    r.Title = -1;
  }
  // Gives the element one flag and adds it to one counter, by its status after the repairs.
  switch (static_cast<TElementStatus>(r.Status)) {
    case esPending:
      SetFlag(element, efPending);
      ++PendingFound;
      break;
    case esMemorized:
      SetFlag(element, efMemorized);
      ++MemorizedFound;
      break;
    case esDismissed:
      SetFlag(element, efDismissed);
      ++DismissedFound;
      break;
    case esDeleted:
      SetFlag(element, efDeleted);
      ++DeletedFound;
      break;
  }
  // The error count stands for "r was changed": a repair to r that is made without a report would
  // be lost if the element had no other fault.
  if (ErrorCount != errorsBefore) WriteItemInfo(n, r);
}

// Compares what the pass counted with the collection record. The memorized, item and total figures
// are corrected in DataRecord, while differences in the pending count and in the final sum are
// only reported.
void TRDatabase::VerifyCounts() {
  try {
    const std::string nl = RepairNewLine;
    auto mismatch = [&nl](const std::string& what, int64_t expected, int64_t found) {
      return what + nl + "Expected: " + Num(expected) + nl + "Found:    " + Num(found);
    };
    // Without a pending queue the expected count is 0, so pending elements found are then reported
    // as a mismatch.
    const int64_t queued = PendingQueue ? PendingQueue->Count() : 0;
    if (PendingFound != queued) ReportError(mismatch("Wrong pending element count", queued, PendingFound));
    if (static_cast<int64_t>(MemorizedFound) != DataRecord.MemorizedElements) {
      ReportError(mismatch("Wrong memorized element count", DataRecord.MemorizedElements, MemorizedFound));
      DataRecord.MemorizedElements = static_cast<int32_t>(MemorizedFound);
    }
    if (static_cast<int64_t>(MemorizedItemsFound) != DataRecord.MemorizedItems) {
      ReportError(mismatch("Wrong memorized items count", DataRecord.MemorizedItems, MemorizedItemsFound));
      DataRecord.MemorizedItems = static_cast<int32_t>(MemorizedItemsFound);
    }
    if (static_cast<int64_t>(ItemsFound) != DataRecord.TotalItems) {
      ReportError(mismatch("Wrong item count", DataRecord.TotalItems, ItemsFound));
      DataRecord.TotalItems = static_cast<int32_t>(ItemsFound);
    }
    // The record holds no count of deleted elements, so it is derived: 100 element records and a
    // total of 90 mean 10 deleted. If 12 are found, the total becomes 100 - 12 = 88.
    const int64_t deletedExpected = static_cast<int64_t>(ElementCount) - DataRecord.TotalElements;
    if (deletedExpected != DeletedFound) {
      // A total above the element records leaves no count to expect: the
      // two figures it comes from are shown instead.
      const std::string expected =
          deletedExpected >= 0 ? mismatch("Wrong deleted element count", deletedExpected, DeletedFound)
                               : "Wrong deleted element count" + nl + "Found:    " + Num(DeletedFound);
      ReportError(expected + nl + "Last no:  " + Num(ElementCount) + nl + "Total:    " +
                  Num(DataRecord.TotalElements));
      DataRecord.TotalElements = static_cast<int32_t>(ElementCount - DeletedFound);
    }
    // Uses the total as just corrected. An element whose check threw before its status was counted
    // is in none of the counters and shows up here: with 100 elements, 12 deleted and one such
    // failure, the sum is 87 against a total of 88.
    const int64_t sum = static_cast<int64_t>(PendingFound) + MemorizedFound + DismissedFound;
    if (sum != DataRecord.TotalElements) ReportError(mismatch("Wrong element count", DataRecord.TotalElements, sum));
  } catch (const std::exception&) {
    ShowError("Error verifying item count");
  }
}

}  // namespace kv
