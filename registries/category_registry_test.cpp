#include "registries/category_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "registries/font_registry.h"
#include "testing/registry_fixture.h"
#include "testing/registry_test_host.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class CategoryTasklistTest : public testing::TRegistryFixture {
 protected:
  CategoryTasklistTest() : TRegistryFixture(13) {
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
  EXPECT_EQ(report.rfind("Error writing category\r\n", 0), 0u) << report;
  EXPECT_NE(report.find("no such category"), std::string::npos) << report;
}

TEST_F(CategoryTasklistTest, ADataFileThatCannotBeMadeIsReportedByItsKind) {
  struct Case {
    const char* file;
    const char* message;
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
  TCategoryRegistry categories(dir_.string());
  ASSERT_EQ(categories.IndexCount(), 1);
  const int32_t first = categories.PositionAtIndex(1);
  EXPECT_EQ(Name(categories, first), "Biology");
  EXPECT_EQ(host_.Category, first);
  TCategoryRecord record;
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
  ASSERT_EQ(bytes.size(), 2u * 43u);
  EXPECT_EQ(bytes.substr(43 + 34, 9), "ninebytes");
  // A file shorter than the registry gets default records when it opens.
  fs::resize_file(dir_ / "registry" / "category.dat", 43);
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
  EXPECT_EQ(host_.Log, (std::vector<std::string>{"uncategorize " + std::to_string(second), "category box"}));
  int32_t p = second;
  categories.GetCategory(p, other);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(box_.Errors().back(), "Category #" + std::to_string(second) + " has been deleted");
}

TEST_F(CategoryTasklistTest, TasklistFilesFollowRenamesAndGoWithTheTasklist) {
  TTasklistRegistry tasklists(dir_.string());
  TTasklistRecord r;
  tasklists.InitTasklist(r);
  const int32_t list = tasklists.AddTasklist(r, "Shopping", false);
  TTempFolder::Write(Tasks("Shopping.dat"), "tasks");
  TTempFolder::Write(Tasks("Shopping.ptr"), "index");
  host_.Log.clear();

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
  EXPECT_GT(tasklists.RenameMember(again, "Comics", false), 0);
  EXPECT_FALSE(fs::exists(Tasks("Comics.dat")));
  const int32_t shouting = tasklists.AddMember("FILMS");
  TTempFolder::Write(Tasks("FILMS.dat"), "its own");
  EXPECT_GT(tasklists.RenameMember(shouting, "Novels", false), 0);
  EXPECT_EQ(TTempFolder::Read(Tasks("Novels.dat")), "its own");
  EXPECT_FALSE(fs::exists(Tasks("FILMS.dat")));
  for (const char* file : {"Books.dat", "Books.ptr", "Films.dat"}) EXPECT_EQ(TTempFolder::Read(Tasks(file)), file);
}

}  // namespace
}  // namespace kv
