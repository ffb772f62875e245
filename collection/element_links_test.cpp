// Ties of elements to tasks, categories and templates over a scratch
// collection with registries and tasklists in memory: type changes with
// their tasks, moving tasks between tasklists, the current tasklist and
// category, reference removal, category verification and templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <set>

#include "collection/component_data.h"
#include "collection/database.h"
#include "collection/element_links.h"
#include "collection/element_state.h"
#include "collection/repetition_commit.h"
#include "foundation/element_window_services.h"
#include "foundation/message_box.h"
#include "testing/memory_tasklists.h"
#include "testing/scratch_collection.h"
#include "testing/simple_algorithm.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

using V = std::vector<int32_t>;

// Plain names pass through unchanged, "a..b" included, since dots are refused just at the start.
// The other names go through the mapping, and the checks cover both the file name itself and the
// full path built from it.
TEST(TasklistFiles, NamesBecomeSafeFileNamesInsideTheTasksFolder) {
  for (const char* plain : {"Tasks", "My list", "a..b", "Ünïcode"}) EXPECT_EQ(TasklistFileName(plain), plain);
  // Collects each mapped name. insert reports false for a name already held, so the loop proves
  // that no two of these inputs end up on the same file.
  std::set<std::string> mapped;
  for (const std::string& name : {std::string("a/b"), std::string("a\\b"), std::string(".."), std::string(".hidden"),
                                  std::string("x\x01y"), std::string(""), std::string("../../etc/passwd"),
                                  std::string(300, 'n'), std::string("trailing ")}) {
    const std::string file = TasklistFileName(name);
    EXPECT_EQ(file.find_first_of("/\\"), std::string::npos) << name;
    EXPECT_NE(file[0], '.') << name;
    // The limit is in bytes, not characters. The name of 300 letters is the input that tests it,
    // and its shortened form must still differ from the others.
    EXPECT_LE(file.size(), 120u) << name;
    EXPECT_TRUE(mapped.insert(file).second) << "two names share " << file;
  }
  // "a_b" is a plain name and keeps itself, so if the separator were simply replaced by an
  // underscore, "a/b" would land on the files of another tasklist.
  EXPECT_NE(TasklistFileName("a/b"), TasklistFileName("a_b")) << "a mapped name never meets a plain one";

  TTempFolder folder;
  const fs::path tasks = folder.Path() / "c" / "tasks";
  for (const std::string& name : {std::string("../../outside"), std::string(".."), std::string("/abs")}) {
    const std::string base = TasklistFileBase((folder.Path() / "c").string(), name);
    // The base carries no extension, so one is added to get a real file path before asking whether
    // it lies in the tasks folder. "/abs" is tried because joining an absolute path with
    // std::filesystem discards the folder in front of it.
    EXPECT_TRUE(PathIsInside(tasks, base + ".dat")) << name << " -> " << base;
  }
  // Files from a system that ignores case are found as they are.
  TTempFolder::Write(folder.Path() / "c" / "Tasks" / "Shopping.DAT", "");
  // Both the folder and the file differ in case from what is asked for. The result must be spelled
  // as on disk, "Tasks" and "Shopping", and without ".DAT", so that an extension can be appended
  // to it.
  EXPECT_EQ(TasklistFileBase((folder.Path() / "c").string(), "shopping"),
            (folder.Path() / "c" / "Tasks" / "Shopping").string());
}

// Plays the element window: it claims to show the element Shown with the component data in Data,
// and keeps the last template member it was told of. Data is borrowed and must outlive the time
// the window is installed.
class TShownElement final : public TNoElementWindow {
 public:
  int32_t Shown = 0;
  TComponentData* Data = nullptr;
  // Starts at -1 so that a call with 0, which stands for no template, can be told from no call at
  // all.
  int32_t TemplateMember = -1;
  int32_t ElementNo() override { return Shown; }
  TComponentData* ComponentData() override { return Data; }
  void SetTemplateMember(int32_t member) override { TemplateMember = member; }
};

// Each test runs on a fresh scratch collection with one tasklist, "Tasks", already current.
// Settings at namespace scope outlive the fixture object, so TearDown has to put back those that
// tests change.
class ElementLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.Open());
    SkipDrill = true;
    db.CreateTasklist("Tasks");
    first = CurrentTasklist;
    // A fatal failure in SetUp keeps the test body from running, so the tests may use first and
    // db.Tasklist without checking them again.
    ASSERT_NE(first, 0);
    ASSERT_TRUE(db.Tasklist);
  }
  void TearDown() override {
    SkipDrill = false;
    // A test may leave the position of a category from its own collection here, which would mean
    // nothing in the collection of the next test.
    CurrentCategory = 1;
  }
  IRegistry& Registry(int kind) { return *db.GetRegistry(kind); }
  // The users of a registry member, in list order and with repeats. Comparing with V{e} therefore
  // also fails when the same element is counted twice.
  V Users(int kind, int32_t member) {
    V users;
    Registry(kind).GetNoOfUser(member, users, false);
    return users;
  }
  // The element's task position, 0 when it has none. The tasklist is dropped, so tests that care
  // which tasklist holds the task call GetTaskData themselves.
  int32_t Task(int32_t element) {
    int32_t task = 0, tasklist = 0;
    db.GetTaskData(element, task, tasklist);
    return task;
  }
  // Makes a task in the current tasklist. The title is set before the type change because the new
  // task takes its description from it. No answer needs to be prepared for the message box, unlike
  // a change made with true as the third argument.
  int32_t AddTask(const std::string& title) {
    const int32_t e = s.AddPendingElement(etTopic);
    db.SetTitleText(e, title);
    db.ChangeElementType(e, etTask, false, true);
    return e;
  }
  // The record is zeroed first, so a read that fills nothing yields zeros rather than leftover
  // memory.
  TTaskRecord Record(int32_t tasklist, int32_t task) {
    TTaskRecord r{};
    db.ReadTaskInfo(tasklist, task, r);
    return r;
  }

  // Members are built in this order, and db refers into s, so s has to stay ahead of it. The
  // algorithm and the contents exist before SetUp opens the collection and are destroyed before s
  // is.
  testing::TScratchCollection s;
  TDatabase& db = s.Db;
  testing::TSimpleAlgorithm algorithm;
  testing::TMemoryContents contents;
  int32_t first = 0;
};

TEST_F(ElementLinks, AnElementBecomesATaskAndLeavesItsTaskBehindWhenItChangesBack) {
  EXPECT_EQ(db.GetTasklistName(0), db.CollectionName);
  EXPECT_EQ(GetCurrentTasklistName(), "Tasks");
  const int32_t e = s.AddPendingElement(etTopic);
  db.SetTitleText(e, "Write the report");
  // The answer must be queued before the call that asks. The text says "Topic" because the
  // question comes while the element still has its old type.
  s.Box.Answer(mrYes, "Do you want to add the element to the current tasklist?\r\nTopic #" + std::to_string(e));
  db.ChangeElementType(e, etTask, true, true);
  EXPECT_TRUE(db.IsTask(e));
  const int32_t task = Task(e);
  // Task positions start at 1 within a tasklist, and this is the first task of "Tasks".
  ASSERT_EQ(task, 1);
  EXPECT_EQ(db.GetTaskDescription(first, task), "Write the report");
  EXPECT_TRUE(db.TaskExists(first, task));
  EXPECT_TRUE(db.EnsureTaskQueued(first, task));
  EXPECT_EQ(Users(rkTasklist, first), V{e});
  const TTaskRecord r = Record(first, task);
  EXPECT_EQ(r.Element, e);
  EXPECT_DOUBLE_EQ(r.Time, 0.1);

  // No to the question: nothing changes, the totals neither.
  const int32_t items = db.DataRecord.TotalItems;
  s.Box.Answer(mrNo, "Delete associated task?");
  db.ChangeElementType(e, etItem, true, true);
  EXPECT_TRUE(db.IsTask(e));
  EXPECT_EQ(Task(e), task);
  EXPECT_EQ(db.DataRecord.TotalItems, items);

  s.Box.Answer(mrYes, "Delete associated task?");
  db.ChangeElementType(e, etItem, true, true);
  EXPECT_TRUE(db.IsItem(e));
  EXPECT_EQ(Task(e), 0);
  EXPECT_FALSE(db.TaskExists(first, task)) << "the task record went";
  EXPECT_TRUE(Users(rkTasklist, first).empty());
  // The count was taken while the element was a task, and tasks are not among the items. The
  // refused change left it alone, so the confirmed one adds exactly one.
  EXPECT_EQ(db.DataRecord.TotalItems, items + 1);
  // The result tells whether the task was queued before the call, not after it: false here means
  // it had to be inserted, which the next check confirms.
  EXPECT_FALSE(db.EnsureTaskQueued(first, task)) << "a task missing from the queue is put back";
  EXPECT_TRUE(db.Tasklist->PriorityQueue().Contains(task));
  EXPECT_TRUE(s.Box.Errors().empty()) << s.Box.Errors().front();
}

TEST_F(ElementLinks, TypeChangesMoveTheOutstandingCountsOfDueElementsOnly) {
  const int32_t pending = s.AddPendingElement(etItem);
  const int32_t due = s.AddPendingElement(etItem);
  // Committed for one day, so moving the clock on by a day makes this element due, while the other
  // stays pending and does not enter the outstanding counts.
  ASSERT_TRUE(db.CommitElement(due, 1, false));
  s.Clock.AdvanceDays(1);
  // The cached day must go once the clock has moved, and before the count, or the count could
  // still work with yesterday's date.
  db.TodayCache = 0;
  db.CountOutstanding(db.OutstandingItems, db.OutstandingTopics);
  const int32_t items = db.OutstandingItems, topics = db.OutstandingTopics;
  ASSERT_EQ(items, 1);
  db.MakeTopic(pending);
  EXPECT_EQ(db.OutstandingItems, items);
  EXPECT_EQ(db.OutstandingTopics, topics);
  const double itemBurden = Real48ToDouble(db.DataRecord.ItemBurden);
  db.MakeTopic(due);
  EXPECT_EQ(db.OutstandingItems, items - 1);
  EXPECT_EQ(db.OutstandingTopics, topics + 1);
  // The element stays memorized through the change, so the items drop to 0 while the memorized
  // elements remain at 1.
  EXPECT_EQ(db.DataRecord.MemorizedItems, 0);
  EXPECT_EQ(db.DataRecord.MemorizedElements, 1);
  EXPECT_NEAR(Real48ToDouble(db.DataRecord.TopicBurden), itemBurden, 1e-9) << "the burden changed sides";

  // A deleted element keeps its record as it is.
  const int32_t gone = s.AddPendingElement(etTopic);
  db.DeleteElement(gone);
  const TItemInfo before = db.ReadItemInfo(gone);
  s.Box.Clear();
  db.MakeItem(gone);
  const TItemInfo after = db.ReadItemInfo(gone);
  // Comparing the raw bytes covers the whole record, so a change to a field that no other check
  // names would show as well.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(ElementLinks, ATaskMovesToAnotherTasklistWithItsDatesValueAndTime) {
  const int32_t e = AddTask("Call the bank");
  int32_t task = Task(e);
  TTaskRecord r = Record(first, task);
  r.Value = 7;
  r.Time = 3;
  r.Deadline = 45000;
  // Written through the open tasklist, so it has to happen before "Home" is created, which makes
  // that one current. The values differ from what a new task gets, so a task merely created anew
  // in "Home" would fail the checks below.
  db.Tasklist->WriteTask(task, r);
  db.CreateTasklist("Home");
  const int32_t home = CurrentTasklist;
  // SetCurrentTasklist may rewrite its argument, so it gets a copy. "Tasks" is made current again
  // so that the check after the move shows that the current tasklist was restored.
  int32_t back = first;
  db.SetCurrentTasklist(back, false);

  ASSERT_TRUE(db.ChangeTasklist(e, first, task, home));
  EXPECT_EQ(CurrentTasklist, first) << "the current tasklist is restored";
  int32_t t = 0, list = 0;
  db.GetTaskData(e, t, list);
  EXPECT_EQ(list, home);
  EXPECT_EQ(t, task);
  const TTaskRecord moved = Record(home, task);
  EXPECT_EQ(moved.Element, e);
  EXPECT_DOUBLE_EQ(moved.Value, 7);
  EXPECT_DOUBLE_EQ(moved.Time, 3);
  EXPECT_DOUBLE_EQ(moved.Deadline, 45000);
  EXPECT_DOUBLE_EQ(moved.DateAdded, r.DateAdded);
  EXPECT_EQ(db.GetTaskDescription(home, task), "Call the bank");
  // From the move on, task is the position in "Home", so the old place is checked with 1, the
  // position the task had in "Tasks".
  EXPECT_FALSE(db.TaskExists(first, 1));
  EXPECT_EQ(Users(rkTasklist, home), V{e});
  EXPECT_TRUE(Users(rkTasklist, first).empty());
  ASSERT_EQ(contents.Moved.size(), 1u) << "the element goes to the tasklist's category";
  EXPECT_EQ(contents.Moved[0].first, e);
}

TEST_F(ElementLinks, ADeletedCurrentTasklistGivesWayToTheFirst) {
  db.CreateTasklist("Other");
  int32_t other = CurrentTasklist;
  // Registry positions start at 1 but the member list at 0, hence the subtraction. Setting the
  // flag directly leaves the deleted tasklist current, which is the state under test.
  s.Registries.Members(rkTasklist)[other - 1].Deleted = true;
  contents.Opened.clear();
  db.SetCurrentTasklist(other, true);
  // The argument is corrected in place, so the caller learns which tasklist was really made
  // current.
  EXPECT_EQ(other, first);
  EXPECT_EQ(CurrentTasklist, first);
  ASSERT_TRUE(db.Tasklist);
  EXPECT_EQ(contents.Opened, std::vector<std::string>{TasklistFileBase(db.CollectionPath, "Tasks")});
  EXPECT_EQ(s.Box.Informations(),
            std::vector<std::string>{"Current tasklist is marked as deleted\r\nChoosing new tasklist: \r\n\"Tasks\""});
}

TEST_F(ElementLinks, TasklistsWhoseNamesDifferInCaseOpenTheirOwnFiles) {
  const std::string tasks = TasklistFileBase(db.CollectionPath, "Tasks", true);
  // The tasklists live in memory, so a real file has to be put on disk. Without it, a search that
  // ignores case would find nothing to confuse with "TASKS", and the test would pass without
  // proving anything.
  TTempFolder::Write(tasks + ".dat", "");
  contents.Opened.clear();
  db.CreateTasklist("TASKS");  // as an older collection may hold it beside "Tasks"
  const std::string own = TasklistFileBase(db.CollectionPath, "TASKS", true);
  EXPECT_NE(own, tasks);
  EXPECT_EQ(contents.Opened, std::vector<std::string>{own}) << "not the files of \"Tasks\"";
}

TEST_F(ElementLinks, AReadOnlyCollectionCreatesNoTasklistFiles) {
  db.CreateTasklist("Reading");
  contents.Opened.clear();
  // Switched after the tasklist is created, so it is in the registry but has no files on disk. The
  // access mode is shared state and is set back before the checks.
  CollectionAccess = amReadOnly;
  int32_t reading = CurrentTasklist;
  db.SetCurrentTasklist(reading, false);
  CollectionAccess = amFullAccess;
  EXPECT_FALSE(db.Tasklist);
  EXPECT_TRUE(contents.Opened.empty()) << "its files would have been made";
}

TEST_F(ElementLinks, ErasingAnElementWithATaskReleasesEveryUse) {
  const int32_t e = AddTask("Pay the rent");
  const int32_t task = Task(e);
  ICategoryRegistry& categories = dynamic_cast<ICategoryRegistry&>(Registry(rkCategory));
  TCategoryRecord record;
  categories.InitCategory(record);
  const int32_t category = categories.AddCategory(record, "Home", false);
  db.SetCategory(e, category);
  const int32_t text = Registry(rkText).AddMember("component text");
  const int32_t templ = Registry(rkTemplate).AddMember("Plain");
  db.SetTemplate(e, templ);
  {
    TComponentData d(db.ComponentData->Database);
    d.LoadElement(e);
    d.AddComponent(1, ctText);
    d.SetComponentText(1, text, false);
    d.Save(e);
    d.DisposeComponents();
  }
  // The title member is noted before the deletion, while the element still refers to it.
  const int32_t title = db.GetTitle(e);
  // Confirms that the uses exist beforehand. Otherwise the empty user lists after the deletion
  // would prove nothing.
  ASSERT_EQ(Users(rkCategory, category), V{e});
  ASSERT_EQ(Users(rkText, text), V{e});

  db.DeleteElement(e);
  EXPECT_TRUE(db.IsDeleted(e));
  EXPECT_FALSE(db.TaskExists(first, task)) << "the task record went with the element";
  for (auto [kind, member] : {std::pair{rkTasklist, first}, std::pair{rkCategory, category}, std::pair{rkText, text},
                              std::pair{rkText, title}, std::pair{rkTemplate, templ}})
    EXPECT_TRUE(Users(kind, member).empty()) << "kind " << +kind;
  EXPECT_TRUE(s.Box.Errors().empty()) << s.Box.Errors().front();
}

TEST_F(ElementLinks, ATaskThatCannotBeRemovedStillLeavesEveryOtherUseReleased) {
  db.CreateTasklist("Elsewhere");
  const int32_t e = AddTask("Water the plants");
  const int32_t elsewhere = CurrentTasklist, title = db.GetTitle(e);
  // With "Tasks" current again, removing the task means opening the other tasklist, and that is
  // the step made to fail.
  db.SetCurrentTasklist(first, false);
  // The other tasklist's files cannot be opened now.
  TNoContents none;
  // Replaces the contents service until the end of the test. none is declared first so that it
  // outlives the guard.
  TSeamGuard<IContentsServices> guard(ContentsSeam, &none);
  db.DeleteElement(e);
  EXPECT_TRUE(db.IsDeleted(e));
  EXPECT_FALSE(s.Box.Errors().empty()) << "the failed removal is reported";
  EXPECT_TRUE(Users(rkTasklist, elsewhere).empty());
  // The title and the task's description share one text member. The title's use is released, and
  // the description's use stays because its task record could not be reached.
  EXPECT_EQ(Users(rkText, title), V{e}) << "only the task's own description use is left behind";
}

TEST_F(ElementLinks, RemovingATasklistsReferencesFindsEveryTask) {
  const int32_t a = AddTask("one"), b = AddTask("two");
  db.RemoveTasklistReferences(first);
  for (int32_t e : {a, b}) {
    EXPECT_TRUE(db.IsTopic(e)) << "a dropped task leaves a dismissed topic";
    EXPECT_TRUE(db.IsDismissed(e));
    EXPECT_EQ(Task(e), 0);
  }
  // With 500 users and more, the listed users are not to be trusted: every
  // element is visited, also one the list does not name.
  const int32_t c = AddTask("three");
  auto& users = s.Registries.Members(rkTasklist)[first - 1].Users;
  // Names 600 times an element that has already lost its task, and never c. A pass that trusted
  // this list would leave c with its task.
  users.assign(600, a);
  db.RemoveTasklistReferences(first);
  EXPECT_EQ(Task(c), 0);
  EXPECT_TRUE(db.IsTopic(c));
}

TEST_F(ElementLinks, CategoriesOfElementsAndTheCurrentCategory) {
  ICategoryRegistry& categories = dynamic_cast<ICategoryRegistry&>(Registry(rkCategory));
  TCategoryRecord record;
  categories.InitCategory(record);
  const int32_t work = categories.AddCategory(record, "Work", false);
  const int32_t home = categories.AddCategory(record, "Home", false);
  const int32_t e = s.AddElement(etTopic, 1);

  // The element window's copy of a shown element follows without user lists.
  TComponentData shown(db.ComponentData->Database);
  TShownElement window;
  window.Shown = e;
  window.Data = &shown;
  {
    // The window is installed for this one call. The later change to the other category runs
    // without it.
    TSeamGuard<IElementWindowServices> guard(ElementWindowSeam, &window);
    db.SetCategory(e, work);
  }
  EXPECT_EQ(db.GetCategory(e), work);
  EXPECT_EQ(shown.Parameters.Category, work);
  // The category changes both in the stored element and in the window's copy, yet the element must
  // appear once among the users. A second entry would survive when the category is changed later.
  EXPECT_EQ(Users(rkCategory, work), V{e}) << "counted once";
  db.SetCategory(e, home);
  EXPECT_TRUE(Users(rkCategory, work).empty());
  EXPECT_EQ(db.GetCategoryName(home), "Home");

  db.RemoveCategoryReferences(home);
  EXPECT_EQ(db.GetCategory(e), 0);
  EXPECT_TRUE(Users(rkCategory, home).empty());

  CurrentCategory = home;
  // Home is current and deleted at the same time, so the refresh has to pick another live
  // category, here "Work", and report it.
  s.Registries.Members(rkCategory)[home - 1].Deleted = true;
  db.RefreshCurrentCategory(true);
  EXPECT_EQ(CurrentCategory, work);
  EXPECT_EQ(GetCurrentCategoryName(), "Work");
  EXPECT_EQ(db.GetCategoryName(0), "Work");
  EXPECT_EQ(s.Box.Informations().back(), "Current category is marked as deleted\r\nChoosing new category: \r\n\"Work\"");
}

TEST_F(ElementLinks, CategoryVerificationMendsRootHookAndTemplates) {
  //   1
  //   +- a
  //   |  +- b
  //   +- c
  const int32_t a = s.AddElement(etTopic, 1), b = s.AddElement(etTopic, a), c = s.AddElement(etTopic, 1);
  const int32_t gone = s.AddElement(etTopic, c);
  db.DeleteElement(gone);
  // Runs a root and hook through VerifyCategory, which mends the record in place, and returns both
  // as they stand afterwards with the result code. In the cases below the code is 1 when nothing
  // changed and 0 once the root or hook was replaced.
  auto verify = [&](int32_t root, int32_t hook, TCategoryRecord* out = nullptr) {
    TCategoryRecord r{};
    r.Root = root;
    r.Hook = hook;
    const uint16_t code = db.VerifyCategory(r, false);
    if (out) *out = r;
    return std::tuple{r.Root, r.Hook, code};
  };
  EXPECT_EQ(verify(a, b), std::tuple(a, b, uint16_t{1})) << "nothing to mend";
  EXPECT_EQ(verify(a, gone), std::tuple(a, b, uint16_t{0})) << "hook gone: the root's last child";
  EXPECT_EQ(verify(b, gone), std::tuple(b, b, uint16_t{0})) << "without children: the root itself";
  // b is alive, so its parent a becomes the root, and b can stay as the hook because it lies under
  // a.
  EXPECT_EQ(verify(gone, b), std::tuple(a, b, uint16_t{0})) << "root gone: the hook's parent";
  EXPECT_EQ(verify(gone, 999), std::tuple(1, 1, uint16_t{0})) << "both gone";
  // c is alive but a sibling of a. The hook then falls back to the root itself, not to the root's
  // last child b as it does for a deleted hook.
  EXPECT_EQ(verify(a, c), std::tuple(a, a, uint16_t{0})) << "a hook outside the root's branch";

  // A deleted template gives way to the predefined one; the report says so.
  TCategoryRecord r{};
  r.Root = r.Hook = a;
  // A position that holds no template. Root and hook are both valid here, so the result code
  // reflects the template alone.
  r.ItemTemplate = 77;
  r.Position = 0;
  const uint16_t code = db.VerifyCategory(r, true);
  EXPECT_EQ(code, 0x100);
  int32_t item = 0;
  ASSERT_TRUE(Registry(rkTemplate).FindMember("Item", item));
  EXPECT_EQ(r.ItemTemplate, item);
  ASSERT_EQ(s.Box.Informations().size(), 1u);
  // rfind with start 0 yields 0 just when the text begins with this prefix. The settings listed
  // after it are left unchecked.
  EXPECT_EQ(s.Box.Informations()[0].rfind(
                "Category verification:\r\n\r\nMissing item template replaced with \"Item\"!\r\n\r\nNew category "
                "settings:\r\nCategory: ",
                0),
            0u);

  EXPECT_FALSE(db.IsValidHook(gone, true));
  EXPECT_EQ(s.Box.Errors().back(), "Hook does not exist #" + std::to_string(gone));
}

TEST_F(ElementLinks, TemplatesOfElements) {
  IRegistry& templates = Registry(rkTemplate);
  const int32_t topic = templates.AddMember("Article"), item = templates.AddMember("Classic");
  const int32_t e = s.AddElement(etTopic, 1);
  TShownElement window;
  window.Shown = e;
  {
    TSeamGuard<IElementWindowServices> guard(ElementWindowSeam, &window);
    db.SetTemplate(e, topic);
  }
  EXPECT_EQ(window.TemplateMember, topic);
  EXPECT_EQ(db.GetTemplate(e), topic);
  EXPECT_EQ(Users(rkTemplate, topic), V{e});

  // A category's template of the element's type; with auto-merge 1 the
  // user confirms one that is given.
  TCategoryRecord r{};
  // The element is a topic, so the topic template is the one used, whatever kind of template the
  // member is. With auto-merge 2 it is applied without a question, even though none is passed in.
  r.TopicTemplate = item;
  r.AutoMerge = 2;
  db.ApplyCategoryTemplate(e, 0, r);
  EXPECT_EQ(db.GetTemplate(e), item);
  EXPECT_TRUE(Users(rkTemplate, topic).empty());
  r.AutoMerge = 1;
  r.TopicTemplate = topic;
  s.Box.Answer(mrNo, "Apply category template?\r\nTemplate=Article");
  db.ApplyCategoryTemplate(e, topic, r);
  EXPECT_EQ(db.GetTemplate(e), item);
  r.AutoMerge = 0;
  db.ApplyCategoryTemplate(e, 0, r);
  EXPECT_EQ(db.GetTemplate(e), item) << "no template given and no auto-merge: nothing";

  // Detaching from every user of a template.
  const int32_t f = s.AddElement(etTopic, 1);
  db.SetTemplate(f, item);
  // Two elements use the template, so the work must go on correctly while each detachment shortens
  // the user list it started from.
  db.ImposeOrDetachTemplate(item, false);
  EXPECT_EQ(db.GetTemplate(e), 0);
  EXPECT_EQ(db.GetTemplate(f), 0);
  EXPECT_TRUE(Users(rkTemplate, item).empty());
}

// A template member whose component data holds components of the types.
int32_t MakeTemplate(TDatabase& db, const std::string& name, std::initializer_list<uint8_t> types) {
  const int32_t templ = db.Registries.TemplateRegistry->AddMember(name);
  TComponentData t(db.ComponentData->Database);
  int32_t none = -1;
  t.LoadComponentData(0, "", none);
  int slot = 0;
  // Component slots start at 1, so the counter is raised before use and the components keep the
  // order of the list.
  for (uint8_t type : types) t.AddComponent(++slot, type);
  t.SaveAsTemplate(templ);
  return templ;
}

using TComponents = std::vector<std::pair<uint8_t, int32_t>>;

// The types and text members of an element's components.
TComponents Components(TDatabase& db, int32_t element) {
  // Loads the element afresh, so the result shows what was saved, not what some other copy in
  // memory holds. Components without text give 0 as their member.
  TComponentData d(db.ComponentData->Database);
  d.LoadElement(element);
  TComponents v;
  for (int i = 1; i <= d.ComponentNo; ++i) v.emplace_back(d.GetComponentType(i), d.GetTextMember(i));
  return v;
}

// An element of the type with one text component showing the text member.
int32_t ElementWithText(testing::TScratchCollection& s, TElementType type, int32_t text) {
  const int32_t e = s.AddElement(type, 1);
  TComponentData d(s.Db.ComponentData->Database);
  d.LoadElement(e);
  d.AddComponent(1, ctText);
  d.SetComponentText(1, text, false);
  d.Save(e);
  return e;
}

TEST_F(ElementLinks, AddingATemplatesComponentsAndTheTemplateFormatRule) {
  const int32_t templ = MakeTemplate(db, "Two boxes", {ctRect, ctEllipse});
  // A slot above 0 shows that the template's data was really stored. Without it the additions
  // below would have nothing to add.
  ASSERT_GT(Registry(rkTemplate).GetMemberSlot(templ), 0);
  const int32_t e = ElementWithText(s, etTopic, 0);
  db.ApplyTemplateOperation(e, templ, boAddTemplate);
  // The template's components follow the element's own, which keeps its first slot.
  EXPECT_EQ(Components(db, e), (TComponents{{ctText, 0}, {ctRect, 0}, {ctEllipse, 0}}));

  // An item template is not added to a topic.
  Registry(rkTemplate).SetMemberFormat(templ, 1);
  db.ApplyTemplateOperation(e, templ, boAddTemplate);
  // Still three components: had the template been added a second time, there would be five.
  EXPECT_EQ(Components(db, e).size(), 3u);

  db.ApplyTemplateOperation(e, 0, boMergeTemplate);
  EXPECT_EQ(s.Box.Errors().back(), "Cannot merge with empty template");
}

TEST_F(ElementLinks, MergingAndImposingATemplateGiveItsLookToTheElementsContent) {
  const int32_t templ = MakeTemplate(db, "Framed text", {ctRect, ctText});
  Registry(rkTemplate).SetMemberFormat(templ, 1);  // an item template
  const int32_t text = Registry(rkText).AddMember("content");

  const int32_t item = ElementWithText(s, etItem, text);
  db.SetTemplate(item, templ);
  db.ApplyTemplateOperation(item, templ, boMergeTemplate);
  // Merging takes the order from the template, so the rectangle comes first. The element's text
  // moves into the template's text slot instead of becoming a third component.
  EXPECT_EQ(Components(db, item), (TComponents{{ctRect, 0}, {ctText, text}}))
      << "the template's layout, the element's text";
  EXPECT_EQ(db.GetTemplate(item), templ);

  // An item template does not go into a topic by merging, but by imposing.
  const int32_t topic = ElementWithText(s, etTopic, text);
  db.ApplyTemplateOperation(topic, templ, boMergeTemplate);
  EXPECT_EQ(Components(db, topic), (TComponents{{ctText, text}}));
  db.SetTemplate(topic, templ);
  // With 0, imposing falls back on the element's own template, set just above. Merging with 0 is
  // refused instead, as the previous test shows.
  db.ApplyTemplateOperation(topic, 0, boImposeTemplate);
  EXPECT_EQ(Components(db, topic), (TComponents{{ctRect, 0}, {ctText, text}}));
  EXPECT_EQ(db.GetTemplate(topic), 0) << "an imposed template is no longer the element's";
  // Rebuilding the components must neither drop the use of the text nor add a second one, so each
  // element is listed once.
  EXPECT_EQ(Users(rkText, text), (V{item, topic})) << "the text keeps one use per element";
  for (const auto& e : s.Box.Errors()) ADD_FAILURE() << e;
}

}  // namespace
}  // namespace kv
