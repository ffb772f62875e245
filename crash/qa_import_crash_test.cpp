// ctest: one entry per test
// A question-and-answer import that follows the deletion of a branch in the
// same session: the import's items take over the deleted elements' records,
// which the session had written before (as live elements, then deleted).
// The branch's items hold texts of their own and one they share: an item
// still there keeps them, and a deleted one's own text goes with it.
// The files are copied at every write, rename and unlink as a kill there
// would leave them, and a few real kills: each copy opens without a
// question, consistent, with no live element outside the tree; the branch
// is there or gone, and the import's items kept are its first ones, whole
// chunks of them, in order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/element_links.h"
#include "crash/crash_session.h"
#include "crash/killed_run.h"
#include "exchange/qa_text_import.h"
#include "registries/registry_factory.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::string ImportedTitle(int32_t i) { return "Imported " + std::to_string(i); }

class QAImportCrash : public ::testing::Test {
 protected:
  // A folder the import goes into, and beside it a branch of a topic and
  // five titled items, two of them memorized.
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    Folder = S.Db.AddNewElement(0, 1, etTopic, lmLastChild);
    S.Db.SetTitleText(Folder, "Folder");
    S.Db.SetStatusDismissed(Folder);
    Branch = S.Db.AddNewElement(0, 1, etTopic, lmLastChild);
    S.Db.SetTitleText(Branch, "Branch");
    S.Db.SetStatusDismissed(Branch);
    IRegistry& texts = *S.Db.GetRegistry(rkText);
    const int32_t shared = texts.AddMember("A text the branch shares");
    for (int32_t i = 0; i < 5; ++i) {
      const int32_t e = S.Db.AddNewElement(0, Branch, etItem, lmLastChild);
      S.Db.PendingQueue->Add(e, false);
      S.Db.SetTitleText(e, "Old item " + std::to_string(i));
      if (i % 3 == 0) ASSERT_TRUE(S.Db.CommitElement(e, 4, false));
      // A text of its own, and every other one the shared text.
      TComponentData data(&S.Db.View());
      data.LoadElement(e);
      data.ParentElement = e;
      data.AddComponent(1, ctText);
      data.SetComponentText(1, texts.AddMember(OldText(i)), false);
      if (i % 2 == 0) {
        data.AddComponent(2, ctText);
        data.SetComponentText(2, shared, false);
      }
      data.Save(e);
    }
    S.Close();
    crash::CopyCollectionFiles(S.Folder.Path(), seed_.Path());
    ASSERT_EQ(crash::OpeningFaults(S, seed_.Path().string()), "");
    std::string faults;
    for (const auto& [e, contents] : crash::LiveElementContents(S.Db, faults))
      if (contents.Title.starts_with("Old item")) old_[e] = contents;
    S.Close();
    ASSERT_EQ(faults, "");
    ASSERT_EQ(old_.size(), 5u);
    std::string items;
    for (int32_t i = 0; i < kImported; ++i)
      items += "Q: " + ImportedTitle(i) + "\r\nA: Answer " + std::to_string(i % 3) + "\r\n";
    TTempFolder::Write(ItemsFile(), items);
  }

  std::string ItemsFile() const { return work_ / "items.txt"; }
  crash::TKilledRun Runs() const { return {seed_.Path().string(), work_ / "collection", work_.Path().string()}; }

  // The deletion and the import in a child process, killed at the pass
  // (0: never); the passes counted, from the child that was not killed.
  int64_t Run(int64_t killAt, bool snapshots) {
    return crash::RunKilledAt(S, Runs(), killAt, snapshots, [this] {
      S.Db.DeleteBranch(Branch);
      if (!S.Db.IsDeleted(Branch)) _exit(4);
      CurrentCategoryRecord.Root = 1;
      CurrentCategoryRecord.Hook = Folder;
      if (!ImportQAText(S.Db, ItemsFile(), true, kChunk)) _exit(4);
    });
  }

  // What the collection in the folder shows; empty when it is whole.
  std::string Check(const std::string& folder, bool complete) {
    std::string faults = crash::OpeningFaults(S, folder);
    if (faults == crash::kDoesNotOpen) return faults;
    const int32_t kept = S.Db.GetChildrenCount(Folder);
    if (kept % kChunk != 0 && kept != kImported) faults += "kept " + std::to_string(kept) + " items of the import\n";
    if (complete && kept != kImported) faults += "the whole import kept " + std::to_string(kept) + " items\n";
    // The import takes the branch's numbers over: the branch is there when
    // its topic is. A deletion cut off may have taken some of its items.
    const bool branch = !S.Db.IsDeleted(Branch) && S.Db.GetTitleText(Branch) == "Branch";
    if (kept > 0 && branch) faults += "items imported, and the branch is still there\n";
    // An item of the branch still there keeps its texts; one deleted takes
    // its own text with it.
    const std::map<int32_t, crash::TElementContents> now = crash::LiveElementContents(S.Db, faults);
    for (const auto& [e, was] : old_) {
      const auto found = now.find(e);
      if (found != now.end() && found->second.Title == was.Title && !(found->second == was))
        faults += was.Title + " holds \"" + crash::Described(found->second) + "\"\n";
    }
    IRegistry& texts = *S.Db.GetRegistry(rkText);
    for (int32_t o = 0; o < 5; ++o)
      if (int32_t member = 0; texts.FindMember(OldText(o), member) && texts.GetUseCount(member) == 0)
        faults += "the text \"" + OldText(o) + "\" is left without a user\n";
    int32_t i = 0;
    for (int32_t e = S.Db.GetFirstChild(Folder); e != 0; e = S.Db.GetNextSibling(e), ++i) {
      if (S.Db.GetTitleText(e) != ImportedTitle(i)) faults += "item " + std::to_string(i) + " is titled wrong\n";
      if (S.Db.ReadItemInfo(e).ComponentPosition == -1) faults += "item " + std::to_string(i) + " has no texts\n";
      if (!S.Db.PendingQueue->Contains(e)) faults += "item " + std::to_string(i) + " is not pending\n";
    }
    S.Close();
    return faults;
  }

  static std::string OldText(int32_t i) { return "The text of old item " + std::to_string(i); }

  static constexpr int32_t kImported = 8, kChunk = 3;
  std::map<int32_t, crash::TElementContents> old_;  // the branch's items as seeded
  TRegistryFactory registries_;
  testing::TScratchCollection S{0, &registries_};
  int32_t Folder = 0, Branch = 0;
  TTempFolder seed_, work_;
};

TEST_F(QAImportCrash, AKillDuringAnImportIntoTheRecordsOfADeletedBranchLeavesNoItemOutsideTheTree) {
  const int64_t passes = Run(0, true);
  ASSERT_GT(passes, 10);
  EXPECT_EQ(Check(Runs().Work, true), "");
  const int inconsistent = crash::CheckEveryPassAndKills(
      Runs(), passes, 23, [this](const std::string& folder) { return Check(folder, false); },
      [this](int64_t at) { Run(at, false); });
  std::printf("[ crash ] a branch deleted, then %d items imported in chunks of %d: %lld passes, %d inconsistent\n",
              kImported, kChunk, static_cast<long long>(passes), inconsistent);
  EXPECT_EQ(inconsistent, 0);
}

}  // namespace
}  // namespace kv
