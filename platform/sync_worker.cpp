#include "platform/sync_worker.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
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

// A forked child runs none of its parent's jobs: nothing holds its changes,
// and the locks are its own.
[[maybe_unused]] const int forkReset = ::pthread_atfork(nullptr, nullptr, [] {
  new (&holdMutex) std::mutex;
  new (&released) std::condition_variable;
  holds.store(0);
  waiting.store(0);
});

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

struct TSyncWorker::TThread {
  std::mutex Mutex;
  std::condition_variable Wake;   // a job or the end, for the thread
  std::condition_variable Ended;  // the job's end, for Finish
  std::optional<TSyncJob> Job;    // handed over, not taken by the thread yet
  bool Stop = false;
  std::atomic<bool> Done{true};
  std::exception_ptr Failure;  // the job's, under the mutex
  pid_t Process = ::getpid();
  std::thread Runner;

  // A job, then the next, until the worker goes.
  void Serve(const TSyncOne& syncOne) {
    std::unique_lock<std::mutex> lock(Mutex);
    for (;;) {
      Wake.wait(lock, [this] { return Job.has_value() || Stop; });
      if (!Job) return;
      const TSyncJob job = std::move(*Job);
      Job.reset();
      lock.unlock();
      std::exception_ptr failure;
      try {
        for (const auto& file : job.Files) syncOne(file);
        for (const auto& folder : job.Folders) SyncFolder(folder);
      } catch (...) {
        failure = std::current_exception();
      }
      Release();
      lock.lock();
      Failure = failure;
      Done.store(true, std::memory_order_release);
      Ended.notify_all();
    }
  }
};

TSyncWorker::TSyncWorker() : TSyncWorker(SyncFileIfThere) {}

TSyncWorker::TSyncWorker(TSyncOne syncOne) : syncOne_(std::move(syncOne)) {}

TSyncWorker::~TSyncWorker() {
  (void)Finish();
  if (!thread_) return;
  // A parent's thread is not this process's to end (nor its locks).
  if (thread_->Process != ::getpid()) {
    (void)thread_.release();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(thread_->Mutex);
    thread_->Stop = true;
  }
  thread_->Wake.notify_one();
  thread_->Runner.join();
}

TSyncWorker::TThread& TSyncWorker::Thread() {
  // Forked from a process whose worker had a thread: that one is left as
  // it is (it does not run here, and its locks may be held for good).
  if (thread_ && thread_->Process != ::getpid()) (void)thread_.release();
  if (!thread_) {
    auto made = std::make_unique<TThread>();
    TThread& t = *made;
    t.Runner = std::thread([&t, this] { t.Serve(syncOne_); });
    thread_ = std::move(made);
  }
  return *thread_;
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
  TThread* t = nullptr;
  try {
    t = &Thread();
  } catch (...) {
    Release();
    throw;
  }
  {
    std::lock_guard<std::mutex> lock(t->Mutex);
    t->Job = std::move(job);
    t->Done.store(false, std::memory_order_relaxed);
  }
  started_ = true;
  t->Wake.notify_one();
}

bool TSyncWorker::Done() const {
  return !started_ || !thread_ || thread_->Process != ::getpid() || thread_->Done.load(std::memory_order_acquire);
}

std::exception_ptr TSyncWorker::Finish() {
  if (!started_) return nullptr;
  started_ = false;
  // A job handed over before a fork ran in the parent, not here.
  if (!thread_ || thread_->Process != ::getpid()) return nullptr;
  std::unique_lock<std::mutex> lock(thread_->Mutex);
  thread_->Ended.wait(lock, [this] { return thread_->Done.load(std::memory_order_acquire); });
  return std::exchange(thread_->Failure, nullptr);
}

}  // namespace kv
