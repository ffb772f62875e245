// The planner's reports on small plans.
#include "analysis/planner_reports.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/planner_fixture.h"
#include "analysis/schedule_plan.h"

namespace kv {
namespace {

// Matches a whole line exactly, so a changed tag or space in the expected text makes it fail.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The named minutes 45, 20 and 25 add up to 90 under "Reading", whatever the case or colon. Lunch
// names none: 170 requested minutes are stretched over 960, which makes its 60 about 339.
TEST(PlannerReports, TotalsCountTheNamedMinutesElseTheFittedLength) {
  const TSchedulePlan plan = testing::PlanOfLines({"60 07:00 Reading 45 min of history", "30 - Gym B 30", "60 - Lunch",
                                         "10 - reading 20", "10 - Reading: 25"});
  const std::vector<TActivityTotal> totals = CollectTotals(plan);
  ASSERT_EQ(totals.size(), 3u);
  EXPECT_EQ(totals[0].Key, "Lunch");  // its fitted length: most of the day
  EXPECT_GT(totals[0].Minutes, 300);
  EXPECT_EQ(totals[1].Key, "Reading");
  EXPECT_EQ(totals[1].Minutes, 90);
  EXPECT_EQ(totals[2].Key, "Gym");
  EXPECT_EQ(totals[2].Minutes, 30);
  EXPECT_EQ(totals[2].Entries, "<li> 30 Gym B 30");
}

// A runs from 07:00 to 13:30, 390 minutes against an optimum of 300. C has the 210 left until
// 17:00, which is 70 %.
TEST(PlannerReports, DelaysListTheLongestFirstSkippedLastAndExtras) {
  // 10 hours: A takes 130 % of its optimum, C 70 %; X asked for nothing.
  TSchedulePlan plan = testing::PlanOfLines({"60 07:00 A <b>", "0 13:30 B", "60 - C", "30 - #Skipped: D"}, 10);
  const std::vector<std::string> lines = DelaysReport(plan, "Dec 15, 2026, Tue", EncodeDate(2026, 12, 15));
  // The index of a line, or lines.size() when it is absent, so the order checks mean something
  // only after the presence of all four has been asserted.
  const auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  const std::string a = "<li><b>130%</b>: A &lt;b&gt; <i>(60->390 min.)</i></li>";
  const std::string b = "<li><b>EXTRA</b>: B <i>(0->0 min.)</i></li>";
  const std::string c = "<li><b>70%</b>: C <i>(60->210 min.)</i></li>";
  const std::string d = "<li><b>0%</b>: #Skipped: D <i>(30->0 min.)</i></li>";
  ASSERT_TRUE(Has(lines, a) && Has(lines, b) && Has(lines, c) && Has(lines, d)) << ::testing::PrintToString(lines);
  EXPECT_LT(at(a), at(c));
  EXPECT_LT(at(c), at(d));
  EXPECT_TRUE(Has(lines, "<title>Kelvandor Schedule Offenders: Dec 15, 2026, Tue</title>"));
  EXPECT_TRUE(Has(lines, "<p><b><font size=\"4\">Delays: Dec 15, 2026, Tue (10 h)</font> </b></p>"));
}

// Work and Read share 960 minutes equally. Both zero-length rows fall under the limit, but only
// the one containing "END" is kept.
TEST(PlannerReports, TheScheduleKeepsAClosingMarkForTheEnd) {
  const TSchedulePlan plan = testing::PlanOfLines({"60 07:00 Work", "0 - Pause", "60 - Read & rest", "0 - END of day"});
  const std::vector<std::string> lines = ScheduleReport(plan, "Day");
  ASSERT_GE(lines.size(), 4u);
  // Three closing tags follow the mark, which puts it fourth from the end.
  EXPECT_EQ(lines[lines.size() - 4], "<li>23:00 . END of day</li>");
  EXPECT_EQ(lines[lines.size() - 5],
            "<li>15:00 . Read &amp; rest<i><font size=\"1\"> (480 min; 100% of 480 min)</font></i></li>");
  // Pause has no length and is no closing mark, so no line may mention it.
  EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Pause") != std::string::npos; }));
  EXPECT_EQ(lines[0], "<html>");
  EXPECT_EQ(lines.back(), "</html>");
}

}  // namespace
}  // namespace kv
