#include "platform/sync_worker.h"

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/file_handle.h"

namespace kv {

namespace {

// The jobs running: while any runs, changes wait. The count is read alone
// on every change (no job: nothing more), under the mutex when one runs.
std::mutex holdMutex;
std::condition_variable released;
std::atomic<int> holds{0};

void Hold() { holds.fetch_add(1, std::memory_order_acq_rel); }

void Release() {
  {
    std::lock_guard<std::mutex> lock(holdMutex);
    holds.fetch_sub(1, std::memory_order_acq_rel);
  }
  released.notify_all();
}

}  // namespace

void WaitForHeldChanges() {
  if (holds.load(std::memory_order_acquire) == 0) return;
  std::unique_lock<std::mutex> lock(holdMutex);
  released.wait(lock, [] { return holds.load(std::memory_order_acquire) == 0; });
}

void SyncFileIfThere(const std::filesystem::path& file) {
  TFileHandle handle;
  try {
    handle = TFileHandle::Open(file, TOpenMode::Read);
  } catch (const TFileError& e) {
    if (e.Error() == ENOENT) return;
    throw;
  }
  handle.Sync();
}

TSyncWorker::TSyncWorker() : TSyncWorker(SyncFileIfThere) {}

TSyncWorker::TSyncWorker(TSyncOne syncOne) : syncOne_(std::move(syncOne)) {}

TSyncWorker::~TSyncWorker() { (void)Finish(); }

void TSyncWorker::SyncWith(TSyncOne syncOne) {
  (void)Finish();
  syncOne_ = std::move(syncOne);
}

void TSyncWorker::Start(TSyncJob job) {
  (void)Finish();
  done_.store(false, std::memory_order_relaxed);
  // Held before the thread exists: a change right after this call already
  // waits for the job.
  Hold();
  try {
    thread_ = std::thread([this, job = std::move(job)] {
      try {
        for (const auto& file : job.Files) syncOne_(file);
        for (const auto& folder : job.Folders) SyncFolder(folder);
      } catch (...) {
        failure_ = std::current_exception();
      }
      Release();
      done_.store(true, std::memory_order_release);
    });
  } catch (...) {
    Release();
    throw;
  }
}

std::exception_ptr TSyncWorker::Finish() {
  if (!thread_.joinable()) return nullptr;
  thread_.join();
  return std::exchange(failure_, nullptr);
}

}  // namespace kv
