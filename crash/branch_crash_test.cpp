// A branch moved in the knowledge tree window, arranged in folders, its
// elements moved back under it as a set, and then deleted there, with the
// files copied at every write, rename and unlink as a kill there would leave
// them, and a few real kills: each copy opens without a question, its tree
// is whole, and the branch stands where it stood, where it went, or is gone.
// The arrangement, the set and the deletion are each one change of the tree
// made of many.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "collection/element_folders.h"
#include "collection/element_state.h"
#include "collection/set_operations.h"
#include "contents/contents.h"
#include "crash/killed_run.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class BranchCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    // A branch of 1 + 3 + 12 elements and a target of its own.
    auto add = [this](int32_t parent, TElementType type) {
      const int32_t e = S.Db.AddNewElement(-1, parent, type, lmLastChild);
      S.Db.PendingQueue->Add(e, false);
      return e;
    };
    // Titled items, half of them memorized with a history: their deletion
    // lets members and histories go.
    Branch = add(1, etTopic);
    for (int i = 0; i < 3; ++i) {
      const int32_t folder = add(Branch, etTopic);
      for (int j = 0; j < 4; ++j) {
        const int32_t item = add(folder, etItem);
        S.Db.SetTitleText(item, "Item " + std::to_string(i) + "." + std::to_string(j));
        if (j % 2 == 0) {
          ASSERT_TRUE(S.Db.CommitElement(item, 4, false));
        }
      }
    }
    Target = add(1, etTopic);
    add(Target, etItem);
    S.Close();
    crash::CopyCollectionFiles(S.Folder.Path(), seed_.Path());
  }

  crash::TKilledRun Runs() const { return {seed_.Path().string(), work_ / "collection", work_.Path().string()}; }
  std::string Folder() const { return Runs().Work; }
  std::string Snapshot(int64_t pass) const { return crash::SnapshotOf(Runs(), pass); }

  // The move and the deletion in a child process, killed at the pass
  // (0: never); with snapshots the files are copied at every pass. The
  // passes counted, from the child that was not killed.
  int64_t Run(int64_t killAt, bool snapshots) {
    return crash::RunKilledAt(S, Runs(), killAt, snapshots, [this] {
      TContents tree(S.Db);
      tree.RebuildTree();
      tree.MoveNode(Branch, Target, 0, 0);
      ArrangeInFolders(S.Db, Branch, 5, false);
      TQueue set("", false);
      S.Db.CollectDescendants(Branch, set);
      SubsetOperation.MoveTarget = Branch;
      ProcessSubset(S.Db, set, boMove);
      // The three folders the arrangement made and all they held.
      if (S.Db.GetChildrenCount(Branch) != 18) _exit(4);
      tree.MakeVisible(Branch, true);
      tree.DeleteSelectedBranch(false);
    });
  }

  // What the collection in the folder shows; empty when it is whole.
  std::string Check(const std::string& folder) {
    S.KnoPath = (fs::path(folder) / "scratch.Kno").string();
    S.Box.Clear();
    S.Db.TodayCache = 0;
    if (!S.Open()) return "it does not open";
    std::string faults;
    for (const testing::TShownMessage& m : S.Box.Shown())
      if (m.Kind != TMsgKind::Information) faults += "the opening asked or said: " + m.Text + "\n";
    for (const std::string& f : CheckCollectionConsistency(S.Db)) faults += f + "\n";
    if (!S.Db.IsDeleted(Branch)) {
      const int32_t parent = S.Db.GetParent(Branch);
      if (parent != 1 && parent != Target) faults += "the branch stands under #" + std::to_string(parent) + "\n";
      if (parent == 1 && S.Db.GetDescendantCount(Branch) != 15) faults += "the branch lost elements before moving\n";
    }
    S.Close();
    return faults;
  }

  testing::TScratchCollection S;
  int32_t Branch = 0, Target = 0;
  TTempFolder seed_, work_;
};

TEST_F(BranchCrash, AKillDuringABranchMoveOrDeletionLeavesTheTreeWhole) {
  const int64_t passes = Run(0, true);
  ASSERT_GT(passes, 10);
  EXPECT_EQ(Check(Folder()), "");
  EXPECT_TRUE(S.Box.Errors().empty());
  int inconsistent = 0;
  for (int64_t at = 1; at <= passes; ++at) {
    const std::string faults = Check(Snapshot(at));
    if (!faults.empty() && ++inconsistent <= 3) ADD_FAILURE() << "files at pass " << at << ":\n" << faults;
    fs::remove_all(Snapshot(at));
  }
  for (int64_t at = 1; at <= passes; at += 17) {
    Run(at, false);
    const std::string faults = Check(Folder());
    if (!faults.empty() && ++inconsistent <= 3) ADD_FAILURE() << "killed at pass " << at << ":\n" << faults;
  }
  std::printf("[ crash ] branch move, arrangement in folders, set move and deletion: %lld passes, %d inconsistent\n",
              static_cast<long long>(passes), inconsistent);
  EXPECT_EQ(inconsistent, 0);
}

}  // namespace
}  // namespace kv
