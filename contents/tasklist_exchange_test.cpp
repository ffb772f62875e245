/*
 * Checks how tasks travel as text, as an HTML page and between tasklists. Tasks enter through the
 * fixture's AddTask, are written to real files in the scratch folder, and are then compared as raw
 * bytes or imported again and compared record by record. The dialogs are answered beforehand
 * through the scratch collection's Box, which also collects the error messages the tests look at.
 * List() follows the current tasklist, so the transfer test switches lists before it looks at each
 * side.
 */
#include "contents/tasklist_exchange.h"

#include "contents/tasklist_fixture.h"
#include "scheduling/task_priority.h"

namespace kv {
namespace {

using TasklistExchange = testing::TasklistFixture;

// The first token, the priority, is dropped even when the line is rated: the parts kept are value,
// time and description. A line that fails the number test in its second or third token is kept
// whole, so free text that happens to start with a digit loses nothing.
TEST(TaskLine, TokensGiveValueTimeAndDescription) {
  struct Case {
    std::string line;
    std::string description;
    bool rated;
    double value, time;
  };
  // In "7 30 40" nothing follows the time, so the description is picked from the tokens: 30 and 40
  // both have two characters and the earlier wins, which makes 30 both value and description. "1
  // nan inf x" stays whole because only finite numbers count.
  const Case cases[] = {
      {"         5.000       10.0       2.00    Call the bank", "Call the bank", true, 10, 2},
      {"1 2,5 0,25 Pay  rent  ", "Pay  rent", true, 2.5, 0.25},  // a comma for the point
      {"x 3 4", "x", true, 3, 4},                                  // no rest: the longest token, first wins
      {"7 30 40", "30", true, 30, 40},
      {"Call the bank", "Call the bank", false, 1, 1},  // free text is one task
      {"2 three 4 Buy milk", "2 three 4 Buy milk", false, 1, 1},
      {"2 3 four Buy milk", "2 3 four Buy milk", false, 1, 1},
      {"p 'a b' 3 rest", "p 'a b' 3 rest", false, 1, 1},  // a quoted token is not a number
      {"  lone  ", "lone", false, 1, 1},
      {"1 nan inf x", "1 nan inf x", false, 1, 1},
  };
  for (const Case& c : cases) {
    const TTaskLine t = ParseTaskLine(c.line);
    EXPECT_EQ(t.Description, c.description) << c.line;
    EXPECT_EQ(t.Rated, c.rated) << c.line;
    EXPECT_DOUBLE_EQ(t.Value, c.value) << c.line;
    EXPECT_DOUBLE_EQ(t.Time, c.time) << c.line;
  }
  // The three numbers carry three, one and two decimals, and four spaces set off the description.
  EXPECT_EQ(TaskTextLine(5, 10, 2, "Call"), "         5.000       10.0       2.00    Call");
}

// The text holds fewer digits than the records, yet each record must come back exactly. A time of
// 1/3 is written as 0.33, and an import that simply stored 0.33 would fail here.
TEST_F(TasklistExchange, ExportThenImportGivesBackEveryTask) {
  struct Task {
    std::string description;
    double value, time, deadline, halfTime;
    uint8_t type;
  };
  const Task tasks[] = {
      {"Call the bank", 10, 2, 0, 0, dtNone},
      {"Renew passport", 4.55, 1.0 / 3, 45400, 45390, dtStandard},  // more digits than the text shows
      {"Top", 0, 1, 0, 0, dtNone},
      {"Huge", 20000, 0.001, 0, 0, dtNone},  // the text shows 10000 and 0.02
      {"Later", 3, 5, 45300, 45320, dtPostDecline},
  };
  std::vector<int32_t> positions;
  for (const Task& t : tasks) {
    const int32_t p = AddTask(t.description, t.value, t.time);
    // AddTask sets value and time alone, so the type and both dates are stored by this second
    // change.
    List()->ModifyTask(p, {t.type, t.value, t.time, t.deadline, t.halfTime});
    positions.push_back(p);
  }
  List()->SortByPriority();
  const std::string file = (s.Folder.Path() / "tasks.txt").string();
  ASSERT_TRUE(ExportTasklist(*List(), file, false));
  const std::string text = Bytes(file);
  EXPECT_NE(text.find("    Call the bank\r\n"), std::string::npos) << text;
  // Value 20000 and time 0.001 are shown at the limits the priority uses, while the record keeps
  // its own numbers, as the loop below confirms.
  EXPECT_NE(text.find("    10000.0       0.02    Huge"), std::string::npos) << text;

  TImportCounts counts;
  ASSERT_TRUE(ImportTaskText(*List(), (s.Folder.Path() / "tasks").string(), counts)) << "found with .txt";
  EXPECT_EQ(counts.Processed, 5);
  // Every line matches a task by its description, so the import adds none.
  EXPECT_EQ(counts.NewTasks, 0);
  EXPECT_EQ(List()->TaskCount(), 5);
  for (size_t i = 0; i < positions.size(); ++i) {
    TTaskRecord r{};
    List()->ReadTask(positions[i], r);
    // The unary plus turns the packed field into a plain value; the macro takes its arguments by
    // reference, which a packed field cannot give.
    EXPECT_EQ(+r.Value, tasks[i].value) << tasks[i].description;
    EXPECT_EQ(+r.Time, tasks[i].time) << tasks[i].description;
    EXPECT_EQ(+r.Deadline, tasks[i].deadline) << tasks[i].description;
    EXPECT_EQ(+r.HalfTime, tasks[i].halfTime) << tasks[i].description;
    EXPECT_EQ(+r.DeadlineType, tasks[i].type) << tasks[i].description;
  }
}

TEST_F(TasklistExchange, ImportAddsNewTasksAndUpdatesKnownOnes) {
  const int32_t known = AddTask("Call the bank", 10, 2);
  const std::string file = (s.Folder.Path() / "in.txt").string();
  // Four lines: a known task with new numbers, a blank one, a new task with a decimal comma, and
  // free text without numbers.
  std::ofstream(file, std::ios::binary) << "0 7 1    Call the bank\r\n\r\n"
                                           "0 3 0,5    Buy milk\r\n"
                                           "Fix the <b>door</b> & gate\r\n";
  TImportCounts counts;
  ASSERT_TRUE(ImportTaskText(*List(), file, counts));
  // The blank line counts as processed but makes no task, hence four lines and two new tasks.
  EXPECT_EQ(counts.Processed, 4);
  EXPECT_EQ(counts.NewTasks, 2);
  TTaskRecord r{};
  List()->ReadTask(known, r);
  EXPECT_EQ(+r.Value, 7);
  EXPECT_EQ(+r.Time, 1);
  ASSERT_EQ(List()->TaskCount(), 3);
  // The priorities are 7/1 = 7, 3/0.5 = 6 and 1/1 = 1, so the new tasks stand second and third in
  // the order.
  const int32_t milk = List()->PriorityQueue().GetItem(2);
  EXPECT_EQ(List()->GetTaskDescription(milk), "Buy milk");
  List()->ReadTask(milk, r);
  EXPECT_EQ(+r.Value, 3);
  EXPECT_EQ(+r.Time, 0.5);
  const int32_t door = List()->PriorityQueue().GetItem(3);
  EXPECT_EQ(List()->GetTaskDescription(door), "Fix the <b>door</b> & gate");
  int32_t task = 0, tasklist = 0;
  db.GetTaskData(List()->GetTaskElement(door), task, tasklist);
  EXPECT_EQ(task, door) << "the new element knows its task";
  EXPECT_EQ(tasklist, CurrentTasklist);
  // A new task is dismissed, as the element window's are: a pending one
  // would stand outside the pending queue.
  for (const int32_t added : {milk, door}) EXPECT_EQ(db.GetStatus(List()->GetTaskElement(added)), esDismissed);

  // Cleared so that the single error counted below can come from the missing file alone.
  s.Box.Clear();
  EXPECT_FALSE(ImportTaskText(*List(), (s.Folder.Path() / "missing").string(), counts));
  ASSERT_EQ(s.Box.Errors().size(), 1u);
  // Searching backwards from position 0 can match at the start alone, so this tests the beginning
  // of the message and leaves the path after it open.
  EXPECT_EQ(s.Box.Errors()[0].rfind("File not found: \r\n", 0), 0u);
}

TEST_F(TasklistExchange, HtmlPageEscapesEveryTextAndTheOptionDecidesTheDetail) {
  // A tasklist name and a description that would break the page's markup.
  db.CreateTasklist("A&B \"<i>\"");
  AddTask("Fix <script> & \"quote\"", 10, 4);
  const std::string file = (s.Folder.Path() / "page.htm").string();
  // The answer is queued before the export, because the export asks for its detail while it runs.
  s.Box.Choose("F");
  ASSERT_TRUE(ExportTasklist(*List(), file, true));
  const std::string page = Bytes(file);
  EXPECT_NE(page.find("charset=utf-8"), std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos) << page;
  EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
  // 10 / 4 gives the 2.50. In a description the angle brackets become square ones, whereas the
  // title below keeps them as entities.
  EXPECT_NE(page.find("<li><b><font size=\"4\" color=\"#FF00FF\">10.0</font>/<font size=\"4\" color=\"#0000FF\">"
                      "4.00</font>=</b><b><font size=\"4\" color=\"#FF0000\">2.50</b></font> - "
                      "Fix [script] &amp; &quot;quote&quot;</li>\r\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("(1 tasks)"), std::string::npos);
  EXPECT_NE(page.find("<title>Kelvandor Tasklist: A&amp;B &quot;&lt;i&gt;&quot;</title>"), std::string::npos) << page;

  s.Box.Choose("D");
  ASSERT_TRUE(ExportTasklist(*List(), file, true));
  EXPECT_NE(Bytes(file).find("<li>Fix [script] &amp; &quot;quote&quot;</li>"), std::string::npos);
  s.Box.Choose("");
  EXPECT_FALSE(ExportTasklist(*List(), file, true));
  // The page written with "D" stood in this file before, so an empty result shows that its old
  // contents are gone too.
  EXPECT_EQ(Bytes(file), "") << "cancelled options leave an empty file";
}

// Three tasks, one of them a stranger: all three leave the source order, but two arrive in the
// target.
TEST_F(TasklistExchange, TransferMovesEveryTaskAndReportsStrangers) {
  const int32_t source = CurrentTasklist;
  const int32_t a = AddTask("one", 1, 1);
  const int32_t b = AddTask("two", 2, 1);
  AddTask("three", 3, 1);
  // Task b's element says it is task a.
  TTaskRecord rb{};
  List()->ReadTask(b, rb);
  // Element a still names task a as its own, so record b now points to an element that belongs to
  // another task.
  rb.Element = List()->GetTaskElement(a);
  List()->WriteTask(b, rb);
  db.CreateTasklist("Target");
  const int32_t target = CurrentTasklist;
  int32_t back = source;
  // Creating "Target" made it current, and the transfer needs the source to be the current
  // tasklist.
  db.SetCurrentTasklist(back, false);

  TransferAllTasks(source, target);
  EXPECT_EQ(CurrentTasklist, source);
  EXPECT_EQ(List()->TaskCount(), 0);
  TTaskRecord r{};
  List()->ReadTask(b, r);
  // The stranger leaves the order, but its record is not cleared as a deleted task's would be.
  EXPECT_NE(+r.Element, 0) << "the stranger keeps its record";
  int32_t other = target;
  db.SetCurrentTasklist(other, false);
  EXPECT_EQ(List()->TaskCount(), 2);
  std::string folder;
  ASSERT_TRUE(db.GetReportsFolder(folder));
  EXPECT_NE(Bytes(folder + "/Merging tasklists.txt").find("Error! Wrong element associated with the task!"),
            std::string::npos);
}

}  // namespace
}  // namespace kv
