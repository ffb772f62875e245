/*
 * Runs the element number question, the first workload day and the enabling of the Browse commands
 * against a scratch collection. Answers to message boxes are queued beforehand and the boxes shown
 * are inspected afterwards, while the clock is set by hand to fix the learning day.
 */
#include "shell/browsing_commands.h"
#include "foundation/queue.h"

#include <gtest/gtest.h>

#include "collection/database.h"
#include "foundation/shell_services.h"
#include "shell/main_window_state.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

// The collection is opened anew for each test and starts with its root as element 1.
class BrowsingCommands : public ::testing::Test {
 protected:
  BrowsingCommands() { EXPECT_TRUE(s_.Open()); }
  // A memorized item due on the day.
  int32_t Due(int32_t day) {
    const int32_t e = s_.AddElement(etItem, 1);
    TItemInfo r = s_.Db.GetItemInfo(e);
    r.Status = esMemorized;
    r.LastRepetition = 1;
    // Last repetition plus interval gives the due day: 1 + (day - 1).
    r.Interval = static_cast<uint16_t>(day - 1);
    r.UFactor = 2000;
    s_.Db.SetItemInfo(e, r);
    s_.Db.PendingQueue->Remove(e);  // memorized: out of the pending queue
    s_.Db.ScheduleElement(e, day);
    // The counter is raised by hand to match the record written above.
    ++s_.Db.DataRecord.MemorizedElements;
    return e;
  }
  testing::TScratchCollection s_;
};

TEST_F(BrowsingCommands, ElementNumberIsAskedUntilItIsInRange) {
  for (int i = 0; i < 4; ++i) s_.AddElement(etItem, 1);  // elements 1 to 5
  const std::string prompt = "Input element [1..5]";
  // Two numbers out of range and a text without digits are each asked again; the fourth answer is
  // taken despite its blanks, hash and full stop.
  s_.Box.Input("0");
  s_.Box.Input("9");
  s_.Box.Input("no digits");
  s_.Box.Input(" #4. ");
  EXPECT_EQ(AskElementNumber(s_.Db, 2), 4);
  int asked = 0;
  for (const auto& m : s_.Box.Shown()) {
    EXPECT_EQ(m.Caption, "Element number");
    EXPECT_EQ(m.Text, prompt);
    ++asked;
  }
  EXPECT_EQ(asked, 4);

  s_.Box.Input("", false);
  EXPECT_EQ(AskElementNumber(s_.Db, 2), 0);  // cancelled

  TItemInfo r = s_.Db.GetItemInfo(3);
  r.Status = esDeleted;
  s_.Db.SetItemInfo(3, r);
  // Drops the earlier boxes and answers, so that the last box shown belongs to the question below.
  s_.Box.Clear();
  s_.Box.Input("3");
  EXPECT_EQ(AskElementNumber(s_.Db, 2), 0);
  EXPECT_EQ(s_.Box.Shown().back().Text, "Element #3 has been deleted");
}

TEST_F(BrowsingCommands, FirstWorkloadDayMovesToTheFirstDayWithRepetitions) {
  s_.Clock.Set(EncodeDate(2024, 3, 11) + 0.5);  // learning day 11
  // Zeroed together with every change of the clock, so that no earlier day stays cached.
  s_.Db.TodayCache = 0;
  Due(5);
  s_.Db.DataRecord.FirstWorkloadDay = 1;
  EXPECT_EQ(AdvanceFirstWorkloadDay(s_.Db), 5);
  EXPECT_EQ(int{s_.Db.DataRecord.FirstWorkloadDay}, 5);
  EXPECT_EQ(AdvanceFirstWorkloadDay(s_.Db), 5);  // the day holds repetitions: it stays

  // Days without repetitions are passed, but never beyond today.
  s_.Db.DataRecord.FirstWorkloadDay = 6;
  // Day 20 lies past today, so the walk from day 6 finds nothing and stops at day 11.
  Due(20);
  EXPECT_EQ(AdvanceFirstWorkloadDay(s_.Db), 11);
}

TEST_F(BrowsingCommands, ViewMenuFollowsTheCollection) {
  // Reads the state afresh on every call, so it follows the changes made between the checks.
  auto enabled = [&](TMainCommand command) {
    return MainCommandState(command, ReadMainWindowState(s_.Db, false)).Enabled;
  };
  // The root alone is neither memorized nor pending: dismissed.
  EXPECT_TRUE(enabled(TMainCommand::BrowseDismissed));
  EXPECT_FALSE(enabled(TMainCommand::BrowseMemorized));

  s_.AddPendingElement();
  s_.Clock.Set(EncodeDate(2024, 3, 11) + 0.5);
  s_.Db.TodayCache = 0;
  Due(5);
  s_.Db.CountOutstanding(s_.Db.OutstandingItems, s_.Db.OutstandingTopics);
  TTempFolder::Write(s_.Db.CollectionFile("subsets\\last_browser.sub"), std::string(4, '\1'));
  // Root, pending and due element make three in all. With two counted as memorized and one
  // pending, 3 - 2 - 1 = 0 are left as dismissed.
  s_.Db.DataRecord.MemorizedElements = s_.Db.DataRecord.TotalElements - 1;  // all but the pending one
  const TMainWindowState state = ReadMainWindowState(s_.Db, false);
  EXPECT_EQ(state.Pending, 1);
  EXPECT_EQ(state.Drill, 0);
  EXPECT_EQ(state.Outstanding, 1);
  EXPECT_EQ(state.Dismissed, 0);
  EXPECT_TRUE(state.LastBrowser);
  EXPECT_FALSE(state.SearchResults);
  EXPECT_TRUE(enabled(TMainCommand::BrowsePending));
  EXPECT_FALSE(enabled(TMainCommand::BrowseDrill));
  EXPECT_TRUE(enabled(TMainCommand::BrowseOutstanding));
  EXPECT_TRUE(enabled(TMainCommand::BrowseMemorized));
  EXPECT_FALSE(enabled(TMainCommand::BrowseDismissed));
  EXPECT_TRUE(enabled(TMainCommand::BrowseLast));
  EXPECT_FALSE(enabled(TMainCommand::BrowseSearched));
}

}  // namespace
}  // namespace kv
