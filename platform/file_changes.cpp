#include "platform/file_changes.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/sync_worker.h"

namespace kv {

namespace fs = std::filesystem;

namespace {
TFileChangeWatcher watcher = nullptr;
std::atomic<uint64_t> changes{0};
// The call for the next change; `armed` is read alone on every change.
std::mutex callMutex;
std::function<void()> nextChangeCall;
std::atomic<bool> armed{false};

void CallNow() {
  std::function<void()> call;
  {
    std::lock_guard<std::mutex> lock(callMutex);
    call = std::exchange(nextChangeCall, nullptr);
    armed.store(false, std::memory_order_release);
  }
  if (call) call();
}
}  // namespace

void CallOnNextFileChange(std::function<void()> call) {
  std::lock_guard<std::mutex> lock(callMutex);
  nextChangeCall = std::move(call);
  armed.store(static_cast<bool>(nextChangeCall), std::memory_order_release);
}

void PassChangeToCome() {
  if (armed.load(std::memory_order_acquire)) CallNow();
}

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
  if (armed.load(std::memory_order_acquire)) CallNow();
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
