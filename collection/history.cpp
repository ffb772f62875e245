#include "collection/history.h"

#include <stdexcept>
#include <unordered_set>

#include "collection/registry_indexes.h"
#include "foundation/errors.h"
#include "platform/file_changes.h"

namespace kv {

namespace {
// Keeps the first (most recent) visit of each element.
void DropRepeats(TQueue& queue) {
  std::unordered_set<int32_t> seen;
  int32_t kept = 0;
  for (int32_t i = 1; i <= queue.Count(); ++i) {
    const int32_t e = queue.GetItem(i);
    if (seen.insert(e).second && ++kept != i) queue.SetItem(kept, e);
  }
  if (kept < queue.Count()) queue.SetCount(kept);
}
}  // namespace

THistory::THistory(const std::string& fileName) : BackQueue(fileName, true), AheadQueue("", false) {
  DropRepeats(BackQueue);
  // Rewritten after elements are shown: in place, synced with the
  // collection's other files every few seconds rather than at each write.
  // A power cut may cost the last visits. A file larger than a page (from
  // elsewhere) is replaced whole until it is cut to the history's length.
  BackQueue.SaveInPlace();
  BackQueue.SetSaveSync(TReplaceSync::WithCollectionSync);
  BackQueue.DeferSaves();
}

THistory::~THistory() { Reorder(); }

void THistory::WritePending() { BackQueue.WritePendingSave(); }

void THistory::Changed() {
  if (!SyncLeftToUpkeep) {
    WritePending();
  } else if (BackQueue.SavePending()) {
    PassChangeToCome();  // the upkeep writes it
  }
}

void THistory::Add(int32_t element) {
  Reorder();
  BackQueue.PutFirst(element);
  while (BackQueue.Count() > MaxHistoryLength) BackQueue.TakeLast();
  BackQueue.SaveIfAuto();
  Changed();
}

int32_t THistory::GoBack(int32_t current) {
  const int32_t x = BackQueue.Count() > 0 ? BackQueue.TakeFirst() : 0;
  if (current != 0) AheadQueue.PutFirst(current);
  if (x != 0) AheadQueue.PutFirst(x);
  Changed();
  return x;
}

int32_t THistory::GoAhead() {
  try {
    const int32_t y = AheadQueue.Count() > 0 ? AheadQueue.TakeFirst() : 0;
    if (y != 0) BackQueue.PutFirst(y);
    Changed();
    return y;
  } catch (const std::exception& e) {
    ShowExceptionError("Error going ahead on the history queue", e);
    return 0;
  }
}

// Everything gone back over returns, in its own order, in front of the
// elements visited before.
void THistory::Reorder() {
  try {
    while (AheadQueue.Count() > 0) BackQueue.PutFirst(AheadQueue.TakeLast());
    Changed();
  } catch (const std::exception& e) {
    ShowExceptionError("Error ordering history queue", e);
  }
}

}  // namespace kv
