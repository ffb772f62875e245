// Plan files and the planner's plan commands: reading, writing, the day's
// concrete copy, and archiving.
#include "analysis/schedule_plan_file.h"

#include <gtest/gtest.h>

#include "analysis/planner_fixture.h"
#include "analysis/schedule_plan.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so every test starts with its own planner.
class PlanFiles : public testing::PlannerFixture {
 protected:
  TPlanner planner{host};
  // Rows start at 1 and the vector at 0, so Lines()[1] is row 2.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (int r = 1; r <= planner.Plan.Last; ++r) lines.push_back(planner.Plan.FormatActivityLine(r));
    return lines;
  }
};

// Activities 1, 3 and 7 and the ten from 51 to 60 make 13 rows; the empty Activity4 takes none.
// The file lists 7 ahead of 1, so the order of the rows must come from the numbers.
TEST_F(PlanFiles, ReadsActivitiesInOrderOfTheirNumbersWhateverTheEncoding) {
  // CRLF, Windows-1252, gaps, keys in any case, and more than 50 rows.
  std::string text = "[Length]\r\nHours=10\r\n[Schedule]\r\nActivity7=15 - Caf\xE9\r\nactivity1=30 07:00 Breakfast\r\n"
                     "Activity3=45 - Reading [R,]\r\nActivity4=\r\n";
  for (int n = 51; n <= 60; ++n) text += "Activity" + std::to_string(n) + "=5 - Task " + std::to_string(n) + "\r\n";
  Write(PlanFile("Morning"), text);
  planner.OpenPlan("Morning");
  EXPECT_EQ(planner.ListName, "Morning");
  EXPECT_DOUBLE_EQ(planner.Plan.Length, 10);
  EXPECT_EQ(planner.Plan.Last, 13);
  EXPECT_EQ(Lines()[0], "30 07:00 Breakfast");
  EXPECT_EQ(Lines()[1], "45 - Reading [R,]");
  // The single byte E9 is an accented e in Windows-1252 and takes the two bytes C3 A9 in UTF-8.
  EXPECT_EQ(planner.Plan.Text(pcActivity, 3), "Caf\xC3\xA9");
  EXPECT_EQ(Lines()[12], "5 - Task 60");
  EXPECT_FALSE(planner.Plan.Modified);

  // Written back in UTF-8, whole, every row.
  planner.Plan.Modified = true;
  ASSERT_TRUE(planner.SavePlanFile({}, false));
  const std::string saved = Read(PlanFile("Morning"));
  EXPECT_EQ(saved.rfind("[Length]\r\nHours=10\r\n[Schedule]\r\nActivity1=30 07:00 Breakfast\r\n", 0), 0u);
  // What came in as Activity7 goes out as Activity3, because the rows' own numbers are written.
  EXPECT_NE(saved.find("Activity3=15 - Caf\xC3\xA9\r\n"), std::string::npos);
  EXPECT_NE(saved.find("Activity13=5 - Task 60\r\n"), std::string::npos);
  // A separate plan reads the saved file, so the count cannot come from what the planner still
  // holds.
  TSchedulePlan again;
  ReadPlanFile(PlanFile("Morning"), again);
  EXPECT_EQ(again.Last, 13);
  EXPECT_TRUE(box.Shown().empty()) << testing::JoinedLines(box.Texts());
}

// The texts with brackets show where flags begin: "[chapter 2]" has no comma and is text, while
// "[x,]" looks like a flag group and survives because " [,]" follows it. A length of "abc" comes
// back as 10.
TEST_F(PlanFiles, ActivityTextsAndStartsSurviveTheLineFormat) {
  struct Case {
    const char* line;
    const char* text;  // the activity read
    bool rigid;
    const char* back;  // the line written again
  } cases[] = {
      {"30 07:00 Breakfast", "Breakfast", false, "30 07:00 Breakfast"},
      {"45 - Reading [R,]", "Reading", true, "45 - Reading [R,]"},
      {"20 - Read [chapter 2]", "Read [chapter 2]", false, "20 - Read [chapter 2]"},
      {"20 - Notes [x,] [,]", "Notes [x,]", false, "20 - Notes [x,] [,]"},
      {"abc - Walk", "Walk", false, "10 - Walk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TSchedulePlan plan;
    double previous = 0;
    // Row 2 is used because row 1 is always fixed, and the "-" of these lines would have no effect
    // there.
    plan.ParseActivityLine(c.line, 2, previous);
    EXPECT_EQ(plan.Text(pcActivity, 2), c.text);
    EXPECT_EQ(plan.Rigid(2), c.rigid);
    EXPECT_EQ(plan.FormatActivityLine(2), c.back);
  }
  // A fixed row after midnight follows the one before it.
  TSchedulePlan plan;
  double previous = 0;
  plan.ParseActivityLine("30 07:00 Up", 1, previous);
  plan.ParseActivityLine("30 01:30 Late", 2, previous);
  // 1.5 lies before the 7 of row 1, so a day is added: 1.5 + 24 = 25.5.
  EXPECT_DOUBLE_EQ(plan.Number(pcStart, 2), 25.5);
  EXPECT_DOUBLE_EQ(plan.Start, 7);
}

TEST_F(PlanFiles, TheDaysCopyResolvesRotationsAndDropsRigidFlags) {
  const TDateTime monday = EncodeDate(2026, 12, 14);
  // The seeded generator makes the random choices the same on every run.
  TSeededRandom random(7);
  TSeamGuard<IRandom> randomGuard(RandomSeam, &random);
  std::set<std::string> seen;
  // Twenty draws give both choices ample chance to appear, and comparing the whole set also rules
  // out any third result.
  for (int i = 0; i < 20; ++i) seen.insert(DailyActivityLine("60 - {#R: 20 Reading | 30 Writing}", monday));
  EXPECT_EQ(seen, (std::set<std::string>{"20 - Reading", "30 - Writing"}));
  // The day after Monday has index 1 and picks the second choice. Its 30 minutes replace the 60,
  // the start stays, and the rigid flag goes.
  EXPECT_EQ(DailyActivityLine("60 08:00 {#D: 20 Reading | 30 Writing | 40 Walk} [R,]", monday + 1), "30 08:00 Writing");
  EXPECT_EQ(DailyActivityLine("45 - Reading [R,]", monday), "45 - Reading");
  EXPECT_EQ(DailyActivityLine("60 - {#R: }", monday), "60 - {#R: }");  // no choice to make

  // Saved under today's name the plan is made concrete; under another name
  // it keeps its form.
  Write(PlanFile("Template"), "[Schedule]\r\nActivity1=30 07:00 Up\r\nActivity2=45 - Reading [R,]\r\n");
  planner.OpenPlan("Template");
  const std::string today = TPlanner::DayPlanName(clock.Now());
  // The fixture's clock stands on this date, which the names below depend on.
  EXPECT_EQ(today, "Dec 15, 2026, Tue");
  // Prepares the answer of the file dialog that SaveAs opens, so it has to come before the call.
  files.Accept(PlanFile(today));
  ASSERT_TRUE(planner.SaveAs());
  EXPECT_NE(Read(PlanFile(today)).find("Activity2=45 - Reading\r\n"), std::string::npos);
  // Saving the day's copy also changes the open plan, not just the file: row 2 has lost its rigid
  // flag.
  EXPECT_FALSE(planner.Plan.Rigid(2));
  files.Accept(PlanFile("Other"));
  ASSERT_TRUE(planner.SaveAs());
  EXPECT_EQ(files.Requests().back().Filter, "Kelvandor Schedule|*.txt|Schedule Reports|*.htm");
  // The dialog suggests the name of the plan open at that moment, which the first SaveAs changed
  // to today's.
  EXPECT_EQ(files.Requests().back().InitialName, today + ".txt");
}

TEST_F(PlanFiles, OpeningTheOpenPlanDoesNotReloadIt) {
  Write(PlanFile("A"), "[Schedule]\r\nActivity1=30 07:00 Up\r\n");
  planner.OpenPlan("A");
  // Serves as a marker: a reload would bring back "Up" from the file.
  planner.Plan.SetText(pcActivity, 1, "Changed");
  planner.OpenPlan("a");  // the same file whatever the case
  EXPECT_EQ(planner.Plan.Text(pcActivity, 1), "Changed");

  // A changed plan is saved (or not) before another opens; Cancel keeps it.
  planner.Plan.Modified = true;
  // The answer must be queued before OpenPlan asks. Cancel leaves A open with its change; the
  // later yes writes the change into A's file before B takes its place.
  box.Answer(mrCancel, "Save changes to");
  planner.OpenPlan("B");
  EXPECT_EQ(planner.ListName, "A");
  box.Answer(mrYes, "Save changes to");
  planner.OpenPlan("B");
  EXPECT_EQ(planner.ListName, "B");
  EXPECT_NE(Read(PlanFile("A")).find("Activity1=30 07:00 Changed"), std::string::npos);
}

// The year and month folders follow from the plan's name, here "2026" and "Dec" for "Dec 13, 2026,
// Sun".
TEST_F(PlanFiles, ArchivingMovesThePlanIntoTheArchiveFolderOfItsMonth) {
  const std::string name = "Dec 13, 2026, Sun";
  Write(PlanFile(name), "[Schedule]\r\nActivity1=30 07:00 Up\r\n");
  planner.FillPlanList();
  planner.OpenPlan(name);
  box.Answer(mrYes, "Move the current schedule to the archive?");
  planner.Run(TPlanCommand::Archive);
  const fs::path archived = fs::path(TPlanner::PlansFolder()) / "archive" / "2026" / "Dec" / (name + ".txt");
  EXPECT_TRUE(fs::exists(archived));
  // The plan is moved, not copied, and the planner is left with the list name "noname".
  EXPECT_FALSE(fs::exists(PlanFile(name)));
  ASSERT_FALSE(box.Informations().empty());
  EXPECT_EQ(box.Informations().back(), "Schedule saved in file:\r\n" + archived.string());
  EXPECT_EQ(planner.ListName, "noname");

  // A name that would lead out of the archive gets the backup folder.
  Write(PlanFile("../x, 20.. evil"), "[Schedule]\r\nActivity1=30 07:00 Up\r\n");
  planner.OpenPlan(PlanFile("../x, 20.. evil"));
  box.Answer(mrYes, "Move the current schedule to the archive?");
  planner.Run(TPlanCommand::Archive);
  // Backup replaces both the year and the month folder, and the file keeps just the last part of
  // its path.
  EXPECT_TRUE(fs::exists(fs::path(TPlanner::PlansFolder()) / "archive" / "Backup" / "Backup" / "x, 20.. evil.txt"));
}

}  // namespace
}  // namespace kv
