#include "platform/file_changes.h"

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_set>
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
// The files passed since they were last taken; past ChangedFilesKept only
// the fact that more were passed.
std::mutex passedMutex;
std::unordered_set<std::string> passed;
bool passedTooMany = false;

void KeepPassed(const fs::path& file) {
  std::lock_guard<std::mutex> lock(passedMutex);
  if (passedTooMany) return;
  if (passed.size() >= ChangedFilesKept && passed.count(file.native()) == 0) {
    passed.clear();
    passedTooMany = true;
    return;
  }
  passed.insert(file.native());
}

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
  // Kept before it is counted: a taker that sees the count takes the file.
  KeepPassed(file);
  changes.fetch_add(1, std::memory_order_release);
  if (armed.load(std::memory_order_acquire)) CallNow();
  if (watcher) watcher(file, change);
}

uint64_t FileChangesSoFar() { return changes.load(std::memory_order_acquire); }

std::optional<std::vector<fs::path>> TakeChangedFiles() {
  std::lock_guard<std::mutex> lock(passedMutex);
  const bool tooMany = std::exchange(passedTooMany, false);
  std::unordered_set<std::string> files = std::exchange(passed, {});
  if (tooMany) return std::nullopt;
  return std::vector<fs::path>(files.begin(), files.end());
}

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
