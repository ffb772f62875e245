// Fitting a schedule's activities into its time, through the grid's cells.
#include <gtest/gtest.h>

#include <initializer_list>

#include "analysis/planner_fixture.h"
#include "analysis/schedule_plan.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

std::vector<std::string> ColumnTexts(const TSchedulePlan& plan, TPlanColumn column) {
  std::vector<std::string> texts;
  for (int r = 1; r <= plan.Last; ++r) texts.push_back(plan.Text(column, r));
  return texts;
}

TEST(ScheduleComputation, SegmentsShareTheirTimeByRequestedLengths) {
  struct Case {
    const char* name;
    std::initializer_list<const char*> lines;
    std::vector<std::string> fitted;
  } cases[] = {
      {"stretched over the day", {"60 07:00 Reading", "120 - Writing"}, {"320", "640"}},
      {"a rigid row keeps its length", {"60 07:00 Reading", "120 - Writing [R,]"}, {"840", "120"}},
      {"a fixed row that leaves exactly the time", {"120 07:00 A", "180 - B", "60 12:00 C"}, {"120", "180", "660"}},
      {"compressed by 5/6 before a fixed row", {"120 07:00 A", "240 - B", "60 12:00 C"}, {"100", "200", "660"}},
      {"rigid rows alone too long are compressed", {"300 07:00 A [R,]", "300 - B [R,]", "60 12:00 C"}, {"150", "150", "660"}},
      {"nothing requested: divided evenly", {"0 07:00 A", "0 - B", "60 09:00 C"}, {"60", "60", "840"}},
      {"a skipped row gets no time", {"60 07:00 A", "60 - #Skipped: B", "60 - C"}, {"480", "0", "480"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSchedulePlan plan = testing::PlanOfLines(c.lines);
    EXPECT_EQ(ColumnTexts(plan, pcActLen), c.fitted);
    // The starts follow the fitted lengths; the spare row holds the end.
    EXPECT_EQ(plan.Text(pcStart, 1), "07:00");
    EXPECT_EQ(plan.Text(pcStart, plan.Last + 1), "23:00");
    EXPECT_EQ(plan.RowCount(), plan.Last + 2);
  }
}

TEST(ScheduleComputation, PercentsAndDelaysCompareWithTheOptimumLayout) {
  // 10 hours; without fixed times A and C would take 5 hours each; the fixed
  // start of B at 13:30 gives A 6.5 hours (130 %) and C 3.5.
  TSchedulePlan plan = testing::PlanOfLines({"60 07:00 A", "0 13:30 B", "60 - C"}, 10);
  EXPECT_EQ(ColumnTexts(plan, pcOptLen), (std::vector<std::string>{"300", "0", "300"}));
  EXPECT_EQ(ColumnTexts(plan, pcPercent), (std::vector<std::string>{"130", "0", "70"}));
  EXPECT_EQ(ColumnTexts(plan, pcDelay), (std::vector<std::string>{"0", "90", "90"}));
  EXPECT_EQ(plan.Text(pcOptStart, 3), "12:00");
  EXPECT_EQ(plan.Text(pcTotal, 3), "02:00");
  EXPECT_EQ(plan.Text(pcMarg, 1), "10");

  // Rows with no requested time between fixed rows take it all: beyond 999 %.
  plan = testing::PlanOfLines({"60 07:00 A", "0 08:00 Z", "0 - Y", "60 10:00 W"});
  EXPECT_EQ(plan.Text(pcActLen, 2), "60");
  EXPECT_EQ(plan.Text(pcPercent, 2), ">999");
  EXPECT_EQ(plan.Cell(pcPercent, 2).Value, 999000);

  // A fixed start a little before its optimum: the delay in tenths below 10
  // minutes, whole above, none under one.
  struct Delay {
    double minutes;
    const char* text;
  } delays[] = {{0.5, "0"}, {7.26, "-7.3"}, {12.4, "-12"}};
  for (const Delay& d : delays) {
    SCOPED_TRACE(d.text);
    plan = testing::PlanOfLines({"60 07:00 A", "60 - B", "0 23:00 C"});
    plan.WriteTimeCell(pcStart, 3, false, 23 - d.minutes / 60);
    plan.Recompute(false);
    EXPECT_EQ(plan.Text(pcDelay, 3), d.text);
  }
}

TEST(ScheduleComputation, TypedStartsAfterMidnightAndBeyondTheEnd) {
  testing::TScriptedMessageBox box;
  // A fixed start beyond the end of the schedule is moved to the end.
  TSchedulePlan plan = testing::PlanOfLines({"60 07:00 A", "60 - B", "60 01:30 C"});
  EXPECT_DOUBLE_EQ(plan.Number(pcStart, 3), 23);
  EXPECT_DOUBLE_EQ(plan.TypedStart(2, "01:30"), 25.5);
  EXPECT_DOUBLE_EQ(plan.TypedStart(2, "x:30"), 7);
  EXPECT_DOUBLE_EQ(plan.TypedStart(1, "-3:00"), 0);

  // Two hours beyond the end: the question offers 18 hours; No puts the
  // start at the end.
  box.Answer(mrNo, "Increase total time to 18?");
  plan.WriteTimeCell(pcStart, 2, true, 25);
  EXPECT_EQ(plan.Text(pcStart, 2), "23:00");
  EXPECT_TRUE(plan.Modified);
  box.Answer(mrYes, "Increase total time to 18?");
  plan.WriteTimeCell(pcStart, 2, true, 25);
  EXPECT_DOUBLE_EQ(plan.Length, 18);
  EXPECT_EQ(plan.HoursText, "18");

  EXPECT_DOUBLE_EQ(TSchedulePlan::TypedLength(" 45 min"), 45);
  EXPECT_DOUBLE_EQ(TSchedulePlan::TypedLength(""), 0);
  EXPECT_DOUBLE_EQ(TSchedulePlan::TypedLength("0"), 0.1);
  EXPECT_DOUBLE_EQ(TSchedulePlan::TypedLength("4x5"), 60);
  ASSERT_EQ(box.Errors().size(), 1u);
  EXPECT_EQ(box.Errors()[0], "Wrong value: 4x5");
}

TEST(ScheduleComputation, TerminatingEndsTheScheduleAtTheRow) {
  TSchedulePlan plan = testing::PlanOfLines({"60 07:00 A", "60 - B", "60 - C", "60 - D"});
  // B starts at 11:00 by the fit; ending there makes the day 4 hours long.
  const double now = 11;
  plan.Terminate(2, &now);
  EXPECT_DOUBLE_EQ(plan.Length, 4);
  EXPECT_EQ(plan.HoursText, "4");
  EXPECT_TRUE(plan.Fixed(3));
  EXPECT_EQ(plan.Text(pcActLen, 1), "240");
  EXPECT_EQ(plan.Text(pcActLen, 3), "0");
  EXPECT_TRUE(plan.Modified);
}

}  // namespace
}  // namespace kv
