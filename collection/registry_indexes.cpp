#include "collection/registry_indexes.h"

#include <chrono>

#include "collection/database.h"

namespace kv {

bool SyncLeftToUpkeep = false;

void SaveRegistryIndexFiles(TDatabase& db) {
  if (!db.CollectionOpen) return;
  for (int kind = rkText; kind <= rkTasklist; ++kind)
    if (IRegistry* registry = db.GetRegistry(kind)) registry->SaveIndexes();
}

void CollectionUpkeep(TDatabase& db) {
  if (!db.CollectionOpen) return;
  // What the upkeep writes goes before the sync, which takes it along; while
  // a sync still runs it would wait for it, so it waits for the next upkeep.
  if (!db.Sync.Syncing()) {
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (db.Sync.IndexSaveDue(now)) SaveRegistryIndexFiles(db);
    if (db.History) db.History->WritePending();
  }
  db.SyncChangedFilesIfDue();
}

}  // namespace kv
