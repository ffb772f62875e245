#include "platform/file_changes.h"

#include <atomic>

#include "platform/sync_worker.h"

namespace kv {

namespace fs = std::filesystem;

namespace {
TFileChangeWatcher watcher = nullptr;
std::atomic<uint64_t> changes{0};
}  // namespace

TFileChangeWatcher WatchFileChanges(TFileChangeWatcher w) {
  const TFileChangeWatcher before = watcher;
  watcher = w;
  return before;
}

void PassFileChange(const fs::path& file, TFileChange change) {
  // A sync running on its own thread is waited for: what it pushes to the
  // medium is the files as they were when it began.
  WaitForHeldChanges();
  changes.fetch_add(1, std::memory_order_relaxed);
  if (watcher) watcher(file, change);
}

uint64_t FileChangesSoFar() { return changes.load(std::memory_order_relaxed); }

bool RemoveFile(const fs::path& file, std::error_code& ec) {
  if (!fs::exists(fs::symlink_status(file, ec))) {
    // None there is no failure.
    if (ec == std::errc::no_such_file_or_directory) ec.clear();
    return false;
  }
  PassFileChange(file, TFileChange::Gone);
  return fs::remove(file, ec);
}

}  // namespace kv
