#include "platform/sync_worker.h"

#include <gtest/gtest.h>

#include <chrono>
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

// Changes of every kind made while a slow sync runs wait for it and land
// after it; the thread that handed the job over went on meanwhile.
TEST(SyncWorker, ChangesDuringASyncWaitForItAndLandAfterIt) {
  TTempFolder folder;
  const fs::path data = folder / "elements.dat", record = folder / "scratch.Kno";
  TTempFolder::Write(data, "old");
  TTempFolder::Write(record, "counts 1");
  TEvents events;
  std::atomic<bool> syncing{false};
  TSyncWorker worker([&](const fs::path& file) {
    events.Add("sync " + file.filename().string());
    syncing = true;
    // Long enough for a change that is not held to land within it.
    std::this_thread::sleep_for(50ms);
    events.Add("synced " + file.filename().string());
  });
  const std::vector<std::function<void()>> changes{
      [&] { TFileHandle::Open(data, TOpenMode::ReadWrite).WriteAt(0, "new", 3); },
      [&] { ReplaceFile(record, "counts 2"); },
      [&] { TFileHandle::Open(folder / "added.dat", TOpenMode::Create).Write("x", 1); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    syncing = false;
    const auto handed = std::chrono::steady_clock::now();
    worker.Start({{data, record}, {folder.Path()}});
    EXPECT_LT(std::chrono::steady_clock::now() - handed, 50ms) << "the caller does not wait for the disk";
    while (!syncing) std::this_thread::yield();
    changes[i]();
    events.Add("changed");
    EXPECT_EQ(worker.Finish(), nullptr);
    EXPECT_EQ(events.All(), (std::vector<std::string>{"sync elements.dat", "synced elements.dat", "sync scratch.Kno",
                                                      "synced scratch.Kno", "changed"}))
        << "change " << i;
    events.Clear();
  }
  EXPECT_EQ(TTempFolder::Read(data), "new");
  EXPECT_EQ(TTempFolder::Read(record), "counts 2");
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
