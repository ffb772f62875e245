// ctest: one entry per test
// An XML import of a branch nested level in level below a branch that is
// deep already, its items with a page for an answer, with the descendant counts of the ancestors waiting and
// settled every few levels. The files are copied at every write, rename
// and unlink as a kill there would leave them, and a few real kills: each
// copy opens without a question, consistent (counts of children and
// descendants included), with no live element outside the tree and no
// marker of waiting counts left; the levels kept are the first ones of the
// branch, in order, each with its title, a run to its end keeps them all,
// and no text of the import is left without a user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "collection/database.h"
#include "collection/registry_services.h"
#include "collection/tree_count_hold.h"
#include "crash/crash_session.h"
#include "crash/killed_run.h"
#include "exchange/xml_import.h"
#include "registries/registry_factory.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::string LevelTitle(int32_t i) { return "Level " + std::to_string(i); }
// The answer of an item level, a page.
std::string AnswerText(int32_t i) { return "Answer " + std::to_string(i); }

class XmlImportCrash : public ::testing::Test {
 protected:
  // A chain of folders the import hangs below, a sibling beside it, and the
  // file of the branch, topics and items in turn (its IDs name no element
  // of the collection).
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    Hook = 1;
    for (int32_t i = 0; i < kAbove; ++i) {
      Hook = S.Db.AddNewElement(0, Hook, etTopic, lmLastChild);
      S.Db.SetTitleText(Hook, "Folder " + std::to_string(i));
      S.Db.SetStatusDismissed(Hook);
    }
    S.Db.SetStatusDismissed(S.Db.AddNewElement(0, 1, etTopic, lmLastChild));
    S.Close();
    crash::CopyCollectionFiles(S.Folder.Path(), seed_.Path());
    std::string xml = "<KelvandorCollection><Count>" + std::to_string(kLevels) + "</Count>";
    for (int32_t i = 0; i < kLevels; ++i)
      xml += "<KelvandorElement><ID>" + std::to_string(5000 + i) + "</ID><Title>" + LevelTitle(i) +
             "</Title><Type>" + (i % 2 ? "Item" : "Topic") + "</Type><Content><Question>" + LevelTitle(i) +
             "</Question>" + (i % 2 ? "<Answer>&lt;b&gt;" + AnswerText(i) + "&lt;/b&gt;</Answer>" : "") +
             "</Content>";
    for (int32_t i = 0; i < kLevels; ++i) xml += "</KelvandorElement>";
    TTempFolder::Write(XmlFile(), xml + "</KelvandorCollection>");
  }

  std::string XmlFile() const { return work_ / "branch.xml"; }
  crash::TKilledRun Runs() const { return {seed_.Path().string(), work_ / "collection", work_.Path().string()}; }

  // The import in a child process, killed at the pass (0: never); the
  // passes counted, from the child that was not killed.
  int64_t Run(int64_t killAt, bool snapshots) {
    return crash::RunKilledAt(S, Runs(), killAt, snapshots, [this] {
      S.Db.TreeCounts.WaitingAtMost = kSettleEvery;
      TXmlImport run(S.Db, true, TTextUpdatePolicy::All, Hook);
      if (!run.Run(XmlFile()) || run.Counts().Added != kLevels) _exit(4);
    });
  }

  // What the collection in the folder shows; empty when it is whole.
  std::string Check(const std::string& folder, bool complete) {
    std::string faults = crash::OpeningFaults(S, folder);
    if (faults == crash::kDoesNotOpen) return faults;
    if (TreeCountsMarked(S.Db)) faults += "the marker of waiting counts stands after the opening\n";
    // Each level kept is whole, the one in flight at the kill too.
    int32_t kept = 0;
    for (int32_t e = S.Db.GetFirstChild(Hook); e != 0; e = S.Db.GetFirstChild(e), ++kept) {
      if (S.Db.GetTitleText(e) != LevelTitle(kept))
        faults += "level " + std::to_string(kept) + " is titled \"" + S.Db.GetTitleText(e) + "\"\n";
      if (S.Db.GetChildrenCount(e) > 1) faults += "level " + std::to_string(kept) + " has more than one child\n";
    }
    if (kept > kLevels) faults += "kept " + std::to_string(kept) + " levels\n";
    if (complete && kept != kLevels) faults += "the whole import kept " + std::to_string(kept) + " levels\n";
    if (S.Db.GetDescendantCount(1) != kAbove + 1 + kept) faults += "the root counts the wrong descendants\n";
    // The texts of a level cut off go with it.
    IRegistry& texts = *S.Db.GetRegistry(rkText);
    for (int32_t i = 0; i < kLevels; ++i)
      for (const std::string& text : {LevelTitle(i), AnswerText(i)})
        if (int32_t member = 0; texts.FindMember(text, member) && texts.GetUseCount(member) == 0)
          faults += "the text \"" + text + "\" is left without a user\n";
    S.Close();
    return faults;
  }

  static constexpr int32_t kAbove = 2, kLevels = 5, kSettleEvery = 2;
  TRegistryFactory registries_;
  testing::TScratchCollection S{0, &registries_};
  int32_t Hook = 0;
  TTempFolder seed_, work_;
};

TEST_F(XmlImportCrash, AKillDuringTheImportOfADeepBranchLeavesItsFirstLevelsWithExactCounts) {
  const int64_t passes = Run(0, true);
  ASSERT_GT(passes, 10);
  EXPECT_EQ(Check(Runs().Work, true), "");
  const int inconsistent = crash::CheckEveryPassAndKills(
      Runs(), passes, 23, [this](const std::string& folder) { return Check(folder, false); },
      [this](int64_t at) { Run(at, false); });
  std::printf("[ crash ] a branch %d deep imported below %d levels: %lld passes, %d inconsistent\n", kLevels, kAbove,
              static_cast<long long>(passes), inconsistent);
  EXPECT_EQ(inconsistent, 0);
}

}  // namespace
}  // namespace kv
