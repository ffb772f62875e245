// The users of registry members recounted against what names them, as the
// opening after an interrupted session does: the recount over one registry,
// and the opening itself over every registry that elements name.
#include "collection/member_use_recount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "collection/component_data.h"
#include "collection/session_recovery.h"
#include "registries/registry_factory.h"
#include "registries/text_registry.h"
#include "testing/process_io.h"
#include "testing/registry_fixture.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Changes a member's use count on disk alone, as a write cut off between
// the record and the user links leaves it.
void SetCount(IRegistry& r, int32_t position, int32_t count) {
  std::fstream f(r.GetFileStem() + ".mem", std::ios::binary | std::ios::in | std::ios::out);
  TRegistryMemberRecord m{};
  f.seekg(static_cast<std::streamoff>(position - 1) * 30);
  f.read(reinterpret_cast<char*>(&m), 30);
  m.UseCount = count;
  f.seekp(static_cast<std::streamoff>(position - 1) * 30);
  f.write(reinterpret_cast<const char*>(&m), 30);
}

// The use count and the listed users, sorted.
std::pair<int32_t, std::vector<int32_t>> UsesOf(IRegistry& r, int32_t position) {
  std::vector<int32_t> users;
  r.GetNoOfUser(position, users, false);
  std::sort(users.begin(), users.end());
  return {r.GetUseCount(position), users};
}

using TUses = std::pair<int32_t, std::vector<int32_t>>;

class MemberUseRecount : public testing::TRegistryFixture {
 protected:
  MemberUseRecount() : TRegistryFixture(7) {}

  std::unique_ptr<TTextRegistry> Open(TRegistryKind kind) {
    return std::make_unique<TTextRegistry>(kind, nullptr, kind == rkText ? "text" : "comment", dir_.string());
  }
  // Elements 1 to 9 live, but for those listed.
  static std::vector<bool> Live(std::initializer_list<int32_t> dead) {
    std::vector<bool> live(10, true);
    live[0] = false;
    for (int32_t e : dead) live[static_cast<size_t>(e)] = false;
    return live;
  }
};

TEST_F(MemberUseRecount, UsersBecomeTheElementsNamingTheirMembers) {
  auto comments = Open(rkComment);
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
  const int32_t stale = comments->AddItem("left behind", 9);  // 9 names another member now
  TRegistryUses uses{comments.get(), {}, {}};
  for (auto [e, p] : {std::pair{1, dead}, {2, missing}, {3, missing}, {5, cut}, {6, over}, {8, 40}, {9, missing}})
    uses.Uses.push_back({p, e, true});

  const std::vector<std::string> lines = RecountMemberUsers(uses, Live({4, 7}));

  EXPECT_EQ(uses.Uses[5].Member, -1) << "beyond the member file: left for the repair";
  EXPECT_EQ(uses.Uses[0].Member, dead);
  for (auto [member, expected] : {std::pair{dead, TUses{1, {1}}}, {missing, {3, {2, 3, 9}}}, {cut, {1, {5}}},
                                  {over, {1, {6}}}})
    EXPECT_EQ(UsesOf(*comments, member), expected) << member;
  EXPECT_TRUE(comments->IsMemberDeleted(alone)) << "its last user was let go";
  EXPECT_TRUE(comments->IsMemberDeleted(stale));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Uses of comment members that were not counted, added: 2");
  EXPECT_EQ(lines[1], "Uses of comment members by elements that no longer name them, removed: 5");

  // A second count finds nothing.
  EXPECT_TRUE(RecountMemberUsers(uses, Live({4, 7})).empty());
}

// A task's description names a text in its tasklist's files, which the
// recount does not read: the task's element stays listed. A template's uses
// are counted without a link; an element naming a member twice is counted
// and listed twice.
TEST_F(MemberUseRecount, UsesSeenElsewhereTemplatesAndRepeatedNamesStay) {
  auto texts = Open(rkText);
  const int32_t described = texts->AddItem("a task's description", 2);
  const int32_t shared = texts->AddItem("shared", 1);
  int32_t at = shared;
  texts->AddMemberUser(at, 0);
  texts->AddMemberUser(at, 0);  // one template use too many: a template added and cut off
  const int32_t twice = texts->AddItem("twice", 3);
  TRegistryUses uses{texts.get(),
                     {{shared, 1, true}, {shared, 0, false}, {twice, 3, true}, {twice, 3, false}},
                     {2}};
  const std::vector<std::string> lines = RecountMemberUsers(uses, Live({}));
  EXPECT_EQ(UsesOf(*texts, described), (TUses{1, {2}}));
  EXPECT_EQ(UsesOf(*texts, shared), (TUses{2, {1}}));
  EXPECT_EQ(texts->GetUseCount(twice), 2);
  EXPECT_EQ(lines, (std::vector<std::string>{"Uses of text members that were not counted, added: 1",
                                             "Uses of text members by elements that no longer name them, removed: 1"}));
}

// A new member is named by its element's record before the member's record
// is written at the end of the member file: after a session cut off, a
// record naming a position beyond the file named an addition cut off and
// stops naming it, in the whole recount as in the touched one. Component
// data naming such a position, and any record outside that recovery (the
// repair's recount), is a damaged registry's, left alone.
TEST_F(MemberUseRecount, ARecordNamingAPositionBeyondTheMemberFileAfterASessionNamesACutOffAddition) {
  auto comments = Open(rkComment);
  auto texts = Open(rkText);
  ASSERT_TRUE(fs::is_regular_file(texts->GetFileStem() + ".mem"));
  const int32_t kept = comments->AddItem("kept", 1);
  enum class TRecount { Repair, Whole, Touched };
  for (const TRecount recount : {TRecount::Repair, TRecount::Whole, TRecount::Touched}) {
    SCOPED_TRACE(static_cast<int>(recount));
    TRegistryUses uses{comments.get(), {{kept, 1, true}, {kept + 1, 2, true}, {kept + 3, 3, false}}, {}};
    bool whole = false;
    if (recount == TRecount::Touched)
      RecountTouchedMemberUsers(uses, {}, {1, 2, 3}, [](int32_t) { return true; }, whole);
    else
      RecountMemberUsers(uses, Live({}),
                         recount == TRecount::Whole ? TBeyondMembers::CutOffAddition : TBeyondMembers::Damage);
    EXPECT_EQ(uses.Uses[0].Member, kept);
    EXPECT_EQ(uses.Uses[1].Member, recount == TRecount::Repair ? -1 : 0);
    EXPECT_EQ(uses.Uses[2].Member, -1);
    EXPECT_EQ(UsesOf(*comments, kept), (TUses{1, {1}}));
    // A registry whose first member was cut off has an empty member file.
    TRegistryUses first{texts.get(), {{1, 4, true}}, {}};
    if (recount == TRecount::Touched)
      RecountTouchedMemberUsers(first, {}, {4}, [](int32_t) { return true; }, whole);
    else
      RecountMemberUsers(first, Live({}),
                         recount == TRecount::Whole ? TBeyondMembers::CutOffAddition : TBeyondMembers::Damage);
    EXPECT_EQ(first.Uses[0].Member, recount == TRecount::Repair ? 1 : 0) << "an empty registry";
  }
}

// A use of a merged member lands on the member it was merged into.
TEST_F(MemberUseRecount, UsesOfAMergedMemberCountOnItsSurvivor) {
  auto texts = Open(rkText);
  const int32_t kept = texts->AddItem("kept", 1);
  const int32_t merged = texts->AddItem("merged", 2);
  ASSERT_EQ(texts->Redirect(merged, kept), kept);
  TRegistryUses uses{texts.get(), {{kept, 1, true}, {merged, 2, true}}, {}};
  EXPECT_TRUE(RecountMemberUsers(uses, Live({})).empty());
  EXPECT_EQ(uses.Uses[1].Member, kept);
  EXPECT_EQ(UsesOf(*texts, kept), (TUses{2, {1, 2}}));
}

// A session that touched many members (an import): their records and
// their user lists are read in runs of the files, not a read a record, and
// what the kill left wrong among them is still set right.
TEST_F(MemberUseRecount, TheTouchedRecountReadsManyMembersAndTheirListsInRuns) {
  constexpr int32_t kMembers = 1'000;
  auto texts = Open(rkText);
  TRegistryUses uses{texts.get(), {}, {}};
  std::vector<int32_t> touched, members;
  for (int32_t i = 1; i <= kMembers; ++i) {
    int32_t p = texts->AddItem("title " + std::to_string(i), i);
    texts->AddMemberUser(p, kMembers + i);  // and a component names it
    members.push_back(p);
    uses.Uses.push_back({p, i, true});
    uses.Uses.push_back({p, kMembers + i, false});
    touched.push_back(i);
    touched.push_back(kMembers + i);
  }
  std::sort(touched.begin(), touched.end());
  SetCount(*texts, members[10], 1);    // a use not counted
  SetCount(*texts, members[500], 3);   // one counted twice
  bool whole = true;
  const int64_t before = testing::ProcessIoCounter("syscr");
  const std::vector<std::string> lines =
      RecountTouchedMemberUsers(uses, {}, touched, [](int32_t) { return true; }, whole);
  const int64_t calls = testing::ProcessIoCounter("syscr") - before;
  EXPECT_LT(calls, kMembers / 10) << "a read a run, not one a record";
  EXPECT_FALSE(whole);
  EXPECT_EQ(UsesOf(*texts, members[10]), (TUses{2, {11, kMembers + 11}}));
  EXPECT_EQ(UsesOf(*texts, members[500]), (TUses{2, {501, kMembers + 501}}));
  EXPECT_EQ(lines, (std::vector<std::string>{"Uses of text members that were not counted, added: 1",
                                             "Uses of text members by elements that no longer name them, removed: 1"}));
}

// The opening after an interrupted session recounts every registry that
// elements name, from their records and their component data.
class RecoveryRecount : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(s_.Open()); }
  IRegistry& Registry(TRegistryKind kind) { return *s_.Db.GetRegistry(kind); }
  void Interrupt() {
    const std::string marker = s_.Db.CollectionFile(SessionMarkerFile);
    s_.Close();
    TTempFolder::Write(marker, "");
  }
  std::string Report() { return TTempFolder::Read(s_.Db.CollectionFile("reports\\Recovery.txt")); }
  // Gives the element a text component naming the member with the font.
  void AddTextComponent(int32_t element, int32_t text, int32_t font) {
    TComponentData data(&s_.Db.View());
    data.LoadElement(element);
    data.ParentElement = element;
    const int i = data.ComponentNo + 1;
    data.AddComponent(i, ctText);
    data.SetComponentText(i, text, false);  // each counts the element
    data.SetComponentFont(i, font);
    data.Save(element);
  }

  TRegistryFactory factory_;
  testing::TScratchCollection s_{0, &factory_};
};

TEST_F(RecoveryRecount, EveryRegistryElementsNameIsCountedRightAfterAKill) {
  TDatabase& db = s_.Db;
  IRegistry& templates = Registry(rkTemplate);
  IRegistry& texts = Registry(rkText);
  IRegistry& categories = Registry(rkCategory);
  auto* fonts = dynamic_cast<IFontRegistry*>(&Registry(rkFont));
  ASSERT_NE(fonts, nullptr);
  TFontRecord record{};
  const int32_t font = fonts->AddFont(record, "Serif", false);
  const int32_t label = texts.AddMember("Label");
  TCategoryRecord c{};
  dynamic_cast<ICategoryRegistry&>(categories).InitCategory(c);
  const int32_t botany = dynamic_cast<ICategoryRegistry&>(categories).AddCategory(c, "Botany", false);
  const int32_t a = s_.AddElement(etItem, 1, "a"), b = s_.AddElement(etItem, 1, "b"), d = s_.AddElement(etItem, 1, "d");
  for (int32_t e : {a, b, d}) db.SetTemplate(e, 13);
  AddTextComponent(a, label, font);
  AddTextComponent(b, label, font);
  db.SetCategory(a, botany);
  db.SetCategory(b, botany);
  const TUses labelUses = UsesOf(texts, label);
  ASSERT_EQ(labelUses, (TUses{2, {a, b}}));

  // What kills left: a template change whose record reached the disk and
  // whose counts did not (a names 11, 13 still counts it); a retitle whose
  // old title still lists its element; a component text whose count went
  // with a deletion cut off before the record (b's), a font counted twice;
  // a category counting an element that never named it.
  TItemInfo r = db.ReadItemInfo(a);
  r.Template = 11;
  db.WriteItemInfo(a, r);
  const int32_t old = db.GetTitle(d);
  r = db.ReadItemInfo(d);
  r.Title = texts.AddMember("d, retitled");
  db.WriteItemInfo(d, r);
  int32_t at = r.Title;
  texts.AddMemberUser(at, d);
  int32_t gone = label, user = b;
  texts.RemoveMemberUser(gone, user);
  at = font;
  fonts->AddMemberUser(at, a);
  at = botany;
  categories.AddMemberUser(at, d);
  ASSERT_EQ(UsesOf(templates, 13), (TUses{3, {a, b, d}}));
  ASSERT_EQ(UsesOf(texts, old), (TUses{1, {d}}));
  Interrupt();

  ASSERT_TRUE(s_.Open());
  EXPECT_EQ(UsesOf(Registry(rkTemplate), 13), (TUses{2, {b, d}}));
  EXPECT_EQ(UsesOf(Registry(rkTemplate), 11), (TUses{1, {a}}));
  EXPECT_EQ(UsesOf(Registry(rkText), label), labelUses);
  EXPECT_EQ(UsesOf(Registry(rkFont), font), (TUses{2, {a, b}}));
  EXPECT_EQ(UsesOf(Registry(rkCategory), botany), (TUses{2, {a, b}}));
  EXPECT_TRUE(Registry(rkText).IsMemberDeleted(old)) << "d, its only user, names another title";
  const std::string report = Report();
  for (const char* line : {"Uses of template members that were not counted, added: 1",
                           "Uses of template members by elements that no longer name them, removed: 1",
                           "Uses of text members that were not counted, added: 1",
                           "Uses of font members by elements that no longer name them, removed: 1",
                           "Uses of category members by elements that no longer name them, removed: 1"})
    EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;

  // Set right once: the next opening after a kill finds nothing.
  Interrupt();
  s_.Box.Clear();
  ASSERT_TRUE(s_.Open());
  EXPECT_TRUE(s_.Box.Texts().empty()) << s_.Box.Texts().front();
}

}  // namespace
}  // namespace kv
