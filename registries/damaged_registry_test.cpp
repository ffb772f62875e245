// A registry whose member records point past the end of the names file: the
// name reads as empty with a message, and deleting the member neither blanks
// nor grows the file.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "registries/registry.h"
#include "testing/registry_fixture.h"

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
