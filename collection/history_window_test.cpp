// The rows of the repetition history window for the histories a learner
// leaves: none yet, a whole one, one with a reset inside, one with a gap.
#include "collection/history_window.h"

#include <gtest/gtest.h>

#include "collection/database.h"
#include "collection/repetition_data.h"
#include "testing/memorized_elements.h"
#include "testing/scratch_collection.h"
#include "testing/simple_algorithm.h"

namespace kv {
namespace {

class HistoryWindowRows : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(S.Open()); }
  void Grade(int32_t e, uint8_t grade) { testing::GradeNextDay(S, e, grade); }
  // Column c of every row below the header.
  static std::vector<std::string> Column(const TRepHistoryGrid& g, int c) {
    std::vector<std::string> cells;
    for (size_t r = 1; r < g.Rows.size(); ++r) cells.push_back(g.Rows[r][size_t(c)]);
    return cells;
  }
  testing::TScratchCollection S;
  TDatabase& Db = S.Db;
  testing::TSimpleAlgorithm Algorithm;
};

using Cells = std::vector<std::string>;
constexpr int No = 0, Rep = 1, Date = 2, Grd = 3;
const std::string Missing = "... missing data ...";

TEST_F(HistoryWindowRows, APendingElementWithoutHistoryShowsOneMissingRow) {
  const int32_t e = S.AddPendingElement(etItem, 1);
  Db.SetTitleText(e, "Mitosis");
  const TRepHistoryGrid g = BuildRepetitionHistoryGrid(Db, e);
  EXPECT_EQ(g.Caption, "Repetition history: \"Mitosis\"");
  EXPECT_EQ(g.Rows[0][No], "No");
  EXPECT_EQ(g.Rows[0][7], "UF");
  EXPECT_EQ(Column(g, No), Cells{"1"});
  EXPECT_EQ(Column(g, Date), Cells{Missing});
}

TEST_F(HistoryWindowRows, AMemorizedElementShowsNextThenItsRecordsNewestFirstWithFailuresMarked) {
  const int32_t e = S.AddPendingElement();
  ASSERT_TRUE(Db.CommitElement(e, 1, false));
  Grade(e, 5);
  Grade(e, 1);  // a lapse: the next repetition is the first again
  const TRepHistoryGrid g = BuildRepetitionHistoryGrid(Db, e);
  EXPECT_EQ(Column(g, No), (Cells{"Next", "3 (f)", "2", "1"}));
  EXPECT_EQ(Column(g, Rep), (Cells{" 2:1 ", " 1:1 ", " 2:0 ", " 1:0 "}));
  EXPECT_EQ(Column(g, Grd), (Cells{"?", "1", "5", "4"}));
  for (const std::string& date : Column(g, Date)) EXPECT_NE(date, Missing);
  EXPECT_EQ(RepHistoryGridText(g.Rows).substr(0, 29), "No Rep Date Grd Intrv eFI AF ");
}

TEST_F(HistoryWindowRows, ResetAndLearnedAgainShowsResetBetweenTheTwoLearnings) {
  const int32_t e = S.AddPendingElement();
  ASSERT_TRUE(Db.CommitElement(e, 1, false));
  Grade(e, 4);
  ASSERT_TRUE(Db.ResetElement(e, 0));
  const TRepHistoryGrid pending = BuildRepetitionHistoryGrid(Db, e);
  EXPECT_EQ(Column(pending, Date).front(), "Reset");
  S.Clock.AdvanceDays(1);
  Db.TodayCache = 0;
  ASSERT_TRUE(Db.CommitElement(e, 1, false));
  const TRepHistoryGrid again = BuildRepetitionHistoryGrid(Db, e);
  const Cells dates = Column(again, Date);
  ASSERT_EQ(dates.size(), 5u) << RepHistoryGridText(again.Rows);  // next, new memorization, reset, two old records
  EXPECT_EQ(dates[2], "Reset");
  EXPECT_EQ(Column(again, Rep)[1], " 1:0 ");
}

TEST_F(HistoryWindowRows, AHistoryThatDoesNotStartWithAMemorizationEndsInAMissingRow) {
  const int32_t e = S.AddPendingElement();
  ASSERT_TRUE(Db.CommitElement(e, 1, false));
  Grade(e, 4);
  Grade(e, 4);
  // The oldest record lost: the chain starts at the second repetition.
  TElementHistory h;
  int32_t head = Db.ReadItemInfo(e).HistoryHead;
  Db.RepetitionHistory().ReadStoredChain(e, head, h);
  h.erase(h.begin());
  Db.DeleteRepetitionHistory(e);
  for (const TRepetitionRecord& r : h) {
    int32_t newHead = Db.ReadItemInfo(e).HistoryHead;
    Db.AddRepetitionRecord(r, newHead);
    TItemInfo info = Db.ReadItemInfo(e);
    info.HistoryHead = newHead;
    Db.WriteItemInfo(e, info);
  }
  const Cells dates = Column(BuildRepetitionHistoryGrid(Db, e), Date);
  EXPECT_EQ(dates.back(), Missing);
  EXPECT_EQ(dates.size(), 4u);  // next, two records, the gap
}

}  // namespace
}  // namespace kv
