// The opening after an interrupted session: what a crash leaves is set right
// and listed once in the collection's report.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "collection/collection_statistics.h"
#include "collection/consistency_check.h"
#include "collection/file_guard.h"
#include "collection/item_texts.h"
#include "collection/opening_checks.h"
#include "collection/repetition_data.h"
#include "collection/schedule_batch.h"
#include "collection/session_journal.h"
#include "collection/session_recovery.h"
#include "collection/tree_journal.h"
#include "collection/workload_guard.h"
#include "platform/kill_points.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

using testing::TScratchCollection;
namespace fs = std::filesystem;

// The collection's files copied at every pass of the file layer, as a kill
// there would leave them.
fs::path SweptCollection, SweepCopies;
void CopyCollectionAtPass(int64_t pass) {
  fs::create_directories(SweepCopies / std::to_string(pass));
  for (const auto& entry : fs::directory_iterator(SweptCollection))
    if (entry.path().filename() != "program")
      fs::copy(entry.path(), SweepCopies / std::to_string(pass) / entry.path().filename(), fs::copy_options::recursive);
}

class SessionRecovery : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(S.Open()); }

  // Closes as a crash would leave the folder: the marker of the session stays.
  void Interrupt() {
    const std::string marker = S.Db.CollectionFile(SessionMarkerFile);
    S.Close();
    TTempFolder::Write(marker, "");
  }
  std::string Report() { return TTempFolder::Read(S.Db.CollectionFile("reports\\Recovery.txt")); }
  std::vector<std::string> Faults() {
    TConsistencyOptions options;
    options.Retention = false;
    return CheckCollectionConsistency(S.Db, options);
  }

  TScratchCollection S;
  TDatabase& Db = S.Db;
};

TEST_F(SessionRecovery, WhatACrashLeftIsSetRightAndReportedOnce) {
  const int32_t first = S.AddPendingElement(), second = S.AddPendingElement();
  ASSERT_TRUE(Db.CommitElement(first, 3, true));
  ASSERT_TRUE(Db.CommitElement(second, 3, true));
  const int32_t pending = S.AddPendingElement();
  ASSERT_TRUE(Faults().empty()) << testing::JoinedLines(Faults());
  {
    // The day chain lost its head, an addition never reached the tree, the
    // pending queue lost an element and the totals were not written.
    TWorkloadGuard workload(Db);
    const int32_t day = Db.GetToday() + 3;
    TWorkloadRecord w = Db.WorkloadFile.Read(day - 1);
    w.FirstScheduled = Db.ReadItemInfo(w.FirstScheduled).NextScheduled;
    Db.WorkloadFile.Write(day - 1, w);
  }
  const int32_t cutOff = Db.AppendElementRecord(etItem);
  Db.PendingQueue->Remove(pending);
  Db.DataRecord.TotalElements += 7;
  Interrupt();

  ASSERT_TRUE(S.Open());
  EXPECT_TRUE(Faults().empty()) << testing::JoinedLines(Faults());
  EXPECT_TRUE(Db.IsDeleted(cutOff));
  EXPECT_TRUE(Db.PendingQueue->Contains(pending));
  ASSERT_EQ(S.Box.Informations().size(), 1u) << testing::JoinedLines(S.Box.Texts());
  EXPECT_NE(S.Box.Informations()[0].find("Recovery.txt"), std::string::npos);
  const std::string report = Report();
  for (const char* line : {"Additions cut off before they reached the knowledge tree, removed: 1",
                           "Memorized elements that no day chain held, scheduled again: 1",
                           "Days whose counts or first element were set right: 1",
                           "Pending elements added to the end of the pending queue: 1",
                           "Collection totals set from the element records: 4 elements"})
    EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;

  // Once: a regular closing leaves nothing to set right.
  S.Close();
  S.Box.Clear();
  ASSERT_TRUE(S.Open());
  EXPECT_TRUE(S.Box.Texts().empty()) << testing::JoinedLines(S.Box.Texts());
}

// The marker of a session speaks for its writes (every one kept, as a kill
// keeps them) only in the file cache it was written in: not after a power
// loss or a crash of the system (another boot), not in a copy of the
// collection, not when it was cut off while written or left by an older
// build, and not without a marker.
TEST_F(SessionRecovery, TheMarkerSpeaksForTheSessionsWritesOnlyInTheFileCacheItWasWrittenIn) {
  const std::string folder = Db.CollectionPath;
  const fs::path marker = Db.CollectionFile(SessionMarkerFile);
  EXPECT_TRUE(LastSessionWritesKept(folder)) << "the open session's own";
  const std::string written = TTempFolder::Read(marker);
  const fs::path copy = fs::path(folder).parent_path() / "copy";
  fs::copy(folder, copy, fs::copy_options::recursive);
  EXPECT_FALSE(LastSessionWritesKept(copy.string())) << "a copy of the collection";

  std::string otherBoot = written;
  otherBoot[0] = otherBoot[0] == '0' ? '1' : '0';
  const struct {
    const char* what;
    std::function<void()> leave;
    bool kept;
  } cases[] = {
      {"the marker as the session wrote it", [&] { TTempFolder::Write(marker, written); }, true},
      {"one of another boot", [&] { TTempFolder::Write(marker, otherBoot); }, false},
      {"cut off", [&] { TTempFolder::Write(marker, written.substr(0, written.size() / 2)); }, false},
      {"empty, as an older build left it", [&] { TTempFolder::Write(marker, ""); }, false},
      {"a copy put in its place",
       [&] {
         TTempFolder::Write(marker.string() + ".copy", written);
         fs::rename(marker.string() + ".copy", marker);
       },
       false},
      {"none", [&] { fs::remove(marker); }, false},
  };
  for (const auto& c : cases) {
    c.leave();
    EXPECT_EQ(LastSessionWritesKept(folder), c.kept) << c.what;
  }
}

// A batch of additions writes an item's record and component data before
// the tree takes it: cut off in between, the session's journal tells that
// the item is new, and it goes with the uses of every member it named (its
// title, its components' texts; the registries on disk count them as the
// crash sweep of the import checks). An element older than the session that
// is outside the tree keeps its content and is reported; so is a new one
// when the journal is gone, since nothing then says it is new.
TEST_F(SessionRecovery, AnAdditionCutOffWithComponentDataGoesWithItsUsesWhereTheJournalSaysItIsNew) {
  for (const bool journal : {true, false}) {
    SCOPED_TRACE(journal ? "with the journal" : "without it");
    S.Close();
    TScratchCollection fresh;
    ASSERT_TRUE(fresh.Open());
    TDatabase& db = fresh.Db;
    TItemTexts texts;
    SetItemTexts(texts, "Capital of France?", "Paris");
    const int32_t old = fresh.AddPendingElement();
    db.BuildComponentsFromTexts(old, texts);
    fresh.Close();
    ASSERT_TRUE(fresh.Open());
    // In the session: the old element's record is written and it leaves
    // the tree, a new one is made with its answer shared and never reaches
    // the tree.
    db.WriteItemInfo(old, db.ReadItemInfo(old));
    db.DeleteHierarchyElement(old);
    const int32_t added = db.AppendElementRecord(etItem);
    db.PendingQueue->Add(added, false);
    SetItemTexts(texts, "City of light?", "Paris");
    db.BuildComponentsFromTexts(added, texts);
    ASSERT_NE(int32_t{db.ReadItemInfo(added).ComponentPosition}, -1);
    // Closed as a kill would leave it: the marker stands, and the journal
    // with it or not.
    const std::string marker = db.CollectionFile(SessionMarkerFile), log = db.CollectionFile(SessionJournalFile);
    const std::string notes = TTempFolder::Read(log);
    fresh.Close();
    TTempFolder::Write(marker, "");
    if (journal) TTempFolder::Write(log, notes);
    fresh.Box.Clear();
    // The element left outside the tree is damage the repair sets right.
    fresh.Box.Answer(mrNo, RepairNowQuestion);

    ASSERT_TRUE(fresh.Open());
    const std::string report = TTempFolder::Read(db.CollectionFile("reports\\Recovery.txt"));
    const auto reported = [&](int32_t e) {
      return report.find("Element #" + std::to_string(e) + " is not in the knowledge tree") != std::string::npos;
    };
    EXPECT_FALSE(db.IsDeleted(old));
    EXPECT_NE(int32_t{db.ReadItemInfo(old).ComponentPosition}, -1);
    EXPECT_TRUE(reported(old)) << report;
    EXPECT_EQ(db.IsDeleted(added), journal);
    EXPECT_EQ(reported(added), !journal) << report;
    EXPECT_EQ(db.PendingQueue->Contains(added), !journal);
    fresh.Close();
  }
}

TEST_F(SessionRecovery, ATreeChangeCutOffIsUndoneAndACompleteOneStays) {
  const int32_t a = S.AddPendingElement(etTopic), b = S.AddPendingElement(etTopic);
  const int32_t c = S.AddPendingElement(etItem, a);
  ASSERT_TRUE(Db.MoveElement(b, a, mmLastChild));  // complete: the journal is empty again
  // Half a move of c under the root: its own record changed, its parent's not.
  Db.TreeJournal->Begin();
  TContentsRecord r = Db.GetContentsRecord(c);
  r.Parent = 1;
  Db.SetContentsRecord(c, r);
  ASSERT_FALSE(Faults().empty());
  Interrupt();

  ASSERT_TRUE(S.Open());
  EXPECT_TRUE(Faults().empty()) << testing::JoinedLines(Faults());
  EXPECT_EQ(Db.GetParent(c), a);
  EXPECT_EQ(Db.GetParent(b), a);
  EXPECT_NE(Report().find("A change of the knowledge tree cut off by the interruption was undone (1 records)"),
            std::string::npos)
      << Report();
}

// A branch deleted leaf by leaf is one change of the tree: a kill inside it
// puts the whole branch back into the tree, its erased elements below its
// live ones. The opening takes every erased element out, the inner ones once
// their children went, and leaves the rest of the branch.
TEST_F(SessionRecovery, ABranchDeletionCutOffLeavesNoErasedElementInTheTree) {
  const int32_t a = S.AddPendingElement(etTopic);
  const int32_t b = S.AddPendingElement(etTopic, a);
  const int32_t c = S.AddPendingElement(etItem, b), d = S.AddPendingElement(etItem, b);
  const int32_t e = S.AddPendingElement(etItem, a), kept = S.AddPendingElement(etItem, a);
  ASSERT_TRUE(Db.MoveElement(kept, e, mmBefore));  // the journal exists and is empty
  Db.TreeJournal->Begin();  // the batch, never ended
  for (int32_t leaf : {c, d, b}) {
    Db.EraseElement(leaf);
    Db.DeleteHierarchyElement(leaf);
  }
  Db.EraseElement(e);  // erased, its leaf not yet unlinked
  Interrupt();

  ASSERT_TRUE(S.Open());
  EXPECT_TRUE(Faults().empty()) << testing::JoinedLines(Faults());
  for (int32_t gone : {b, c, d, e}) EXPECT_TRUE(Db.GetContentsRecord(gone).Deleted) << gone;
  EXPECT_EQ(Db.GetFirstChild(a), kept);
  EXPECT_EQ(Db.GetDescendantCount(a), 1);
  EXPECT_NE(Report().find("Deleted elements taken out of the knowledge tree: 4"), std::string::npos) << Report();
}


// The averages and distributions kept by the running changes of memorizing,
// grading, dismissing and deleting are those the records give; an
// interruption that left them behind the records is set right from them.
TEST_F(SessionRecovery, AveragesLeftBehindTheRecordsAreDerivedFromThem) {
  std::vector<int32_t> elements;
  for (int i = 0; i < 6; ++i) elements.push_back(S.AddPendingElement(i % 3 ? etItem : etTopic));
  for (size_t i = 0; i < elements.size(); ++i) ASSERT_TRUE(Db.CommitElement(elements[i], 1 + static_cast<int>(i % 3), true));
  S.Clock.AdvanceDays(3);
  Db.TodayCache = 0;
  TRepetitionData data;
  Db.ComputeRepetitionResults(elements[1], 4, data, false);
  Db.CommitItemOptimizationData(elements[1], data, false);
  ASSERT_TRUE(Db.DismissElement(elements[2]));
  Db.DeleteElement(elements[4]);
  auto derived = [&] {
    std::vector<TItemInfo> records(static_cast<size_t>(Db.GetElementCount()) + 1, TItemInfo{});
    for (int32_t e = 1; e <= Db.GetElementCount(); ++e) records[e] = Db.ReadItemInfo(e);
    TDataRecord d = Db.DataRecord;
    DeriveLearningAverages(records, d);
    return d;
  };
  ASSERT_TRUE(SameLearningAverages(Db.DataRecord, derived()));

  // A memorization whose record reached the disk, the collection record not.
  const TDataRecord before = Db.DataRecord;
  const int32_t late = S.AddPendingElement();
  ASSERT_TRUE(Db.CommitElement(late, 2, true));
  Db.DataRecord.AverageInterval = before.AverageInterval;
  Db.DataRecord.AverageRepetitions = before.AverageRepetitions;
  std::memcpy(Db.DataRecord.ItemIntervalDistribution, before.ItemIntervalDistribution,
              sizeof before.ItemIntervalDistribution);
  ASSERT_FALSE(SameLearningAverages(Db.DataRecord, derived()));
  Interrupt();

  ASSERT_TRUE(S.Open());
  EXPECT_TRUE(SameLearningAverages(Db.DataRecord, derived()));
  EXPECT_NE(Report().find("Averages and distributions of the memorized elements set from the element records"),
            std::string::npos)
      << Report();
}

// The journal begins with the collection record of the session's start; a
// count damaged there (out of what the records can hold) must not be
// summed with the touched elements, which wrapped a total of -2^31 to
// 2,147,483,647: the totals are counted from every record and the fault
// is named.
TEST_F(SessionRecovery, ADamagedCountInTheJournalIsRecountedNeverWrapped) {
  const int32_t first = S.AddPendingElement();
  ASSERT_TRUE(Db.CommitElement(first, 3, true));
  struct TCase {
    size_t Field;
    int32_t Value;
  };
  const TCase cases[] = {{offsetof(TDataRecord, TotalElements), INT32_MIN},
                         {offsetof(TDataRecord, TotalElements), -1},
                         {offsetof(TDataRecord, TotalElements), INT32_MAX},
                         {offsetof(TDataRecord, TotalItems), 1000},
                         {offsetof(TDataRecord, MemorizedElements), INT32_MAX},
                         {offsetof(TDataRecord, MemorizedItems), INT32_MIN}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Field) + " holds " + std::to_string(c.Value));
    const int32_t topic = S.AddPendingElement(etTopic);
    S.Close();
    ASSERT_TRUE(S.Open());
    const TDataRecord counted = Db.DataRecord;
    // The session touches two elements; the kill leaves its journal.
    ASSERT_TRUE(Db.CommitElement(topic, 3, true));
    Db.WriteItemInfo(first, Db.ReadItemInfo(first));
    const std::string marker = Db.CollectionFile(SessionMarkerFile), log = Db.CollectionFile(SessionJournalFile);
    std::string notes = TTempFolder::Read(log);
    // The collection record follows the journal's 20-byte head.
    ASSERT_GT(notes.size(), 20 + sizeof(TDataRecord));
    S.Close();
    std::memcpy(notes.data() + 20 + c.Field, &c.Value, sizeof c.Value);
    TTempFolder::Write(marker, "");
    TTempFolder::Write(log, notes);
    S.Box.Clear();

    ASSERT_TRUE(S.Open());
    EXPECT_EQ(Db.DataRecord.TotalElements, counted.TotalElements);
    EXPECT_EQ(Db.DataRecord.TotalItems, counted.TotalItems);
    EXPECT_EQ(Db.DataRecord.MemorizedElements, counted.MemorizedElements + 1);
    EXPECT_EQ(Db.DataRecord.MemorizedItems, counted.MemorizedItems);
    EXPECT_NE(Report().find("the totals were counted from every element record"), std::string::npos) << Report();
    EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
    EXPECT_TRUE(Faults().empty()) << testing::JoinedLines(Faults());
  }
}

// The number of element records the session began with sizes the list of
// elements it added: a journal that says it began with more than the
// collection has (2^31-1 ran the opening through two billion elements and
// out of memory) is damaged. It is named, and every element is checked.
TEST_F(SessionRecovery, AnImpossibleBaseCountInTheJournalIsReportedAndEveryElementChecked) {
  for (const bool largest : {true, false}) {
    S.Close();
    ASSERT_TRUE(S.Open());
    // The session adds an element and memorizes it.
    ASSERT_TRUE(Db.CommitElement(S.AddPendingElement(), 3, true));
    // One record more than there are is as impossible.
    const int32_t base = largest ? INT32_MAX : Db.GetElementCount() + 1;
    SCOPED_TRACE(base);
    const std::string marker = Db.CollectionFile(SessionMarkerFile), log = Db.CollectionFile(SessionJournalFile);
    std::string notes = TTempFolder::Read(log);
    ASSERT_GT(notes.size(), 16u);
    S.Close();
    std::memcpy(notes.data() + 8, &base, sizeof base);
    TTempFolder::Write(marker, "");
    TTempFolder::Write(log, notes);
    S.Box.Clear();

    ASSERT_TRUE(S.Open());
    EXPECT_NE(Report().find("Every element was checked: the journal of the session is damaged: it says the session "
                            "began with " + std::to_string(base) + " element records, and the collection has " +
                            std::to_string(Db.GetElementCount())),
              std::string::npos)
        << Report();
    EXPECT_TRUE(S.Box.Errors().empty()) << testing::JoinedLines(S.Box.Errors());
    EXPECT_TRUE(Faults().empty()) << testing::JoinedLines(Faults());
  }
}

// A session that schedules an element at the head of a day, takes others
// out of that day's chain in a batch (records held, the element records
// reaching their file before the day's), moves the first away again and
// puts one from deep in the chain back at its head, cut off at each of its
// writes. With the journal the opening rebuilds only the days the session
// wrote and those its elements were or are due on, from each day's chain
// as the session found it, and leaves the files the whole pass leaves.
TEST_F(SessionRecovery, DaysCutOffAtAnyWriteAreRebuiltFromTheJournalAsByTheWholePass) {
  std::vector<int32_t> items;
  for (int i = 0; i < 6; ++i) items.push_back(S.AddPendingElement(i == 2 ? etTopic : etItem));
  // The day's chain: items 3, 2, 1, 0; item 5 due the next day.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Db.CommitElement(items[i], 3, true));
  ASSERT_TRUE(Db.CommitElement(items[5], 1, true));
  S.Close();
  ASSERT_TRUE(S.Open());
  const int32_t today = Db.GetToday(), day = today + 3;
  TTempFolder copies;
  SweptCollection = S.Folder.Path();
  SweepCopies = copies.Path();
  WatchKillPoints(CopyCollectionAtPass);
  ArmKillPoint(0);
  ASSERT_TRUE(Db.CommitElement(items[4], 3, true));  // the head of the day's chain
  {
    TScheduleBatch batch(Db);
    Db.Reschedule(items[0], today + 5);  // the last
    Db.Reschedule(items[4], today + 6);  // the head
    Db.Reschedule(items[5], day);        // onto the day
  }
  Db.Reschedule(items[1], day);  // from deep in the chain back to its head
  Db.Reschedule(items[4], today + 7);
  const int64_t passes = KillPointsPassed();
  WatchKillPoints(nullptr);
  S.Close();
  ASSERT_GT(passes, 10);

  auto files = [](const fs::path& folder) {
    return TTempFolder::Read((folder / "scratch/info/elinfo.dat").string()) +
           TTempFolder::Read((folder / "scratch/info/workload.dat").string());
  };
  int withDays = 0;
  for (int64_t pass = 1; pass <= passes; ++pass) {
    const fs::path cut = copies.Path() / std::to_string(pass), whole = copies.Path() / "whole";
    fs::remove_all(whole);
    fs::copy(cut, whole, fs::copy_options::recursive);
    fs::remove(whole / "scratch/info/session.jnl");
    S.KnoPath = (cut / "scratch.Kno").string();
    ASSERT_TRUE(S.Open());
    EXPECT_TRUE(Faults().empty()) << "pass " << pass << ":\n" << testing::JoinedLines(Faults());
    const std::string report = Report();
    EXPECT_EQ(report.find("Every element was checked"), std::string::npos) << "pass " << pass << ":\n" << report;
    withDays += report.find("day chain") != std::string::npos;
    S.Close();
    S.KnoPath = (whole / "scratch.Kno").string();
    ASSERT_TRUE(S.Open());
    S.Close();
    EXPECT_EQ(files(cut), files(whole)) << "pass " << pass;
  }
  // Some cuts left the chains to set right.
  EXPECT_GT(withDays, 0);
}

}  // namespace
}  // namespace kv
