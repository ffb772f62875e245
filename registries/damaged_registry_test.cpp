// A registry whose member records point past the end of the names file: the
// name reads as empty with a message, and deleting the member neither blanks
// nor grows the file.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "registries/registry.h"
#include "registries/registry_factory.h"
#include "testing/registry_fixture.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class DamagedRegistry : public testing::TRegistryFixture {
 protected:
  DamagedRegistry() : TRegistryFixture(7) {}

  fs::path Reg(const std::string& file) const { return dir_ / "registry" / file; }

  // Overwrites the name fields of member 1 in image.mem.
  void DamageRecord(int32_t offset, int32_t length) {
    std::string mem = TTempFolder::Read(Reg("image.mem"));
    TRegistryMemberRecord r{};
    std::memcpy(&r, mem.data(), sizeof r);
    r.TextOffset = offset;
    r.TextLength = length;
    std::memcpy(mem.data(), &r, sizeof r);
    TTempFolder::Write(Reg("image.mem"), mem);
  }
};

TEST_F(DamagedRegistry, EntryBeyondTheNamesFileIsReportedNotRead) {
  {
    TGenericRegistry r(rkImage, "image", dir_.string());
    ASSERT_EQ(r.AddMember("alpha"), 1);
    r.AddMember("beta");
  }
  const auto regSize = fs::file_size(Reg("image.reg"));
  struct Case {
    int32_t offset, length;
  } cases[] = {{1, INT_MAX}, {static_cast<int32_t>(regSize), 12}, {INT_MAX, 12}};
  for (const auto& c : cases) {
    DamageRecord(c.offset, c.length);
    box_.Clear();
    TGenericRegistry r(rkImage, "image", dir_.string());
    int32_t position = 1;
    std::string name = "unchanged";
    r.GetMemberName(position, name);
    EXPECT_EQ(name, "") << c.offset << " " << c.length;
    bool reported = false;
    for (const auto& t : box_.Errors()) reported |= t.find("lies beyond the end of the file") != std::string::npos;
    EXPECT_TRUE(reported) << c.offset << " " << c.length;
    r.DeleteMember(1, false);
    EXPECT_EQ(fs::file_size(Reg("image.reg")), regSize);
    // The other member is whole.
    position = 2;
    r.GetMemberName(position, name);
    EXPECT_EQ(name, "beta");
  }
}

}  // namespace
}  // namespace kv

// ---------------------------------------------------------------- the program opening damaged registries

namespace kv {
namespace {

// A collection with categories and titled elements, closed; its registry
// folder for the damage.
struct TLearnedCollection {
  TRegistryFactory Factory;
  testing::TScratchCollection S{0, &Factory};
  std::vector<int32_t> Elements;
  std::vector<std::string> Categories = {"Genetics", "Botany", "Zoology"};

  TLearnedCollection() {
    EXPECT_TRUE(S.Open());
    auto* categories = dynamic_cast<ICategoryRegistry*>(S.Db.Registries.CategoryRegistry.get());
    for (const std::string& name : Categories) {
      TCategoryRecord record{};
      categories->InitCategory(record);
      record.Hook = 7;
      categories->AddCategory(record, name, false);
    }
    for (int i = 0; i < 40; ++i) Elements.push_back(S.AddElement(etTopic, 1, "Title number " + std::to_string(i)));
    S.Close();
    S.Box.Clear();
  }
  fs::path Reg(const std::string& file) const { return fs::path(S.Db.CollectionPath) / "registry" / file; }
};

TEST(DamagedCollectionRegistries, RebuildingAfterAnEmptiedMemberFileKeepsTheRegistry) {
  TLearnedCollection c;
  const auto regSize = fs::file_size(c.Reg("category.reg"));
  fs::resize_file(c.Reg("category.mem"), 0);
  c.S.Box.Answer(mrYes, "category registry");
  ASSERT_TRUE(c.S.Open());
  c.S.Close();
  for (const char* file : {"category.reg", "category.lst", "category.ptr", "category.dat"})
    EXPECT_TRUE(fs::exists(c.Reg(file))) << file;
  EXPECT_EQ(fs::file_size(c.Reg("category.reg")), regSize);
  ASSERT_TRUE(c.S.Open());
  IRegistry* categories = c.S.Db.Registries.CategoryRegistry.get();
  for (const std::string& name : c.Categories) {
    int32_t p = 0;
    EXPECT_TRUE(categories->FindMember(name, p)) << name;
  }
}

TEST(DamagedCollectionRegistries, AnEmptiedTextMemberFileIsReportedOnceAndItsTitlesComeBack) {
  TLearnedCollection c;
  const auto ptrSize = fs::file_size(c.Reg("text.ptr"));
  fs::resize_file(c.Reg("text.mem"), 0);
  // Declined: the titles read as empty, with one report for the lot.
  c.S.Box.Answer(mrNo, "text registry");
  ASSERT_TRUE(c.S.Open());
  for (int32_t e : c.Elements) EXPECT_EQ(c.S.Db.GetTitleText(e), "");
  c.S.Close();
  EXPECT_EQ(c.S.Box.Shown().size(), 1u) << ::testing::PrintToString(c.S.Box.Texts());
  EXPECT_EQ(fs::file_size(c.Reg("text.ptr")), ptrSize);
  // Accepted: built again from the names file.
  c.S.Box.Clear();
  c.S.Box.Answer(mrYes, "text registry");
  ASSERT_TRUE(c.S.Open());
  for (size_t i = 0; i < c.Elements.size(); ++i)
    EXPECT_EQ(c.S.Db.GetTitleText(c.Elements[i]), "Title number " + std::to_string(i));
  c.S.Close();
  EXPECT_EQ(fs::file_size(c.Reg("text.ptr")), ptrSize);
}

}  // namespace
}  // namespace kv
