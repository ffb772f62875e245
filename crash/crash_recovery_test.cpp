// ctest: one entry per test
// A learning session killed at every write, rename and unlink it makes, and at
// random moments: after each kill the collection opens without a question,
// its structures and the use counts and user lists of every registry that
// elements name agree, and every operation the session completed is there.
// KV_CRASH_SEEDS (sessions swept, 1), KV_CRASH_OPERATIONS (of a swept
// session, 9), KV_CRASH_KILL_EVERY (passes between real kills of a swept
// session, 25) and KV_CRASH_TRIALS (random kills, 16) make the long run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <fstream>
#include <functional>
#include <thread>

#include "collection/consistency_check.h"
#include "crash/crash_session.h"
#include "foundation/clock.h"
#include "foundation/seam.h"
#include "foundation/message_box.h"
#include "platform/kill_points.h"
#include "platform/sync_worker.h"
#include "registries/registry_factory.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Operations of a session swept at every pass (one of each kind) and of a
// session killed at random.
constexpr int kSweptOperations = 10;
constexpr int kOperations = 18;

int EnvCount(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

bool IsQuestion(TMsgKind k) {
  return k == TMsgKind::YesNo || k == TMsgKind::YesNoCancel || k == TMsgKind::YesNoCancelDefaultNo ||
         k == TMsgKind::Fatal;
}

struct TOutcome {
  bool Killed = false;
  int64_t Passes = 0;  // of an uninterrupted session
  size_t Completed = 0;
  std::vector<std::string> Faults;
};

class CrashRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    seeded_ = crash::SeedCollection(S.Db);
    ASSERT_FALSE(seeded_.Due.empty());
    S.Close();
    S.Clock.AdvanceDays(crash::TSeed::daysLater);
    // The collection only: the program's folder stays the scratch one.
    crash::CopyCollectionFiles(S.Folder.Path(), seed_.Path());
  }

  // One session from the seeded collection in a child process: killed at
  // the pass KillAt of the file layer (0: never) or by this process after
  // Delay (negative: never). With Snapshots the session copies the files at
  // every pass, as a kill there would leave them, to pass<N> beside them.
  struct TTrial {
    uint32_t Session = 1;
    int Operations = kOperations;
    int64_t KillAt = 0;
    std::chrono::microseconds Delay{-1};
    bool Snapshots = false;
    // A sync after every grade, the session killed on the sync's thread as
    // it syncs the file of this number (counted over the session; 0: never).
    int KillAtSyncedFile = 0;
  };

  // Returns the exit status of the child.
  int Run(const TTrial& trial) {
    fs::remove_all(Folder());
    fs::remove(Log());
    fs::remove(Passes());
    fs::copy(seed_.Path(), Folder(), fs::copy_options::recursive);
    const pid_t child = ::fork();
    if (child == 0) Session(trial);
    int status = 0;
    if (trial.Delay.count() >= 0) {
      const auto deadline = Clock::now() + trial.Delay;
      while (Clock::now() < deadline) {
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        std::this_thread::sleep_for(std::min<Clock::duration>(deadline - Clock::now(), std::chrono::microseconds(200)));
      }
      ::kill(child, SIGKILL);
    }
    ::waitpid(child, &status, 0);
    return status;
  }

  TOutcome Trial(const TTrial& trial) { return Check(Run(trial), Folder(), Log()); }

  // The collection in the folder, opened after the session ended with that
  // status, against the operations its log holds.
  TOutcome Check(int status, const std::string& folder, const std::string& log) {
    TOutcome outcome;
    outcome.Killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!outcome.Killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      outcome.Faults.push_back("The session ended with status " + std::to_string(status));
    if (!outcome.Killed) outcome.Passes = std::atoll(TTempFolder::Read(Passes()).c_str());

    const std::vector<crash::TCompleted> completed = crash::ReadLog(log);
    outcome.Completed = completed.size();
    S.KnoPath = (fs::path(folder) / "scratch.Kno").string();
    S.Box.Clear();
    S.Db.TodayCache = 0;
    if (!S.Open()) {
      outcome.Faults.push_back("The collection does not open");
      return outcome;
    }
    int said = 0;
    for (const testing::TShownMessage& m : S.Box.Shown()) {
      if (IsQuestion(m.Kind) || m.Kind == TMsgKind::Error || m.Kind == TMsgKind::ErrorLink)
        outcome.Faults.push_back("The opening said: " + m.Text);
      // What was set right is said once, whatever the kill cut off.
      else if (++said == 2)
        outcome.Faults.push_back("The opening said more than one thing, the second: " + m.Text);
    }
    for (const std::string& fault : CheckCollectionConsistency(S.Db)) outcome.Faults.push_back(fault);
    for (const std::string& fault : crash::CheckRegistryUses(S.Db)) outcome.Faults.push_back(fault);
    // Adding stands last when the kill came before the addition was logged.
    const bool additionInFlight = !completed.empty() && completed.back().Operation == crash::TOperation::Adding;
    for (size_t i = 0; i < completed.size(); ++i) {
      // A later operation on the element (an addition that took the number
      // of a deleted element) decides what it shows.
      const auto later = std::find_if(completed.begin() + static_cast<std::ptrdiff_t>(i) + 1, completed.end(),
                                      [&](const crash::TCompleted& c) { return c.Element == completed[i].Element; });
      if (later != completed.end()) continue;
      if (std::string lost = crash::CheckCompleted(S.Db, completed[i], additionInFlight); !lost.empty())
        outcome.Faults.push_back(lost);
    }
    S.Close();
    return outcome;
  }

  std::string Folder() const { return work_ / "collection"; }
  std::string Log() const { return work_ / "completed.log"; }
  std::string Passes() const { return work_ / "passes"; }
  std::string Snapshot(int64_t pass) const { return work_ / ("pass" + std::to_string(pass)); }

 private:
  // Whatever happens in the child ends there: nothing returns into the test.
  [[noreturn]] void Session(const TTrial& trial) {
    try {
      RunSessionOf(trial);
    } catch (...) {
      _exit(4);
    }
    _exit(0);
  }

  void RunSessionOf(const TTrial& trial) {
    S.KnoPath = (fs::path(Folder()) / "scratch.Kno").string();
    random_.Seed(trial.Session);  // the same session makes the same writes
    const int fd = ::open(Log().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0 || !S.Open()) _exit(2);
    if (trial.Snapshots) {
      snapshotting_ = this;
      WatchKillPoints([](int64_t pass) {
        const CrashRecovery& t = *snapshotting_;
        std::error_code ec;
        fs::copy(t.Folder(), t.Snapshot(pass), fs::copy_options::recursive, ec);
        if (!ec) fs::copy_file(t.Log(), t.Snapshot(pass) + ".log", fs::copy_options::overwrite_existing, ec);
        if (ec) _exit(5);
      });
    }
    if (trial.KillAtSyncedFile > 0) {
      S.Db.Sync.Interval = 0;
      S.Db.Sync.SyncFilesWith([synced = 0, at = trial.KillAtSyncedFile](const fs::path& file) mutable {
        if (++synced == at) ::kill(::getpid(), SIGKILL);
        SyncFileIfThere(file);
      });
    }
    ArmKillPoint(trial.KillAt);
    crash::RunSession(S.Db, seeded_, trial.Session, trial.Operations, fd);
    S.Db.CloseCollection();
    WatchKillPoints(nullptr);
    const std::string count = std::to_string(KillPointsPassed());
    const int out = ::open(Passes().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || ::write(out, count.data(), count.size()) != static_cast<ssize_t>(count.size())) _exit(3);
  }

  static inline const CrashRecovery* snapshotting_ = nullptr;

 protected:
  static std::string Describe(const TOutcome& o) {
    std::string s;
    for (const auto& f : o.Faults) s += "  " + f + "\n";
    return s;
  }

  // The registries on disk, as the program keeps them.
  TRegistryFactory registries_;
  testing::TScratchCollection S{0, &registries_};
  TSeededRandom random_;
  TSeamGuard<IRandom> randomGuard_{RandomSeam, &random_};
  crash::TSeed seeded_;
  TTempFolder seed_, work_;
};

// Every pass of a session is looked at as the files a kill there leaves;
// some are also real kills, which must leave the same.
TEST_F(CrashRecovery, AKillAtAnyWriteLeavesTheCollectionWholeWithEveryCompletedOperation) {
  const int sessions = EnvCount("KV_CRASH_SEEDS", 1);
  const int operations = EnvCount("KV_CRASH_OPERATIONS", kSweptOperations);
  const int killEvery = EnvCount("KV_CRASH_KILL_EVERY", 25);
  int64_t points = 0, kills = 0, inconsistent = 0;
  auto count = [&](const TOutcome& o, uint32_t session, int64_t at, const char* how) {
    if (o.Faults.empty()) return;
    if (++inconsistent <= 5)
      ADD_FAILURE() << "session " << session << ", " << how << " at pass " << at << " after " << o.Completed
                    << " operations:\n"
                    << Describe(o);
  };
  for (uint32_t session = 1; session <= static_cast<uint32_t>(sessions); ++session) {
    const int status = Run({session, operations, 0, std::chrono::microseconds(-1), true});
    const TOutcome whole = Check(status, Folder(), Log());
    ASSERT_FALSE(whole.Killed);
    EXPECT_TRUE(whole.Faults.empty()) << "session " << session << " without a kill:\n" << Describe(whole);
    EXPECT_GE(whole.Completed, static_cast<size_t>(operations) * 2 / 3);
    ASSERT_GT(whole.Passes, 20);
    for (int64_t at = 1; at <= whole.Passes; ++at, ++points) {
      count(Check(SIGKILL, Snapshot(at), Snapshot(at) + ".log"), session, at, "files copied");
      fs::remove_all(Snapshot(at));
      fs::remove(Snapshot(at) + ".log");
    }
    for (int64_t at = 1; at <= whole.Passes; at += killEvery, ++kills) {
      const TOutcome o = Trial({session, operations, at});
      EXPECT_TRUE(o.Killed) << "session " << session << " was not killed at pass " << at;
      count(o, session, at, "killed");
    }
  }
  std::printf("[ crash ] %d sessions, %lld passes, %lld killed, %lld inconsistent\n", sessions,
              static_cast<long long>(points), static_cast<long long>(kills), static_cast<long long>(inconsistent));
  EXPECT_EQ(inconsistent, 0);
}

// The journal of the elements the session touched lets the opening look at
// them alone; a journal damaged or cut short sends it through every element
// and member, which leaves the collection as whole, and the report says why.
TEST_F(CrashRecovery, AKillWithADamagedJournalIsSetRightByTheWholePass) {
  const int status = Run({1, kSweptOperations, 0, std::chrono::microseconds(-1), false});
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const int64_t passes = std::atoll(TTempFolder::Read(Passes()).c_str());
  ASSERT_GT(passes, 20);
  const std::string journal = Folder() + "/scratch/info/session.jnl";
  struct TCase {
    const char* What;
    std::function<void()> Damage;
    const char* Said;  // in the report; none: the journal was used
  } cases[] = {
      {"intact", [] {}, nullptr},
      {"missing", [&] { fs::remove(journal); }, "is missing"},
      {"cut inside its header", [&] { fs::resize_file(journal, 9); }, "has no header"},
      {"header overwritten", [&] { TTempFolder::Write(journal, std::string(900, 'x')); }, "is damaged (header)"},
      {"an entry of a negative element",
       [&] {
         std::ofstream(journal, std::ios::binary | std::ios::app) << std::string("\xf0\xff\xff\xff\0\0\2", 7);
       },
       "is damaged at byte"},
      {"a day of the schedule noted as day 0",
       [&] {
         std::ofstream(journal, std::ios::binary | std::ios::app) << std::string("\0\0\0\0\0\0\3\0\0\0\0", 11);
       },
       "is damaged at byte"},
  };
  for (const TCase& c : cases) {
    // The middle of the session: additions, grades and deletions done or in flight.
    const int killed = Run({1, kSweptOperations, passes / 2});
    ASSERT_TRUE(fs::exists(journal) && fs::file_size(journal) > 16) << c.What;
    c.Damage();
    const TOutcome o = Check(killed, Folder(), Log());
    EXPECT_TRUE(o.Killed) << c.What;
    EXPECT_TRUE(o.Faults.empty()) << c.What << ":\n" << Describe(o);
    const std::string report = TTempFolder::Read(Folder() + "/scratch/reports/Recovery.txt");
    if (c.Said) {
      const size_t line = report.find("Every element was checked: the journal of the session ");
      EXPECT_TRUE(line != std::string::npos && report.find(c.Said, line) < report.find('\n', line))
          << c.What << ":\n" << report;
    }
    else
      EXPECT_EQ(report.find("Every element was checked"), std::string::npos) << report;
  }
}

// The periodic sync runs on a thread of its own while the session goes on
// writing (the writes wait for it): a kill in the middle of a sync leaves
// what a kill anywhere else leaves.
TEST_F(CrashRecovery, AKillWhileTheSyncRunsBesideTheSessionLosesNothing) {
  int killed = 0, inconsistent = 0;
  const int files[] = {1, 3, 6, 10, 15, 21, 28, 36};
  for (const int at : files) {
    const TOutcome o = Trial({.Session = static_cast<uint32_t>(100 + at), .KillAtSyncedFile = at});
    killed += o.Killed;
    if (!o.Faults.empty() && ++inconsistent <= 5)
      ADD_FAILURE() << "killed at the synced file " << at << " after " << o.Completed << " operations:\n"
                    << Describe(o);
  }
  std::printf("[ crash ] %zu sessions syncing after every grade, %d killed within a sync, %d inconsistent\n",
              std::size(files), killed, inconsistent);
  EXPECT_GE(killed, 6) << "the sessions sync fewer files than the case kills at";
  EXPECT_EQ(inconsistent, 0);
}

TEST_F(CrashRecovery, AKillAtARandomMomentLeavesTheCollectionWholeWithEveryCompletedOperation) {
  std::mt19937 random(20241214);
  // From 10 microseconds to 2 seconds, evenly on a logarithmic scale.
  std::uniform_real_distribution<double> exponent(1, 6.3);
  std::vector<TTrial> trials(static_cast<size_t>(EnvCount("KV_CRASH_TRIALS", 16)));
  int killed = 0, inconsistent = 0;
  for (size_t i = 0; i < trials.size(); ++i) {
    trials[i].Session = random();
    trials[i].Delay = std::chrono::microseconds(static_cast<int64_t>(std::pow(10.0, exponent(random))));
    const TOutcome o = Trial(trials[i]);
    killed += o.Killed;
    if (o.Faults.empty()) continue;
    if (++inconsistent <= 5)
      ADD_FAILURE() << "session " << trials[i].Session << " killed after " << trials[i].Delay.count() << " us, "
                    << o.Completed << " operations:\n"
                    << Describe(o);
  }
  std::printf("[ crash ] %zu random kills (%d in a session), %d inconsistent\n", trials.size(), killed,
              inconsistent);
  EXPECT_EQ(inconsistent, 0);
}

}  // namespace
}  // namespace kv
