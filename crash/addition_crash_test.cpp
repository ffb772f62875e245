// ctest: one entry per test
// Items added one by one, each with a title (some shared, some new) and a
// new comment, after a move whose tree change saved more records than an
// addition's: the files are copied at every write, rename
// and unlink as a kill there would leave them, with a few real kills. Each
// copy opens without a question and without a damaged file, it is
// consistent (tree, queues, totals, the registries' uses), no live element
// is left outside the tree, and an addition once in the tree stays there at
// every later pass: the tree's journal, which a complete change leaves in
// place for the next one to write over, never puts back a change that was
// complete, nor the longer move's records lying past an addition's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "collection/consistency_check.h"
#include "collection/database.h"
#include "crash/crash_session.h"
#include "crash/killed_run.h"
#include "registries/registry_factory.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kItems = 6;
// Every other item shares the folder's first item's title.
std::string ItemTitle(int32_t i) { return i % 2 == 0 ? "Shared" : "Item " + std::to_string(i); }

class AdditionCrash : public ::testing::Test {
 protected:
  // A titled pending element added to the collection being seeded.
  int32_t Seeded(TElementType type, int32_t parent, const std::string& title) {
    const int32_t e = S.Db.AddNewElement(0, parent, type, lmLastChild);
    S.Db.PendingQueue->Add(e, false);
    S.Db.SetTitleText(e, title);
    return e;
  }

  // The folder the items go to, at the top, and a topic two levels down
  // below one branch, moved two levels down below another: the move saves
  // more records than an addition to the folder, and records no addition
  // writes.
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    Folder = Seeded(etTopic, 1, "Folder");
    Seeded(etItem, Folder, ItemTitle(0));
    const int32_t from = Seeded(etTopic, Seeded(etTopic, 1, "From"), "From below");
    To = Seeded(etTopic, Seeded(etTopic, 1, "To"), "To below");
    Moved = Seeded(etTopic, from, "Moved");
    Seeded(etItem, from, "After the moved one");
    S.Close();
    crash::CopyCollectionFiles(S.Folder.Path(), seed_.Path());
  }

  // The session: the move, then the items.
  void Work() {
    if (!S.Db.MoveElement(Moved, To, mmLastChild)) _exit(4);
    for (int32_t i = 0; i < kItems; ++i) {
      const int32_t e = S.Db.AddNewElement(0, Folder, etItem, lmLastChild);
      if (e <= 0) _exit(4);
      S.Db.PendingQueue->Add(e, false);
      S.Db.SetTitleText(e, ItemTitle(i));
      S.Db.AddComment(e, "Comment " + std::to_string(i));
    }
  }

  crash::TKilledRun Runs() const { return {seed_.Path().string(), work_ / "collection", work_.Path().string()}; }
  int64_t Run(int64_t killAt, bool snapshots) {
    return crash::RunKilledAt(S, Runs(), killAt, snapshots, [this] { Work(); });
  }

  // What the collection in the folder shows (empty when it is whole), and
  // the items of the session it keeps.
  std::string Check(const std::string& folder, int32_t& kept) {
    kept = 0;
    std::string faults = crash::OpeningFaults(S, folder);
    if (faults == crash::kDoesNotOpen) return faults;
    // The items after the first, in order: each whole but the last, which
    // a kill may have cut off before its title or its comment.
    kept = S.Db.GetChildrenCount(Folder) - 1;
    int32_t e = S.Db.GetContentsRecord(S.Db.GetContentsRecord(Folder).FirstChild).NextSibling;
    for (int32_t i = 0; i < kept && e != 0; ++i, e = S.Db.GetContentsRecord(e).NextSibling) {
      const bool last = i == kept - 1;
      const std::string title = S.Db.GetTitleText(e);
      if (title != ItemTitle(i) && !(last && S.Db.ReadItemInfo(e).Title == 0))
        faults += "item " + std::to_string(i) + " is titled \"" + title + "\"\n";
      if (S.Db.ReadItemInfo(e).Comment == 0 && !last) faults += "item " + std::to_string(i) + " lost its comment\n";
      if (!S.Db.PendingQueue->Contains(e)) faults += "item " + std::to_string(i) + " is not pending\n";
    }
    if (kept > 0 && S.Db.GetContentsRecord(Moved).Parent != To) faults += "the move before the items is undone\n";
    S.Close();
    return faults;
  }

  TRegistryFactory registries_;
  testing::TScratchCollection S{0, &registries_};
  int32_t Folder = 0, To = 0, Moved = 0;
  TTempFolder seed_, work_;
};

TEST_F(AdditionCrash, AKillAtAnyWriteOfAnAdditionOpensCleanAndNeverUndoesACompleteOne) {
  const int64_t passes = Run(0, true);
  ASSERT_GT(passes, 10);
  int32_t kept = 0;
  EXPECT_EQ(Check(Runs().Work, kept), "");
  EXPECT_EQ(kept, kItems);
  int inconsistent = 0, keptBefore = 0;
  for (int64_t at = 1; at <= passes; ++at) {
    const std::string snapshot = crash::SnapshotOf(Runs(), at);
    std::string faults = Check(snapshot, kept);
    if (kept < keptBefore)
      faults += "kept " + std::to_string(kept) + " items where the pass before kept " + std::to_string(keptBefore) +
                "\n";
    keptBefore = kept;
    if (!faults.empty() && ++inconsistent <= 3) ADD_FAILURE() << "files at pass " << at << ":\n" << faults;
    fs::remove_all(snapshot);
  }
  EXPECT_EQ(keptBefore, kItems);
  for (int64_t at = 1; at <= passes; at += 13) {
    Run(at, false);
    const std::string faults = Check(Runs().Work, kept);
    if (!faults.empty() && ++inconsistent <= 3) ADD_FAILURE() << "killed at pass " << at << ":\n" << faults;
  }
  std::printf("[ crash ] a move and %d additions: %lld passes, %d inconsistent\n", kItems,
              static_cast<long long>(passes), inconsistent);
  EXPECT_EQ(inconsistent, 0);
}

}  // namespace
}  // namespace kv
