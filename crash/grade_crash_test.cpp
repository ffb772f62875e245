// ctest: one entry per test
// A grade of a memorized item, which counts each repetition in the cells of
// the optimization record (info\kv8opt.dat), with the files copied at every
// write, rename and unlink as a kill there would leave them, and a few real
// kills. Each copy opens without a question or an error, consistent, and
// its optimization record counts no more recalls than repetitions in any
// cell: a kill between the cells of one grade is mended by the opening.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "collection/database.h"
#include "crash/crash_session.h"
#include "crash/killed_run.h"
#include "registries/registry_factory.h"
#include "scheduling/optimization_record.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

class GradeCrash : public ::testing::Test {
 protected:
  // An item memorized and due a month later.
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    for (int i = 0; i < kItems; ++i) {
      const int32_t e = S.AddPendingElement(etItem, 1);
      S.Db.SetTitleText(e, "Item " + std::to_string(i));
      ASSERT_TRUE(S.Db.CommitElement(e, -1, false));
      Items.push_back(e);
    }
    S.Close();
    S.Clock.AdvanceDays(30);
    crash::CopyCollectionFiles(S.Folder.Path(), seed_.Path());
  }

  crash::TKilledRun Runs() const { return {seed_.Path().string(), work_ / "collection", work_.Path().string()}; }

  int64_t Run(int64_t killAt, bool snapshots) {
    return crash::RunKilledAt(S, Runs(), killAt, snapshots, [this] {
      for (size_t i = 0; i < Items.size(); ++i) {
        // Recalled: a fresh cell counts a recall and a repetition.
        TRepetitionData data;
        S.Db.ComputeRepetitionResults(Items[i], 5, data, false);
        S.Db.CommitItemOptimizationData(Items[i], data, false);
      }
    });
  }

  // What is wrong with the collection in the folder; empty when it is whole.
  std::string Check(const std::string& folder) {
    std::string faults = crash::OpeningFaults(S, folder);
    if (faults == crash::kDoesNotOpen) return faults;
    TOptimizationRecord record{};
    if (S.Db.OptimizationData.size() != sizeof record) {
      faults += "the optimization record is not whole\n";
    } else {
      std::memcpy(&record, S.Db.OptimizationData.data(), sizeof record);
      for (int c = 1; c <= 20; ++c)
        for (int n = 1; n <= 20; ++n)
          for (int u = 1; u <= 20; ++u)
            if (record.Recalls(c, n, u) > record.Repetitions(c, n, u))
              faults += "cell " + std::to_string(c) + "/" + std::to_string(n) + "/" + std::to_string(u) + " counts " +
                        std::to_string(record.Recalls(c, n, u)) + " recalls over " +
                        std::to_string(record.Repetitions(c, n, u)) + " repetitions\n";
    }
    S.Close();
    return faults;
  }

  static constexpr int kItems = 1;
  TRegistryFactory registries_;
  testing::TScratchCollection S{0, &registries_};
  std::vector<int32_t> Items;
  TTempFolder seed_, work_;
};

TEST_F(GradeCrash, AKillInsideAGradeLeavesNoCellWithMoreRecallsThanRepetitions) {
  const int64_t passes = Run(0, true);
  ASSERT_GT(passes, 4);
  EXPECT_EQ(Check(Runs().Work), "");
  const int inconsistent = crash::CheckEveryPassAndKills(
      Runs(), passes, 7, [this](const std::string& folder) { return Check(folder); },
      [this](int64_t at) { Run(at, false); });
  std::printf("[ crash ] %d grade: %lld passes, %d inconsistent\n", kItems, static_cast<long long>(passes),
              inconsistent);
  EXPECT_EQ(inconsistent, 0);
}

}  // namespace
}  // namespace kv
