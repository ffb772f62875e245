#include "scheduling/pending_sort.h"

#include <algorithm>
#include <memory>

#include "collection/database.h"
#include "collection/file_guard.h"
#include "foundation/cursor.h"
#include "foundation/errors.h"
#include "foundation/progress_box.h"
#include "foundation/queue.h"
#include "foundation/rounding.h"
#include "foundation/shell_services.h"
#include "foundation/stepwise_change.h"

namespace kv {

int32_t PendingSortKey(double ordinal) {
  constexpr double Limit = 2147483647.0;
  const double k = std::clamp(RoundHalfEvenReal(100 * ordinal), -Limit, Limit);
  return static_cast<int32_t>(-k);
}

void SortPendingQueue(TDatabase& db) {
  if (!db.PendingQueue) return;
  if (db.IsReadOnly()) {
    ShowError("Cannot sort the pending queue of a read-only collection");
    return;
  }
  ShellSeam->CloseBrowsers();
  const std::string file = db.CollectionFile("info\\intact.dat");
  // A refused write of the sorted queue ends the sort, told once when its
  // box is gone; the file is replaced whole, so it keeps the old order.
  TStepwiseChange change;
  try {
    TProgressBox box;
    const int32_t count = db.PendingQueue->Count();
    box.Start("Sorting pending queue", RoundHalfEven(1.3 * count));
    TQueue items("", false), keys("", false);
    items.SetCount(count);
    keys.SetCount(count);
    {
      TElementInfoGuard info(db);
      for (int32_t i = 1; i <= count; ++i) {
        const int32_t e = db.PendingQueue->GetItem(i);
        items.SetItem(i, e);
        keys.SetItem(i, PendingSortKey(db.GetOrdinal(e)));
        if (i % 100 == 0) box.ShowDone(i);
      }
    }
    TWaitCursor wait;
    box.SetReportText("Sorting. Please wait!");
    items.SortQueue(keys);
    // One replace of the whole file: a failure leaves the old order in it.
    const bool saved = items.SaveToFile(file);
    box.ShowDone(box.Total());
    box.Finish();
    db.PendingQueue = std::make_unique<TQueue>(file, true);
    if (saved) ShowInformation("Sorting completed");
  } catch (const std::exception& e) {
    db.PendingQueue = std::make_unique<TQueue>(file, true);
    change.Failed("Cannot sort the pending queue", e);
  }
}

}  // namespace kv
