/*
 * Releases what element records named once those records are written, and gathers nested erasures
 * into one run. LetGoOnceWritten asks Of for a run on the collection: with one, the release is
 * queued in the outermost run, without one LetGoOfReleased acts at once. BeforeErasing and
 * ElementDone stand around each erasure and decide when held records go out early; the destructor
 * sends the rest. The current run sits in two unlocked globals that each run replaces and puts
 * back, so runs must nest strictly.
 */
#include "collection/erasure_batch.h"

#include <algorithm>
#include <exception>
#include <string>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/registry_services.h"
#include "collection/repetition_history.h"
#include "foundation/errors.h"

namespace kv {

namespace {
// The running batch and its collection; an inner one stands in for the
// outer until it ends.
TErasureBatch* Running = nullptr;
const TDatabase* RunningFor = nullptr;
}  // namespace

void LetGoOfReleased(TDatabase& db, int32_t element, const TItemInfo& before, const TItemInfo& after) {
  struct TNamedMember {
    IRegistry* Registry;
    int32_t Member, Now;
  };
  // A use goes only when the member changed: title 7 before and 0 after removes the element from
  // member 7, while 7 and 7 leaves it alone.
  for (TNamedMember named : {TNamedMember{db.Registries.TextRegistry.get(), before.Title, after.Title},
                             TNamedMember{db.Registries.CommentRegistry.get(), before.Comment, after.Comment},
                             TNamedMember{db.Registries.TemplateRegistry.get(), before.Template, after.Template}}) {
    // RemoveMemberUser takes both numbers by reference, so it gets copies and `element` stays
    // intact for the steps below.
    int32_t user = element;
    if (named.Member > 0 && named.Member != named.Now && named.Registry)
      named.Registry->RemoveMemberUser(named.Member, user);
  }
  if (before.HistoryHead != 0 && after.HistoryHead != before.HistoryHead) {
    int32_t head = before.HistoryHead;  // the record is packed: no reference into it
    db.RepetitionHistory().DeleteElementHistory(element, head);
  }
  if (before.ComponentPosition >= 0 && before.ComponentPosition != after.ComponentPosition && db.ComponentData) {
    TComponentData slot(db.ComponentData->Database);
    int32_t position = before.ComponentPosition;
    slot.LoadComponentData(element, "", position);
    if (position < 0) return;  // unreadable: reported there; the opening's recount finds its members
    slot.ClearTask(true);
    slot.UnregisterMembers();
  }
}

void LetGoOnceWritten(TDatabase& db, int32_t element, const TItemInfo& before, const TItemInfo& after) {
  if (TErasureBatch* run = TErasureBatch::Of(db))
    run->LetGoLater(element, before, after);
  else
    LetGoOfReleased(db, element, before, after);
}

void NoteEveryDayChain(TDatabase& db) {
  if (!db.DayChains.Active()) return;
  TWorkloadGuard workload(db);
  TElementInfoGuard info(db);
  const int64_t records = db.ElementInfoFile.RecordCount();
  // Indexed by element number, one more than the record's index; entry 0 stays unused because 0
  // ends a chain.
  std::vector<int32_t> next(static_cast<size_t>(records) + 1, 0);
  {
    // Only the links are kept, so memory holds one block of full records at a time: 70000 records
    // are read as 65536 and then 4464.
    constexpr int64_t Block = 1 << 16;
    std::vector<TItemInfo> block(static_cast<size_t>(std::min(Block, records)));
    for (int64_t first = 0; first < records; first += Block) {
      const int64_t count = std::min(Block, records - first);
      db.ElementInfoFile.ReadRange(first, count, block.data());
      for (int64_t i = 0; i < count; ++i) next[static_cast<size_t>(first + i + 1)] = block[static_cast<size_t>(i)].NextScheduled;
    }
  }
  std::vector<TWorkloadRecord> days(static_cast<size_t>(db.WorkloadFile.RecordCount()));
  db.WorkloadFile.ReadRange(0, static_cast<int64_t>(days.size()), days.data());
  std::vector<int32_t> chain;
  for (size_t d = 0; d < days.size(); ++d) {
    const int32_t day = static_cast<int32_t>(d) + 1;
    if (!db.DayChains.MayNote(day)) continue;
    const TWorkloadRecord& w = days[d];
    // The limit also ends a chain that loops back on itself: with 3 items and 2 topics it is 12,
    // and a 13th element makes the chain unsound.
    const int64_t limit = 2 * (int64_t{w.ScheduledItems} + w.ScheduledTopics) + 2;
    chain.clear();
    bool sound = true;
    for (int32_t e = w.FirstScheduled; e != 0; e = next[static_cast<size_t>(e)]) {
      // The range is tested before the loop step uses `e` as an index into `next`.
      sound = e >= 1 && e <= records && static_cast<int64_t>(chain.size()) < limit;
      if (!sound) break;
      chain.push_back(e);
    }
    if (sound)
      db.DayChains.Note(day, chain);
    else
      db.DayChains.Refuse(day);
  }
}

TErasureBatch::TErasureBatch(TDatabase& db)
    : db_(db),
      outer_(Running),
      workload_(db),
      chains_(db.DayChains),
      records_(db) {
  db_.WorkloadFile.HoldWrites();
  Running = this;
  RunningFor = &db;
}

// The outer run is put back first, so releases made by the final Write no longer find this run.
// Each write has its own try: nothing may leave a destructor, and the days are still released when
// the records fail.
TErasureBatch::~TErasureBatch() {
  Running = outer_;
  RunningFor = outer_ ? &outer_->db_ : nullptr;
  if (!outer_) {
    try {
      Write();
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot write the erased element records\r\nRun File > Repair collection (Ctrl+F12)", e);
    }
  }
  try {
    db_.WorkloadFile.ReleaseWrites();
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write the schedule of the erased elements\r\nRun File > Repair collection (Ctrl+F12)", e);
  }
  if (!Running) db_.WriteKnoFile(false);
}

TErasureBatch* TErasureBatch::Of(const TDatabase& db) { return RunningFor == &db ? Running : nullptr; }

TErasureBatch& TErasureBatch::Outermost() { return outer_ ? outer_->Outermost() : *this; }

void TErasureBatch::LetGoLater(int32_t element, const TItemInfo& before, const TItemInfo& after) {
  Outermost().named_.push_back({element, before, after});
}

// With leaves 12 and 13 of element 10 erased and still held, `parents_` contains 10, so erasing 10
// writes both first.
void TErasureBatch::BeforeErasing(int32_t element) {
  TErasureBatch& run = Outermost();
  if (run.parents_.contains(element)) run.Write();
}

void TErasureBatch::ElementDone(int32_t parent) {
  TErasureBatch& run = Outermost();
  // Inserted before the count, so that when this element triggers the write its parent is cleared
  // with the others.
  run.parents_.insert(parent);
  if (run.records_.ElementDone()) {
    run.parents_.clear();
    run.LetGo();
  }
}

void TErasureBatch::Write() {
  records_.Write();
  parents_.clear();
  LetGo();
}

// The list is swapped out first, so an entry is handled once and the loop is unaffected by
// additions to `named_`. A failure is reported for its element and the rest go on.
void TErasureBatch::LetGo() {
  std::vector<TNamedBefore> named;
  named.swap(named_);
  for (const TNamedBefore& n : named) {
    const int32_t element = n.Element;
    try {
      LetGoOfReleased(db_, element, n.Before, n.After);
    } catch (const std::exception& e) {
      ShowExceptionError("Cannot remove element information for #" + std::to_string(element), e);
    }
  }
}

}  // namespace kv
