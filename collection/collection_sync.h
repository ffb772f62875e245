#pragma once
// Durability of an open collection. Between syncs the program's writes sit
// in the system's cache, where a crash of the program cannot lose them but a
// power loss can; every few seconds of activity, and at closing, the files
// that changed since the last sync reach the disk.
//
// The order of writes that keeps a collection readable after a power loss:
// 1. Record files (element records, tree, workload, history, retention) are
//    changed record by record in place or at their end; a record torn by a
//    power loss is one record, which the opening's checks recount or repair.
// 2. Every whole-file rewrite (settings, queues, registry name indexes)
//    writes a temporary file, syncs it, renames it over the old one and
//    syncs the folder: the file is either old or new, never half of each.
// 3. A registry's name index is kept in memory; before a change that its
//    file does not hold writes a member record, the member's position goes
//    to the index's journal, which a sync takes first, so that an index the
//    session did not write is set right at the next opening.
// 4. A sync writes the changed data files first, then the collection record
//    (.Kno) and the optimization record, then the folders: the record on disk
//    never counts more than the files it describes hold.
#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

namespace kv {

class TDatabase;

class TCollectionSync {
 public:
  // Seconds of activity between two syncs.
  static constexpr double SyncInterval = 3.0;
  // Off: only closing syncs (a measurement of the work without the syncs).
  bool Periodic = true;

  // Syncs the collection's files that changed since the last sync (or since
  // the collection opened), in the order they were synced. Failures throw
  // (the caller reports them at the edge of its operation).
  std::vector<std::filesystem::path> SyncChangedFiles(const TDatabase& db);
  // Called as the program works (a grade, an addition, a timer): syncs when
  // SyncInterval has passed since the last sync and something changed.
  // `now` in seconds of a steady clock.
  void SyncIfDue(const TDatabase& db, double now);
  // Seconds between two writings of the registries' name indexes while the
  // program is idle.
  static constexpr double IndexSaveInterval = 30.0;
  // True once every IndexSaveInterval.
  bool IndexSaveDue(double now);
  // Notes the files of a collection just opened as they are, syncing none.
  void Start(const TDatabase& db);
  // Forgets what was synced (a collection closed).
  void Reset();

 private:
  // Change time (nanoseconds) of each file at its last sync.
  std::map<std::filesystem::path, int64_t> synced_;
  double last_ = -1;
  double lastIndexSave_ = -1;
  bool baseline_ = false;
};

}  // namespace kv
