/*
 * Forks a child that works on a fresh copy of the seed, so a real SIGKILL ends only the child and
 * the test process lives on to judge the files. The child's memory is lost with it, so results
 * come back through its exit status and a count file in Scratch. The sweep then checks the copies
 * made on the way and repeats the run with real kills.
 */
#include "crash/killed_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "collection/database.h"
#include "foundation/collection_access.h"
#include "platform/kill_points.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv::crash {

namespace fs = std::filesystem;

namespace {
// The run whose passes are copied; the watcher is a plain function.
const TKilledRun* watched = nullptr;
}  // namespace

std::string SnapshotOf(const TKilledRun& run, int64_t pass) {
  return (fs::path(run.Scratch) / ("pass" + std::to_string(pass))).string();
}

int64_t RunKilledAt(testing::TScratchCollection& s, const TKilledRun& run, int64_t killAt, bool snapshots,
                    const std::function<void()>& work, TArmed armed) {
  fs::remove_all(run.Work);
  fs::copy(run.Seed, run.Work, fs::copy_options::recursive);
  const std::string passes = (fs::path(run.Scratch) / "passes").string();
  const pid_t child = ::fork();
  if (child == 0) {
    s.KnoPath = (fs::path(run.Work) / "scratch.Kno").string();
    const auto arm = [&] {
      if (snapshots) {
        watched = &run;
        WatchKillPoints([](int64_t pass) {
          std::error_code ec;
          // Without an overwrite option the copy fails on files already there, so an earlier run's
          // copies must be gone from Scratch first.
          fs::copy(watched->Work, SnapshotOf(*watched, pass), fs::copy_options::recursive, ec);
          if (ec) _exit(5);
        });
      }
      ArmKillPoint(killAt);
    };
    if (armed == TArmed::BeforeOpening) arm();
    if (!s.Open()) _exit(2);
    CollectionAccess = amFullAccess;
    if (armed == TArmed::AfterOpening) arm();
    work();
    // Closing comes before the count is read, so its writes are passes too.
    s.Db.CloseCollection();
    WatchKillPoints(nullptr);
    const std::string count = std::to_string(KillPointsPassed());
    const int out = ::open(passes.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || ::write(out, count.data(), count.size()) != static_cast<ssize_t>(count.size())) _exit(3);
    // _exit skips the exit handlers and stdio buffers inherited from the test process.
    _exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (killAt > 0) {
    // A killAt beyond the last pass fails here, as the child then ends normally.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed at pass " << killAt;
    return 0;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  return std::atoll(TTempFolder::Read(passes).c_str());
}

int CheckEveryPassAndKills(const TKilledRun& run, int64_t passes, int64_t step,
                           const std::function<std::string(const std::string&)>& check,
                           const std::function<void(int64_t)>& kill) {
  int inconsistent = 0;
  for (int64_t at = 1; at <= passes; ++at) {
    const std::string faults = check(SnapshotOf(run, at));
    // Both loops share the counter: after two faulty copies only one faulty kill is still printed,
    // though all are counted.
    if (!faults.empty() && ++inconsistent <= 3) ADD_FAILURE() << "files at pass " << at << ":\n" << faults;
    fs::remove_all(SnapshotOf(run, at));
  }
  // With 20 passes and a step of 7 the kills come at 1, 8 and 15.
  for (int64_t at = 1; at <= passes; at += step) {
    kill(at);
    const std::string faults = check(run.Work);
    if (!faults.empty() && ++inconsistent <= 3) ADD_FAILURE() << "killed at pass " << at << ":\n" << faults;
  }
  return inconsistent;
}

}  // namespace kv::crash
