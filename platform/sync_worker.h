#pragma once
// Files pushed to the medium on a thread of their own, in a given order,
// while the thread that handed them over goes on. A sync of a collection's
// changed files takes tens of milliseconds, on a busy disk more than a
// second: a key pressed meanwhile waits for it only if it writes.
//
// While a job runs, every change of a file through the file layer waits
// until the job has ended (PassFileChange: writes, truncations, creations,
// renames, removals, the stores into mapped records): the files reach the
// medium as they were when the job was handed over, in the job's order, and
// a change made after the handover reaches it only after the job's syncs.
// The thread that waits is the one that changes a file, never the one that
// merely reads or draws. The job changes no file itself, so it never waits
// for its own hold.
//
// One job at a time per worker. Its failure (a file that cannot be synced)
// is kept with its cause and handed to whoever collects the job (Finish).
// The worker's thread is made with its first job and then waits for the
// next one, asleep, until the worker goes (a sync every few seconds made a
// thread each); the worker waits for its job when it goes. A process
// forked from one whose worker had a thread has no such thread: the worker
// there leaves the parent's alone and makes its own.
#include <sys/types.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

struct TSyncJob {
  std::vector<std::filesystem::path> Files;    // synced in this order; one gone meanwhile is passed over
  std::vector<std::filesystem::path> Folders;  // then these (their entries: renames, new files)
};

class TSyncWorker {
 public:
  // How one file is synced; tests put a slow or failing one in.
  using TSyncOne = std::function<void(const std::filesystem::path&)>;
  TSyncWorker();
  explicit TSyncWorker(TSyncOne syncOne);
  ~TSyncWorker();
  TSyncWorker(const TSyncWorker&) = delete;
  TSyncWorker& operator=(const TSyncWorker&) = delete;

  // How one file is synced from now on (a job running is waited for first
  // and its failure lost).
  void SyncWith(TSyncOne syncOne);
  // Hands the job over and returns at once; the file layer's changes are
  // held from here until the job ends. A job handed over before is waited
  // for first and its failure is lost: collect it before (Finish).
  void Start(TSyncJob job);
  // A job was handed over and has not been collected yet.
  bool Started() const { return started_; }
  // The job handed over has ended (or none was): Finish will not wait.
  bool Done() const;
  // Waits for the job handed over, if any, and returns its failure (null
  // when it succeeded or none ran).
  std::exception_ptr Finish();

 private:
  // The thread and what it shares with the one that hands the jobs over.
  struct TThread;
  // The thread of this process, made when none is.
  TThread& Thread();

  TSyncOne syncOne_;  // set between jobs only
  bool started_ = false;  // on the handing thread: a job not collected yet
  std::unique_ptr<TThread> thread_;
};

// Syncs the file through a handle of its own, which reaches what every
// other handle of the file wrote; a file gone since it was listed is none.
void SyncFileIfThere(const std::filesystem::path& file);
// Called by the file layer before each change of a file: returns once no
// job holds the changes.
void WaitForHeldChanges();
// The threads waiting in WaitForHeldChanges now: a test sees a change held.
int ChangesWaitingForASync();

}  // namespace kv
