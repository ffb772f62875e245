/*
 * These tests run the set operations on scratch collections and check the stored elements, the
 * messages shown and the state left behind. A table drives most operation codes through
 * ProcessSubset on the same small set, each case with a new collection and a cleared
 * SubsetOperation, because that record is global. Further tests cover a cancelled question, runs
 * that stop before the first element, and a failure in the refresh after the walk. The last one
 * copies the element file and the session journal at each kill point and compares the copies
 * record by record, to prove that a record is noted before it is written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <stdexcept>
#include <vector>

#include "collection/element_state.h"
#include "collection/session_journal.h"
#include "collection/set_operations.h"
#include "foundation/codecs.h"
#include "foundation/collection_access.h"
#include "foundation/progress_box.h"
#include "platform/kill_points.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

// Under one branch: a pending topic, a pending item, a memorized item, a
// dismissed topic, a task and a deleted item, processed in that order.
struct TSmallSet {
  testing::TScratchCollection S;
  int32_t Branch = 0, P = 0, I = 0, M = 0, X = 0, T = 0, D = 0;
  TSmallSet() {
    // The ASSERT macros return from the function and cannot be used in a constructor, so a failed
    // setup is recorded here but does not stop the test.
    EXPECT_TRUE(S.Open());
    Branch = S.AddElement(etTopic, 1, "Branch");
    P = S.AddPendingElement(etTopic, Branch);
    I = S.AddPendingElement(etItem, Branch);
    M = S.AddPendingElement(etItem, Branch);
    EXPECT_TRUE(S.Db.CommitElement(M, 4, false));
    X = S.AddPendingElement(etTopic, Branch);
    EXPECT_TRUE(S.Db.DismissElement(X));
    T = S.AddElement(etTask, Branch, "Task");
    D = S.AddPendingElement(etItem, Branch);
    S.Db.DeleteElement(D);
    // Messages from the setup are dropped, so the tests see only what the run itself shows.
    S.Box.Clear();
  }
  // The deleted element is included on purpose: the set has six members, but a run counts five.
  std::vector<int32_t> All() const { return {P, I, M, X, T, D}; }
  void Run(TBranchOperation operation) {
    TQueue set("", false);
    for (int32_t e : All()) set.Add(e, true);
    ProcessSubset(S.Db, set, operation);
  }
  uint8_t Status(int32_t e) { return S.Db.GetItemInfo(e).Status; }
  uint8_t Type(int32_t e) { return S.Db.GetItemInfo(e).ElementType; }
  double Ordinal(int32_t e) { return S.Db.GetOrdinal(e); }
};

TEST(SetOperations, EveryCodeOnASmallSet) {
  // A null Report leaves the wording of the last message unchecked, though a run must still show
  // one. Set runs after SubsetOperation is cleared and before the operation starts.
  struct TCase {
    TBranchOperation Code;
    std::function<void(TSmallSet&)> Set;  // parameters and answers
    const char* Report;                   // the information that ends the run
    std::function<void(TSmallSet&)> Check;
  };
  const auto none = [](TSmallSet&) {};
  const std::vector<TCase> cases = {
      {boDismiss, none, "4 conversion(s) done",
       [](TSmallSet& f) {
         // The dismissed topic passes this check without being converted, which is why the report
         // says 4 and not 5.
         for (int32_t e : {f.P, f.I, f.M, f.X, f.T}) EXPECT_EQ(f.Status(e), esDismissed) << e;
         EXPECT_EQ(f.Status(f.D), esDeleted);
         EXPECT_FALSE(f.S.Db.PendingQueue->Contains(f.I));
       }},
      {boForget, none, nullptr,
       [](TSmallSet& f) {
         EXPECT_EQ(f.Status(f.M), esPending);
         EXPECT_EQ(f.Status(f.X), esDismissed);
         // Pending elements go to the end of the queue in the set's order,
         // the memorized one reset among them.
         const TQueue& q = *f.S.Db.PendingQueue;
         // Each pending or memorized element goes to the end in turn, giving P, I, M, T. The
         // dismissed topic is skipped, so the task comes last.
         EXPECT_LT(q.IndexOf(f.P), q.IndexOf(f.I));
         EXPECT_LT(q.IndexOf(f.I), q.IndexOf(f.M));
         EXPECT_EQ(q.PeekLast(), f.T);
       }},
      {boMakeItem, none, nullptr,
       [](TSmallSet& f) {
         for (int32_t e : {f.P, f.I, f.M, f.X}) EXPECT_EQ(f.Type(e), etItem) << e;
         // The task is passed over by the type test in ProcessElement and keeps its type.
         EXPECT_EQ(f.Type(f.T), etTask);
       }},
      {boMakeTopic, none, nullptr,
       [](TSmallSet& f) {
         for (int32_t e : {f.P, f.I, f.M, f.X}) EXPECT_EQ(f.Type(e), etTopic) << e;
         EXPECT_EQ(f.Type(f.T), etTask);
       }},
      {boUndismiss, none, "1 conversion(s) done",
       [](TSmallSet& f) {
         // X is the only dismissed element in the set, hence a single conversion in the report.
         EXPECT_EQ(f.Status(f.X), esPending);
         EXPECT_EQ(f.S.Db.PendingQueue->PeekLast(), f.X);
         EXPECT_EQ(f.Status(f.M), esMemorized);
       }},
      {boMemorize, none, nullptr,
       [](TSmallSet& f) {
         for (int32_t e : {f.P, f.I, f.M, f.X}) EXPECT_EQ(f.Status(e), esMemorized) << e;
         EXPECT_EQ(f.Status(f.D), esDeleted);
       }},
      {boSetOrdinal, [](TSmallSet& f) { SubsetOperation.Ordinal = 42; }, "5 conversion(s) done",
       [](TSmallSet& f) {
         for (int32_t e : {f.P, f.I, f.M, f.X, f.T}) EXPECT_EQ(f.Ordinal(e), 42) << e;
         EXPECT_NE(f.Ordinal(f.D), 42);
       }},
      {boSetPositionOrdinal, none, nullptr,
       [](TSmallSet& f) {
         for (int32_t e : {f.P, f.I, f.M, f.X, f.T}) EXPECT_EQ(f.Ordinal(e), e) << e;
       }},
      {boSetPendingOrdinal,
       [](TSmallSet& f) {
         // The value 7 marks ordinals that should survive. M and X are outside the pending queue
         // and keep it, while the pending task has it replaced by its place in the queue.
         for (int32_t e : {f.M, f.X, f.T}) f.S.Db.SetOrdinal(e, 7);
       },
       nullptr,
       [](TSmallSet& f) {
         const TQueue& q = *f.S.Db.PendingQueue;
         EXPECT_EQ(f.Ordinal(f.P), q.IndexOf(f.P));
         EXPECT_EQ(f.Ordinal(f.I), q.IndexOf(f.I));
         // The pending task waits in the queue as every pending element does.
         EXPECT_EQ(f.Ordinal(f.T), q.IndexOf(f.T));
         for (int32_t e : {f.M, f.X}) EXPECT_EQ(f.Ordinal(e), 7) << "kept outside the queue " << e;
       }},
      {boSetDifficultyOrdinal,
       [](TSmallSet& f) {
         // With the range 0 to 100 the ordinal is simply the difficulty times 100, which makes the
         // expected values easy to read.
         SubsetOperation.RangeLow = 0;
         SubsetOperation.RangeHigh = 100;
       },
       nullptr,
       [](TSmallSet& f) {
         EXPECT_DOUBLE_EQ(f.Ordinal(f.P), 90);  // not memorized: difficulty 0.9
         EXPECT_LT(f.Ordinal(f.M), 90);
         EXPECT_GT(f.Ordinal(f.M), 0);
       }},
      {boSpreadOrdinals, [](TSmallSet& f) { f.S.Box.Input("100-160"); }, "5 conversion(s) done",
       [](TSmallSet& f) {
         // Six elements over 100-160: steps of 10 in processing order; the
         // deleted one takes no place.
         EXPECT_EQ(f.Ordinal(f.P), 100);
         EXPECT_EQ(f.Ordinal(f.I), 110);
         EXPECT_EQ(f.Ordinal(f.M), 120);
         // The dismissed topic took the fourth place and 130, so the task, fifth in the walk, gets
         // 100 + 4 * 10 = 140.
         EXPECT_EQ(f.Ordinal(f.T), 140);
       }},
      {boBlendOrdinals,
       [](TSmallSet& f) {
         SubsetOperation.BlendWeight = 0.5;
         SubsetOperation.BlendQueue = std::make_unique<TQueue>("", false);
         SubsetOperation.BlendQueue->Add(f.I, false);
         SubsetOperation.BlendQueue->Add(f.P, false);
       },
       nullptr,
       [](TSmallSet& f) {
         EXPECT_DOUBLE_EQ(f.Ordinal(f.P), 0.5 * 1 + 0.5 * 2);
         EXPECT_DOUBLE_EQ(f.Ordinal(f.I), 0.5 * 2 + 0.5 * 1);
         EXPECT_DOUBLE_EQ(f.Ordinal(f.M), 0.5 * 3 + 0.5 * 3);  // absent: the blend set's size + 1
         // The run frees the subset it blended with, so a later blend has to supply its own.
         EXPECT_EQ(SubsetOperation.BlendQueue, nullptr);
       }},
      {boModifyOrdinals, none, "0 conversion(s) done", none},
      {boSetTopicAFactor, [](TSmallSet& f) { SubsetOperation.AFactorValue = 1.5; }, nullptr,
       [](TSmallSet& f) {
         // Both topics take the new value, the dismissed one included, because the operation tests
         // the type and not the status.
         EXPECT_DOUBLE_EQ(f.S.Db.GetAFactor(f.P), 1.5);
         EXPECT_DOUBLE_EQ(f.S.Db.GetAFactor(f.X), 1.5);
         EXPECT_NE(f.S.Db.GetAFactor(f.I), 1.5);
       }},
      {boScaleTopicAFactor, [](TSmallSet& f) { SubsetOperation.AFactorFactor = 0.5; }, nullptr,
       [](TSmallSet& f) {
         EXPECT_LT(f.S.Db.GetAFactor(f.P), 3);
         EXPECT_DOUBLE_EQ(f.S.Db.GetAFactor(f.I), 3);  // items keep theirs
       }},
      {boSetTitle, [](TSmallSet& f) { SubsetOperation.TitleText = "Intro"; }, "5 conversion(s) done",
       [](TSmallSet& f) {
         EXPECT_EQ(f.S.Db.GetTitleText(f.P), "[1] Intro");
         EXPECT_EQ(f.S.Db.GetTitleText(f.I), "[2] Intro");
         // The numbers follow the walk: X takes 4, and the task after it 5.
         EXPECT_EQ(f.S.Db.GetTitleText(f.T), "[5] Intro");
       }},
      {boAddToDrill, none, "5 conversion(s) done",
       [](TSmallSet& f) {
         const TQueue& drill = *f.S.Db.FinalDrillQueue;
         for (int32_t e : {f.P, f.I, f.M, f.X, f.T}) EXPECT_TRUE(drill.Contains(e)) << e;
         EXPECT_FALSE(drill.Contains(f.D));
       }},
      {boSetForgettingIndex, [](TSmallSet& f) { SubsetOperation.ForgettingIndex = 15; }, nullptr,
       [](TSmallSet& f) {
         for (int32_t e : {f.P, f.I, f.M, f.X, f.T}) EXPECT_EQ(f.S.Db.GetItemInfo(e).ForgettingIndex, 15) << e;
       }},
      {boMove,
       [](TSmallSet& f) {
         // The target lies in the branch of the first element: that one
         // stays and is not counted.
         f.S.Db.MoveElement(f.I, f.P, mmLastChild);
         SubsetOperation.MoveTarget = f.I;
         SubsetOperation.MoveCategory = 0;
       },
       "3 element(s) moved",
       [](TSmallSet& f) {
         EXPECT_EQ(f.S.Db.GetParent(f.P), f.Branch);
         for (int32_t e : {f.M, f.X, f.T}) EXPECT_EQ(f.S.Db.GetParent(e), f.I) << e;
       }},
      {boCollectStatistics, none, nullptr,
       [](TSmallSet& f) {
         // Of the six elements the deleted one is not counted. M is the one memorized element and
         // X the one dismissed.
         EXPECT_EQ(SubsetOperation.ScannedCount, 5);
         EXPECT_EQ(SubsetOperation.MemorizedCount, 1);
         EXPECT_EQ(SubsetOperation.DismissedCount, 1);
         EXPECT_GT(SubsetOperation.ItemBurdenSum, 0);
       }},
  };
  for (const TCase& c : cases) {
    // The trace adds the operation's name to a failure, since all cases share the same checks
    // below.
    SCOPED_TRACE(BranchOperationName(c.Code));
    TSmallSet f;
    // Without this, parameters and counters of the previous case would carry over into the next
    // one.
    SubsetOperation = {};
    c.Set(f);
    f.Run(c.Code);
    // ProcessElement and ProcessSubset catch their exceptions and show them as messages, so an
    // empty error list is what proves that no element failed.
    EXPECT_TRUE(f.S.Box.Errors().empty()) << testing::JoinedLines(f.S.Box.Errors());
    const auto shown = f.S.Box.Informations();
    // This has to be an ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(shown.empty());
    if (c.Report != nullptr) {
      EXPECT_EQ(shown.back(), c.Report);
    }
    c.Check(f);
    EXPECT_FALSE(BatchRunning);
    EXPECT_EQ(ProgressBox, nullptr);
  }
}

TEST(SetOperations, DoneAsksForEachElementAndCancelStops) {
  TSmallSet f;
  // The answers are used in the order of the walk: Yes for P, Cancel for I. M has no answer
  // prepared, as the run must not get that far.
  f.S.Box.Answer(mrYes, "Execute done?");
  f.S.Box.Answer(mrCancel, "Execute done?");
  f.Run(boExecuteDone);
  EXPECT_EQ(f.Status(f.P), esDeleted);  // a childless element goes
  EXPECT_NE(f.Status(f.I), esDeleted);
  EXPECT_NE(f.Status(f.M), esDeleted);  // not reached after the cancel
  // Both answers were taken, so the question was asked for P and for I.
  EXPECT_EQ(f.S.Box.PendingAnswers(), 0u);
}

TEST(SetOperations, NothingChangesWithoutARun) {
  TSmallSet f;
  // An empty set.
  TQueue empty("", false);
  ProcessSubset(f.S.Db, empty, boDismiss);
  EXPECT_EQ(f.S.Box.Informations(), std::vector<std::string>{"There are no elements to process"});
  // The range question cancelled.
  const double before = f.Ordinal(f.P);
  // The false argument makes the range question come back as cancelled, and ProcessSubset returns
  // before it resets or walks anything.
  f.S.Box.Input("", false);
  f.Run(boSpreadOrdinals);
  EXPECT_EQ(f.Ordinal(f.P), before);
  // The closing report of a run that converts elements contains this word, so its absence shows
  // that no run was reported.
  for (const std::string& text : f.S.Box.Texts()) EXPECT_EQ(text.find("conversion"), std::string::npos) << text;
  // A read-only collection: refused before the first element.
  {
    // The guard lives in its own block, so the former access mode is back before the fixture is
    // destroyed.
    TAccessModeGuard readOnly(amReadOnly);
    f.S.Box.Clear();
    f.Run(boDismiss);
    EXPECT_EQ(f.Status(f.P), esPending);
    // Exactly one error means that the whole run was refused at once. A refusal inside the walk
    // would give one error for each live element.
    ASSERT_EQ(f.S.Box.Errors().size(), 1u);
    EXPECT_NE(f.S.Box.Errors()[0].find("Error processing an element subset"), std::string::npos);
  }
  EXPECT_FALSE(BatchRunning);
}

// A tree window that fails when it is told to rebuild after the run.
class TFailingTree final : public TNoContents {
 public:
  // ProcessSubset calls this for a dismissal after the walk is over, so the exception comes when
  // the elements are already changed.
  void UpdateCaption() override { throw std::runtime_error("The tree cannot be rebuilt"); }
};

TEST(SetOperations, AFailureAfterTheWalkLeavesNoBatchBehind) {
  TSmallSet f;
  TFailingTree tree;
  {
    // The inner block puts the former service back while the tree object still exists, so the seam
    // does not keep a pointer to a destroyed object.
    TSeamGuard<IContentsServices> installed(ContentsSeam, &tree);
    f.Run(boDismiss);
  }
  // The dismissal stands although the run ends in an error, because the failing step comes after
  // the walk.
  EXPECT_EQ(f.Status(f.P), esDismissed);
  ASSERT_EQ(f.S.Box.Errors().size(), 1u);
  EXPECT_NE(f.S.Box.Errors()[0].find("Error processing an element subset"), std::string::npos);
  EXPECT_FALSE(BatchRunning);
  EXPECT_EQ(ProgressBox, nullptr);
}

// The element file and the session journal as a kill at one pass of the
// file layer would leave them.
struct TRunSnapshot {
  std::string Elements, Journal;
};
// The watcher is a plain function with only a number as its argument, so the list and the two
// paths reach it through globals. They must be set before it is installed.
std::vector<TRunSnapshot>* RunSnapshots = nullptr;
std::string RunElementsPath, RunJournalPath;
void TakeRunSnapshot(int64_t) {
  RunSnapshots->push_back({TTempFolder::Read(RunElementsPath), TTempFolder::Read(RunJournalPath)});
}

// New ordinals for a set are written in runs: the session journal's notes
// in one write, then the records, neighbours in one write. A kill at any of
// those writes leaves every record that differs from how the session found
// it listed in the journal.
TEST(SetOperations, OrdinalsOfASetAreWrittenInRunsEachRecordNotedFirst) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  TQueue set("", false);
  // Every third element is a topic: i = 0, 3 and so on up to 39, which makes 14 topics and 26
  // items.
  for (int i = 0; i < 40; ++i) set.Add(s.AddPendingElement(i % 3 == 0 ? etTopic : etItem), true);
  s.Close();  // a fresh session: nothing noted yet
  ASSERT_TRUE(s.Open());
  RunElementsPath = s.Db.ElementInfoFile.Path().string();
  RunJournalPath = s.Db.CollectionFile(SessionJournalFile);
  // The content at the start of the session is the reference: each later copy is compared with it
  // to find the changed records.
  const std::string before = TTempFolder::Read(RunElementsPath);
  std::vector<TRunSnapshot> snapshots;
  RunSnapshots = &snapshots;
  SubsetOperation = {};
  SubsetOperation.Ordinal = 4321;
  // The watcher is in place only for the run, so writes of the setup are not recorded. It is
  // removed before the local list it fills goes out of scope.
  WatchKillPoints(TakeRunSnapshot);
  ProcessSubset(s.Db, set, boSetOrdinal);
  WatchKillPoints(nullptr);
  EXPECT_EQ(s.Box.Informations().back(), "40 conversion(s) done");
  for (int32_t i = 1; i <= set.Count(); ++i) EXPECT_EQ(s.Db.GetOrdinal(set.GetItem(i)), 4321) << i;
  // The notes and the records, in a write each (the elements are neighbours).
  EXPECT_LE(snapshots.size(), 3u);
  // The finished state is added after the count of writes was checked, so the files as the run
  // leaves them go through the same comparison.
  snapshots.push_back({TTempFolder::Read(RunElementsPath), TTempFolder::Read(RunJournalPath)});
  int changedAtSomePass = 0;
  for (size_t pass = 0; pass < snapshots.size(); ++pass) {
    const TRunSnapshot& cut = snapshots[pass];
    std::string fault;
    const std::optional<TTouchedElements> noted = ParseSessionJournal(
        {reinterpret_cast<const uint8_t*>(cut.Journal.data()), cut.Journal.size()}, fault);
    // The parse result is dereferenced below, so a journal that cannot be read ends the test here
    // with its fault text.
    ASSERT_TRUE(noted) << "pass " << pass << ": " << fault;
    ASSERT_EQ(cut.Elements.size(), before.size());
    // Records are stored one after another from element 1, so the record at offset n *
    // sizeof(TItemInfo) belongs to element n + 1.
    for (size_t n = 0; n * sizeof(TItemInfo) < before.size(); ++n) {
      if (cut.Elements.compare(n * sizeof(TItemInfo), sizeof(TItemInfo), before, n * sizeof(TItemInfo),
                               sizeof(TItemInfo)) == 0)
        continue;
      ++changedAtSomePass;
      // The search needs the noted elements in ascending order. Only changed records are looked
      // up: a note whose record is not yet written is allowed, the reverse is not.
      EXPECT_TRUE(std::binary_search(noted->Elements.begin(), noted->Elements.end(), int32_t(n + 1)))
          << "element " << n + 1 << " written before its note, pass " << pass;
    }
  }
  // If no copy differed from the start, the loop above would check nothing and still pass.
  EXPECT_GT(changedAtSomePass, 0);
}

}  // namespace
}  // namespace kv
