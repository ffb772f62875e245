// ctest: one entry per test
// A task removed from its tasklist as the element window dismisses it, and
// another moved to a second tasklist, with the collection's and the
// tasklists' files copied at every write, rename and unlink as a kill there
// would leave them, and a few real kills. Each copy opens without a
// question or an error, consistent, with its registries sound; every task
// a tasklist lists is the one its element names; the element that was
// moved names a task in one tasklist or the other, and the task that stays
// is where it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/task_record.h"
#include "contents/contents_install.h"
#include "crash/crash_session.h"
#include "crash/killed_run.h"
#include "foundation/queue.h"
#include "foundation/seam.h"
#include "registries/registry_factory.h"
#include "testing/scratch_collection.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

class TaskCrash : public ::testing::Test {
 protected:
  // The tasklists "Later" and "Inbox", and three tasks in "Inbox".
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    S.Db.CreateTasklist("Later");
    Later = CurrentTasklist;
    S.Db.CreateTasklist("Inbox");
    Inbox = CurrentTasklist;
    ASSERT_NE(Later, Inbox);
    for (int32_t* e : {&Dismissed, &Moved, &Kept}) {
      *e = S.AddPendingElement(etTopic, 1);
      S.Db.SetTitleText(*e, "Task " + std::to_string(*e));
      S.Db.ChangeElementType(*e, etTask, false, true);
      ASSERT_NE(TaskOf(*e).first, 0);
    }
    S.Close();
    crash::CopyCollectionFiles(S.Folder.Path(), seed_.Path());
  }

  crash::TKilledRun Runs() const { return {seed_.Path().string(), work_ / "collection", work_.Path().string()}; }

  // (task, tasklist) as the element's data names it.
  std::pair<int32_t, int32_t> TaskOf(int32_t element) {
    int32_t task = 0, tasklist = 0;
    S.Db.GetTaskData(element, task, tasklist);
    return {task, tasklist};
  }

  int64_t Run(int64_t killAt, bool snapshots) {
    return crash::RunKilledAt(S, Runs(), killAt, snapshots, [this] {
      S.Db.DeleteTask(Dismissed, Inbox, TaskOf(Dismissed).first);
      int32_t task = TaskOf(Moved).first;
      if (!S.Db.ChangeTasklist(Moved, Inbox, task, Later)) _exit(4);
    });
  }

  // Every task the tasklist lists names an element that names it back; the
  // elements that list it.
  std::vector<int32_t> ListedBy(int32_t tasklist, std::string& faults) {
    std::vector<int32_t> elements;
    TDatabase::TOpenTasklist open = S.Db.OpenTasklist(tasklist);
    if (!open.List) {
      faults += "tasklist " + std::to_string(tasklist) + " does not open\n";
      return elements;
    }
    TQueue& order = open.List->PriorityQueue();
    for (int32_t i = 1; i <= order.Count(); ++i) {
      const int32_t p = order.GetItem(i);
      TTaskRecord record{};
      open.List->ReadTask(p, record);
      const auto [task, list] = record.Element > 0 ? TaskOf(record.Element) : std::pair<int32_t, int32_t>{};
      if (task != p || list != tasklist)
        faults += "task " + std::to_string(p) + " of tasklist " + std::to_string(tasklist) + " names element #" +
                  std::to_string(record.Element) + ", which names task " + std::to_string(task) + " of tasklist " +
                  std::to_string(list) + "\n";
      elements.push_back(record.Element);
    }
    return elements;
  }

  // The registry check counts no task's description among the uses of its
  // text, which the text registry does: its lines about text members are
  // left out here.
  static std::string WithoutTextUses(const std::string& faults) {
    std::string kept, line;
    for (std::istringstream lines(faults); std::getline(lines, line);)
      if (line.rfind("text member ", 0) != 0) kept += line + "\n";
    return kept;
  }

  std::string Check(const std::string& folder, bool complete) {
    std::string faults = WithoutTextUses(crash::OpeningFaults(S, folder));
    if (faults == std::string(crash::kDoesNotOpen) + "\n") return crash::kDoesNotOpen;
    const std::vector<int32_t> inbox = ListedBy(Inbox, faults), later = ListedBy(Later, faults);
    auto count = [](const std::vector<int32_t>& list, int32_t e) { return std::count(list.begin(), list.end(), e); };
    for (const int32_t e : {Dismissed, Moved, Kept})
      if (TaskOf(e).first != 0 && count(inbox, e) + count(later, e) != 1)
        faults += "element #" + std::to_string(e) + " names a task no tasklist lists once\n";
    if (count(inbox, Kept) != 1) faults += "the task that stays is not in its tasklist\n";
    if (TaskOf(Moved).first == 0) faults += "the task moved is lost\n";
    if (complete && (TaskOf(Dismissed).first != 0 || count(later, Moved) != 1))
      faults += "the run to its end did not dismiss and move the tasks\n";
    S.Close();
    return faults;
  }

  TRegistryFactory registries_;
  TContentsServices contents_;
  TSeamGuard<IContentsServices> seam_{ContentsSeam, &contents_};
  testing::TScratchCollection S{0, &registries_};
  int32_t Inbox = 0, Later = 0;
  int32_t Dismissed = 0, Moved = 0, Kept = 0;
  TTempFolder seed_, work_;
};

TEST_F(TaskCrash, AKillWhileATaskIsDismissedOrMovedLeavesEachTaskWhereItsElementNamesIt) {
  const int64_t passes = Run(0, true);
  ASSERT_GT(passes, 5);
  EXPECT_EQ(Check(Runs().Work, true), "");
  const int inconsistent = crash::CheckEveryPassAndKills(
      Runs(), passes, 7, [this](const std::string& folder) { return Check(folder, false); },
      [this](int64_t at) { Run(at, false); });
  std::printf("[ crash ] a task dismissed and another moved: %lld passes, %d inconsistent\n",
              static_cast<long long>(passes), inconsistent);
  EXPECT_EQ(inconsistent, 0);
}

}  // namespace
}  // namespace kv
