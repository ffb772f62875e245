// ctest: one entry per test
// File > Repair collection with every option, killed at every write, rename
// and unlink of the file layer (the files copied at each as a kill there
// would leave them, and every so many passes a real kill). The collection
// it repairs has a text of its own in each item and an element deleted with
// its component data, so that the rebuilt component store is compacted and
// every element record after that element takes a new position. Each copy
// opens without a question or an error, passes the consistency and registry
// checks, keeps every element it had with its title and its texts readable,
// and loses no repetition. A copy cut off inside the repair is, once its
// undo ran, byte for byte the collection the repair began with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "collection/component_data.h"
#include "collection/consistency_check.h"
#include "collection/database.h"
#include "collection/file_guard.h"
#include "collection/repair_database.h"
#include "collection/repair_undo.h"
#include "collection/repetition_history.h"
#include "crash/crash_session.h"
#include "crash/killed_run.h"
#include "foundation/clock.h"
#include "registries/registry_factory.h"
#include "testing/recording_desktop.h"
#include "testing/repair_shell.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Records of each element anywhere in the history file: the repair may
// leave them stray for a while, never lose them.
std::map<int32_t, size_t> HistoryRecords(TDatabase& db) {
  std::map<int32_t, size_t> counts;
  TRecordFile<TRepetitionRecord> file;
  file.Open(db.CollectionFile("info\\RepHist.dat"));
  std::vector<TRepetitionRecord> records(static_cast<size_t>(file.RecordCount()));
  if (!records.empty()) file.ReadRange(0, file.RecordCount(), records.data());
  for (const TRepetitionRecord& r : records)
    if (r.Element != 0) ++counts[r.Element];
  return counts;
}

// The files that differ between two states of the folder.
std::string Differences(const std::map<std::string, std::string>& was, const std::map<std::string, std::string>& now) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : was) names.insert(name);
  for (const auto& [name, bytes] : now) names.insert(name);
  std::string text;
  for (const std::string& name : names) {
    const auto a = was.find(name), b = now.find(name);
    if (a == was.end()) text += name + " was not there\n";
    else if (b == now.end()) text += name + " is gone\n";
    else if (a->second != b->second) text += name + " differs\n";
  }
  return text;
}

class RepairKill : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    crash::SeedCollection(S.Db);
    IRegistry& texts = *S.Db.GetRegistry(rkText);
    for (int32_t e = 2; e <= S.Db.GetElementCount(); ++e) {
      if (S.Db.ReadItemInfo(e).ElementType != etItem) continue;
      TComponentData data(&S.Db.View());
      data.LoadElement(e);
      data.ParentElement = e;
      const int component = data.ComponentNo + 1;
      data.AddComponent(component, ctText);
      data.SetComponentText(component, texts.AddMember("The text of item " + std::to_string(e)), false);
      data.Save(e);
    }
    // Its slot stays behind in the store: the rebuilt store closes the gap.
    for (int32_t e = 2; e <= S.Db.GetElementCount() && deleted_ == 0; ++e)
      if (S.Db.ReadItemInfo(e).ElementType == etItem && S.Db.ReadItemInfo(e).ComponentPosition >= 0) deleted_ = e;
    ASSERT_GT(deleted_, 0);
    S.Db.DeleteElement(deleted_);
    S.Close();
    S.Clock.AdvanceDays(crash::TSeed::daysLater);
    crash::CopyCollectionFiles(S.Folder.Path(), seed_.Path());
    const std::string faults = crash::OpeningFaults(S, seed_.Path().string());
    ASSERT_EQ(faults, "");
    before_ = crash::LiveElementContents(S.Db, faultsBefore_);
    ASSERT_EQ(faultsBefore_, "");
    historyBefore_ = HistoryRecords(S.Db);
    S.Close();
    ASSERT_GT(before_.size(), 20u);
  }

  // The repair as File > Repair collection runs it, with every option.
  void Work() {
    testing::TRecordingDesktop desktop;  // the report opened for the user
    testing::TRepairShell shell(S);
    RepairOptions = {};
    RepairOptions.MakeBackup = true;  // no question about an earlier report
    RepairOptions.RebuildRegistries = RepairOptions.VerifyFilespace = RepairOptions.RebuildLexicon = true;
    RepairOptions.VerifyTasklists = RepairOptions.VerifyRepHistory = true;
    RepairCollection();
    if (!S.Db.CollectionOpen) _exit(4);
  }

  crash::TKilledRun Runs() const { return {seed_.Path().string(), work_ / "collection", work_.Path().string()}; }
  int64_t Run(int64_t killAt, bool snapshots) {
    return crash::RunKilledAt(S, Runs(), killAt, snapshots, [this] { Work(); });
  }

  // What is wrong with the collection in the folder; empty when it is whole.
  std::string Check(const std::string& folder) {
    std::string faults = crash::OpeningFaults(S, folder);
    if (faults == crash::kDoesNotOpen) return faults;
    // The opening finished or undid what the kill cut off: nothing of the
    // repair's work is left behind.
    for (auto f = fs::recursive_directory_iterator(folder); f != fs::recursive_directory_iterator(); ++f) {
      const std::string name = f->path().filename().string();
      if (!name.ends_with(".tmp") && name != "repair.undo" && name != "repair.und") continue;
      faults += "left behind: " + fs::relative(f->path(), folder).generic_string() + "\n";
      f.disable_recursion_pending();
    }
    const std::map<int32_t, crash::TElementContents> now = crash::LiveElementContents(S.Db, faults);
    for (const auto& [e, was] : before_) {
      const auto found = now.find(e);
      if (found == now.end()) faults += "element #" + std::to_string(e) + " is gone\n";
      else if (!(found->second == was))
        faults += "element #" + std::to_string(e) + " holds \"" + crash::Described(found->second) + "\"\n";
    }
    const std::map<int32_t, size_t> history = HistoryRecords(S.Db);
    for (const auto& [e, count] : historyBefore_)
      if (e != deleted_ && before_.count(e) && (history.count(e) ? history.at(e) : 0) < count)
        faults += "element #" + std::to_string(e) + " lost repetitions\n";
    for (const testing::TShownMessage& m : S.Box.Shown())
      if (m.Kind != TMsgKind::Information) faults += "shown after the opening: " + m.Text + "\n";
    S.Close();
    return faults;
  }

  TRegistryFactory registries_;
  testing::TScratchCollection S{0, &registries_};
  TTempFolder seed_, work_;
  int32_t deleted_ = 0;
  std::string faultsBefore_;
  std::map<int32_t, crash::TElementContents> before_;
  std::map<int32_t, size_t> historyBefore_;
};

TEST_F(RepairKill, AKillAtAnyWriteOfTheRepairLeavesTheCollectionWholeWithEveryText) {
  const int64_t passes = Run(0, true);
  ASSERT_GT(passes, 10);
  EXPECT_EQ(Check(Runs().Work), "");
  // Every pass is checked in the long run; the short one samples them.
  const char* every = std::getenv("KV_CRASH_REPAIR_EVERY");
  const int64_t step = every ? std::max(1, std::atoi(every)) : std::max<int64_t>(1, passes / 20);
  int inconsistent = 0, checked = 0, undone = 0, notAsBefore = 0;
  // The files as the repair found them: those of the first copy that holds
  // its journal, before any file was changed.
  std::optional<std::map<std::string, std::string>> before;
  // Every pass in the long run; the short one a fourth of them.
  const int64_t undoStep = every ? 1 : 4;
  for (int64_t at = 1; at <= passes; ++at) {
    const std::string snapshot = crash::SnapshotOf(Runs(), at);
    const TUndoPlace place = UndoPlaceOf(fs::path(snapshot) / "scratch.Kno");
    if (RepairUndoPending(place) && (!before || at % undoStep == 0)) {
      // What the opening does first: every copy cut off inside the repair
      // is the collection before it, whichever step the kill stopped.
      ++undone;
      EXPECT_NE(UndoInterruptedRepair(place), "");
      // The report of what the repair found so far stays for the user.
      std::map<std::string, std::string> now = TTempFolder::Files(snapshot);
      std::erase_if(now, [](const auto& file) { return file.first.starts_with("scratch/reports/"); });
      if (!before) before = now;
      const std::string differences = Differences(*before, now);
      if (!differences.empty() && ++notAsBefore <= 3)
        ADD_FAILURE() << "files at pass " << at << " after the undo:\n" << differences;
    }
    if (at % step == 0 || at == passes) {
      ++checked;
      const std::string faults = Check(snapshot);
      if (!faults.empty() && ++inconsistent <= 3) ADD_FAILURE() << "files at pass " << at << ":\n" << faults;
    }
    fs::remove_all(snapshot);
  }
  int killed = 0;
  for (int64_t at = step / 2 + 1; at <= passes; at += 5 * step) {
    ++killed;
    Run(at, false);
    const std::string faults = Check(Runs().Work);
    if (!faults.empty() && ++inconsistent <= 3) ADD_FAILURE() << "killed at pass " << at << ":\n" << faults;
  }
  std::printf(
      "[ crash ] the repair with every option: %lld passes, %d inside the repair put back (%d not as before), %d "
      "checked, %d real kills, %d inconsistent\n",
      static_cast<long long>(passes), undone, notAsBefore, checked, killed, inconsistent);
  EXPECT_GT(undone, passes / 2 / undoStep) << "the repair keeps its files from its start to its end";
  EXPECT_EQ(notAsBefore, 0);
  EXPECT_EQ(inconsistent, 0);
}

}  // namespace
}  // namespace kv
