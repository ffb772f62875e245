#include "platform/sync_worker.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/atomic_replace.h"
#include "platform/file_handle.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What happened, in the order it happened, from either thread.
class TEvents {
 public:
  void Add(const std::string& e) {
    std::lock_guard<std::mutex> lock(m_);
    events_.push_back(e);
  }
  std::vector<std::string> All() {
    std::lock_guard<std::mutex> lock(m_);
    return events_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_);
    events_.clear();
  }

 private:
  std::mutex m_;
  std::vector<std::string> events_;
};

// A sync stand-in that stops at each file until the test lets it go, so
// that what happens meanwhile is seen in its order, whatever the machine's
// speed.
class TGate {
 public:
  void Open() {
    {
      std::lock_guard<std::mutex> lock(m_);
      open_ = true;
    }
    cv_.notify_all();
  }
  void Close() {
    std::lock_guard<std::mutex> lock(m_);
    open_ = false;
  }
  // Waits until the test opens the gate, or `also` holds (checked as the
  // test goes). A caller that never returns ends the wait after a while, so
  // that a fault fails the test instead of hanging it; no figure is taken
  // from that.
  void Pass(const std::function<bool()>& also = [] { return false; }) {
    std::unique_lock<std::mutex> lock(m_);
    for (int i = 0; i < 5000 && !open_ && !also(); ++i) cv_.wait_for(lock, 1ms);
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

// The caller hands a job over and goes on while it runs: the job is still
// at its first file, held there, as Start returns.
TEST(SyncWorker, TheCallerDoesNotWaitForTheDisk) {
  TTempFolder folder;
  const fs::path data = folder / "elements.dat";
  TTempFolder::Write(data, "x");
  TEvents events;
  TGate gate;
  TSyncWorker worker([&](const fs::path& file) {
    events.Add("sync " + file.filename().string());
    gate.Pass();
    events.Add("synced " + file.filename().string());
  });
  for (int round = 0; round < 2; ++round) {
    gate.Close();
    worker.Start({{data}, {folder.Path()}});
    events.Add("handed over");
    gate.Open();
    EXPECT_EQ(worker.Finish(), nullptr);
    const std::vector<std::string> all = events.All();
    EXPECT_EQ(std::count(all.begin(), all.end(), "synced elements.dat"), 1) << "round " << round;
    EXPECT_LT(std::find(all.begin(), all.end(), "handed over"), std::find(all.begin(), all.end(), "synced elements.dat"))
        << "round " << round << ": Start waited for the sync";
    events.Clear();
  }
}

// Changes of every kind made while a sync runs wait for it and land after
// it. The sync stand-in goes on once the change waits for it, or once the
// change has landed (which is the fault).
TEST(SyncWorker, ChangesDuringASyncWaitForItAndLandAfterIt) {
  TTempFolder folder;
  const fs::path data = folder / "elements.dat", record = folder / "scratch.Kno";
  TTempFolder::Write(data, "old");
  TTempFolder::Write(record, "counts 1");
  TEvents events;
  std::atomic<bool> syncing{false}, changed{false};
  TGate gate;
  TSyncWorker worker([&](const fs::path& file) {
    events.Add("sync " + file.filename().string());
    syncing = true;
    gate.Pass([&] { return ChangesWaitingForASync() > 0 || changed; });
    events.Add("synced " + file.filename().string());
  });
  const std::vector<std::function<void()>> changes{
      [&] { TFileHandle::Open(data, TOpenMode::ReadWrite).WriteAt(0, "new", 3); },
      [&] { ReplaceFile(record, "counts 2"); },
      [&] { TFileHandle::Open(folder / "added.dat", TOpenMode::Create).Write("x", 1); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    syncing = false;
    changed = false;
    worker.Start({{data, record}, {folder.Path()}});
    while (!syncing) std::this_thread::yield();
    changes[i]();
    events.Add("changed");
    changed = true;
    EXPECT_EQ(worker.Finish(), nullptr);
    EXPECT_EQ(events.All(), (std::vector<std::string>{"sync elements.dat", "synced elements.dat", "sync scratch.Kno",
                                                      "synced scratch.Kno", "changed"}))
        << "change " << i;
    events.Clear();
  }
  EXPECT_EQ(TTempFolder::Read(data), "new");
  EXPECT_EQ(TTempFolder::Read(record), "counts 2");
}

// One thread serves every job of a worker: a sync every few seconds made a
// thread each.
TEST(SyncWorker, OneThreadServesEveryJob) {
  TTempFolder folder;
  const fs::path data = folder / "elements.dat";
  TTempFolder::Write(data, "x");
  std::vector<pid_t> threads;
  TSyncWorker worker([&](const fs::path& file) {
    threads.push_back(::gettid());
    SyncFileIfThere(file);
  });
  for (int i = 0; i < 3; ++i) {
    worker.Start({{data}, {}});
    EXPECT_EQ(worker.Finish(), nullptr);
  }
  ASSERT_EQ(threads.size(), 3u);
  EXPECT_NE(threads[0], ::gettid()) << "the caller's thread synced";
  EXPECT_EQ(threads[1], threads[0]);
  EXPECT_EQ(threads[2], threads[0]);
}

// A file that cannot be synced ends the job with its cause, kept for the one
// who collects it; the files after it are not synced, and the changes held
// go on. A file gone since it was listed is no failure.
TEST(SyncWorker, AFailureIsKeptWithItsCauseAndReleasesTheChanges) {
  TTempFolder folder;
  const fs::path gone = folder / "gone.dat", bad = folder / "bad.dat", after = folder / "after.dat";
  TTempFolder::Write(bad, "x");
  TTempFolder::Write(after, "y");
  TEvents events;
  TSyncWorker worker([&](const fs::path& file) {
    events.Add(file.filename().string());
    if (file == bad) throw TFileError("sync", file, EIO);
    SyncFileIfThere(file);
  });
  worker.Start({{gone, bad, after}, {}});
  TFileHandle::Open(after, TOpenMode::ReadWrite).WriteAt(0, "z", 1);
  const std::exception_ptr failure = worker.Finish();
  ASSERT_NE(failure, nullptr);
  try {
    std::rethrow_exception(failure);
  } catch (const TFileError& e) {
    EXPECT_EQ(e.Error(), EIO);
    EXPECT_NE(std::string(e.what()).find("bad.dat"), std::string::npos) << e.what();
  }
  EXPECT_EQ(events.All(), (std::vector<std::string>{"gone.dat", "bad.dat"}));
  EXPECT_EQ(TTempFolder::Read(after), "z");
  EXPECT_EQ(worker.Finish(), nullptr) << "collected once";
}

}  // namespace
}  // namespace kv
