#include "collection/registry_indexes.h"

#include "collection/database.h"
#include "foundation/clock.h"

namespace kv {

bool SyncLeftToUpkeep = false;

void SaveRegistryIndexFiles(TDatabase& db) {
  if (!db.CollectionOpen) return;
  for (int kind = rkText; kind <= rkTasklist; ++kind)
    if (IRegistry* registry = db.GetRegistry(kind)) registry->SaveIndexes();
}

std::optional<double> CollectionUpkeep(TDatabase& db) {
  if (!db.CollectionOpen) return std::nullopt;
  const double now = static_cast<double>(MonotonicMs()) / 1000.0;
  // What the upkeep writes goes before the sync, which takes it along; while
  // a sync still runs it would wait for it, so it waits for the next upkeep.
  if (!db.Sync.Syncing()) {
    if (db.Sync.IndexSaveDue(now)) SaveRegistryIndexFiles(db);
    if (db.History) db.History->WritePending();
  }
  db.SyncChangedFilesIfDue();
  // A collection read only is never written: nothing of it waits.
  if (db.IsReadOnly()) return std::nullopt;
  return db.Sync.NextDue(now);
}

}  // namespace kv
