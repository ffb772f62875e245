// ctest: one entry per test
// The opening after a question-and-answer import killed between a chunk's
// registry writes and its change of the tree: its recovery removes the
// chunk's items and lets go of the members only they named, their texts,
// comments and words, in one batched deletion (registries/
// member_deletions.cpp). That opening is itself killed at every write, and
// the files copied at each as the kill would leave them: each copy opens
// again without a question, consistent (tree, queues, totals, the
// registries' uses, each name index holding exactly the live members), with
// the first chunk's items whole, the cut chunk's texts and the words only
// they held gone, and every word of a kept text listing it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/registry_services.h"
#include "crash/crash_session.h"
#include "crash/killed_run.h"
#include "exchange/qa_text_import.h"
#include "registries/lexicon_registry.h"
#include "registries/registry_factory.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Each item's question and answer hold words of their own and words all
// share.
std::string Question(int32_t i) { return "Question q" + std::to_string(i) + " shared"; }
std::string Answer(int32_t i) { return "Answer a" + std::to_string(i) + " shared"; }

class MemberDeletionCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    // Kept in the collection's settings, which its closing writes.
    CompileLexicon = true;
    Folder = S.Db.AddNewElement(0, 1, etTopic, lmLastChild);
    S.Db.SetTitleText(Folder, "Folder");
    S.Db.SetStatusDismissed(Folder);
    S.Close();
    crash::CopyCollectionFiles(S.Folder.Path(), base_.Path());
    std::string items;
    for (int32_t i = 0; i < kImported; ++i) items += "Q: " + Question(i) + "\r\nA: " + Answer(i) + "\r\n";
    TTempFolder::Write(ItemsFile(), items);
    // The import run once with its files copied at every write; the seed is
    // the copy just before the second chunk's change of the tree begins
    // (its number in the tree's journal): the chunk's members and records
    // are on disk, its items outside the tree.
    const crash::TKilledRun import{base_.Path().string(), work_ / "import", scratch_.Path().string()};
    const int64_t passes = crash::RunKilledAt(S, import, 0, true, [this] {
      CurrentCategoryRecord.Root = 1;
      CurrentCategoryRecord.Hook = Folder;
      if (!ImportQAText(S.Db, ItemsFile(), true, kChunk)) _exit(4);
    });
    ASSERT_GT(passes, 10);
    int64_t cut = 0;
    for (int64_t pass = 2; pass <= passes && cut == 0; ++pass)
      if (TreeChange(import, pass - 1) != 0 && TreeChange(import, pass) != TreeChange(import, pass - 1)) cut = pass - 1;
    ASSERT_GT(cut, 0) << "no second change of the tree";
    crash::CopyCollectionFiles(crash::SnapshotOf(import, cut), seed_.Path());
    for (int64_t pass = 1; pass <= passes; ++pass) fs::remove_all(crash::SnapshotOf(import, pass));
  }
  void TearDown() override { CompileLexicon = false; }

  // The number of the last change of the tree that reached its journal in
  // the copy of the pass (0: none).
  static uint32_t TreeChange(const crash::TKilledRun& run, int64_t pass) {
    const fs::path journal = fs::path(crash::SnapshotOf(run, pass)) / "scratch" / "info" / "contents.jnl";
    const std::string bytes = fs::exists(journal) ? TTempFolder::Read(journal) : std::string();
    uint32_t change = 0;
    if (bytes.size() >= 12) std::memcpy(&change, bytes.data() + 8, 4);
    return change;
  }

  std::string ItemsFile() const { return work_ / "items.txt"; }
  crash::TKilledRun Runs() const { return {seed_.Path().string(), work_ / "collection", scratch_.Path().string()}; }

  // What the collection in the folder shows; empty when it is whole.
  std::string Check(const std::string& folder) {
    std::string faults = crash::OpeningFaults(S, folder);
    if (faults == crash::kDoesNotOpen) return faults;
    const int32_t kept = S.Db.GetChildrenCount(Folder);
    if (kept != kChunk) faults += "kept " + std::to_string(kept) + " items, not the first chunk's\n";
    IRegistry& texts = *S.Db.GetRegistry(rkText);
    auto& lexicon = dynamic_cast<TRegistry&>(*texts.Lexicon());
    for (int32_t i = 0; i < kImported; ++i)
      for (const std::string& text : {Question(i), Answer(i)}) {
        int32_t p = 0;
        const bool found = texts.FindMember(text, p);
        if (found != (i < kChunk)) faults += "\"" + text + "\" is " + (found ? "" : "not ") + "a text member\n";
        // A kept text's words list it; a word of a cut text alone is gone.
        const std::string own = text.substr(text.find(' ') + 1, text.rfind(' ') - text.find(' ') - 1);
        int32_t word = 0;
        const bool listed = lexicon.FindMember(own, word);
        if (listed != found) faults += "the word \"" + own + "\" is " + (listed ? "" : "not ") + "in the lexicon\n";
        if (!found || !listed) continue;
        for (const std::string& w : std::vector<std::string>{own, "shared"}) {
          if (!lexicon.FindMember(w, word)) continue;
          std::vector<int32_t> users;
          lexicon.GetNoOfUser(word, users, false);
          if (std::find(users.begin(), users.end(), p) == users.end())
            faults += "the word \"" + w + "\" does not list \"" + text + "\"\n";
        }
      }
    int32_t shared = 0;
    if (lexicon.FindMember("shared", shared) && lexicon.GetUseCount(shared) != 2 * kChunk)
      faults += "the word \"shared\" counts " + std::to_string(lexicon.GetUseCount(shared)) + " uses\n";
    S.Close();
    return faults;
  }

  static constexpr int32_t kImported = 8, kChunk = 3;
  TRegistryFactory registries_;
  testing::TScratchCollection S{0, &registries_};
  int32_t Folder = 0;
  TTempFolder base_, seed_, work_, scratch_;
};

TEST_F(MemberDeletionCrash, AKillAtAnyWriteOfTheBatchedDeletionOfACutChunksMembersLosesNothing) {
  // The opening that removes the cut chunk, its files copied at every write.
  const int64_t passes = crash::RunKilledAt(S, Runs(), 0, true, [] {}, crash::TArmed::BeforeOpening);
  ASSERT_GT(passes, 5);
  EXPECT_EQ(Check(Runs().Work), "");
  const int inconsistent = crash::CheckEveryPassAndKills(
      Runs(), passes, 7, [this](const std::string& folder) { return Check(folder); },
      [this](int64_t at) { crash::RunKilledAt(S, Runs(), at, false, [] {}, crash::TArmed::BeforeOpening); });
  std::printf("[ crash ] the opening after an import cut in its second chunk of %d: %lld passes, %d inconsistent\n",
              kChunk, static_cast<long long>(passes), inconsistent);
  EXPECT_EQ(inconsistent, 0);
}

}  // namespace
}  // namespace kv
