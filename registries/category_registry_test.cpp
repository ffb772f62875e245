/*
 * Checks the category and tasklist registries in two settings. The first fixture builds them
 * directly on a scratch folder, with a test host in place of the collection. Opening a registry is
 * itself under test: the constructor makes the data file, fills a short one and adds a default
 * member. What a registry asks of its host shows in the host's log, and what it tells the user
 * shows in the box. The second fixture opens a whole collection through the registry factory,
 * because a stopped deletion is judged by the references its elements still hold.
 */
#include "registries/category_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "collection/database.h"
#include "collection/element_links.h"
#include "registries/font_registry.h"
#include "registries/registry_factory.h"
#include "testing/memory_tasklists.h"
#include "testing/registry_fixture.h"
#include "testing/registry_test_host.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Each test builds its registries as locals over dir_, so they are destroyed before host_. The
// host supplies the name, the current category and tasklist and the element parents, and logs
// calls made to it.
class CategoryTasklistTest : public testing::TRegistryFixture {
 protected:
  CategoryTasklistTest() : TRegistryFixture(13) {
    // Has to be set before a category registry is built, since the constructor names the default
    // category after it.
    host_.Name = "Biology";
    host_.Folder = dir_.string();
  }
  std::string Name(TRegistry& r, int32_t p) {
    std::string s;
    r.GetMemberName(p, s);
    return s;
  }
  fs::path Tasks(const std::string& file) const { return dir_ / "tasks" / file; }
  testing::TTestRegistryHost host_;
};

TEST_F(CategoryTasklistTest, AFailedWriteIsReportedWithItsCause) {
  TCategoryRegistry categories(dir_.string());
  TCategoryRecord record;
  categories.InitCategory(record);
  categories.WriteCategory(99, record);
  ASSERT_FALSE(box_.Errors().empty());
  const std::string report = box_.Errors().back();
  // With a start of 0, rfind can match at index 0 only, which makes this a prefix test: the
  // headline must come first.
  EXPECT_EQ(report.rfind("Error writing category\r\n", 0), 0u) << report;
  EXPECT_NE(report.find("no such category"), std::string::npos) << report;
}

TEST_F(CategoryTasklistTest, ADataFileThatCannotBeMadeIsReportedByItsKind) {
  struct Case {
    const char* file;
    const char* message;
    // A lambda without captures converts to this plain function pointer. Building the registry is
    // the whole step, as the constructor makes the data file.
    void (*open)(const std::string& folder);
  } cases[] = {
      {"font.dat", "Cannot create font file", [](const std::string& f) { TFontRegistry r(f); }},
      {"category.dat", "Cannot create category file", [](const std::string& f) { TCategoryRegistry r(f); }},
      {"tasklist.dat", "Cannot create tasklist file", [](const std::string& f) { TTasklistRegistry r(f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The data file's place holds a link into a folder that is not there.
    const fs::path file = dir_ / "registry" / c.file;
    // The registry folder has to exist, or the link itself could not be made. Opening the path
    // then follows the link to a folder named gone, which is missing, so the file cannot be
    // created there.
    fs::create_directories(file.parent_path());
    fs::create_symlink(dir_ / "gone" / c.file, file);
    box_.Clear();
    c.open(dir_.string());
    ASSERT_FALSE(box_.Errors().empty());
    const std::string report = box_.Errors().front();
    EXPECT_EQ(report.rfind(std::string(c.message) + "\r\n" + file.string() + "\r\n", 0), 0u) << report;
  }
}

TEST_F(CategoryTasklistTest, NewRegistriesHoldTheirDefaults) {
  // Categories come first on purpose: the default tasklist takes the category that is current when
  // it is created, which the check on list.Category relies on.
  TCategoryRegistry categories(dir_.string());
  ASSERT_EQ(categories.IndexCount(), 1);
  const int32_t first = categories.PositionAtIndex(1);
  EXPECT_EQ(Name(categories, first), "Biology");
  EXPECT_EQ(host_.Category, first);
  TCategoryRecord record;
  // GetCategory takes the position by reference and can set it to 0, so a copy is passed and first
  // stays usable below.
  int32_t p = first;
  categories.GetCategory(p, record);
  EXPECT_EQ(record.AutoMerge, 0);
  EXPECT_EQ(record.Position, first);
  EXPECT_EQ(record.ItemTemplate, 13);
  EXPECT_EQ(record.TopicTemplate, 11);
  EXPECT_EQ(record.TaskTemplate, 6);
  EXPECT_EQ(host_.CategoryRecord.AutoMerge, 0);

  TTasklistRegistry tasklists(dir_.string());
  ASSERT_EQ(tasklists.IndexCount(), 1);
  EXPECT_EQ(Name(tasklists, tasklists.PositionAtIndex(1)), "Tasks");
  EXPECT_EQ(host_.Tasklist, tasklists.PositionAtIndex(1));
  TTasklistRecord list;
  p = host_.Tasklist;
  tasklists.GetTasklist(p, list);
  EXPECT_EQ(list.Category, first) << "the current category";
  EXPECT_EQ(list.Value, 100);
  EXPECT_EQ(list.Time, 1.0);
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(CategoryTasklistTest, ShortCategoryFileIsFilledAndTrailingBytesKept) {
  int32_t second = 0;
  {
    TCategoryRegistry categories(dir_.string());
    TCategoryRecord r;
    categories.InitCategory(r);
    std::memcpy(r.Reserved, "ninebytes", 9);
    r.Root = 77;
    second = categories.AddCategory(r, "Genetics", false);
  }
  // The record kept its own trailing bytes.
  const std::string bytes = TTempFolder::Read(dir_ / "registry" / "category.dat");
  // Two records of 43 bytes, the default category and Genetics. The second starts at byte 43, and
  // its nine reserved bytes at offset 34 run up to the record's end, 34 + 9 = 43.
  ASSERT_EQ(bytes.size(), 2u * 43u);
  EXPECT_EQ(bytes.substr(43 + 34, 9), "ninebytes");
  // A file shorter than the registry gets default records when it opens.
  fs::resize_file(dir_ / "registry" / "category.dat", 43);
  // The names still list two members while the data file has room for one, so opening must append
  // a default record. Root reads 1 instead of the 77 stored before, which shows the record is new,
  // and the file is back to 86 bytes.
  TCategoryRegistry categories(dir_.string());
  TCategoryRecord r;
  int32_t p = second;
  categories.GetCategory(p, r);
  EXPECT_EQ(p, second);
  EXPECT_EQ(r.Root, 1);
  EXPECT_EQ(r.AutoMerge, 1);
  EXPECT_EQ(fs::file_size(dir_ / "registry" / "category.dat"), 2u * 43u);
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(CategoryTasklistTest, CategoriesAreWrittenReadAndKeptAtLeastOne) {
  TCategoryRegistry categories(dir_.string());
  const int32_t first = host_.Category;
  // Writing the current category refreshes the cached record at once.
  TCategoryRecord r;
  categories.InitCategory(r);
  r.Hook = 42;
  categories.WriteCategory(first, r);
  EXPECT_EQ(host_.CategoryRecord.Hook, 42);

  // The branch of the root decides membership.
  r.Root = 5;
  categories.WriteCategory(first, r);
  // Pairs of element and parent. From 9 the way up leads to 5, the category's root; 5 is the root
  // itself; 7 goes straight to 1 and never meets 5.
  host_.Parents = {{9, 5}, {5, 1}, {7, 1}};
  EXPECT_TRUE(categories.ContainsElement(9, first));
  EXPECT_TRUE(categories.ContainsElement(5, first));
  EXPECT_FALSE(categories.ContainsElement(7, first));

  // The last category stays.
  categories.DeleteMember(first, false);
  EXPECT_FALSE(categories.IsMemberDeleted(first));
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Cannot delete the default category"});

  // Another goes, with the elements' references to it.
  TCategoryRecord other;
  categories.InitCategory(other);
  const int32_t second = categories.AddCategory(other, "Other", false);
  categories.DeleteMember(second, false);
  EXPECT_TRUE(categories.IsMemberDeleted(second));
  // The elements let go of the category before the category box is refreshed. The log must match
  // in full, so adding and writing categories may leave no entry in it.
  EXPECT_EQ(host_.Log, (std::vector<std::string>{"uncategorize " + std::to_string(second), "category box"}));
  int32_t p = second;
  categories.GetCategory(p, other);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(box_.Errors().back(), "Category #" + std::to_string(second) + " has been deleted");
}

// Below full access a deletion is refused before any element loses its
// reference, and the user is told why.
TEST_F(CategoryTasklistTest, DeletionBelowFullAccessIsRefusedAndSaysWhy) {
  TCategoryRegistry categories(dir_.string());
  TTasklistRegistry tasklists(dir_.string());
  TCategoryRecord c;
  categories.InitCategory(c);
  const int32_t category = categories.AddCategory(c, "Botany", false);
  TTasklistRecord t;
  tasklists.InitTasklist(t);
  const int32_t tasklist = tasklists.AddTasklist(t, "Errands", false);
  TTempFolder::Write(Tasks("Errands.dat"), "tasks");
  host_.Log.clear();
  for (TAccessMode access : {amLearnOnly, amReadOnly}) {
    SCOPED_TRACE(int(access));
    TAccessModeGuard guard(access);
    box_.Clear();
    categories.DeleteMember(category, true);
    tasklists.DeleteMember(tasklist, true);
    EXPECT_EQ(box_.Errors(),
              std::vector<std::string>(2, "Cannot delete a registry member: the collection is not open with full access"));
    EXPECT_FALSE(categories.IsMemberDeleted(category));
    EXPECT_FALSE(tasklists.IsMemberDeleted(tasklist));
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(host_.Log.empty()) << host_.Log.front();
    EXPECT_EQ(TTempFolder::Read(Tasks("Errands.dat")), "tasks");
  }
}

TEST_F(CategoryTasklistTest, TasklistFilesFollowRenamesAndGoWithTheTasklist) {
  TTasklistRegistry tasklists(dir_.string());
  TTasklistRecord r;
  tasklists.InitTasklist(r);
  const int32_t list = tasklists.AddTasklist(r, "Shopping", false);
  TTempFolder::Write(Tasks("Shopping.dat"), "tasks");
  TTempFolder::Write(Tasks("Shopping.ptr"), "index");
  host_.Log.clear();

  // The name is normalised first: "weekly SHOPPING" becomes "Weekly shopping", and the .dat and
  // .ptr files must carry that form, not the one passed in.
  EXPECT_GT(tasklists.RenameMember(list, "weekly SHOPPING", false), 0);
  EXPECT_EQ(Name(tasklists, list), "Weekly shopping");
  EXPECT_EQ(TTempFolder::Read(Tasks("Weekly shopping.dat")), "tasks");
  EXPECT_EQ(TTempFolder::Read(Tasks("Weekly shopping.ptr")), "index");
  EXPECT_FALSE(fs::exists(Tasks("Shopping.dat")));
  EXPECT_EQ(host_.Log, (std::vector<std::string>{"release tasklist", "reopen tasklist"}));

  // A name that is no plain file name still names files inside the folder.
  EXPECT_GT(tasklists.RenameMember(list, "../../outside", false), 0);
  EXPECT_FALSE(fs::exists(dir_ / ".." / "outside.dat"));
  std::vector<std::string> inside;
  for (const auto& e : fs::directory_iterator(dir_ / "tasks")) inside.push_back(e.path().extension().string());
  EXPECT_EQ(inside.size(), 2u);

  // The current tasklist stays; another goes with its files.
  tasklists.DeleteMember(host_.Tasklist, false);
  EXPECT_FALSE(tasklists.IsMemberDeleted(host_.Tasklist));
  EXPECT_EQ(box_.Informations().back(), "Cannot delete current tasklist");
  TTempFolder::Write(Tasks("Old.txt"), "notes");
  const int32_t old = tasklists.AddTasklist(r, "Old", false);
  tasklists.DeleteMember(old, false);
  EXPECT_TRUE(tasklists.IsMemberDeleted(old));
  EXPECT_FALSE(fs::exists(Tasks("Old.txt")));
  int32_t p = old;
  tasklists.GetTasklist(p, r);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(box_.Errors().back(), "Tasklist #" + std::to_string(old) + " has been deleted");
}

// On a system that ignores case, "Books" and "BOOKS" name one file: each
// tasklist keeps the files of its own name, and no name is given that would
// share another tasklist's files.
TEST_F(CategoryTasklistTest, TasklistsWhoseNamesDifferInCaseKeepTheirOwnFiles) {
  TTasklistRegistry tasklists(dir_.string());
  TTasklistRecord r;
  tasklists.InitTasklist(r);
  ASSERT_GT(tasklists.AddTasklist(r, "Books", false), 0);
  const int32_t films = tasklists.AddTasklist(r, "Films", false);
  ASSERT_GT(tasklists.AddTasklist(r, "MAPS", false), 0);
  for (const char* file : {"Books.dat", "Books.ptr", "Films.dat"}) TTempFolder::Write(Tasks(file), file);

  EXPECT_EQ(tasklists.AddTasklist(r, "BOOKS", false), 0);
  ASSERT_EQ(box_.Errors().size(), 1u);
  EXPECT_EQ(box_.Errors().back(), "Cannot add tasklist: BOOKS\r\nIts tasks would share the files of tasklist \"Books\"");
  // The clash appears only once the name is normalised: "maps" becomes "Maps", which shares its
  // files with "MAPS" where case is ignored. The refusal has to come before a file moves, so
  // Films.dat still holds its bytes.
  EXPECT_EQ(tasklists.RenameMember(films, "maps", false), 0) << "\"Maps\" is \"MAPS\" but for case";
  ASSERT_EQ(box_.Errors().size(), 2u);
  EXPECT_EQ(box_.Errors().back(),
            "Cannot rename tasklist \"Films\" to \"Maps\"\r\nIts tasks would share the files of tasklist \"MAPS\"");
  EXPECT_EQ(Name(tasklists, films), "Films");
  EXPECT_EQ(TTempFolder::Read(Tasks("Films.dat")), "Films.dat");
  EXPECT_EQ(tasklists.IndexCount(), 4);

  // Such pairs from an older collection: deleting or renaming one leaves
  // the other's files alone, and moves its own.
  const int32_t upper = tasklists.AddMember("BOOKS");
  ASSERT_GT(upper, 0);
  tasklists.DeleteMember(upper, false);
  EXPECT_TRUE(tasklists.IsMemberDeleted(upper));
  const int32_t again = tasklists.AddMember("BOOKS");
  // BOOKS has no files of its own, so the rename must not pick up Books.dat and turn it into
  // Comics.dat.
  EXPECT_GT(tasklists.RenameMember(again, "Comics", false), 0);
  EXPECT_FALSE(fs::exists(Tasks("Comics.dat")));
  const int32_t shouting = tasklists.AddMember("FILMS");
  // This needs a disk that tells FILMS.dat from Films.dat: the rename must move the exact match
  // and leave the other where it is.
  TTempFolder::Write(Tasks("FILMS.dat"), "its own");
  EXPECT_GT(tasklists.RenameMember(shouting, "Novels", false), 0);
  EXPECT_EQ(TTempFolder::Read(Tasks("Novels.dat")), "its own");
  EXPECT_FALSE(fs::exists(Tasks("FILMS.dat")));
  for (const char* file : {"Books.dat", "Books.ptr", "Films.dat"}) EXPECT_EQ(TTempFolder::Read(Tasks(file)), file);
}

// Deleting a category or a tasklist on a collection: every element's
// reference goes first, with a progress the user can stop.
class MemberDeletion : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(s_.Open()); }
  TCategoryRegistry& Categories() { return *dynamic_cast<TCategoryRegistry*>(s_.Db.GetRegistry(rkCategory)); }
  TTasklistRegistry& Tasklists() { return *dynamic_cast<TTasklistRegistry*>(s_.Db.GetRegistry(rkTasklist)); }
  int32_t Tasklist(int32_t element) {
    int32_t task = 0, tasklist = 0;
    s_.Db.GetTaskData(element, task, tasklist);
    return tasklist;
  }
  std::string Stopped(IRegistry& registry, int32_t member) {
    return "Deletion stopped\r\n" + registry.DescribeMember(member) + " stays for the elements that still use it";
  }

  // Order matters: s_ is given the address of factory_, so factory_ is declared first and
  // destroyed after it.
  TRegistryFactory factory_;
  testing::TScratchCollection s_{0, &factory_};
  testing::TMemoryContents contents_;
};

// The progress is polled every 100 elements for categories and every 20 for
// tasklists: a stop at the first poll leaves the later elements as they were.
TEST_F(MemberDeletion, AStoppedDeletionKeepsTheMemberForTheElementsStillNamingIt) {
  TCategoryRegistry& categories = Categories();
  TCategoryRecord record;
  categories.InitCategory(record);
  const int32_t botany = categories.AddCategory(record, "Botany", false);
  std::vector<int32_t> sorted;
  for (int i = 0; i < 130; ++i) {
    sorted.push_back(s_.AddElement(etTopic, 1, "plant"));
    s_.Db.SetCategory(sorted.back(), botany);
  }
  ASSERT_EQ(categories.GetUseCount(botany), 130);
  s_.Box.Clear();
  {
    testing::TScriptedProgress progress;
    // The 0 lets no poll pass, so the first one, at the 100th element, stops the deletion.
    progress.CancelAfterPolls(0);
    categories.DeleteMember(botany, true);
  }
  EXPECT_FALSE(categories.IsMemberDeleted(botany));
  EXPECT_EQ(s_.Db.GetCategory(sorted.front()), 0) << "its reference went before the stop";
  EXPECT_EQ(s_.Db.GetCategory(sorted.back()), botany);
  // 130 elements used the category and 99 were cleared before the stop, leaving 31. What was
  // cleared is not restored.
  EXPECT_EQ(categories.GetUseCount(botany), 31);
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{Stopped(categories, botany)});

  // A tasklist: its tasks stay where the stop found them, and its files too.
  TTasklistRegistry& tasklists = Tasklists();
  const int32_t tasks = CurrentTasklist;
  s_.Db.CreateTasklist("Errands");
  // CreateTasklist leaves the new tasklist current, and the elements turned into tasks below join
  // the current one.
  const int32_t errands = CurrentTasklist;
  ASSERT_NE(errands, tasks);
  std::vector<int32_t> errandTasks;
  for (int i = 0; i < 25; ++i) {
    errandTasks.push_back(s_.AddElement(etTopic, 1, "errand"));
    s_.Db.ChangeElementType(errandTasks.back(), etTask, false, true);
  }
  int32_t current = tasks;
  // Errands must stop being current here, as the current tasklist cannot be deleted.
  s_.Db.SetCurrentTasklist(current, false);
  const size_t opened = contents_.Stores.size();
  s_.Box.Clear();
  {
    testing::TScriptedProgress progress;
    progress.CancelAfterPolls(0);
    tasklists.DeleteMember(errands, false);
  }
  EXPECT_FALSE(tasklists.IsMemberDeleted(errands));
  EXPECT_EQ(Tasklist(errandTasks.front()), 0);
  EXPECT_FALSE(s_.Db.IsTask(errandTasks.front()));
  EXPECT_EQ(Tasklist(errandTasks.back()), errands);
  EXPECT_TRUE(s_.Db.IsTask(errandTasks.back()));
  // Of 25 tasks, 19 left the tasklist before the stop and 6 remain. An element taken out is no
  // longer a task either, as the first one shows.
  EXPECT_EQ(tasklists.GetUseCount(errands), 6);
  EXPECT_EQ(contents_.Stores.size(), opened);
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{Stopped(tasklists, errands)});
}

}  // namespace
}  // namespace kv
