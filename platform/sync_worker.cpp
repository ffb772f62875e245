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
std::atomic<int> waiting{0};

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
  waiting.fetch_add(1, std::memory_order_acq_rel);
  released.wait(lock, [] { return holds.load(std::memory_order_acquire) == 0; });
  waiting.fetch_sub(1, std::memory_order_acq_rel);
}

int ChangesWaitingForASync() { return waiting.load(std::memory_order_acquire); }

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

TSyncWorker::~TSyncWorker() {
  (void)Finish();
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void TSyncWorker::SyncWith(TSyncOne syncOne) {
  (void)Finish();
  syncOne_ = std::move(syncOne);
}

void TSyncWorker::Start(TSyncJob job) {
  (void)Finish();
  // Held before the thread has the job: a change right after this call
  // already waits for it.
  Hold();
  try {
    if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
  } catch (...) {
    Release();
    throw;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = std::move(job);
    done_.store(false, std::memory_order_relaxed);
  }
  started_ = true;
  wake_.notify_one();
}

void TSyncWorker::Serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return job_.has_value() || stop_; });
    if (!job_) return;
    const TSyncJob job = std::move(*job_);
    job_.reset();
    lock.unlock();
    std::exception_ptr failure;
    try {
      for (const auto& file : job.Files) syncOne_(file);
      for (const auto& folder : job.Folders) SyncFolder(folder);
    } catch (...) {
      failure = std::current_exception();
    }
    Release();
    lock.lock();
    failure_ = failure;
    done_.store(true, std::memory_order_release);
    ended_.notify_all();
  }
}

std::exception_ptr TSyncWorker::Finish() {
  if (!started_) return nullptr;
  started_ = false;
  std::unique_lock<std::mutex> lock(mutex_);
  ended_.wait(lock, [this] { return done_.load(std::memory_order_acquire); });
  return std::exchange(failure_, nullptr);
}

}  // namespace kv
