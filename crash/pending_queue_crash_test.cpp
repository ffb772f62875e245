// ctest: one entry per test
// The writes of the pending queue: a Forget of a pending element (taken out,
// then put at the end), a Forget of a memorized one (queued again), the
// sort by the knowledge tree and the sort by priority (the file replaced
// whole), with the collection's files copied at every write as a kill there
// would leave them, and a few real kills. The opening after each finds every
// pending element queued once, and says no word of damage: a kill between
// taking an element out and putting it back is the recovery's to set right.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "collection/database.h"
#include "crash/crash_session.h"
#include "crash/killed_run.h"
#include "registries/registry_factory.h"
#include "scheduling/pending_sort.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

class PendingQueueCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    seed_ = crash::SeedCollection(S.Db);
    S.Close();
    ASSERT_GE(seed_.Pending.size(), 2u);
    ASSERT_FALSE(seed_.Due.empty());
    crash::CopyCollectionFiles(S.Folder.Path(), seedFolder_.Path());
  }

  crash::TKilledRun Runs() const {
    return {seedFolder_.Path().string(), work_ / "collection", work_.Path().string()};
  }
  int64_t Run(int64_t killAt, bool snapshots) {
    return crash::RunKilledAt(S, Runs(), killAt, snapshots, [this] {
      if (!S.Db.PendingQueue) _exit(4);
      S.Db.ForgetElement(seed_.Pending[0], esPending);
      S.Db.ForgetElement(seed_.Due[0], esMemorized);
      S.Db.SortPendingQueue(false);
      SortPendingQueue(S.Db);
      S.Db.ForgetElement(seed_.Pending[1], esPending);
    });
  }
  std::string Check(const std::string& folder) {
    std::string faults = crash::OpeningFaults(S, folder);
    if (faults != crash::kDoesNotOpen) S.Close();
    return faults;
  }

  TRegistryFactory registries_;
  testing::TScratchCollection S{0, &registries_};
  crash::TSeed seed_;
  TTempFolder seedFolder_, work_;
};

TEST_F(PendingQueueCrash, AKillAtAnyWriteOfThePendingQueueOpensWithEveryPendingElementQueuedAndNoWordOfDamage) {
  const int64_t passes = Run(0, true);
  ASSERT_GT(passes, 4);
  EXPECT_EQ(Check(Runs().Work), "") << "the run to its end";
  const int inconsistent = crash::CheckEveryPassAndKills(
      Runs(), passes, 3, [this](const std::string& folder) { return Check(folder); },
      [this](int64_t killAt) { Run(killAt, false); });
  std::printf("[ crash ] forgets and sorts of the pending queue: %lld passes, %d inconsistent\n",
              static_cast<long long>(passes), inconsistent);
  EXPECT_EQ(inconsistent, 0);
}

}  // namespace
}  // namespace kv
