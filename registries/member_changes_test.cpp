// Renaming, deleting and merging members.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "registries/lexicon_registry.h"
#include "registries/registry.h"
#include "registries/text_registry.h"
#include "testing/registry_fixture.h"
#include "testing/seen_writes.h"
#include "testing/test_filespace.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

TRegistryMemberRecord MemberRecordAt(const fs::path& mem, int32_t position) {
  const std::string b = TTempFolder::Read(mem);
  TRegistryMemberRecord r{};
  std::memcpy(&r, b.data() + (position - 1) * 30, 30);
  return r;
}

class MemberChangesTest : public testing::TRegistryFixture {
 protected:
  MemberChangesTest() : TRegistryFixture(7) {}
  fs::path Reg(const std::string& file) const { return dir_ / "registry" / file; }
  std::string Name(TRegistry& r, int32_t p) {
    std::string s;
    r.GetMemberName(p, s);
    return s;
  }
  std::vector<std::string> IndexNames(TRegistry& r) {
    std::vector<std::string> names;
    for (int32_t i = 1; i <= r.IndexCount(); ++i) names.push_back(Name(r, r.PositionAtIndex(i)));
    return names;
  }
  // An image member with a file in its slot and the given users.
  int32_t Image(TRegistry& images, const std::string& name, int32_t slot, int users) {
    const int32_t p = images.AddObjectMember(name, slot);
    images.SetMemberFormat(p, 2);
    TTempFolder::Write(filespace_.File(slot, "jpg"), "jpeg bytes");
    for (int u = 1; u <= users; ++u) {
      int32_t q = p;
      images.AddMemberUser(q, 100 + u);
    }
    return p;
  }

  testing::TTestFilespace filespace_{dir_};
};

TEST_F(MemberChangesTest, RenameWritesTheNewNameAtTheEndBeforeTheOldIsBlanked) {
  TTextRegistry r(rkComment, nullptr, "comment", dir_.string());
  const int32_t a = r.AddMember("middle name");
  r.AddMember("apple");
  r.AddMember("zebra");
  const int32_t before = MemberRecordAt(Reg("comment.mem"), a).TextOffset;
  const auto regSize = fs::file_size(Reg("comment.reg"));

  // Shorter or longer alike: a new entry at the end, the record naming it,
  // the old entry blanked whole with 2s (never written over while the
  // record still names it).
  EXPECT_EQ(r.RenameMember(a, "short", false), 2);
  TRegistryMemberRecord rec = MemberRecordAt(Reg("comment.mem"), a);
  EXPECT_EQ(int32_t(rec.TextOffset), static_cast<int32_t>(regSize) + 1);
  EXPECT_EQ(int32_t(rec.TextLength), 11);
  std::string reg = TTempFolder::Read(Reg("comment.reg"));
  EXPECT_EQ(reg.substr(rec.TextOffset - 1, 5), "short");
  EXPECT_EQ(reg.substr(before - 1, 17), std::string(17, '\2'));
  const auto afterShort = fs::file_size(Reg("comment.reg"));
  EXPECT_EQ(afterShort, regSize + 11);

  EXPECT_EQ(r.RenameMember(a, "a much longer name", false), 1);
  const int32_t shortAt = rec.TextOffset;
  rec = MemberRecordAt(Reg("comment.mem"), a);
  EXPECT_EQ(int32_t(rec.TextOffset), static_cast<int32_t>(afterShort) + 1);
  reg = TTempFolder::Read(Reg("comment.reg"));
  EXPECT_EQ(reg.substr(shortAt - 1, 11), std::string(11, '\2'));
  EXPECT_EQ(IndexNames(r), (std::vector<std::string>{"a much longer name", "apple", "zebra"}));

  // Renaming to another member's name with MakeUnique keeps both apart.
  EXPECT_GT(r.RenameMember(a, "zebra", true), 0);
  EXPECT_NE(Name(r, a), "zebra");
  EXPECT_EQ(Name(r, a).substr(0, 5), "zebra");
  EXPECT_EQ(r.CountIndexOrderFaults(), 0);
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(MemberChangesTest, InteractiveRenameOffersTheConflictChoices) {
  TTextRegistry r(rkComment, nullptr, "comment", dir_.string());
  const int32_t edited = r.AddItem("edited", 11);
  const int32_t taken = r.AddItem("taken", 12);

  // Quit, and another name after "choose another": nothing / a plain rename.
  box_.Input("taken");
  box_.Choose("Q", "Chosen name already exists!\r\nOld name: edited\r\nConflict name: taken");
  EXPECT_FALSE(r.AskRenameMember(edited));
  EXPECT_EQ(Name(r, edited), "edited");
  box_.Input("taken");
  box_.Choose("N");
  box_.Input("fresh");
  EXPECT_TRUE(r.AskRenameMember(edited));
  EXPECT_EQ(Name(r, edited), "fresh");
  ASSERT_EQ(box_.Choices().size(), 2u);
  EXPECT_EQ(box_.Choices()[0].Captions.back(), "&Quit rename operation");

  // Merge, then cancel the merger: a unique variant of the chosen name.
  box_.Input("taken");
  box_.Choose("M");
  box_.Choose("C", "Which object should be used after merger?\r\nNew member name: taken");
  EXPECT_TRUE(r.AskRenameMember(edited));
  EXPECT_EQ(Name(r, edited).substr(0, 5), "taken");
  EXPECT_NE(Name(r, edited), "taken");
  EXPECT_EQ(box_.Choices().back().Captions[0], "Use &new \"fresh\" object");
  EXPECT_EQ(box_.Choices().back().Captions[1], "Use &previous \"taken\" object");
  EXPECT_TRUE(box_.Errors().empty());
  (void)taken;
}

TEST_F(MemberChangesTest, MergingMovesUsersAndRedirectsTheOldPosition) {
  TTextRegistry r(rkComment, nullptr, "comment", dir_.string());
  const int32_t edited = r.AddItem("edited", 11);
  r.AddItem("edited", 13);
  const int32_t taken = r.AddItem("taken", 12);

  // O: the edited member goes into the existing one.
  box_.Input("taken");
  box_.Choose("M");
  box_.Choose("O");
  EXPECT_TRUE(r.AskRenameMember(edited));
  EXPECT_EQ(IndexNames(r), std::vector<std::string>{"taken"});
  EXPECT_EQ(r.GetUseCount(taken), 3);
  std::vector<int32_t> users;
  r.GetNoOfUser(taken, users, false);
  EXPECT_EQ(users, (std::vector<int32_t>{11, 13, 12})) << "the survivor's chain, then the merged one";
  int32_t old = edited;
  std::string read;
  r.GetMemberName(old, read);
  EXPECT_EQ(read, "taken");
  EXPECT_EQ(old, taken) << "the caller's position follows the merge";
  const TRegistryMemberRecord merged = MemberRecordAt(Reg("comment.mem"), edited);
  EXPECT_EQ(int32_t(merged.Redirected), 1);
  EXPECT_EQ(int32_t(merged.RedirectTo), taken);
  EXPECT_EQ(int32_t(merged.TextOffset), 0);
  // A user added through the old position lands on the survivor.
  int32_t through = edited;
  r.AddMemberUser(through, 14);
  EXPECT_EQ(through, taken);
  EXPECT_EQ(r.GetUseCount(taken), 4);
  // The merged record is never reused for a new member.
  for (int i = 0; i < 30; ++i) EXPECT_NE(r.AddMember("new " + std::to_string(i)), edited);

  // N: the existing member comes into the edited one, which takes the name.
  const int32_t other = r.AddItem("other", 20);
  box_.Input("new 1");
  box_.Choose("M");
  box_.Choose("N");
  int32_t newOne = 0;
  ASSERT_TRUE(r.FindMember("new 1", newOne));
  EXPECT_TRUE(r.AskRenameMember(other));
  int32_t found = 0;
  ASSERT_TRUE(r.FindMember("new 1", found));
  EXPECT_EQ(found, other);
  EXPECT_EQ(int32_t(MemberRecordAt(Reg("comment.mem"), newOne).RedirectTo), other);
  EXPECT_EQ(r.CountIndexOrderFaults(), 0);
  EXPECT_TRUE(box_.Errors().empty());
}

// Use counts from a damaged .mem at the ends of their range: a new user or a
// merge never wraps a count to a negative one (which would let the member
// go while used), and a negative count counts as none.
TEST_F(MemberChangesTest, DamagedUseCountsNeitherWrapNorGoNegative) {
  TTextRegistry r(rkComment, nullptr, "comment", dir_.string());
  const int32_t full = r.AddItem("full", 11), negative = r.AddItem("negative", 12);
  const int32_t source = r.AddItem("source", 13);
  const auto setCount = [this](int32_t position, int32_t count) {
    std::fstream f(Reg("comment.mem"), std::ios::binary | std::ios::in | std::ios::out);
    TRegistryMemberRecord m = MemberRecordAt(Reg("comment.mem"), position);
    m.UseCount = count;
    f.seekp(static_cast<std::streamoff>(position - 1) * 30);
    f.write(reinterpret_cast<const char*>(&m), 30);
  };
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  setCount(full, kTop);
  setCount(negative, -5);
  setCount(source, kTop);

  int32_t p = full;
  r.AddMemberUser(p, 21);
  EXPECT_EQ(r.GetUseCount(full), kTop);
  p = negative;
  r.AddMemberUser(p, 22);
  EXPECT_EQ(r.GetUseCount(negative), 1);
  // Merging a member of the top count into one of count 1.
  box_.Input("negative");
  box_.Choose("M");
  box_.Choose("O");
  EXPECT_TRUE(r.AskRenameMember(source));
  EXPECT_EQ(r.GetUseCount(negative), kTop);
}

TEST_F(MemberChangesTest, BrokenRedirectionsLeaveThePositionAlone) {
  TTextRegistry r(rkComment, nullptr, "comment", dir_.string());
  const int32_t a = r.AddMember("a"), b = r.AddMember("b");
  r.SetRedirection(a, b, 1);
  r.SetRedirection(b, a, 1);
  int32_t p = a;
  EXPECT_EQ(r.ResolveRedirection(p, 0), 0);
  EXPECT_EQ(p, a);
  ASSERT_EQ(box_.Errors().size(), 1u);
  EXPECT_EQ(box_.Errors()[0], "Circular registry redirection\r\nPosition: 1\r\nRedirection: 1");
  r.SetRedirection(b, 99, 1);
  p = a;
  r.ResolveRedirection(p, 0);
  EXPECT_EQ(p, a);
  EXPECT_EQ(box_.Errors().back(), "Wrong redirection found");
  // A member cannot be merged into itself.
  const int32_t c = r.AddMember("c");
  EXPECT_EQ(r.Redirect(c, c), 0);
  EXPECT_FALSE(r.IsMemberDeleted(c));
}

TEST_F(MemberChangesTest, DeletingAnObjectMemberByItsUses) {
  TGenericRegistry images(rkImage, "image", dir_.string());
  filespace_.Last = 40;

  // Still used: the file goes, the slot stays with a marker for the users.
  const int32_t used = Image(images, "used", 21, 2);
  box_.Answer(mrYes, "Deleted member has 2 user(s)\r\nMember=used\r\nDelete anyway?");
  images.DeleteMember(used, true);
  EXPECT_TRUE(images.IsMemberDeleted(used));
  EXPECT_FALSE(fs::exists(filespace_.File(21, "jpg")));
  EXPECT_TRUE(fs::exists(filespace_.File(21, "del")));
  std::string file;
  TMemberFileStatus status;
  int32_t asked = used;
  images.FindMemberFile(asked, 0, file, false, status);
  EXPECT_EQ(status, mfsDeleted);
  EXPECT_EQ(int32_t(MemberRecordAt(Reg("image.mem"), used).UseCount), 2) << "the users can still count down";

  // Unused: the slot goes back to the empty ones and its folder goes.
  const int32_t unused = Image(images, "unused", 32, 0);
  images.DeleteMember(unused, true);
  EXPECT_FALSE(fs::exists(filespace_.File(32, "jpg").parent_path()));
  EXPECT_EQ(filespace_.Empty, std::set<int32_t>{32});
  EXPECT_EQ(images.GetMemberSlot(unused), 0);

  // The answer No keeps the member.
  const int32_t kept = Image(images, "kept", 23, 1);
  box_.Answer(mrNo);
  images.DeleteMember(kept, true);
  EXPECT_FALSE(images.IsMemberDeleted(kept));

  // Two files in the slot: nothing of it is deleted, but the member is.
  const int32_t doubled = Image(images, "doubled", 24, 0);
  TTempFolder::Write(filespace_.File(24, "lnk"), "/elsewhere.jpg\r\n");
  images.DeleteMember(doubled, false);
  EXPECT_TRUE(images.IsMemberDeleted(doubled));
  EXPECT_TRUE(fs::exists(filespace_.File(24, "jpg")));
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Multiple files at filespace slot:\r\n" +
                                                    filespace_.File(24, "").string()});
  EXPECT_EQ(box_.PendingAnswers(), 0u);
}

TEST_F(MemberChangesTest, HtmlPartsAndMergedPositionsAreNotLostUnasked) {
  TTextRegistry texts(rkComment, nullptr, "comment", dir_.string());
  TTextRegistry html(rkText, nullptr, "text", dir_.string());
  const int32_t page = html.AddObjectMember("page", 5);
  html.SetMemberFormat(page, 2);
  TTempFolder::Write(filespace_.File(5, "HTM"), "<p>page</p>");
  TTempFolder::Write(dir_ / "elements" / "5_files" / "a.png", "png");
  box_.Answer(mrNo, "Warning! Objects used by this HTML file will be lost");
  html.DeleteMember(page, false);
  EXPECT_FALSE(html.IsMemberDeleted(page));
  box_.Answer(mrYes);
  html.DeleteMember(page, false);
  EXPECT_TRUE(html.IsMemberDeleted(page));
  EXPECT_FALSE(fs::exists(dir_ / "elements" / "5_files"));

  // Deleting a merged position reports it and spares the survivor.
  const int32_t a = texts.AddMember("a"), b = texts.AddMember("b");
  texts.Redirect(a, b);
  texts.DeleteMember(a, false);
  EXPECT_FALSE(texts.IsMemberDeleted(b));
  EXPECT_EQ(box_.Errors().back(),
            "Deleted member position mismatch:\r\n   Original position: " + std::to_string(a) +
                "\r\n   Deleted position: " + std::to_string(b));
}

TEST_F(MemberChangesTest, ReplacingTextRenamesTheMember) {
  TTextRegistry r(rkComment, nullptr, "comment", dir_.string());
  const int32_t p = r.AddMember("one Two one");
  EXPECT_EQ(r.ReplaceMemberText(p, "one Two one", "ONE", "1", 0), 2);
  EXPECT_EQ(Name(r, p), "1 Two 1");
  EXPECT_EQ(r.ReplaceMemberText(p, "1 Two 1", "two", "2", 0x20), 0) << "match case";
  EXPECT_EQ(Name(r, p), "1 Two 1");
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A text registry with its lexicon in a folder of its own.
struct TTextsWithWords {
  explicit TTextsWithWords(const fs::path& folder)
      : Words(std::make_unique<TLexiconRegistry>(folder.string())),
        Texts(std::make_unique<TTextRegistry>(rkText, Words.get(), "text", folder.string())) {}
  std::unique_ptr<TLexiconRegistry> Words;
  std::unique_ptr<TTextRegistry> Texts;
};

// The recount after a batch of additions cut off leaves thousands of
// members without a use: they go together, as one by one they would go
// (their words in the lexicon with them), in a few writes.
TEST_F(MemberChangesTest, MembersARecountLeavesUnusedGoTogetherAsTheyWouldOneByOne) {
  CompileLexicon = true;
  constexpr int32_t kTexts = 40, kKept = 20;
  std::vector<TMemberUsersChange> changes;
  for (const char* side : {"single", "batch"}) {
    TTextsWithWords r(dir_ / side);
    for (int32_t i = 0; i < kTexts; ++i)
      ASSERT_EQ(r.Texts->AddItem("text word" + std::to_string(i) + " common", 100 + i), i + 1);
    // The members of the cut chunk lose their only use; one kept loses
    // one of two.
    int32_t shared = 3;
    r.Texts->AddMemberUser(shared, 200);
    changes = {{shared, 1, {200}}};
    for (int32_t p = kKept + 1; p <= kTexts; ++p) changes.push_back({p, 0, {}});
    const auto writes = testing::WritesOf([&] {
      if (std::string(side) == "single")
        for (const TMemberUsersChange& c : changes) r.Texts->SetMemberUsers(c.Member, c.UseCount, c.Users, c.Left);
      else
        r.Texts->SetMembersUsers(changes);
    });
    if (std::string(side) == "single")
      EXPECT_GT(writes.size(), 100u);
    else
      EXPECT_LT(writes.size(), 20u) << "neighbouring records, entries and links in one write each";
  }
  TTextsWithWords single(dir_ / "single"), batch(dir_ / "batch");
  for (const char* file : {"text.mem", "text.reg", "text.lst"})
    EXPECT_EQ(TTempFolder::Read(dir_ / "batch" / "registry" / file), TTempFolder::Read(dir_ / "single" / "registry" / file))
        << file;
  EXPECT_EQ(batch.Texts->NameIndexPositions(), single.Texts->NameIndexPositions());
  EXPECT_EQ(batch.Texts->IndexCount(), kKept);
  // The lexicon alike: the words of the texts gone went, the shared ones
  // lost those users.
  std::vector<std::string> words{"text", "common"};
  for (int32_t i = 0; i < kTexts; ++i) words.push_back("word" + std::to_string(i));
  for (const std::string& word : words) {
    int32_t a = 0, b = 0;
    const bool found = single.Words->FindMember(word, a);
    ASSERT_EQ(batch.Words->FindMember(word, b), found) << word;
    if (!found) continue;
    std::vector<int32_t> ua, ub;
    single.Words->GetNoOfUser(a, ua, false);
    batch.Words->GetNoOfUser(b, ub, false);
    EXPECT_EQ(ub, ua) << word;
    EXPECT_EQ(batch.Words->GetUseCount(b), single.Words->GetUseCount(a)) << word;
  }
  int32_t gone = 0;
  EXPECT_FALSE(batch.Words->FindMember("word30", gone));
  EXPECT_TRUE(batch.Words->FindMember("word3", gone));
  CompileLexicon = false;
}

}  // namespace
}  // namespace kv
