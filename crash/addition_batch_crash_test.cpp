// ctest: one entry per test
// A batch of additions (items with titles, most with a comment, some of
// them given a second line a chunk later, some titles shared; or a question-and-answer import,
// whose items have component data) in chunks of a few, with the files copied at every write, rename and
// unlink as a kill there would leave them, and a few real kills: each copy
// opens without a question and without a damaged file, it is consistent
// (tree, queues, totals, the registries' uses), no live element is left
// outside the tree, and the items it keeps are the first ones of the batch,
// whole chunks of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "collection/addition_batch.h"
#include "collection/consistency_check.h"
#include "collection/database.h"
#include "crash/crash_session.h"
#include "crash/killed_run.h"
#include "exchange/qa_text_import.h"
#include "registries/registry_factory.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;


std::string AddedTitle(int32_t i) { return "Added " + std::to_string(i % 29); }
std::string FolderTitle(int32_t chunk) { return "Folder " + std::to_string(chunk); }

// What makes the batch's items: the collection's calls one by one inside
// a batch, or the question-and-answer import of a file.
enum class TAdder { Calls, QAImport };

class AdditionBatchCrash : public ::testing::Test {
 protected:
  // The collection the batch goes into: a folder with a pending item whose
  // title the batch shares; the folder has a comment or none (then the
  // batch's comments are the registry's first).
  void Seed(TAdder adder, bool commentBefore, int32_t added, int32_t chunk) {
    adder_ = adder;
    added_ = added;
    chunk_ = chunk;
    ASSERT_TRUE(S.Open());
    Folder = S.Db.AddNewElement(0, 1, etTopic, lmLastChild);
    S.Db.PendingQueue->Add(Folder, false);
    S.Db.SetTitleText(Folder, "Folder");
    if (commentBefore) S.Db.AddComment(Folder, "The batch goes here");
    const int32_t before = S.Db.AddNewElement(0, Folder, etItem, lmLastChild);
    S.Db.PendingQueue->Add(before, false);
    S.Db.SetTitleText(before, AddedTitle(3));  // a title the batch shares
    S.Close();
    crash::CopyCollectionFiles(S.Folder.Path(), seed_.Path());
    std::string items;
    for (int32_t i = 0; i < added_; ++i) items += "Q: " + AddedTitle(i) + "\r\nA: Answer " + std::to_string(i % 7) + "\r\n";
    TTempFolder::Write(ItemsFile(), items);
  }

  bool Commented(int32_t i) const { return adder_ == TAdder::Calls && i % 4 != 3; }
  std::string ItemsFile() const { return work_ / "items.txt"; }

  // The batch's additions in the open collection.
  void AddTheBatch() {
    if (adder_ == TAdder::QAImport) {
      CurrentCategoryRecord.Root = 1;
      CurrentCategoryRecord.Hook = Folder;
      if (!ImportQAText(S.Db, ItemsFile(), true, chunk_)) _exit(4);
      return;
    }
    TAdditionBatch batch(S.Db, chunk_);
    std::vector<int32_t> added;
    for (int32_t i = 0; i < added_; ++i) {
      const int32_t e = S.Db.AddNewElement(0, Folder, etItem, lmLastChild);
      if (e <= 0) _exit(4);
      S.Db.PendingQueue->Add(e, false);
      S.Db.SetTitleText(e, AddedTitle(i));
      if (Commented(i)) S.Db.AddComment(e, "Comment " + std::to_string(i));
      // A second line of the comment of an item of the chunk before renames
      // its member: the old name, on the disk already, is blanked while the
      // batch holds what came since.
      added.push_back(e);
      if (i % 5 == 0 && i >= chunk_ && Commented(i - chunk_)) S.Db.AddComment(added[static_cast<size_t>(i - chunk_)], "more");
      // The folder renamed inside a chunk, as an import renumbers its
      // folders: its old title, unique, is left without a use while the
      // folder's record naming it is held.
      if (i % chunk_ == chunk_ / 2) S.Db.SetTitleText(Folder, FolderTitle(i / chunk_));
      batch.AdditionDone();
    }
  }

  crash::TKilledRun Runs() const { return {seed_.Path().string(), work_ / "collection", work_.Path().string()}; }
  std::string Work() const { return Runs().Work; }

  // The batch in a child process, killed at the pass (0: never); with
  // snapshots the files are copied at every pass. The passes counted, from
  // the child that was not killed.
  int64_t Run(int64_t killAt, bool snapshots) {
    return crash::RunKilledAt(S, Runs(), killAt, snapshots, [this] { AddTheBatch(); });
  }

  // What the collection in the folder shows; empty when it is whole.
  // `complete`: the batch ran to its end.
  std::string Check(const std::string& folder, bool complete) {
    std::string faults = crash::OpeningFaults(S, folder);
    if (faults == crash::kDoesNotOpen) return faults;
    // The items kept: the one before the batch, then the batch's first ones
    // in order, with their titles and comments, whole chunks of them.
    const int32_t kept = S.Db.GetChildrenCount(Folder) - 1;
    // The folder keeps a title: its first or one the batch gave it.
    if (const std::string title = S.Db.GetTitleText(Folder); title.rfind("Folder", 0) != 0)
      faults += "the folder is titled \"" + title + "\"\n";
    if (kept % chunk_ != 0 && kept != added_) faults += "kept " + std::to_string(kept) + " items of the batch\n";
    if (complete && kept != added_) faults += "the whole batch kept " + std::to_string(kept) + " items\n";
    int32_t e = S.Db.GetContentsRecord(S.Db.GetContentsRecord(Folder).FirstChild).NextSibling;
    for (int32_t i = 0; i < kept && e != 0; ++i, e = S.Db.GetContentsRecord(e).NextSibling) {
      if (S.Db.GetTitleText(e) != AddedTitle(i)) faults += "item " + std::to_string(i) + " is titled wrong\n";
      const int32_t comment = S.Db.ReadItemInfo(e).Comment;
      if ((comment > 0) != Commented(i)) faults += "item " + std::to_string(i) + " has the wrong comment\n";
      if (!S.Db.PendingQueue->Contains(e)) faults += "item " + std::to_string(i) + " is not pending\n";
      if ((S.Db.ReadItemInfo(e).ComponentPosition != -1) != (adder_ == TAdder::QAImport))
        faults += "item " + std::to_string(i) + " has the wrong component data\n";
    }
    S.Close();
    return faults;
  }

  // The sweep: every pass's copy, then a few real kills.
  void Sweep() {
    const int64_t passes = Run(0, true);
    ASSERT_GT(passes, 10);
    EXPECT_EQ(Check(Work(), true), "");
    EXPECT_TRUE(S.Box.Errors().empty());
    const int inconsistent = crash::CheckEveryPassAndKills(
        Runs(), passes, 23, [this](const std::string& folder) { return Check(folder, false); },
        [this](int64_t at) { Run(at, false); });
    std::printf("[ crash ] a batch of %d additions in chunks of %d: %lld passes, %d inconsistent\n", added_, chunk_,
                static_cast<long long>(passes), inconsistent);
    EXPECT_EQ(inconsistent, 0);
  }

  TRegistryFactory registries_;
  testing::TScratchCollection S{0, &registries_};
  int32_t Folder = 0;
  TAdder adder_ = TAdder::Calls;
  // The additions of the batch, and of each chunk.
  int32_t added_ = 0, chunk_ = 0;
  TTempFolder seed_, work_;
};

TEST_F(AdditionBatchCrash, AKillDuringABatchOfAdditionsKeepsWholeChunksAndAConsistentCollection) {
  Seed(TAdder::Calls, true, 40, 16);
  Sweep();
}

// The batch's comments are the comment registry's first: a kill after the
// first member record and before the name index is written leaves the index
// file empty beside its journal. The registry's opening check calls such an
// index damaged (and asked to rebuild it) before the journal it replays next
// would set it right, as after any session cut off after a registry's first
// member; an index with a journal beside it is now left to the replay.
TEST_F(AdditionBatchCrash, AKillDuringTheFirstCommentsOfACollectionLeavesNoDamagedRegistry) {
  Seed(TAdder::Calls, false, 40, 16);
  Sweep();
}

// The items of the import have component data, written before the tree
// takes them: the opening removes the cut chunk's items with it.
TEST_F(AdditionBatchCrash, AKillDuringAQuestionAndAnswerImportKeepsWholeChunksAndNoItemOutsideTheTree) {
  Seed(TAdder::QAImport, false, 16, 6);
  Sweep();
}

}  // namespace
}  // namespace kv
