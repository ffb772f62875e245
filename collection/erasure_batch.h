#pragma once
// A run of erasures (a branch deleted leaf by leaf): for its length the day
// records are held in memory (HoldWrites) and written once each at its end,
// the day chains are noted (day_chain_index.h), so that an erased item
// leaves a long chain without a walk, and the collection record (the .Kno
// file) is written once, at the end, where erasing one element at a time
// writes its day and the collection record each time.
//
// The erased element records are held too, and reach the file every few
// thousand leaves and at the end (element_record_batch.h): the journal's
// held notes first, then the records, neighbours in one write. The records
// go by index, not in the order they were erased, so before an element
// whose children were erased since the last write is erased itself, those
// children reach the file: a kill at any write never leaves an erased
// element above a live one (the opening takes erased leaves out of the
// tree, bottom up). The members and the history an erased record named are
// let go only once the record is in its file: a kill before leaves a use
// counted for a deleted element, never a live record naming a member or a
// history that was let go. A kill before the end leaves days and totals
// behind the element records, which the opening's recovery sets right from
// them (session_recovery.h).
#include <unordered_set>
#include <utility>
#include <vector>

#include "collection/day_chain_index.h"
#include "collection/element_record_batch.h"
#include "collection/item_info.h"
#include "collection/workload_guard.h"

namespace kv {

class TErasureBatch {
 public:
  explicit TErasureBatch(TDatabase& db);
  // Writes the held records, lets go what they named, writes the held days
  // and the collection record; failures are reported.
  ~TErasureBatch();
  TErasureBatch(const TErasureBatch&) = delete;
  TErasureBatch& operator=(const TErasureBatch&) = delete;

  // The run of the collection, none while none runs.
  static TErasureBatch* Of(const TDatabase& db);

  // What the element's record named before it was erased or changed and no
  // longer names, let go once the record is in its file.
  void LetGoLater(int32_t element, const TItemInfo& before, const TItemInfo& after);
  // Before an element is erased: its erased children, when some are held,
  // are written first.
  void BeforeErasing(int32_t element);
  // After an element was erased and left its parent: every few thousand,
  // what is held is written.
  void ElementDone(int32_t parent);

 private:
  // The outermost run writes; an inner one stands in for it.
  TErasureBatch& Outermost();
  // The held records, then what they named let go.
  void Write();
  void LetGo();
  TDatabase& db_;
  TErasureBatch* outer_;
  TWorkloadGuard workload_;
  TDayChainBatch chains_;
  TElementRecordBatch records_;
  struct TNamedBefore {
    int32_t Element;
    TItemInfo Before, After;
  };
  std::vector<TNamedBefore> named_;  // written elements as they were and are
  std::unordered_set<int32_t> parents_;               // of the erased elements held
};

// Notes the chain of every day of the schedule in the collection's day
// chain index (a batch runs), from one read of the element file in blocks:
// for a run that takes elements out of most days, where walking each day's
// chain on its first removal reads every scheduled record on its own. Days
// already noted or refused are left as they are; a chain that leaves the
// file or runs longer than twice its counts is refused (its removals walk).
void NoteEveryDayChain(TDatabase& db);

// Lets go what an element's record named before (`before`) and no longer
// names once `after` is in its file: the members of its title, comment and
// template, its history, and its component slot (the slot's task and the
// uses of the members its components and parameters name). The slot's
// bytes stay in the store, unused, so it is read here, after the record
// stopped naming it. Failures are thrown.
void LetGoOfReleased(TDatabase& db, int32_t element, const TItemInfo& before, const TItemInfo& after);
// The same once the record written is in its file: at once, or when the
// run of erasures that holds it has written it.
void LetGoOnceWritten(TDatabase& db, int32_t element, const TItemInfo& before, const TItemInfo& after);

}  // namespace kv
