// ctest: one entry per test
// Elements visited, gone back over and visited again, the visit history
// written at each step, with the collection's files copied at every write
// as a kill there would leave them, and a few real kills. The history is
// changed in place in its file: each copy opens clean with a history that
// the visits went through, never one torn between two (a kill between the
// write and the cut of a shorter history leaves the old last visit once
// more at the end, which reading drops).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "collection/database.h"
#include "collection/history.h"
#include "crash/crash_session.h"
#include "crash/killed_run.h"
#include "registries/registry_factory.h"
#include "testing/queue_values.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::QueueValues;

class VisitHistoryCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    for (int i = 0; i < 5; ++i) Elements.push_back(S.AddPendingElement());
    States.push_back(QueueValues(S.Db.History->BackQueue));
    S.Close();
    crash::CopyCollectionFiles(S.Folder.Path(), seed_.Path());
    // The histories the file goes through, from the same visits in memory:
    // each change writes it (a visit first brings back what was gone back
    // over, and writes that too).
    THistory h("");
    for (const int32_t e : States.front()) h.BackQueue.Add(e, false);
    Visit(h, true);
    // Closing brings back what was gone back over.
    h.Reorder();
    States.push_back(QueueValues(h.BackQueue));
  }

  // The visits, each change of the history noted in States when asked.
  void Visit(THistory& h, bool note) {
    auto changed = [&] {
      if (note) States.push_back(QueueValues(h.BackQueue));
    };
    for (const int32_t e : Elements) {
      h.Reorder();
      changed();
      h.Add(e);
      changed();
    }
    for (int back = 0; back < 2; ++back) {
      h.GoBack(0);
      changed();
    }
    h.Reorder();
    changed();
    h.Add(Elements[1]);
    changed();
    h.GoBack(Elements[1]);
    changed();
  }

  crash::TKilledRun Runs() const { return {seed_.Path().string(), work_ / "collection", work_.Path().string()}; }
  int64_t Run(int64_t killAt, bool snapshots) {
    return crash::RunKilledAt(S, Runs(), killAt, snapshots, [this] {
      if (!S.Db.History) _exit(4);
      Visit(*S.Db.History, false);
    });
  }

  // The faults of the collection in the folder; `read` its history.
  std::string Check(const std::string& folder, std::vector<int32_t>& read) {
    read.clear();
    std::string faults = crash::OpeningFaults(S, folder);
    if (faults == crash::kDoesNotOpen) return faults;
    if (!S.Db.History) {
      faults += "no history\n";
    } else {
      read = QueueValues(S.Db.History->BackQueue);
      if (std::find(States.begin(), States.end(), read) == States.end()) {
        faults += "a history the visits never went through:";
        for (const int32_t e : read) faults += " " + std::to_string(e);
        faults += "\n";
      }
    }
    S.Close();
    return faults;
  }

  TRegistryFactory registries_;
  testing::TScratchCollection S{0, &registries_};
  std::vector<int32_t> Elements;
  std::vector<std::vector<int32_t>> States;
  TTempFolder seed_, work_;
};

TEST_F(VisitHistoryCrash, AKillAtAnyWriteOfTheHistoryLeavesOneTheVisitsWentThrough) {
  const int64_t passes = Run(0, true);
  ASSERT_GT(passes, 10);
  std::vector<int32_t> read;
  EXPECT_EQ(Check(Runs().Work, read), "");
  EXPECT_EQ(read, States.back()) << "the run to its end";
  const int inconsistent = crash::CheckEveryPassAndKills(
      Runs(), passes, 5, [this, &read](const std::string& folder) { return Check(folder, read); },
      [this](int64_t killAt) { Run(killAt, false); });
  std::printf("[ crash ] %zu visits and back: %lld passes, %d inconsistent\n", States.size(),
              static_cast<long long>(passes), inconsistent);
  EXPECT_EQ(inconsistent, 0);
}

}  // namespace
}  // namespace kv
