// The users of text and comment members recounted against the elements that
// name them, as the opening after an interrupted session does.
#include "collection/member_use_recount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "registries/text_registry.h"
#include "testing/registry_fixture.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class MemberUseRecount : public testing::TRegistryFixture {
 protected:
  MemberUseRecount() : TRegistryFixture(7) {}

  std::unique_ptr<TTextRegistry> Open(TRegistryKind kind) {
    return std::make_unique<TTextRegistry>(kind, nullptr, kind == rkText ? "text" : "comment", dir_.string());
  }
  // Changes a member's use count on disk alone, as a write cut off between
  // the record and the user links leaves it.
  void SetCount(TRegistry& r, int32_t position, int32_t count) {
    TRegistryMemberRecord m{};
    ASSERT_TRUE(r.GetMemberRecord(position, m));
    m.UseCount = count;
    std::fstream f(r.GetFileStem() + ".mem", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(position - 1) * 30);
    f.write(reinterpret_cast<const char*>(&m), 30);
  }
  static std::vector<int32_t> Users(TRegistry& r, int32_t position) {
    std::vector<int32_t> users;
    r.GetNoOfUser(position, users, false);
    std::sort(users.begin(), users.end());
    return users;
  }
};

TEST_F(MemberUseRecount, CommentUsersBecomeTheElementsNamingTheirMembers) {
  auto comments = Open(rkComment);
  // Elements 1 to 9; element 4 and 7 are deleted.
  TNamedMembers members{comments.get(), "comment", std::vector<int32_t>(10, 0), true};
  int32_t at = 0;
  const int32_t dead = comments->AddItem("dead user", 1);  // 1 names it, 4 was deleted before letting go
  at = dead;
  comments->AddMemberUser(at, 4);
  const int32_t missing = comments->AddItem("missing user", 2);  // 2 counted, 3 named it before it was counted
  const int32_t cut = comments->AddItem("cut removal", 5);  // 7's removal fell the count, left its link
  at = cut;
  comments->AddMemberUser(at, 7);
  SetCount(*comments, cut, 1);
  const int32_t over = comments->AddItem("count above users", 6);  // a removal cut before its link went
  SetCount(*comments, over, 2);
  const int32_t alone = comments->AddItem("only a deleted user", 7);
  for (auto [e, p] : {std::pair{1, dead}, {2, missing}, {3, missing}, {5, cut}, {6, over}, {8, 40}})
    members.Named[e] = p;
  members.Named[4] = members.Named[7] = -1;

  std::vector<int32_t> dangling;
  const std::vector<std::string> lines = RecountMemberUsers(members, dangling);

  EXPECT_EQ(dangling, std::vector<int32_t>{8});  // names a member that does not exist
  struct TExpected {
    int32_t Member;
    std::vector<int32_t> Users;
  };
  for (const TExpected& x : {TExpected{dead, {1}}, {missing, {2, 3}}, {cut, {5}}, {over, {6}}}) {
    EXPECT_EQ(comments->GetUseCount(x.Member), static_cast<int32_t>(x.Users.size())) << x.Member;
    EXPECT_EQ(Users(*comments, x.Member), x.Users) << x.Member;
  }
  EXPECT_TRUE(comments->IsMemberDeleted(alone));  // its last user was let go
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Uses of comment members that were not counted, added: 1");
  EXPECT_EQ(lines[1], "Uses of comment members by elements that no longer name them, removed: 4");

  // A second count finds nothing.
  dangling.clear();
  EXPECT_TRUE(RecountMemberUsers(members, dangling).empty());
}

TEST_F(MemberUseRecount, TextUsersThatMayComeFromElsewhereStay) {
  auto texts = Open(rkText);
  // Element 2 uses the member without naming it as its title (a text
  // component): only dead users go.
  const int32_t p = texts->AddItem("shared", 1);
  for (int32_t e : {2, 3}) {
    int32_t at = p;
    texts->AddMemberUser(at, e);
  }
  TNamedMembers members{texts.get(), "text", {0, p, 0, -1}, false};
  std::vector<int32_t> dangling;
  EXPECT_EQ(RecountMemberUsers(members, dangling),
            std::vector<std::string>{"Uses of text members by elements that no longer name them, removed: 1"});
  EXPECT_EQ(Users(*texts, p), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(texts->GetUseCount(p), 2);
}

}  // namespace
}  // namespace kv
