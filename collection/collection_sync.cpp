#include "collection/collection_sync.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <utility>
#include <vector>

#include "collection/database.h"
#include "foundation/errors.h"
#include "foundation/queue.h"
#include "foundation/clock.h"
#include "platform/file_changes.h"
#include "platform/file_handle.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

int64_t ChangeTime(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// The time of the last change of the file or its entry, which no program
// can set back (a modification time can be).
int64_t StatusChangeTime(const struct stat& st) {
  return static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
}

// A file's change time has the coarse grain of the system's clock tick: a
// file changed in the last moments may change again within the same time.
constexpr int64_t ChangeTimeGrain = 100'000'000;

int64_t NowNs() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

bool IsRecordOfTheCollection(const fs::path& file) {
  const std::string name = file.filename().string();
  return file.extension() == ".Kno" || file.extension() == ".kno" || name == "kv8opt.dat";
}

}  // namespace

TSyncJob TCollectionSync::ChangedFiles(const TDatabase& db) {
  if (!db.CollectionOpen || db.CollectionPath.empty()) return {};
  // A file listed below and changed within the grain is listed again at
  // the next sync, which a change through the file layer brings.
  changesListed_ = FileChangesSoFar();
  // Taken after the count: every change counted is among them.
  const std::optional<std::vector<fs::path>> passed = TakeChangedFiles();
  // The files passed since the last listing hold every file the session
  // wrote, the opening's among them (nothing took them since the last
  // session's closing). After a failed sync, or with more files passed
  // than were kept, what changed is not all known from them: the folders
  // are listed.
  const TListing listing = unsynced_ || !passed ? TListing::Folders : TListing::Passed;
  unsynced_ = false;
  const fs::path folder(db.CollectionPath);
  std::vector<fs::path> folders{folder, folder / "info", folder / "registry"};
  std::vector<fs::path> data, records;
  std::vector<fs::path> changedFolders;
  // A file changed within the grain of the clock may change again within
  // the same time, so it is synced again next time.
  const int64_t recent = NowNs() - ChangeTimeGrain;
  // Whether the file, or the folder's entries, changed since its last sync
  // (its change time noted). A folder is synced at the first sync of the
  // session whatever its times: the opening may have made files in it.
  auto changedSinceSync = [&](const fs::path& path, const struct stat& st) {
    const int64_t changed = ChangeTime(st);
    auto it = synced_.find(path);
    if (it != synced_.end() && it->second == changed) return false;
    // A file not seen yet and unchanged since the collection was opened:
    // as the opening found it, taken as it is.
    const bool asOpened = it == synced_.end() && S_ISREG(st.st_mode) && StatusChangeTime(st) <= openedAt_;
    synced_[path] = changed > recent ? -1 : changed;
    return !asOpened;
  };
  // `written`: a change passed it, whatever its times say.
  auto consider = [&](const fs::path& file, bool written) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (!changedSinceSync(file, st) && !written) return;
    // Journals go first: what they list must not reach the disk before them
    // (the session's .jnl files, the registries' name index journals .pjn).
    if (file.extension() == ".jnl" || file.extension() == ".pjn")
      data.insert(data.begin(), file);
    else
      (IsRecordOfTheCollection(file) ? records : data).push_back(file);
  };
  switch (listing) {
    case TListing::Folders: {
      consider(db.KnoPath(), false);
      for (const fs::path& f : folders) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(f, ec)) consider(entry.path(), false);
      }
      break;
    }
    case TListing::Passed: {
      // The files the folder listing would meet: the collection record and
      // the files in the three folders.
      const fs::path kno = fs::path(db.KnoPath()).lexically_normal();
      std::vector<fs::path> normalFolders;
      for (const fs::path& f : folders) normalFolders.push_back(f.lexically_normal());
      for (const fs::path& file : *passed) {
        const fs::path normal = file.lexically_normal();
        const fs::path parent = normal.parent_path();
        if (normal == kno || std::find(normalFolders.begin(), normalFolders.end(), parent) != normalFolders.end())
          consider(file, true);
      }
      break;
    }
  }
  // A folder is synced when its entries changed (a file made, renamed over
  // or removed), not when a file in it changed in place.
  folders.insert(folders.begin(), folder.parent_path());
  for (const fs::path& f : folders) {
    struct stat st {};
    if (::stat(f.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && changedSinceSync(f, st)) changedFolders.push_back(f);
  }
  data.insert(data.end(), records.begin(), records.end());
  return {std::move(data), std::move(changedFolders)};
}

std::vector<fs::path> TCollectionSync::SyncChangedFiles(const TDatabase& db) {
  try {
    Finish();
  } catch (const std::exception&) {
    // Its files are listed again below and synced once more; a failure
    // then is this sync's, reported by its caller.
  }
  TSyncJob job = ChangedFiles(db);
  try {
    for (const fs::path& f : job.Files) syncOne_(f);
    for (const fs::path& f : job.Folders) SyncFolder(f);
  } catch (...) {
    Unsynced(job.Files);
    throw;
  }
  return std::move(job.Files);
}

void TCollectionSync::Unsynced(const std::vector<fs::path>& files) {
  // Not on the medium: synced again next time, whatever their change times.
  for (const fs::path& f : files) synced_[f] = -1;
  unsynced_ = unsynced_ || !files.empty();
}

void TCollectionSync::Finish() {
  if (!worker_.Started()) return;
  const std::exception_ptr failure = worker_.Finish();
  std::vector<fs::path> files = std::exchange(running_, {});
  if (!failure) return;
  Unsynced(files);
  std::rethrow_exception(failure);
}

void TCollectionSync::SyncIfDue(const TDatabase& db, double now) {
  if (Syncing()) return;
  Finish();
  if (!Periodic || (last_ >= 0 && now - last_ < Interval)) return;
  // Nothing changed since the last listing: none is made.
  if (FileChangesSoFar() == changesListed_ && !unsynced_) return;
  last_ = now;
  // Every few seconds the queues' held files are checked again at their
  // next addition, for a hand that replaced one meanwhile.
  TQueue::FilesMayHaveChanged();
  TSyncJob job = ChangedFiles(db);
  if (job.Files.empty() && job.Folders.empty()) return;
  running_ = job.Files;
  worker_.Start(std::move(job));
}

void TCollectionSync::SyncFilesWith(const TSyncWorker::TSyncOne& syncOne) {
  (void)worker_.Finish();
  running_.clear();
  syncOne_ = syncOne;
  worker_.SyncWith(syncOne);
}

bool TCollectionSync::IndexSaveDue(double now) {
  if (lastIndexSave_ < 0) lastIndexSave_ = now;
  if (now - lastIndexSave_ < IndexSaveInterval) return false;
  lastIndexSave_ = now;
  changesAtIndexSave_ = FileChangesSoFar();
  return true;
}

std::optional<double> TCollectionSync::NextDue(double now) const {
  if (Syncing()) return SyncRunningLook;
  const uint64_t changes = FileChangesSoFar();
  std::optional<double> due;
  auto at = [&](double when) { due = std::min(due.value_or(when), std::max(0.0, when - now)); };
  // A failure to collect waits for no interval.
  if (worker_.Started()) at(now);
  if (Periodic && (changes != changesListed_ || unsynced_)) at(last_ < 0 ? now : last_ + Interval);
  // An index changes in memory only with a member written: with a change
  // of a file.
  if (changes != changesAtIndexSave_) at(lastIndexSave_ < 0 ? now : lastIndexSave_ + IndexSaveInterval);
  return due;
}

void TCollectionSync::Reset() {
  (void)worker_.Finish();
  running_.clear();
  synced_.clear();
  openedAt_ = std::numeric_limits<int64_t>::min();
  last_ = -1;
  lastIndexSave_ = -1;
  // What changed from now on is known from the files the changes pass,
  // which nothing took since the last listing.
  unsynced_ = false;
  changesAtIndexSave_ = FileChangesSoFar();
}

void TCollectionSync::Start(const TDatabase&) {
  Reset();
  // The files are looked at when a sync first lists them, not here: the
  // opening does not stat every file of the collection.
  openedAt_ = NowNs() - ChangeTimeGrain;
  // What the opening wrote passed the file layer: the first periodic call
  // finds it due and takes it.
}

void TDatabase::SyncChangedFilesIfDue() {
  if (!CollectionOpen || IsReadOnly()) return;
  try {
    Sync.SyncIfDue(*this, static_cast<double>(MonotonicMs()) / 1000.0);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write the collection's changes to disk", e);
  }
}

}  // namespace kv
