#include "collection/collection_sync.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <vector>

#include "collection/database.h"
#include "foundation/errors.h"
#include "foundation/queue.h"
#include "platform/file_handle.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

int64_t ChangeTime(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// A data file that cannot be synced is a failure (a folder that cannot is
// not: not every file system syncs folders). Syncing through a handle of
// its own reaches what every other handle of the file wrote.
void SyncFile(const fs::path& path) {
  TFileHandle file;
  try {
    file = TFileHandle::Open(path, TOpenMode::Read);
  } catch (const TFileError& e) {
    if (e.Error() == ENOENT) return;  // gone since it was listed
    throw;
  }
  file.Sync();
}

bool IsRecordOfTheCollection(const fs::path& file) {
  const std::string name = file.filename().string();
  return file.extension() == ".Kno" || file.extension() == ".kno" || name == "kv8opt.dat";
}

}  // namespace

std::vector<fs::path> TCollectionSync::SyncChangedFiles(const TDatabase& db) {
  if (!db.CollectionOpen || db.CollectionPath.empty()) return {};
  const fs::path folder(db.CollectionPath);
  std::vector<fs::path> folders{folder, folder / "info", folder / "registry"};
  std::vector<fs::path> data, records;
  std::vector<fs::path> changedFolders;
  // A file's change time has the coarse grain of the system's clock tick: a
  // file changed in the last moments may change again within the same time,
  // so it is synced again next time.
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  const int64_t recent = static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec - 100'000'000;
  auto consider = [&](const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int64_t changed = ChangeTime(st);
    auto it = synced_.find(file);
    if (it != synced_.end() && it->second == changed) return false;
    synced_[file] = changed > recent ? -1 : changed;
    if (baseline_) return false;
    // Journals go first: what they list must not reach the disk before them
    // (the session's .jnl files, the registries' name index journals .pjn).
    if (file.extension() == ".jnl" || file.extension() == ".pjn")
      data.insert(data.begin(), file);
    else
      (IsRecordOfTheCollection(file) ? records : data).push_back(file);
    return true;
  };
  consider(db.KnoPath());
  if (!records.empty()) changedFolders.push_back(folder.parent_path());
  for (const fs::path& f : folders) {
    std::error_code ec;
    bool any = false;
    for (const auto& entry : fs::directory_iterator(f, ec)) any |= consider(entry.path());
    if (any) changedFolders.push_back(f);
  }
  for (const fs::path& f : data) SyncFile(f);
  for (const fs::path& f : records) SyncFile(f);
  for (const fs::path& f : changedFolders) SyncFolder(f);
  data.insert(data.end(), records.begin(), records.end());
  return data;
}

void TCollectionSync::SyncIfDue(const TDatabase& db, double now) {
  if (!Periodic || (last_ >= 0 && now - last_ < SyncInterval)) return;
  last_ = now;
  // Every few seconds the queues' held files are checked again at their
  // next addition, for a hand that replaced one meanwhile.
  TQueue::FilesMayHaveChanged();
  SyncChangedFiles(db);
}

bool TCollectionSync::IndexSaveDue(double now) {
  if (lastIndexSave_ < 0) lastIndexSave_ = now;
  if (now - lastIndexSave_ < IndexSaveInterval) return false;
  lastIndexSave_ = now;
  return true;
}

void TCollectionSync::Reset() {
  synced_.clear();
  last_ = -1;
  lastIndexSave_ = -1;
}

void TCollectionSync::Start(const TDatabase& db) {
  Reset();
  baseline_ = true;
  try {
    SyncChangedFiles(db);
  } catch (...) {
    baseline_ = false;
    throw;
  }
  baseline_ = false;
}

void TDatabase::SyncChangedFilesIfDue() {
  if (!CollectionOpen || IsReadOnly()) return;
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  try {
    Sync.SyncIfDue(*this, now);
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot write the collection's changes to disk", e);
  }
}

}  // namespace kv
