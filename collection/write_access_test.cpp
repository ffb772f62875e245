// Writes that the collection's access does not allow, and additions that the
// files refuse half way: each is refused before anything changes, with one
// message, and the collection opens afterwards as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "collection/component_data.h"
#include "collection/consistency_check.h"
#include "collection/element_state.h"
#include "collection/repetition_commit.h"
#include "collection/repetition_data.h"
#include "collection/session_recovery.h"
#include "foundation/element_window_services.h"
#include "testing/immutable_file.h"
#include "testing/refused_writes.h"
#include "testing/scratch_collection.h"
#include "testing/simple_algorithm.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TScratchCollection;

// Every file of the collection (its folder and its .kno file) with its bytes.
std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = TTempFolder::Read(entry.path());
  return files;
}

class TLearningWindow final : public TNoElementWindow {
 public:
  uint8_t LearningMode() override { return 1; }
};

class WriteAccess : public ::testing::Test {
 public:
  // A folder topic with a pending child, a pending item with components at
  // the root and two memorized items.
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    Folder = S.AddPendingElement(etTopic, 1);
    Child = S.AddPendingElement(etItem, Folder);
    Leaf = S.AddPendingElement(etItem, 1);
    Task = S.AddPendingElement(etTask, 1);
    TComponentData data(&Db.View());
    data.ParentElement = Leaf;
    data.SetPredefinedTemplate(2);
    data.SetQuestionAnswer("question", "answer");
    data.Modified = true;
    data.Save(Leaf);
    for (int32_t* e : {&Memorized, &Other}) {
      *e = S.AddPendingElement(etItem, 1);
      ASSERT_TRUE(Db.CommitElement(*e, 3, false));
    }
    S.Clock.AdvanceDays(3);
    S.Close();
    ASSERT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
  }

  // The collection opened again with the access mode of its settings.
  void Reopen(TAccessMode mode) {
    std::ofstream(S.Folder.Path() / "scratch/collection.ini", std::ios::trunc)
        << "[Access]\r\nMode=" << int(mode) << "\r\n";
    S.Box.Clear();
    ASSERT_TRUE(S.Open());
    ASSERT_EQ(CollectionAccess, mode);
    EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
    S.Box.Clear();
  }

  // Opened again with full access: it opens without a message and its
  // structures agree.
  void ExpectSoundAtTheNextOpening() {
    S.Close();
    Reopen(amFullAccess);
    EXPECT_TRUE(S.Box.Texts().empty()) << testing::JoinedLines(S.Box.Texts());
    TConsistencyOptions options;
    options.Retention = false;
    EXPECT_TRUE(CheckCollectionConsistency(Db, options).empty()) << testing::JoinedLines(CheckCollectionConsistency(Db, options));
    std::vector<TConsistencyFault> tree;
    CheckKnowledgeTree(Db, tree);
    EXPECT_TRUE(tree.empty()) << testing::JoinedLines(FaultTexts(tree));
  }

  void Grade(int32_t e, uint8_t grade) {
    TRepetitionData d;
    Db.ComputeRepetitionResults(e, grade, d, false);
    Db.CommitItemOptimizationData(e, d, false);
  }

  struct TOperation {
    const char* Name;
    std::function<void()> Run;
  };
  // The changes of the collection's structure and content.
  std::vector<TOperation> Structure() {
    return {
        {"add", [this] { EXPECT_EQ(Db.AddNewElement(0, 1, etItem, lmLastChild), 0); }},
        {"delete a leaf", [this] { Db.DeleteElement(Leaf); }},
        {"delete a folder", [this] { Db.DeleteElement(Folder); }},
        {"erase", [this] { Db.EraseElement(Child); }},
        {"delete a branch", [this] { Db.DeleteBranch(Folder); }},
        {"move", [this] { Db.MoveElement(Leaf, Folder, mmLastChild); }},
        {"title", [this] { Db.SetTitleText(Leaf, "a new title"); }},
        {"clear components", [this] { Db.ClearComponentData(Leaf); }},
        {"change type", [this] { Db.MakeTopic(Leaf); }},
    };
  }
  // The changes of the learning process.
  std::vector<TOperation> Learning() {
    return {
        {"memorize", [this] { Db.CommitElement(Child, 0, false); }},
        // Leaving its tasklist would change its type: learn-only access
        // memorizes it as a task, without the question.
        {"memorize a task", [this] { Db.CommitElement(Task, 0, false); }},
        {"grade", [this] { Grade(Memorized, 2); }},
        {"dismiss", [this] { Db.DismissElement(Other); }},
        {"reset", [this] { Db.ResetElement(Memorized, 0); }},
        {"reschedule", [this] { Db.Reschedule(Leaf, Db.GetToday() + 4); }},
        {"forgetting index", [this] { Db.SetForgettingIndex(Leaf, 7); }},
    };
  }

  // Each operation is refused with one message naming the access, and no
  // file of the collection changes.
  void ExpectRefused(const std::vector<TOperation>& operations, const std::string& access) {
    const auto before = Files(S.Folder.Path());
    for (const TOperation& op : operations) {
      SCOPED_TRACE(op.Name);
      S.Box.Clear();
      const TDataRecord totals = Db.DataRecord;
      const int32_t pending = Db.PendingQueue->Count();
      op.Run();
      EXPECT_EQ(S.Box.Errors().size(), 1u) << testing::JoinedLines(S.Box.Texts());
      if (!S.Box.Errors().empty()) {
        EXPECT_NE(S.Box.Errors()[0].find(access), std::string::npos) << S.Box.Errors()[0];
      }
      EXPECT_EQ(+Db.DataRecord.TotalElements, +totals.TotalElements);
      EXPECT_EQ(+Db.DataRecord.MemorizedElements, +totals.MemorizedElements);
      EXPECT_EQ(Db.PendingQueue->Count(), pending);
    }
    Db.SyncChangedFilesIfDue();
    const auto after = Files(S.Folder.Path());
    for (const auto& [name, bytes] : after) {
      auto it = before.find(name);
      if (it == before.end()) {
        ADD_FAILURE() << name << " was made";
        continue;
      }
      EXPECT_TRUE(it->second == bytes) << name << " was written";
    }
  }

  TScratchCollection S;
  TDatabase& Db = S.Db;
  testing::TSimpleAlgorithm Algorithm;
  TLearningWindow Window;
  TSeamGuard<IElementWindowServices> windowGuard_{ElementWindowSeam, &Window};
  int32_t Folder = 0, Child = 0, Leaf = 0, Task = 0, Memorized = 0, Other = 0;
};

TEST_F(WriteAccess, AReadOnlyCollectionRefusesEveryWriteBeforeItBegins) {
  Reopen(amReadOnly);
  auto operations = Structure();
  for (auto& op : Learning()) operations.push_back(op);
  ExpectRefused(operations, "read-only");
  S.Close();
  ExpectSoundAtTheNextOpening();
}

TEST_F(WriteAccess, LearnOnlyAccessLearnsButChangesNothingElse) {
  Reopen(amLearnOnly);
  ExpectRefused(Structure(), "learning only");
  for (const TOperation& op : Learning()) {
    SCOPED_TRACE(op.Name);
    S.Box.Clear();
    op.Run();
    EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
  }
  EXPECT_TRUE(Db.IsMemorized(Child));
  EXPECT_TRUE(Db.IsMemorized(Task));
  EXPECT_TRUE(Db.IsTask(Task));
  EXPECT_TRUE(Db.IsDismissed(Other));
  ExpectSoundAtTheNextOpening();
}

// Setting right what an interrupted session left is no edit: a learn-only
// collection is mended as any other.
TEST_F(WriteAccess, ALearnOnlyCollectionIsMendedAfterAnInterruptedSession) {
  Reopen(amFullAccess);
  const int32_t cutOff = Db.AppendElementRecord(etItem);  // an addition that never reached the tree
  const std::string marker = Db.CollectionFile(SessionMarkerFile);
  S.Close();
  std::ofstream(marker).flush();
  std::ofstream(S.Folder.Path() / "scratch/collection.ini", std::ios::trunc) << "[Access]\r\nMode=1\r\n";
  S.Box.Clear();
  ASSERT_TRUE(S.Open());
  EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
  EXPECT_TRUE(Db.IsDeleted(cutOff));
  EXPECT_EQ(CollectionAccess, amLearnOnly);
  ExpectSoundAtTheNextOpening();
}

// An addition that a file refuses leaves no element behind: neither a record
// outside the tree nor a count; the one message says why. A file that cannot
// be written as the collection opens makes it read-only, whatever its
// settings allow, so that the refusal comes before anything begins.
TEST_F(WriteAccess, AnAdditionRefusedByItsFilesLeavesTheCollectionAsItWas) {
  for (const char* file : {"info/elinfo.dat", "info/contents.dat"}) {
    SCOPED_TRACE(file);
    const fs::path path = S.Folder.Path() / "scratch" / file;
    testing::TImmutableFile locked(path.string());
    if (!locked.Set()) GTEST_SKIP() << "no immutable files here";
    std::ofstream(S.Folder.Path() / "scratch/collection.ini", std::ios::trunc) << "[Access]\r\nMode=2\r\n";
    S.Box.Clear();
    ASSERT_TRUE(S.Open());
    EXPECT_EQ(CollectionAccess, amReadOnly);
    EXPECT_TRUE(S.Box.Texts().empty()) << testing::JoinedLines(S.Box.Texts());
    const auto before = Files(S.Folder.Path() / "scratch" / "info");
    const TDataRecord totals = Db.DataRecord;
    const int32_t count = Db.GetElementCount();
    EXPECT_EQ(Db.AddNewElement(-1, Folder, etItem, lmLastChild), 0);
    EXPECT_EQ(S.Box.Texts().size(), 1u) << testing::JoinedLines(S.Box.Texts());
    EXPECT_EQ(Db.GetElementCount(), count);
    EXPECT_EQ(+Db.DataRecord.TotalElements, +totals.TotalElements);
    EXPECT_EQ(+Db.DataRecord.TotalItems, +totals.TotalItems);
    EXPECT_EQ(+Db.GetContentsRecord(Folder).ChildCount, 1);
    Db.SyncChangedFilesIfDue();
    EXPECT_TRUE(Files(S.Folder.Path() / "scratch" / "info") == before) << "a read-only collection was written";
    S.Close();
  }
  ExpectSoundAtTheNextOpening();
}

// An addition whose file refuses a write in the middle of a session with
// full access stops at that write: one message says why, the element is
// not made, nothing more is written in the session, and the next opening
// takes back what the addition wrote: the collection is as it was.
TEST_F(WriteAccess, AnAdditionRefusedInTheSessionStopsThereAndTheNextOpeningTakesItBack) {
  for (const char* file : {"elinfo.dat", "contents.dat", "contents.jnl"}) {
    SCOPED_TRACE(file);
    Reopen(amFullAccess);
    const TDataRecord totals = Db.DataRecord;
    const int32_t children = Db.GetContentsRecord(Folder).ChildCount;
    {
      testing::TRefusedWrites refusal(file);
      EXPECT_EQ(Db.AddNewElement(-1, Folder, etItem, lmLastChild), 0);
    }
    ASSERT_EQ(S.Box.Texts().size(), 1u) << testing::JoinedLines(S.Box.Texts());
    ASSERT_EQ(S.Box.Errors().size(), 1u);
    EXPECT_NE(S.Box.Errors()[0].find("Operation not permitted"), std::string::npos) << S.Box.Errors()[0];
    EXPECT_NE(S.Box.Errors()[0].find(HalfChangeStopped), std::string::npos) << S.Box.Errors()[0];
    EXPECT_TRUE(Db.IsReadOnly());
    S.Close();
    EXPECT_TRUE(fs::exists(Db.CollectionFile(SessionMarkerFile)));
    S.Box.Clear();
    ASSERT_TRUE(S.Open());
    EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
    EXPECT_EQ(+Db.DataRecord.TotalElements, +totals.TotalElements);
    EXPECT_EQ(+Db.DataRecord.TotalItems, +totals.TotalItems);
    EXPECT_EQ(+Db.GetContentsRecord(Folder).ChildCount, children);
    TConsistencyOptions options;
    options.Retention = false;
    EXPECT_TRUE(CheckCollectionConsistency(Db, options).empty())
        << testing::JoinedLines(CheckCollectionConsistency(Db, options));
    std::vector<TConsistencyFault> tree;
    CheckKnowledgeTree(Db, tree);
    EXPECT_TRUE(tree.empty()) << testing::JoinedLines(FaultTexts(tree));
    S.Close();
  }
  ExpectSoundAtTheNextOpening();
}

}  // namespace
}  // namespace kv
