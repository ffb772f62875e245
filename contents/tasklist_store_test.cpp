/*
 * Checks the arithmetic behind task priorities and the way a tasklist keeps its tasks on disk.
 * Tasks are added through AddTask and then looked at from several sides: the list's own answers,
 * the raw bytes of the .dat records and the positions in the .ptr order file. A task is known by
 * its position in .dat, which does not change when tasks are sorted or others are deleted; sorting
 * only rearranges the queue of positions. New tasks join the end of that queue, so tests that need
 * priority order call SortByPriority first.
 */
#include "contents/tasklist_store.h"

#include <cmath>

#include "contents/tasklist_fixture.h"
#include "scheduling/task_priority.h"

namespace kv {
namespace {

using TasklistStore = testing::TasklistFixture;

// Priority is value divided by time once both are limited: 1 / 0.001 becomes 1 / (1/60) = 60. The
// sort key is the priority times 1000, rounded, so 2/3 gives 667; -1e9 would give -1e12, beyond 32
// bits, and stops at -2000000000.
TEST(TaskPriority, ValueTimeAndLimitsGivePriorityAndSortKey) {
  struct Case {
    double value, time;
    double priority;
    int32_t key;
  };
  const Case cases[] = {
      {10, 2, 5, 5000},
      {0, 3, 600000, 600000000},    // value 0: the top
      {1, 0.001, 60, 60000},        // time counts as 1/60
      {20000, 1, 10000, 10000000},  // value counts as 10000
      {10000, 0.001, 600000, 600000000},
      {1, 3, 1.0 / 3, 333},  // rounded to the nearest
      {2, 3, 2.0 / 3, 667},
      {-1e9, 1, -1e9, -2000000000},  // limited
  };
  for (const Case& c : cases) {
    TTaskRecord r{};
    r.Value = c.value;
    r.Time = c.time;
    const TTaskFigures f = TaskFigures(r);
    EXPECT_NEAR(f.Priority, c.priority, 1e-9) << c.value << "/" << c.time;
    EXPECT_EQ(TaskSortKey(f.Priority), c.key) << c.value << "/" << c.time;
  }
  // NaN compares false with every number, so an ordinary range check would let it pass into an
  // integer conversion with no defined result. The key has to be the lower limit instead.
  EXPECT_EQ(TaskSortKey(NAN), -2000000000) << "a damaged record sorts last";
}

TEST_F(TasklistStore, RecordsAndOrderAreWrittenFieldByField) {
  // The clock is set before the tasks are added because the date added, checked below at offset 8,
  // is taken from it.
  s.Clock.Set(45000.5);
  const int32_t a = AddTask("Call the bank", 10, 2);
  const int32_t b = AddTask("Water plants", 0, 1);
  TTaskRecord r{};
  List()->ReadTask(a, r);
  r.Deadline = 45010;
  r.HalfTime = 45005;
  r.DeadlineType = dtStandard;
  List()->WriteTask(a, r);
  List()->SortByPriority();

  const std::string base = List()->Base();
  const std::string dat = Bytes(base + ".dat");
  // The 57 bytes are two 4-byte integers, five doubles, one type byte at 48 and a last double at
  // 49. There is no padding after the byte, so adding, widening or aligning a field breaks the
  // existing files.
  ASSERT_EQ(dat.size(), 2u * 57);
  TTaskRecord read{};
  List()->ReadTask(a, read);
  EXPECT_EQ(At<int32_t>(dat, 0), read.Element);
  // The unary plus hands the macro a copy, so no reference is bound to the record's own field.
  EXPECT_NE(+read.Element, 0);
  EXPECT_EQ(At<int32_t>(dat, 4), List()->GetDescriptionMember(a));
  EXPECT_EQ(At<double>(dat, 8), 45000.5) << "date added";
  EXPECT_EQ(At<double>(dat, 16), 0.0) << "reserved";
  EXPECT_EQ(At<double>(dat, 24), 10.0);
  EXPECT_EQ(At<double>(dat, 32), 2.0);
  EXPECT_EQ(At<double>(dat, 40), 45010.0);
  EXPECT_EQ(At<uint8_t>(dat, 48), dtStandard);
  EXPECT_EQ(At<double>(dat, 49), 45005.0);
  EXPECT_EQ(At<double>(dat, 57 + 24), 0.0) << "the second record starts at 57";

  // The value-0 task comes first: positions b, a as raw 32-bit integers.
  const std::string ptr = Bytes(base + ".ptr");
  ASSERT_EQ(ptr.size(), 8u);
  EXPECT_EQ(At<int32_t>(ptr, 0), b);
  EXPECT_EQ(At<int32_t>(ptr, 4), a);
  EXPECT_EQ(List()->GetTaskDescription(a), "Call the bank");

  // A new tasklist object on the same files sees the same tasks.
  db.Tasklist.reset();
  // The first tasklist object is dropped before this one opens the same base, so what it reports
  // comes from the files.
  TTasklist again(base);
  EXPECT_EQ(again.TaskCount(), 2);
  EXPECT_EQ(again.PriorityQueue().GetItem(1), b);
  EXPECT_EQ(again.GetTaskDescription(a), "Call the bank");
}

TEST_F(TasklistStore, NewTasksWaitAtTheEndUntilSortedAndDeletingKeepsTheRecord) {
  const int32_t low = AddTask("low", 1, 1);
  const int32_t top = AddTask("top", 0, 1);
  const int32_t mid = AddTask("mid", 6, 2);
  // The priorities here are 1, 600000 (value 0) and 6 / 2 = 3, yet the order is still that of
  // adding.
  EXPECT_EQ(Order(), (std::vector<int32_t>{low, top, mid}));
  List()->SortByPriority();
  EXPECT_EQ(Order(), (std::vector<int32_t>{top, mid, low}));
  EXPECT_EQ(List()->TopTaskElement(), List()->GetTaskElement(top));

  const int32_t member = List()->GetDescriptionMember(mid);
  const int32_t element = List()->GetTaskElement(mid);
  // The count is taken before the deletion, so the later check holds however many users the text
  // has.
  const int32_t usesBefore = db.Registries.TextRegistry->GetUseCount(member);
  List()->DeleteTask(mid);
  // The record is kept so that the positions of the other tasks stay valid; only the order file
  // shrinks, from 12 bytes to 8.
  EXPECT_EQ(Bytes(List()->Base() + ".dat").size(), 3u * 57) << "the record stays";
  EXPECT_EQ(Order(), (std::vector<int32_t>{top, low}));
  const std::string ptr = Bytes(List()->Base() + ".ptr");
  ASSERT_EQ(ptr.size(), 8u) << "the order file lost the position";
  EXPECT_EQ(At<int32_t>(ptr, 4), low);
  TTaskRecord r{};
  List()->ReadTask(mid, r);
  // Zeros in both fields mark the emptied slot, which IsTaskValid must then refuse.
  EXPECT_EQ(+r.Element, 0);
  EXPECT_EQ(+r.Description, 0);
  EXPECT_EQ(db.Registries.TextRegistry->GetUseCount(member), usesBefore - 1) << "element " << element;
  EXPECT_FALSE(List()->IsTaskValid(mid));
}

// Each row starts from the record the row before it left, so rows cannot be reordered freely. The
// task begins at 10 / 2 = 5; asking for priority 10 keeps the time of 2 and raises the value to
// 20.
TEST_F(TasklistStore, TypedNumbersChangeValueTimeAndPriority) {
  const int32_t p = AddTask("Write report", 10, 2);
  struct Case {
    const char* what;
    bool (TTasklist::*set)(int32_t, const std::string&);
    std::string text;
    bool written;
    double value, time;
  };
  const Case cases[] = {
      {"priority 5 -> 10 doubles the value", &TTasklist::SetTaskPriority, "10", true, 20, 2},
      {"the same priority writes nothing", &TTasklist::SetTaskPriority, "10", false, 20, 2},
      {"a comma stands for the point", &TTasklist::SetTaskValue, "4,5", true, 4.5, 2},
      {"unreadable text changes nothing", &TTasklist::SetTaskValue, "four", false, 4.5, 2},
      {"time", &TTasklist::SetTaskTime, "0.5", true, 4.5, 0.5},
      {"the same time writes nothing", &TTasklist::SetTaskTime, "0.5", false, 4.5, 0.5},
      {"value", &TTasklist::SetTaskValue, "10", true, 10, 0.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((List()->*c.set)(p, c.text), c.written) << c.what;
    TTaskRecord r{};
    List()->ReadTask(p, r);
    EXPECT_DOUBLE_EQ(+r.Value, c.value) << c.what;
    EXPECT_DOUBLE_EQ(+r.Time, c.time) << c.what;
  }
  ASSERT_TRUE(List()->SetTaskTime(p, "1"));
  // With the time at 1, priority 4 brings the value down from 10 to 4.
  ASSERT_TRUE(List()->SetTaskPriority(p, "4"));
  EXPECT_DOUBLE_EQ(List()->TaskPriority(p), 4);
  EXPECT_NEAR(db.GetOrdinal(List()->GetTaskElement(p)), 4, 1e-6) << "the element's ordinal follows the priority";
}

TEST_F(TasklistStore, PriorityPositionBisectsTheSortedOrder) {
  EXPECT_EQ(List()->PriorityPosition(50), 1) << "empty list";
  AddTask("a", 100, 1);
  AddTask("b", 50, 1);
  List()->SortByPriority();
  EXPECT_EQ(List()->PriorityPosition(70), 1) << "two tasks: no step";
  AddTask("c", 20, 1);
  AddTask("d", 10, 1);
  AddTask("e", 5, 1);
  List()->SortByPriority();  // 100 50 20 10 5
  // 30: mid 3 (20) -> hi 3; mid 2 (50) -> lo 2.  7: mid 3 -> lo 3; mid 4 (10) -> lo 4.
  struct Case {
    double priority;
    int32_t position;
  };
  // The expected numbers are the last middle position tried. 1000 tries 3, then 2, and gives 2
  // although it outranks the 100 at position 1. An equal priority goes on towards the front: 20
  // meets itself at 3 and also ends at 2.
  for (const Case c : {Case{30, 2}, Case{7, 4}, Case{1000, 2}, Case{1, 4}, Case{20, 2}})
    EXPECT_EQ(List()->PriorityPosition(c.priority), c.position) << c.priority;
}

TEST_F(TasklistStore, TasklistNamesMapToFilesInsideTheTasksFolder) {
  // The folder is noted from the fixture's own list, before the loop makes other lists current.
  const std::filesystem::path tasks = std::filesystem::path(List()->Base()).parent_path();
  for (const std::string name : {"../../escape", "a/b\\c", ".hidden", "Shopping"}) {
    db.CreateTasklist(name);
    ASSERT_NE(List(), nullptr) << name;
    EXPECT_EQ(std::filesystem::path(List()->Base()).parent_path(), tasks) << name;
    EXPECT_TRUE(std::filesystem::exists(List()->Base() + ".dat")) << name;
    EXPECT_EQ(List()->FileName().find_first_of("/\\"), std::string::npos) << name;
  }
  EXPECT_EQ(List()->FileName(), "Shopping");
}

TEST_F(TasklistStore, BadPositionsAreReportedAndChangeNothing) {
  AddTask("only", 1, 1);
  // Messages from the setup are cleared so that the three bad calls below account for the three
  // errors expected.
  s.Box.Clear();
  TTaskRecord r{};
  List()->ReadTask(0, r);
  List()->ReadTask(5, r);
  EXPECT_EQ(List()->GetDescriptionMember(5), 0);
  const auto errors = s.Box.Errors();
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], "Cannot access task at position #0");
  // The size in this message counts records, not bytes: 1 for a file of 57 bytes.
  EXPECT_EQ(errors[1], "Task position beyond the end of taskinfo file\r\nPosition: #5\r\nFile size: 1");
  EXPECT_EQ(Bytes(List()->Base() + ".dat").size(), 57u);
}

TEST_F(TasklistStore, VerifyDeletesTheTaskWhoseElementNamesAnotherPosition) {
  std::vector<int32_t> tasks;
  for (int i = 1; i <= 9; ++i) tasks.push_back(AddTask("task " + std::to_string(i), i, 1));
  // The steps below use literal positions 3, 7 and 9, which is right only while positions are
  // given out from 1 in order of adding.
  ASSERT_EQ(tasks[6], 7);
  // Record 7 names the element of task 9, whose own data give position 9.
  TTaskRecord r7{};
  List()->ReadTask(7, r7);
  const int32_t lost = r7.Element;
  // Records 7 and 9 now name the same element, so deleting task 7 must leave task 9 untouched.
  r7.Element = List()->GetTaskElement(9);
  List()->WriteTask(7, r7);
  // Task 3's element is marked deleted in its record alone, as damage
  // leaves it (a deletion lets its task go with it).
  const int32_t gone = List()->GetTaskElement(3);
  TItemInfo info = db.ReadItemInfo(gone);
  info.Status = esDeleted;
  db.WriteItemInfo(gone, info);
  s.Box.Clear();

  List()->Verify();
  EXPECT_FALSE(List()->PriorityQueue().Contains(7));
  EXPECT_FALSE(List()->IsTaskValid(7));
  EXPECT_TRUE(List()->IsTaskValid(9));
  EXPECT_TRUE(List()->PriorityQueue().Contains(9));
  EXPECT_TRUE(List()->PriorityQueue().Contains(3)) << "a missing element is reported only";
  // One of the nine tasks goes: 7 is deleted, while 3 stays because its missing element is only
  // reported.
  EXPECT_EQ(List()->TaskCount(), 8);
  EXPECT_NE(lost, 0);
  std::string folder;
  ASSERT_TRUE(db.GetReportsFolder(folder));
  const std::string report = Bytes(folder + "/taskrecov.txt");
  EXPECT_NE(report.find("Task position mismatch:"), std::string::npos) << report;
  EXPECT_NE(report.find("Position in element data: 9"), std::string::npos) << report;
  EXPECT_NE(report.find("Tasklist element does not exist"), std::string::npos) << report;
  EXPECT_NE(report.find("Deleting mismatched Task at Pos=7"), std::string::npos) << report;
}

}  // namespace
}  // namespace kv
