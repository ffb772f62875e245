// Element text that names a tasklist, read as an imported or pasted element
// is: the element becomes a task of that tasklist, found by name or added.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "collection/element_text.h"
#include "collection/registry_services.h"
#include "contents/tasklist_fixture.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Feeds element text through LoadFromList, the way the parameters of an element are read, and
// looks up the outcome in the tasklist registry.
class TasklistIntegration : public testing::TasklistFixture {
 protected:
  // The element's parameters read from element text naming the tasklist.
  TElementParameters Read(int32_t element, const std::string& tasklist, const std::string& task) {
    TComponentData d(&db.View());
    d.ParentElement = element;
    std::vector<std::string> lines{"TasklistName=" + tasklist, "TaskName=" + task, "TaskValue=20", "TaskTime=0.5",
                                   "ComponentNo=0"};
    TElementTextSource source;
    LoadFromList(db, d, lines, false, false, source);
    return d.Parameters;
  }
  // The registry position of the named tasklist, or 0 when there is none.
  int32_t TasklistMember(const std::string& name) {
    int32_t position = 0;
    return db.Registries.TasklistRegistry->FindMember(name, position) ? position : 0;
  }
  std::vector<int32_t> Users(int32_t tasklist) {
    std::vector<int32_t> users;
    db.Registries.TasklistRegistry->GetNoOfUser(tasklist, users, false);
    return users;
  }
};

TEST_F(TasklistIntegration, TheNamedTasklistIsFoundOrAddedAndGetsTheElementAsATask) {
  // Remembered now, because each integration makes the named tasklist the current one.
  const int32_t tasks = CurrentTasklist;
  struct Case {
    const char* Tasklist;
    bool Added;
  };
  const Case cases[] = {{"Tasks", false}, {"Errands", true}};
  for (const Case& c : cases) {
    // The count before and after tells a tasklist that was found from one that was added under the
    // same name.
    const int32_t before = db.Registries.TasklistRegistry->CountMemberRecords();
    const int32_t e = s.AddElement(etTask, 1, "Imported");
    const TElementParameters p = Read(e, c.Tasklist, "Buy stamps");
    EXPECT_EQ(db.Registries.TasklistRegistry->CountMemberRecords(), before + (c.Added ? 1 : 0)) << c.Tasklist;
    const int32_t member = TasklistMember(c.Tasklist);
    ASSERT_NE(member, 0) << c.Tasklist;
    EXPECT_EQ(+p.Tasklist, member) << c.Tasklist;
    // Integration leaves the named tasklist current, which is why List() below reads the right
    // records.
    EXPECT_EQ(CurrentTasklist, member) << c.Tasklist;
    ASSERT_NE(+p.Task, 0) << c.Tasklist;
    TTaskRecord r{};
    List()->ReadTask(p.Task, r);
    EXPECT_EQ(+r.Element, e);
    EXPECT_EQ(+r.Value, 20);
    EXPECT_EQ(+r.Time, 0.5);
    EXPECT_EQ(List()->GetTaskDescription(p.Task), "Buy stamps");
    EXPECT_TRUE(List()->PriorityQueue().Contains(p.Task));
    const std::vector<int32_t> users = Users(member);
    // The element must also be a user of the tasklist member, a link made separately from the task
    // record.
    EXPECT_NE(std::find(users.begin(), users.end(), e), users.end()) << c.Tasklist;
    if (member != tasks) {
      EXPECT_TRUE(fs::exists(fs::path(s.Db.CollectionPath) / "tasks" / (std::string(c.Tasklist) + ".dat")));
    }
  }
  // IntegrateTask catches its exceptions and returns 0 after a message, so a failure inside it
  // would show up here.
  EXPECT_TRUE(s.Box.Errors().empty()) << testing::JoinedLines(s.Box.Errors());
}

TEST_F(TasklistIntegration, WithoutATasklistNameNothingIsIntegrated) {
  const int32_t e = s.AddElement(etTopic, 1, "Plain");
  const int32_t before = db.Registries.TasklistRegistry->CountMemberRecords();
  const TElementParameters p = Read(e, "", "Nothing");
  EXPECT_EQ(+p.Task, 0);
  EXPECT_EQ(+p.Tasklist, 0);
  EXPECT_EQ(db.Registries.TasklistRegistry->CountMemberRecords(), before);
  // Starts at 7 so that the 0 expected below proves the call resets it even when it has nothing to
  // do.
  int32_t member = 7;
  EXPECT_EQ(contents.IntegrateTask(e, "", "Nothing", member, 1, 1), 0);
  EXPECT_EQ(member, 0);
}

// A tasklist name from outside is a member name, not a path: its files stay
// in the collection's tasks folder.
TEST_F(TasklistIntegration, AnImportedTasklistNameKeepsItsFilesInTheTasksFolder) {
  // Taken as a path from the tasks folder, this name would climb two levels and leave the
  // collection.
  const int32_t e = s.AddElement(etTask, 1, "Imported");
  const TElementParameters p = Read(e, "../../Escape", "Climb out");
  ASSERT_NE(+p.Task, 0);
  auto* list = dynamic_cast<TTasklist*>(db.Tasklist.get());
  ASSERT_NE(list, nullptr);
  // Both sides are brought to canonical form, so ".." steps and links cannot make different
  // folders look alike. The weak form also accepts a path that does not exist, which the base,
  // having no extension, may not.
  const fs::path folder = fs::weakly_canonical(fs::path(s.Db.CollectionPath) / "tasks");
  EXPECT_EQ(fs::weakly_canonical(fs::path(list->Base())).parent_path(), folder) << list->Base();
  // This is where the data file would be if the name had been followed as a path.
  EXPECT_FALSE(fs::exists(fs::path(s.Db.CollectionPath).parent_path().parent_path() / "Escape.dat"));
}

}  // namespace
}  // namespace kv
