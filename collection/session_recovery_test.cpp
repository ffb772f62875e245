// The opening after an interrupted session: what a crash leaves is set right
// and listed once in the collection's report.
#include <gtest/gtest.h>

#include "collection/consistency_check.h"
#include "collection/file_guard.h"
#include "collection/session_recovery.h"
#include "collection/tree_journal.h"
#include "collection/workload_guard.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

using testing::TScratchCollection;

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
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
  ASSERT_TRUE(Faults().empty()) << Joined(Faults());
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
  EXPECT_TRUE(Faults().empty()) << Joined(Faults());
  EXPECT_TRUE(Db.IsDeleted(cutOff));
  EXPECT_TRUE(Db.PendingQueue->Contains(pending));
  ASSERT_EQ(S.Box.Informations().size(), 1u) << Joined(S.Box.Texts());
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
  EXPECT_TRUE(S.Box.Texts().empty()) << Joined(S.Box.Texts());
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
  EXPECT_TRUE(Faults().empty()) << Joined(Faults());
  EXPECT_EQ(Db.GetParent(c), a);
  EXPECT_EQ(Db.GetParent(b), a);
  EXPECT_NE(Report().find("A change of the knowledge tree cut off by the interruption was undone (1 records)"),
            std::string::npos)
      << Report();
}

}  // namespace
}  // namespace kv
