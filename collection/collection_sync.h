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
//
// The periodic sync runs on a thread of its own (platform/sync_worker.h):
// the files changed are listed on the caller's thread (those the file
// layer's changes passed since the last listing, which it keeps, the
// opening's writes among them; after a failure, or with more passed than
// it keeps, every file of the folders is looked at), then synced in that
// order while the program goes on. The closing lists them the same way and
// syncs them itself. A file written behind the file layer's back is no
// change of the session's and is not looked for. A change of any file
// waits until the sync ends, so the order above holds for what the sync
// pushes and the changes after it reach the medium after it. A failure is
// reported at the next periodic call or at closing, and its files are
// synced again then.
//
// The program's upkeep runs only while something waits for it (NextDue):
// with nothing changed, no file is listed and no thread woken.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "platform/sync_worker.h"

namespace kv {

class TDatabase;

class TCollectionSync {
 public:
  // Seconds of activity between two syncs.
  static constexpr double SyncInterval = 3.0;
  // The interval in use (tests sync at every call with 0).
  double Interval = SyncInterval;
  // How one file is synced from now on, on either thread (a sync running is
  // waited for first); tests put a failing or a killing one in.
  void SyncFilesWith(const TSyncWorker::TSyncOne& syncOne);
  // Off: only closing syncs (a measurement of the work without the syncs).
  bool Periodic = true;

  // Syncs the collection's files that changed since the last sync (or since
  // the collection opened), in the order they were synced, and returns when
  // they are on the medium (a periodic sync still running is waited for
  // first). Failures throw (the caller reports them at the edge of its
  // operation), a periodic sync's failure among them.
  std::vector<std::filesystem::path> SyncChangedFiles(const TDatabase& db);
  // Called as the program works (a grade, an addition, a timer): when
  // SyncInterval has passed since the last sync and something changed,
  // starts syncing it on the sync's thread and returns; a sync still
  // running is not waited for (the next call tries again). Throws the
  // failure of a periodic sync that has ended. `now` in seconds of a steady
  // clock.
  void SyncIfDue(const TDatabase& db, double now);
  // Waits for the periodic sync running, if any; throws its failure.
  void Finish();
  // A periodic sync is running: a file changed now waits for it.
  bool Syncing() const { return worker_.Started() && !worker_.Done(); }
  // Seconds between two writings of the registries' name indexes while the
  // program is idle.
  static constexpr double IndexSaveInterval = 30.0;
  // True once every IndexSaveInterval.
  bool IndexSaveDue(double now);
  // How often a periodic sync running is looked at, in seconds.
  static constexpr double SyncRunningLook = 0.05;
  // Seconds from `now` until a periodic call has something to do: a sync
  // running to collect, files changed since the last listing to sync, a
  // writing of the name indexes after changes; none when nothing waits.
  std::optional<double> NextDue(double now) const;
  // Notes the files of a collection just opened as they are, syncing none.
  void Start(const TDatabase& db);
  // Forgets what was synced (a collection closed); a periodic sync still
  // running is waited for, and its failure forgotten with the rest.
  void Reset();

 private:
  // Where the files changed are found: the changes passed through the file
  // layer (a few files; a grade's dozen) or the folders listed (every file
  // of the collection looked at).
  enum class TListing : uint8_t { Passed, Folders };
  // The files that changed since they were last synced, in the order a
  // sync takes them.
  TSyncJob ChangedFiles(const TDatabase& db);
  // Files a failed sync left off the medium: synced again next time.
  void Unsynced(const std::vector<std::filesystem::path>& files);

  // Change time (nanoseconds) of each file at its last sync.
  std::map<std::filesystem::path, int64_t> synced_;
  double last_ = -1;
  double lastIndexSave_ = -1;
  // The file layer's changes when the files were last listed, and when the
  // name indexes were last written.
  uint64_t changesListed_ = 0;
  uint64_t changesAtIndexSave_ = 0;
  bool unsynced_ = false;  // a failed sync left files to sync again
  // Nanoseconds (realtime) a grain before the collection was opened: a file
  // first listed with no change since then needs no sync.
  int64_t openedAt_ = std::numeric_limits<int64_t>::min();
  TSyncWorker::TSyncOne syncOne_ = SyncFileIfThere;
  TSyncWorker worker_;
  std::vector<std::filesystem::path> running_;  // the files of the periodic sync handed over
};

}  // namespace kv
