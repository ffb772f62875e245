#include "registries/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "foundation/clock.h"
#include "foundation/collection_access.h"
#include "platform/codepage.h"
#include "registries/category_registry.h"
#include "registries/data_registry.h"
#include "registries/name_order.h"
#include "registries/registry_factory.h"
#include "registries/phonetic_registries.h"
#include "registries/text_registry.h"
#include "testing/registry_fixture.h"
#include "testing/scripted_dialogs.h"

namespace kv {
namespace {

namespace fs = std::filesystem;


std::vector<int32_t> ReadInts(const fs::path& p) {
  std::string b = TTempFolder::Read(p);
  std::vector<int32_t> v(b.size() / 4);
  if (!v.empty()) std::memcpy(v.data(), b.data(), v.size() * 4);
  return v;
}

TRegistryMemberRecord RecordAt(const fs::path& mem, int32_t position) {
  std::string b = TTempFolder::Read(mem);
  TRegistryMemberRecord r{};
  std::memcpy(&r, b.data() + (position - 1) * 30, 30);
  return r;
}

void PutRecord(const fs::path& mem, int32_t position, const TRegistryMemberRecord& r) {
  std::fstream f(mem, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp((position - 1) * 30);
  f.write(reinterpret_cast<const char*>(&r), 30);
}

class RegistryTest : public testing::TRegistryFixture {
 protected:
  RegistryTest() : TRegistryFixture(42) {}

  std::unique_ptr<TTextRegistry> Text(TRegistryKind kind = rkText) {
    return std::make_unique<TTextRegistry>(kind, nullptr, kind == rkText ? "text" : "comment", dir_.string());
  }
  fs::path Reg(const std::string& file) const { return dir_ / "registry" / file; }

  // Writes a registry's files by hand: names as stored bytes, at positions
  // 1..n, and the index in the given order of positions.
  void WriteFixture(const std::string& stem, const std::vector<std::string>& names, const std::vector<int32_t>& index) {
    fs::create_directories(dir_ / "registry");
    std::string mem, reg;
    for (size_t i = 0; i < names.size(); ++i) {
      TRegistryMemberRecord r{};
      r.TextOffset = static_cast<int32_t>(reg.size() + 1);
      r.TextLength = static_cast<int32_t>(names[i].size() + 6);
      int32_t pos = static_cast<int32_t>(i + 1);
      reg += names[i];
      reg += '\0';
      reg.append(reinterpret_cast<const char*>(&pos), 4);
      reg += '\1';
      mem.append(reinterpret_cast<const char*>(&r), 30);
    }
    TTempFolder::Write(Reg(stem + ".mem"), mem);
    TTempFolder::Write(Reg(stem + ".reg"), reg);
    TTempFolder::Write(Reg(stem + ".lst"), "");
    TTempFolder::Write(Reg(stem + ".ptr"), std::string(reinterpret_cast<const char*>(index.data()), index.size() * 4));
  }

};

TEST_F(RegistryTest, EveryKindCreatesItsFiles) {
  TRegistryFactory factory;
  struct Case {
    TRegistryKind kind;
    const char* stem;
    const char* extra;
  } cases[] = {{rkText, "text", "text.rtf"},       {rkFont, "font", "font.dat"},
               {rkCategory, "category", "category.dat"}, {rkTasklist, "tasklist", "tasklist.dat"},
               {rkImage, "image", nullptr},         {rkComment, "comment", nullptr}};
  for (const auto& c : cases) {
    auto r = factory.CreateRegistry(c.kind, dir_.string(), "", nullptr);
    r->AddMember("keep");  // a registry without members removes its files when freed
    for (const char* ext : {".ptr", ".mem", ".reg", ".lst"})
      EXPECT_TRUE(fs::exists(Reg(std::string(c.stem) + ext))) << c.stem << ext;
    if (c.extra) {
      EXPECT_TRUE(fs::exists(Reg(c.extra))) << c.extra;
    }
    EXPECT_EQ(r->Kind(), c.kind);
    // Data records have their stored sizes; record 2 lies after record 1.
    if (auto* data = dynamic_cast<TDataFileRegistry*>(r.get())) {
      const char record[64] = {};
      data->WriteDataRecord(2, record);
      EXPECT_EQ(fs::file_size(data->DataFilePath()),
                2u * (c.kind == rkFont ? 59u : c.kind == rkCategory ? 43u : 29u)) << c.extra;
    }
  }
  auto t = factory.CreateRegistry(rkTranslation, dir_.string(), "GERMAN", nullptr);
  t->AddMember("Haus");
  EXPECT_TRUE(fs::exists(dir_ / "translat" / "GERMAN.mem"));
  auto twins = std::make_unique<TTwinRegistries>((dir_ / "program").string(), "IPA");
  twins->Words()->AddMember("cat");
  twins->Transcriptions()->AddMember("k\xC3\xA6t");
  EXPECT_EQ(twins->Words()->Kind(), rkPhoneticWord);
  EXPECT_TRUE(fs::exists(dir_ / "program" / "phonetic" / "IPA1.reg"));
  EXPECT_TRUE(fs::exists(dir_ / "program" / "phonetic" / "IPA2.mem"));
}

TEST_F(RegistryTest, AddedMemberIsWrittenByteForByte) {
  auto r = Text(rkComment);
  const int32_t p = r->AddItem("Hello\x01world \r\n", 7);
  ASSERT_EQ(p, 1);
  EXPECT_EQ(r->AddItem("Hello\x01world", 9), 1) << "trailing spaces and line breaks do not make a new name";
  const auto rec = RecordAt(Reg("comment.mem"), 1);
  EXPECT_EQ(+rec.UseCount, 2);
  EXPECT_EQ(+rec.TextOffset, 1);
  EXPECT_EQ(+rec.TextLength, 11 + 6);
  EXPECT_EQ(+rec.FirstUser, 2);
  std::string expected = "Hello world";
  expected += '\0';
  expected += std::string("\x01\x00\x00\x00", 4);
  expected += '\x01';
  EXPECT_EQ(TTempFolder::Read(Reg("comment.reg")), expected);
  std::vector<int32_t> users;
  r->GetNoOfUser(1, users, false);
  EXPECT_EQ(users, (std::vector<int32_t>{7, 9}));
}

TEST_F(RegistryTest, NameIndexOrderAndSavedIndex) {
  {
    auto r = Text(rkComment);
    for (const char* n : {"zebra", "APPLE", "\xC3\xA9" "clair", "banana", "Apple", "Zebra", "\xC3\x89" "clair", "apple"})
      ASSERT_NE(r->AddMember(n), 0) << n;
    std::vector<std::string> order;
    for (int32_t i = 1; i <= r->IndexCount(); ++i) {
      int32_t p = r->PositionAtIndex(i);
      std::string name;
      r->GetMemberName(p, name);
      order.push_back(name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"apple", "Apple", "APPLE", "banana", "zebra", "Zebra",
                                                "\xC3\xA9" "clair", "\xC3\x89" "clair"}));
    int32_t p = 0;
    EXPECT_TRUE(r->FindMember("Apple", p));
    EXPECT_FALSE(r->FindMember("Cherry", p));
  }
  // The saved index is the same order, and a new registry object finds through it.
  auto r2 = Text(rkComment);
  EXPECT_EQ(ReadInts(Reg("comment.ptr")).size(), 8u);
  EXPECT_EQ(r2->CountIndexOrderFaults(), 0);
  int32_t p = 0;
  EXPECT_TRUE(r2->FindMember("zebra", p));
}

// The count of a name index not loaded yet comes from its file once and is
// kept: the registry's own changes (which load the index) and a file put
// over the unloaded index (the registry window's kept results) are counted
// as they happen.
TEST_F(RegistryTest, TheUnloadedIndexCountFollowsTheRegistrysChanges) {
  {
    auto r = Text(rkComment);
    for (const char* n : {"alpha", "beta", "gamma"}) ASSERT_NE(r->AddMember(n), 0) << n;
  }
  auto r = Text(rkComment);
  ASSERT_FALSE(r->SubsetLoaded(0));
  EXPECT_EQ(r->IndexCount(), 3);
  ASSERT_NE(r->AddMember("delta"), 0);
  EXPECT_EQ(r->IndexCount(), 4);
  r->SaveIndexes();
  r->UnloadMembers(0);
  EXPECT_EQ(r->IndexCount(), 4);
  const std::vector<int32_t> two = {1, 2};
  TTempFolder::Write(Reg("comment.ptr"), std::string(reinterpret_cast<const char*>(two.data()), 8));
  r->UnloadMembers(0);
  EXPECT_EQ(r->IndexCount(), 2) << "a file put over the let-go index is read again";
}

TEST_F(RegistryTest, RandomAdditionsKeepTheIndexSortedAndFindable) {
  auto r = Text(rkComment);
  std::mt19937 gen(7);
  const std::string alphabet = "aAbB \xE9\xC9z";
  std::vector<std::string> names;
  for (int i = 0; i < 400; ++i) {
    std::string n;
    for (int k = 1 + static_cast<int>(gen() % 4); k > 0; --k) n += alphabet[gen() % alphabet.size()];
    n = TrimMemberName(n);
    if (n.empty()) continue;
    names.push_back(Cp1252ToUtf8(n));
    ASSERT_NE(r->AddMember(names.back()), 0);
  }
  // A run of names that sort one after the other, as a batch adds them:
  // each lookup divides its range beside the names the last one read.
  for (int i = 0; i < 300; ++i) {
    names.push_back("b run " + std::to_string(1000 + i * 7 % 300));
    ASSERT_NE(r->AddMember(names.back()), 0);
  }
  EXPECT_EQ(r->CountIndexOrderFaults(), 0);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  EXPECT_EQ(r->IndexCount(), static_cast<int32_t>(names.size()));
  // Found with the names read so far, and again by a registry that reads
  // them anew.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& n : names) {
      int32_t p = 0;
      ASSERT_TRUE(r->FindMember(n, p)) << n;
      std::string back;
      r->GetMemberName(p, back);
      EXPECT_EQ(back, n);
      EXPECT_EQ(r->PositionAtIndex(r->IndexOfPosition(p)), p);
    }
    int32_t p = 0;
    EXPECT_FALSE(r->FindMember("b run 0999", p));
    r->SaveIndexes();
    r.reset();
    r = Text(rkComment);
  }
}

TEST_F(RegistryTest, ExistingIndexFileStaysValid) {
  // An index written elsewhere in the same order (lower case before upper,
  // code-page letters after Z).
  WriteFixture("comment", {"Mouse", "mouse", "cat", "\xE4pfel", "Zoo"}, {3, 2, 1, 5, 4});
  auto r = Text(rkComment);
  for (const char* n : {"Mouse", "mouse", "cat", "\xC3\xA4pfel", "Zoo"}) {
    int32_t p = 0;
    EXPECT_TRUE(r->FindMember(n, p)) << n;
  }
  EXPECT_EQ(r->AddMember("dog"), 6);
  EXPECT_EQ(r->PositionAtIndex(2), 6) << "dog goes between cat and mouse";
}

TEST_F(RegistryTest, NameIndexIsWrittenWhenSavedAndReplayedAfterACrash) {
  WriteFixture("comment", {"cat", "mouse"}, {1, 2});
  const std::string indexBefore = TTempFolder::Read(Reg("comment.ptr"));
  {
    auto r = Text(rkComment);
    EXPECT_FALSE(r->SubsetLoaded(0)) << "opening reads no index it does not need";
    EXPECT_EQ(r->IndexCount(), 2);
    ASSERT_EQ(r->AddMember("ant"), 3);
    ASSERT_EQ(r->AddMember("zebra"), 4);
    // Additions change the index in memory only; their positions are in
    // the journal on disk: additions at the end of the member file as the
    // first one's position negated, which names it and those after it.
    EXPECT_EQ(TTempFolder::Read(Reg("comment.ptr")), indexBefore);
    EXPECT_EQ(ReadInts(Reg("comment.pjn")), (std::vector<int32_t>{-3}));

    // A crash now: the files as they are, the index file of before.
    fs::create_directories(dir_ / "crashed");
    fs::copy(dir_ / "registry", dir_ / "crashed" / "registry");

    r->SaveIndexes();
    EXPECT_EQ(ReadInts(Reg("comment.ptr")), (std::vector<int32_t>{3, 1, 2, 4}));
    EXPECT_FALSE(fs::exists(Reg("comment.pjn")));
    ASSERT_EQ(r->AddMember("bee"), 5);
    EXPECT_EQ(ReadInts(Reg("comment.pjn")), (std::vector<int32_t>{-5})) << "the next change starts it again";
  }
  EXPECT_EQ(ReadInts(Reg("comment.ptr")), (std::vector<int32_t>{3, 5, 1, 2, 4})) << "closing writes it";
  EXPECT_FALSE(fs::exists(Reg("comment.pjn")));

  // The next opening of the crashed copy replays the journal onto the index
  // in memory and says nothing itself: what it set right goes to the one
  // report of the interrupted session. The index file and the journal stay
  // as they are until the index is next written.
  box_.Clear();
  const fs::path crashedIndex = dir_ / "crashed" / "registry" / "comment.ptr";
  {
    TTextRegistry crashed(rkComment, nullptr, "comment", (dir_ / "crashed").string());
    EXPECT_EQ(ReadInts(crashedIndex), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(ReadInts(dir_ / "crashed" / "registry" / "comment.pjn"), (std::vector<int32_t>{-3}));
    EXPECT_TRUE(box_.Texts().empty()) << box_.Texts().front();
    EXPECT_EQ(crashed.TakeOpeningRecovery(),
              "The name index of the comment registry: 2 members changed since it was last written put in their places");
    EXPECT_EQ(crashed.TakeOpeningRecovery(), "") << "handed over once";
    for (const char* n : {"ant", "cat", "mouse", "zebra"}) {
      int32_t p = 0;
      EXPECT_TRUE(crashed.FindMember(n, p)) << n;
    }
  }
  EXPECT_EQ(ReadInts(crashedIndex), (std::vector<int32_t>{3, 1, 2, 4})) << "closing writes it";
  EXPECT_FALSE(fs::exists(dir_ / "crashed" / "registry" / "comment.pjn"));
}

TEST_F(RegistryTest, TextsOutsideTheCodePageStayDistinct) {
  auto r = Text(rkComment);
  const int32_t a = r->AddMember("\xD0\x9F\xD1\x80\xD0\xB8");  // Cyrillic
  const int32_t b = r->AddMember("\xD0\x9F\xD0\xBE\xD0\xBA");  // another Cyrillic word
  const int32_t c = r->AddMember("caf\xC3\xA9");
  EXPECT_NE(a, b);
  std::string name, raw;
  int32_t p = a;
  r->GetMemberName(p, name);
  EXPECT_EQ(name, "\xD0\x9F\xD1\x80\xD0\xB8");
  p = c;
  r->GetMemberNameRaw(p, raw);
  EXPECT_EQ(raw, "caf\xE9") << "code-page texts are stored in the code page";
  r->GetMemberName(p, name);
  EXPECT_EQ(name, "caf\xC3\xA9");
}

TEST_F(RegistryTest, NameStoredAsUtf8IsFoundWhenAdded) {
  WriteFixture("comment", {"caf\xC3\xA9"}, {1});
  auto r = Text(rkComment);
  EXPECT_EQ(r->AddMember("caf\xC3\xA9"), 1);
  EXPECT_EQ(r->CountMemberRecords(), 1);
}

TEST_F(RegistryTest, AdditionBelowFullAccessIsRefusedWhole) {
  auto r = Text(rkComment);
  r->AddMember("old");
  const auto memBefore = TTempFolder::Read(Reg("comment.mem")), regBefore = TTempFolder::Read(Reg("comment.reg"));
  {
    TAccessModeGuard learnOnly(amLearnOnly);
    EXPECT_EQ(r->AddMember("new"), 0);
    int32_t p = 0;
    EXPECT_FALSE(r->FindMember("new", p));
  }
  EXPECT_EQ(r->IndexCount(), 1);
  EXPECT_EQ(TTempFolder::Read(Reg("comment.mem")), memBefore);
  EXPECT_EQ(TTempFolder::Read(Reg("comment.reg")), regBefore);
  ASSERT_FALSE(box_.Errors().empty());
  EXPECT_EQ(box_.Errors().back().rfind("Cannot add", 0), 0u);
}

TEST_F(RegistryTest, MissingMemberFileFailsTheOpening) {
  auto r = Text(rkComment);
  r->AddMember("one");
  fs::remove(Reg("comment.mem"));
  box_.Answer(mrYes);  // the fatal box: Continue
  const auto regBefore = TTempFolder::Read(Reg("comment.reg"));
  EXPECT_EQ(r->AddMember("two"), 0);
  EXPECT_FALSE(r->FilesOpen());
  EXPECT_EQ(TTempFolder::Read(Reg("comment.reg")), regBefore) << "nothing half written";
  bool reported = false;
  for (const auto& t : box_.Texts()) reported |= t.find("Error accessing file") == 0;
  EXPECT_TRUE(reported);
}

TEST_F(RegistryTest, UserListLimitAndRemoval) {
  auto r = Text(rkComment);
  int32_t p = r->AddMember("busy");
  for (int32_t u = 1; u <= 600; ++u) r->AddMemberUser(p, u);
  EXPECT_EQ(r->GetUseCount(p), 600);
  std::vector<int32_t> users;
  r->GetNoOfUser(p, users, false);
  ASSERT_EQ(users.size(), 499u);
  EXPECT_EQ(users.front(), 1);
  EXPECT_EQ(users.back(), 499);
  const auto lstBefore = TTempFolder::Read(Reg("comment.lst"));
  int32_t unlisted = 550;
  r->RemoveMemberUser(p, unlisted);
  EXPECT_EQ(r->GetUseCount(p), 599);
  EXPECT_EQ(TTempFolder::Read(Reg("comment.lst")), lstBefore) << "an unlisted user leaves the chain alone";
  int32_t listed = 250;
  r->RemoveMemberUser(p, listed);
  r->GetNoOfUser(p, users, false);
  EXPECT_EQ(users.size(), 498u);
  EXPECT_EQ(std::count(users.begin(), users.end(), 250), 0);

  // The same element twice is listed once.
  int32_t q = r->AddMember("twice");
  r->AddMemberUser(q, 5);
  r->AddMemberUser(q, 6);
  r->AddMemberUser(q, 5);
  r->GetNoOfUser(q, users, false);
  EXPECT_EQ(users, (std::vector<int32_t>{5, 6})) << "oldest first, each once";
}

TEST_F(RegistryTest, LastUserGoneByKind) {
  auto text = Text(rkComment);
  int32_t p = text->AddItem("gone", 3);
  int32_t u = 3;
  text->RemoveMemberUser(p, u);
  EXPECT_TRUE(text->IsMemberDeleted(p));
  EXPECT_EQ(text->IndexCount(), 0);

  TCategoryRegistry category(dir_.string());
  int32_t c = category.AddItem("kept", 3);
  u = 3;
  category.RemoveMemberUser(c, u);
  EXPECT_FALSE(category.IsMemberDeleted(c));

  TGenericRegistry image(rkImage, "image", dir_.string());
  int32_t i = image.AddItem("picture", 3);
  box_.Answer(mrNo, "Remove unused member from image registry?");
  u = 3;
  image.RemoveMemberUser(i, u);
  EXPECT_FALSE(image.IsMemberDeleted(i));
}

TEST_F(RegistryTest, CircularUserChainIsBoundedEverywhere) {
  auto r = Text(rkComment);
  int32_t p = r->AddItem("loop", 1);
  r->AddMemberUser(p, 2);
  // Make link 1 point to link 2 again: 2 -> 1 -> 2 -> ...
  TRegistryUserRecord links[2] = {{1, 2}, {2, 1}};
  TTempFolder::Write(Reg("comment.lst"), std::string(reinterpret_cast<const char*>(links), 16));
  std::vector<int32_t> users;
  r->GetNoOfUser(p, users, false);
  EXPECT_EQ(users.size(), 2u);
  int32_t absent = 99;
  r->RemoveMemberUser(p, absent);  // must end
  EXPECT_EQ(r->GetUseCount(p), 1);
  bool reported = false;
  for (const auto& t : box_.Errors()) reported |= t.find("Circular user list at") == 0;
  EXPECT_TRUE(reported);
}

TEST_F(RegistryTest, CollectSubsetUsersKeepsMembersWithUnlistedUsers) {
  auto r = Text(rkComment);
  int32_t busy = r->AddMember("busy");
  for (int32_t u = 1; u <= 520; ++u) r->AddMemberUser(busy, u);
  int32_t quiet = r->AddItem("quiet", 900);
  const fs::path out = dir_ / "users.dat";
  r->CollectSubsetUsers(out.string(), "test");
  EXPECT_EQ(ReadInts(out), std::vector<int32_t>{900});
  EXPECT_EQ(ReadInts(Reg("comment.su1")), std::vector<int32_t>{busy});
  EXPECT_NE(busy, quiet);
  ASSERT_FALSE(box_.Informations().empty());
  EXPECT_EQ(box_.Informations().back().rfind("Some of members have more than 500 users", 0), 0u);
}

// Subsets built from the current one: members used by listed elements, and
// members of one format.
TEST_F(RegistryTest, SubsetBuilders) {
  auto r = Text(rkComment);
  const int32_t a = r->AddItem("alpha", 10);
  const int32_t b = r->AddItem("beta", 20);
  const int32_t c = r->AddItem("gamma", 30);
  int32_t p = b;
  r->AddMemberUser(p, 10);
  r->SetMemberFormat(c, 1);
  r->SetMemberFormat(a, 1);
  const fs::path elements = dir_ / "elements.que";
  TTempFolder::Write(elements, std::string("\x0a\0\0\0\x63\0\0\0", 8));  // elements 10 and 99
  r->SelectMembersUsedBySubset(elements.string(), 1);
  EXPECT_EQ(ReadInts(Reg("comment.su1")), (std::vector<int32_t>{a, b}));  // name order of subset 0
  r->SelectFormatMembers(2, 1);
  EXPECT_EQ(ReadInts(Reg("comment.su2")), (std::vector<int32_t>{a, c}));
  EXPECT_TRUE(box_.Errors().empty());
}

// A registry whose own path check is open to the test.
class TProbedRegistry final : public TRegistry {
 public:
  explicit TProbedRegistry(const fs::path& collection) : TRegistry(rkComment, "comment", collection.string()) {
    Initialize();
  }
  using TRegistry::CheckInsideFolder;
};

TEST_F(RegistryTest, PathsThatLeaveTheRegistryFolderAreRefused) {
  const fs::path folder = dir_ / "registry";
  const fs::path outside = dir_ / "outside.dat";
  TTempFolder::Write(outside, "kept");
  TProbedRegistry direct(dir_);
  // The same collection reached through a link to its folder.
  fs::create_directory_symlink(dir_, dir_ / "linked");
  TProbedRegistry linked(dir_ / "linked");
  TTempFolder::Write(folder / "comment.old", "old");
  fs::create_directories(folder / "sub");
  fs::create_symlink(outside, folder / "comment.out");
  fs::create_symlink("../outside.dat", folder / "comment.up");
  fs::create_symlink(dir_ / "gone" / "comment.x", folder / "comment.gone");
  fs::create_symlink("comment.old", folder / "comment.same");
  fs::create_symlink("comment.none", folder / "comment.dangling");

  struct Case {
    fs::path name;  // below the registry folder, or absolute
    bool inside;
  } cases[] = {
      {"comment.mem", true},
      {"comment.su1", true},  // not made yet
      {"./comment.mem", true},
      {"sub/../comment.mem", true},
      {"comment.same", true},  // a link to a file beside it
      {"../outside.dat", false},
      {"sub/../../outside.dat", false},
      {"..", false},
      {".", false},
      {"sub/comment.mem", false},
      {outside, false},
      {"/etc/passwd", false},
      {"comment.out", false},   // an absolute link out
      {"comment.up", false},    // a relative link out
      {"comment.gone", false},      // a link to nothing, outside
      {"comment.dangling", false},  // a link to nothing, beside it
  };
  for (TProbedRegistry* registry : {&direct, &linked}) {
    const fs::path base = registry == &direct ? folder : dir_ / "linked" / "registry";
    for (const Case& c : cases) {
      const fs::path path = c.name.is_absolute() ? c.name : base / c.name;
      SCOPED_TRACE(path.string());
      if (c.inside) EXPECT_NO_THROW(registry->CheckInsideFolder(path));
      else EXPECT_THROW(registry->CheckInsideFolder(path), std::runtime_error);
    }
  }
  // Relative paths are the folder's only when they name it.
  EXPECT_THROW(direct.CheckInsideFolder("comment.mem"), std::runtime_error);

  // Subset files planted as links out are not written through, nor is a
  // file made where a link to nothing leads.
  auto comments = Text(rkComment);
  comments->AddMember("a");
  fs::create_symlink(outside, folder / "comment.su2");
  fs::create_symlink(dir_ / "planted.dat", folder / "comment.su3");
  for (int subset : {2, 3}) {
    SCOPED_TRACE(subset);
    box_.Clear();
    EXPECT_THROW(comments->StoreSubset(subset, {1}), std::runtime_error);
    ASSERT_FALSE(box_.Errors().empty());
    EXPECT_EQ(box_.Errors().front().rfind("Error saving registry members", 0), 0u) << box_.Errors().front();
  }
  EXPECT_EQ(TTempFolder::Read(outside), "kept");
  EXPECT_FALSE(fs::exists(dir_ / "planted.dat"));
}

TEST_F(RegistryTest, SubsetsDeleteShiftAndAccessModes) {
  auto r = Text(rkComment);
  r->AddMember("a");
  r->StoreSubset(2, {1});
  r->StoreSubset(3, {1, 1});
  r->StoreSubset(4, {1, 1, 1});
  r->DeleteSubset(2);
  EXPECT_EQ(ReadInts(Reg("comment.su2")).size(), 2u);
  EXPECT_EQ(ReadInts(Reg("comment.su3")).size(), 3u);
  EXPECT_FALSE(fs::exists(Reg("comment.su4")));
  r->SetSubset(5);
  int next = 0;
  EXPECT_FALSE(r->GetNextSubsetNo(next));
  EXPECT_EQ(box_.Informations().back(), "Last registry subset in use");
  r->SetSubset(0);

  {
    TAccessModeGuard learnOnly(amLearnOnly);
    const auto ptr = TTempFolder::Read(Reg("comment.ptr"));
    r->StoreSubset(1, {1});
    EXPECT_EQ(ReadInts(Reg("comment.su1")), std::vector<int32_t>{1});
    r->Reindex();  // changes the index in memory only
    EXPECT_EQ(TTempFolder::Read(Reg("comment.ptr")), ptr);
  }
  {
    TAccessModeGuard readOnly(amReadOnly);
    const auto su1 = TTempFolder::Read(Reg("comment.su1"));
    r->StoreSubset(1, {1, 1, 1, 1});
    EXPECT_EQ(TTempFolder::Read(Reg("comment.su1")), su1);
  }
}

TEST_F(RegistryTest, DamagedFilesAreReportedAndReindexRepairs) {
  // An index out of order and short is found as it is first read, and
  // rebuilt from the member records when the user agrees.
  WriteFixture("comment", {"beta", "alpha", "gamma"}, {1, 2});
  auto r = Text(rkComment);
  box_.Answer(mrYes, "The name index of the comment registry is damaged");
  int32_t p = 0;
  EXPECT_TRUE(r->FindMember("gamma", p));
  EXPECT_EQ(p, 3);
  EXPECT_EQ(box_.PendingAnswers(), 0u);
  EXPECT_EQ(r->CountIndexOrderFaults(), 0);
  EXPECT_EQ(ReadInts(Reg("comment.ptr")), (std::vector<int32_t>{2, 1, 3}));
  const auto errors = box_.Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), "Wrong size of registry index\r\nReported: 2\r\nFound: 3");
  EXPECT_EQ(box_.Informations().back(), "Registry checkup complete");
  // Places that name no member record, or one member twice, are damage too;
  // read-only, it is reported without the offer.
  for (const std::vector<int32_t>& index : {std::vector<int32_t>{2, 1, 9}, std::vector<int32_t>{2, 2, 3}}) {
    r.reset();
    WriteFixture("comment", {"beta", "alpha", "gamma"}, index);
    TAccessModeGuard readOnly(amReadOnly);
    box_.Clear();
    r = Text(rkComment);
    r->FindMember("gamma", p);
    ASSERT_FALSE(box_.Errors().empty());
    EXPECT_EQ(box_.Errors().front().rfind("The name index of the comment registry is damaged", 0), 0u)
        << box_.Errors().front();
  }
  // An index in order raises nothing.
  r.reset();
  WriteFixture("comment", {"beta", "alpha", "gamma"}, {2, 1, 3});
  box_.Clear();
  r = Text(rkComment);
  EXPECT_TRUE(r->FindMember("beta", p));
  EXPECT_TRUE(box_.Texts().empty());

  // An entry whose terminator was overwritten.
  std::string reg = TTempFolder::Read(Reg("comment.reg"));
  reg[4] = 'X';  // the 0 after "beta"
  TTempFolder::Write(Reg("comment.reg"), reg);
  r = nullptr;
  r = Text(rkComment);
  box_.Clear();
  int32_t one = 1;
  std::string name;
  r->GetMemberName(one, name);
  ASSERT_FALSE(box_.Errors().empty());
  EXPECT_NE(box_.Errors().back().find("has no terminator"), std::string::npos);
}

// Names "m000000" on, in the order of their positions, and the index that
// lists them so.
std::vector<std::string> NumberedNames(int32_t count) {
  std::vector<std::string> names(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%06d", i);
    names[static_cast<size_t>(i)] = name;
  }
  return names;
}
std::vector<int32_t> PositionsInOrder(int32_t count) {
  std::vector<int32_t> index(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) index[static_cast<size_t>(i)] = i + 1;
  return index;
}

// A large index is read a block at a time as lookups reach it, each block
// checked as it is read: damage in a block that the index's first use did
// not read is reported once, after the lookup that read it, with the way to
// mend it.
TEST_F(RegistryTest, ALargeIndexIsCheckedAsLookupsReadItsBlocks) {
  constexpr int32_t kMembers = 200'000;
  const std::vector<std::string> names = NumberedNames(kMembers);
  std::vector<int32_t> index = PositionsInOrder(kMembers);
  // Places 4,096 to 6,143 (one block) lie between the places the first use
  // samples; one of them names its neighbour's member instead of its own.
  index[5000] = 5002;
  WriteFixture("comment", names, index);
  auto r = Text(rkComment);
  int32_t p = 0;
  EXPECT_TRUE(r->FindMember("m000000", p));
  EXPECT_EQ(p, 1);
  EXPECT_TRUE(box_.Texts().empty()) << box_.Texts().front();
  EXPECT_TRUE(r->FindMember("m150000", p));
  EXPECT_TRUE(box_.Texts().empty()) << box_.Texts().front();
  r->FindMember("m005000", p);
  ASSERT_EQ(box_.Errors().size(), 1u) << ::testing::PrintToString(box_.Texts());
  EXPECT_EQ(box_.Errors().front().rfind("The name index of the comment registry is damaged", 0), 0u);
  EXPECT_NE(box_.Errors().front().find("Run File > Repair collection"), std::string::npos);
  EXPECT_TRUE(r->FindMember("m004000", p));
  EXPECT_EQ(box_.Errors().size(), 1u) << "reported once";
}

// Lookups over an index of several blocks (read from its file a block at a
// time): every member is found with its place, a missing name gets the
// place where it belongs (before all, after all, beside the first name of a
// block, within one), and additions there stand in order.
TEST_F(RegistryTest, LookupsFindThePlaceOfEveryNameInAnIndexOfManyBlocks) {
  constexpr int32_t kMembers = 9'000;  // four blocks of 2,048 places and a part
  const std::vector<std::string> numbered = NumberedNames(2 * kMembers + 1);
  // The members are the even names, at positions in no order of theirs.
  std::vector<std::string> byPosition(kMembers);
  std::vector<int32_t> index(kMembers);
  for (int32_t i = 0; i < kMembers; ++i) {
    index[static_cast<size_t>(i)] = i * 7'919 % kMembers + 1;
    byPosition[static_cast<size_t>(index[static_cast<size_t>(i)] - 1)] = numbered[static_cast<size_t>(2 * i)];
  }
  WriteFixture("comment", byPosition, index);
  auto r = Text(rkComment);
  int32_t p = 0, place = 0;
  for (int32_t i = 0; i < kMembers; ++i) {
    ASSERT_TRUE(r->FindMember(numbered[static_cast<size_t>(2 * i)], p)) << i;
    ASSERT_EQ(p, index[static_cast<size_t>(i)]) << i;
    ASSERT_FALSE(r->FindIndex(numbered[static_cast<size_t>(2 * i + 1)], place)) << i;
    ASSERT_EQ(place, i + 2) << "after the name before it, " << i;
  }
  EXPECT_FALSE(r->FindIndex("a", place));
  EXPECT_EQ(place, 1);
  EXPECT_FALSE(r->FindIndex("z", place));
  EXPECT_EQ(place, kMembers + 1);

  // Additions before the first name of the second and the last block, at
  // both ends and within a block.
  const std::vector<std::string> added = {numbered[2 * 2'047 + 1], numbered[2 * 8'191 + 1], "a", "z",
                                          numbered[2 * 5'000 + 1]};
  for (const std::string& name : added) ASSERT_GT(r->AddMember(name), 0) << name;
  EXPECT_EQ(r->IndexCount(), kMembers + static_cast<int32_t>(added.size()));
  EXPECT_EQ(r->CountIndexOrderFaults(), 0);
  for (const std::string& name : added) EXPECT_TRUE(r->FindMember(name, p)) << name;
  EXPECT_TRUE(r->FindIndex(numbered[2 * 2'048], place));
  EXPECT_EQ(place, 2'048 + 1 + 2) << "behind \"a\" and the name added before it";
  EXPECT_TRUE(box_.Texts().empty()) << box_.Texts().front();
}

// A large index cut short (more than 16 blocks are left, so its first use
// reads none whole) lost the names at its end: its first use finds a member
// named after its last place, and reports it with the offer to rebuild.
TEST_F(RegistryTest, ALargeIndexCutShortIsReportedAtItsFirstUse) {
  constexpr int32_t kMembers = 40'000;  // 20 blocks of 2,048 places
  const std::vector<std::string> names = NumberedNames(kMembers);
  std::vector<int32_t> index = PositionsInOrder(kMembers);
  for (const int32_t lost : {1, 4'000}) {
    SCOPED_TRACE(std::to_string(lost) + " places lost");
    WriteFixture("comment", names, std::vector<int32_t>(index.begin(), index.end() - lost));
    box_.Clear();
    box_.Answer(mrNo, "The name index of the comment registry is damaged");
    auto r = Text(rkComment);
    int32_t p = 0;
    EXPECT_TRUE(r->FindMember("m000000", p));
    const std::vector<std::string> shown = box_.Texts();
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown.front().rfind("The name index of the comment registry is damaged", 0), 0u) << shown.front();
    EXPECT_NE(shown.front().find("Rebuild it now?"), std::string::npos) << shown.front();
  }
}

// Comments may share a text: a reindex keeps both and names the duplicate.
TEST_F(RegistryTest, ReindexKeepsAndReportsDuplicateComments) {
  WriteFixture("comment", {"same", "Same", "same"}, {});
  box_.Answer(mrNo, "The name index of the comment registry is damaged");  // an empty index, found as it opens
  auto r = Text(rkComment);
  r->Reindex();
  EXPECT_EQ(r->IndexCount(), 3);
  EXPECT_EQ(r->CountIndexOrderFaults(), 1) << "only the two equal names stand side by side";
  const auto errors = box_.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Duplicate name: same");
  EXPECT_EQ(r->PositionAtIndex(3), 2) << "upper case after lower case";
}

// The rebuild reads the names where the file holds them, in any order of
// positions and with blanked entries between them, and puts them in the
// index's order: upper case first (one fixed table), then lower case before
// upper case. A member without a text stays out.
TEST_F(RegistryTest, ReindexOrdersNamesWhateverTheirPlaceInTheNamesFile) {
  const std::vector<std::string> names = {"beta", "\xC9" "COLE", "alpha", "", "Beta", "Zeta", "\xE9" "cole", "ecole"};
  std::vector<TRegistryMemberRecord> records(names.size());
  std::string reg;
  for (size_t i = names.size(); i-- > 0;) {
    if (names[i].empty()) continue;
    reg += std::string(9, '\2');  // an entry blanked by an earlier rename
    const auto pos = static_cast<int32_t>(i + 1);
    records[i].TextOffset = static_cast<int32_t>(reg.size() + 1);
    records[i].TextLength = static_cast<int32_t>(names[i].size() + 6);
    reg += names[i] + '\0' + std::string(reinterpret_cast<const char*>(&pos), 4) + '\1';
  }
  std::string mem;
  for (const auto& r : records) mem.append(reinterpret_cast<const char*>(&r), 30);
  fs::create_directories(dir_ / "registry");
  TTempFolder::Write(Reg("comment.mem"), mem);
  TTempFolder::Write(Reg("comment.reg"), reg);
  TTempFolder::Write(Reg("comment.lst"), "");
  TTempFolder::Write(Reg("comment.ptr"), "");
  box_.Answer(mrNo, "The name index of the comment registry is damaged");
  auto r = Text(rkComment);
  box_.Clear();
  r->Reindex();
  const std::vector<int32_t> order = {3, 1, 5, 8, 6, 7, 2};  // alpha beta Beta ecole Zeta école ÉCOLE
  ASSERT_EQ(r->IndexCount(), static_cast<int32_t>(order.size()));
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(r->PositionAtIndex(static_cast<int32_t>(i + 1)), order[i]) << i;
  EXPECT_EQ(r->CountIndexOrderFaults(), 0);
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Wrong size of registry index\r\nReported: 0\r\nFound: 7"});
  int32_t p = 0;
  EXPECT_TRUE(r->FindMember("Zeta", p));
  EXPECT_EQ(p, 6);
}

// A member's place in the name index, whether names repeat or stand out of
// order, and after a duplicate is deleted.
TEST_F(RegistryTest, IndexPlacesSurviveDuplicatesAndDisorder) {
  WriteFixture("comment", {"same", "Same", "same"}, {});
  box_.Answer(mrNo, "The name index of the comment registry is damaged");
  auto r = Text(rkComment);
  r->Reindex();
  for (int32_t p : {1, 2, 3}) EXPECT_EQ(r->PositionAtIndex(r->IndexOfPosition(p)), p) << p;
  r->DeleteMember(3, false);
  EXPECT_EQ(r->IndexCount(), 2);
  EXPECT_EQ(r->IndexOfPosition(3), 0);
  for (int32_t p : {1, 2}) EXPECT_EQ(r->PositionAtIndex(r->IndexOfPosition(p)), p) << p;

  r = nullptr;
  WriteFixture("comment", {"beta", "alpha", "gamma"}, {1, 2, 3});
  r = Text(rkComment);
  box_.Answer(mrNo, "Rebuild it now?");  // kept out of order
  ASSERT_GT(r->CountIndexOrderFaults(), 0);
  for (int32_t p : {1, 2, 3}) EXPECT_EQ(r->PositionAtIndex(r->IndexOfPosition(p)), p) << p;
}

TEST_F(RegistryTest, RtfStretchPastTheStoreIsReported) {
  auto r = Text();
  int32_t p = r->AddMember("short");
  auto rec = RecordAt(Reg("text.mem"), p);
  rec.Format = 1;
  rec.Slot = 10;
  rec.SlotData = 500;
  PutRecord(Reg("text.mem"), p, rec);
  std::string rtf;
  EXPECT_FALSE(r->GetMemberRtf(p, rtf));
  EXPECT_EQ(r->GetMemberPlainText(p), "short");
  ASSERT_FALSE(box_.Errors().empty());
  EXPECT_EQ(box_.Errors().back().rfind("Error in RTF store", 0), 0u);
}

TEST_F(RegistryTest, StemsFromSettingsArePlainNames) {
  TRegistryFactory factory;
  for (const char* stem : {"../evil", "a/b", "..", "x\\y"})
    EXPECT_THROW(factory.CreateRegistry(rkTranslation, dir_.string(), stem, nullptr), std::invalid_argument) << stem;
  EXPECT_THROW(factory.CreateTwinRegistries(dir_.string(), "../up"), std::invalid_argument);
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "evil.mem"));
}

TEST_F(RegistryTest, ClosingKeepsTheFilesOfAnEmptyRegistryAndOfALostIndex) {
  { auto r = Text(rkComment); }
  EXPECT_TRUE(fs::exists(Reg("comment.mem"))) << "closing never removes a file";
  {
    auto r = Text(rkComment);
    r->AddMember("precious");
  }
  fs::remove(Reg("comment.ptr"));  // the index is lost, the member is not
  box_.Answer(mrYes, "The name index of the comment registry is damaged");
  { auto r = Text(rkComment); }
  EXPECT_TRUE(fs::exists(Reg("comment.mem")));
  auto r = Text(rkComment);
  int32_t p = 0;
  EXPECT_TRUE(r->FindMember("precious", p));
}

// The member file goes last when an empty registry is removed: left alone
// with no live member, it is a removal cut off, finished at the opening; with
// a live member its names are lost, and that is reported.
TEST_F(RegistryTest, AMemberFileWithoutItsNamesIsARemovalCutOffOnlyWhenNoMemberLives) {
  for (const bool live : {false, true}) {
    SCOPED_TRACE(live ? "a live member" : "no live member");
    fs::remove_all(dir_ / "registry");
    TRegistryMemberRecord record{};
    record.TextOffset = live ? 1 : 0;
    TTempFolder::Write(Reg("comment.mem"), std::string(reinterpret_cast<const char*>(&record), 30));
    TTempFolder::Write(Reg("comment.lst"), "");
    box_.Clear();
    auto r = Text(rkComment);
    bool missing = false;
    for (const std::string& t : box_.Texts()) missing |= t.rfind("Registry file missing", 0) == 0;
    EXPECT_EQ(missing, live);
    if (!live) {
      EXPECT_EQ(r->AddMember("new"), 1);
      int32_t p = 0;
      EXPECT_TRUE(r->FindMember("new", p));
    }
  }
}

TEST_F(RegistryTest, ReadingInvalidPositions) {
  auto text = Text();
  text->AddMember("one");
  std::string t = "x";
  int32_t p = 0;
  text->GetMemberName(p, t);
  EXPECT_EQ(t, "");
  EXPECT_TRUE(box_.Shown().empty());
  p = 5;
  text->GetMemberName(p, t);
  EXPECT_EQ(p, 0);
  ASSERT_EQ(box_.Errors().size(), 1u);
  EXPECT_EQ(box_.Errors()[0],
            "Text registry access error!\r\n   Accessing registry member that does not exist\r\n   Position=5\r\n"
            "   Highest position=1");
  auto comment = Text(rkComment);
  comment->AddMember("c");
  p = 5;
  comment->GetMemberName(p, t);
  EXPECT_EQ(p, 5);
  EXPECT_EQ(box_.Errors().size(), 1u);
}

TEST_F(RegistryTest, RecoveryCopyAppendsPositions) {
  auto r = Text(rkComment);
  r->AddMember("a");
  r->AddMember("b");
  r->AddMember("c");
  int32_t p = 2, u = 0;
  r->AddMemberUser(p, 1);
  r->RemoveMemberUser(p, u = 1);  // b is deleted: a free record
  CreatingRecoveryRegistries = true;
  TTextRegistry copy(rkComment, nullptr, "comment", dir_.string());
  CreatingRecoveryRegistries = false;
  EXPECT_TRUE(fs::exists(Reg("Rcomment.mem")));
  EXPECT_EQ(copy.AddMember("z"), 1);
  EXPECT_EQ(copy.AddMember("y"), 2);
  EXPECT_EQ(copy.AddMember("x"), 3);
  EXPECT_EQ(copy.DescribeMember(1), "Comment #1: \"z\"");
  EXPECT_EQ(r->AddMember("reuse"), 2) << "a normal registry reuses the free record";
}

// Files held in memory: the member, names and user files on disk stay as
// they were until stored, what was written reads back from memory, and it
// reaches the disk when stored, or as the object goes while holding them.
TEST_F(RegistryTest, FilesHeldInMemoryReachTheDiskWhenStored) {
  const auto usersOf = [](IRegistry& r, int32_t p) {
    std::vector<int32_t> users;
    r.GetNoOfUser(p, users, false);
    return std::pair{r.GetUseCount(p), users};
  };
  using TUsers = std::pair<int32_t, std::vector<int32_t>>;
  auto r = Text(rkComment);
  const int32_t kept = r->AddItem("kept", 1);
  const auto onDisk = [&] {
    return TTempFolder::Read(Reg("comment.mem")) + TTempFolder::Read(Reg("comment.reg")) +
           TTempFolder::Read(Reg("comment.lst"));
  };
  const std::string before = onDisk();

  r->HoldFilesInMemory();
  const int32_t added = r->AddItem("added in memory", 2);
  int32_t at = kept;
  r->AddMemberUser(at, 3);
  r->SetMemberSlot(kept, 17);
  EXPECT_EQ(onDisk(), before);
  EXPECT_EQ(usersOf(*r, kept), (TUsers{2, {1, 3}}));
  r->StoreHeldFiles();
  EXPECT_NE(onDisk(), before);
  at = added;
  r->AddMemberUser(at, 4);  // held still, on the disk now
  r->ReleaseFiles();
  r->SaveIndexes();
  {
    auto fresh = Text(rkComment);
    EXPECT_EQ(usersOf(*fresh, kept), (TUsers{2, {1, 3}}));
    EXPECT_EQ(usersOf(*fresh, added), (TUsers{2, {2, 4}}));
    EXPECT_EQ(fresh->GetMemberSlot(kept), 17);
    int32_t found = 0;
    EXPECT_TRUE(fresh->FindMember("added in memory", found));
    EXPECT_EQ(found, added);
  }

  r->HoldFilesInMemory();
  at = kept;
  r->AddMemberUser(at, 5);
  r.reset();
  EXPECT_EQ(usersOf(*Text(rkComment), kept), (TUsers{3, {1, 3, 5}}));
}

// With the files held open by an outer caller, records freed or merged in
// the meantime are judged by their present state.
TEST_F(RegistryTest, RecordReuseFollowsChangesWhileFilesStayOpen) {
  auto r = Text(rkComment);
  bool opened = false;
  r->OpenFiles(opened);
  for (const char* name : {"a", "b", "c", "d"}) r->AddMember(name);
  EXPECT_EQ(r->AddMember("e"), 5);  // every record in use: appended
  r->DeleteMember(2, false);
  r->DeleteMember(3, false);
  r->SetRedirection(3, 1, 1);  // merged: never reused
  std::vector<int32_t> added;
  for (const char* name : {"f", "g", "h"}) added.push_back(r->AddMember(name));
  r->CloseFiles(opened);
  EXPECT_EQ(std::count(added.begin(), added.end(), 2), 1);
  EXPECT_EQ(std::count(added.begin(), added.end(), 3), 0);
  EXPECT_EQ(r->CountMemberRecords(), 7);
}

// Whether a record may be free for a new member is told by the files: an
// addition where every record holds a member draws no candidate to look at,
// and a deletion is known again after reopening and after the name index is
// rebuilt, until a new member takes the record.
TEST_F(RegistryTest, AFreeRecordIsKnownFromTheFilesAndOnlyThenLookedFor) {
  class TCountingRandom final : public IRandom {
   public:
    uint32_t Next(uint32_t range) override { return ++Draws, inner.Next(range); }
    double NextReal() override { return ++Draws, inner.NextReal(); }
    void Seed(uint64_t seed) override { inner.Seed(seed); }
    TSeededRandom inner{7};
    int Draws = 0;
  } counting;
  TSeamGuard<IRandom> guard(RandomSeam, &counting);
  {
    auto r = Text(rkComment);
    for (const char* name : {"a", "b"}) r->AddMember(name);
    EXPECT_TRUE(r->NoFreeRecord());
    EXPECT_EQ(r->AddMember("c"), 3);
    EXPECT_EQ(counting.Draws, 0) << "nothing deleted: no candidate drawn";
    r->DeleteMember(2, false);
    EXPECT_FALSE(r->NoFreeRecord());
    EXPECT_EQ(r->Redirect(3, 1), 1);  // merged: a record in use, not in the index
  }
  {
    auto r = Text(rkComment);
    EXPECT_FALSE(r->NoFreeRecord()) << "known after reopening";
    r->Reindex();
    EXPECT_FALSE(r->NoFreeRecord()) << "known after the index was rebuilt";
    const int32_t added = r->AddMember("d");
    EXPECT_GT(counting.Draws, 0);
    EXPECT_EQ(added, 2) << "the free record, the only one of three, is found by ten draws";
    EXPECT_FALSE(r->NoFreeRecord()) << "the merged record keeps the index shorter than the file";
    EXPECT_EQ(r->AddMember("e"), 4) << "no record is free: the next goes at the end";
  }
  EXPECT_EQ(box_.Texts(), std::vector<std::string>{"Registry checkup complete"});
}

TEST_F(RegistryTest, RedirectionsEndAtACycleOrABadLinkWithOneReport) {
  auto r = Text(rkComment);
  for (const char* name : {"a", "b", "c", "d"}) r->AddMember(name);
  r->SetRedirection(1, 2, 1);
  r->SetRedirection(2, 3, 1);
  int32_t p = 1;
  EXPECT_EQ(r->ResolveRedirection(p, 0), 1);
  EXPECT_EQ(p, 3);
  r->SetRedirection(3, 1, 1);  // a cycle
  p = 1;
  std::string text = "old";
  r->GetMemberName(p, text);
  ASSERT_EQ(box_.Errors().size(), 1u);
  EXPECT_EQ(box_.Errors()[0], "Circular registry redirection\r\nPosition: 1\r\nRedirection: 1");
  EXPECT_EQ(p, 1) << "the position stays as it was";
  r->SetRedirection(3, 99, 1);  // beyond the registry
  p = 2;
  box_.Clear();
  EXPECT_EQ(r->ResolveRedirection(p, 0), 0);
  EXPECT_EQ(p, 2);
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Wrong redirection found"});
}

TEST_F(RegistryTest, AStoredTextLengthBeyondTheFileIsReportedBeforeAnythingIsRead) {
  WriteFixture("comment", {"first", "second"}, {1, 2});
  // A damaged record: its entry would run far past the end of the .reg file.
  std::string mem = TTempFolder::Read(Reg("comment.mem"));
  const int32_t damaged = 0x7FFFFFF0;
  std::memcpy(mem.data() + 30 + 14, &damaged, 4);
  TTempFolder::Write(Reg("comment.mem"), mem);
  auto r = Text(rkComment);
  int32_t p = 2;
  std::string text = "old";
  r->GetMemberName(p, text);
  EXPECT_EQ(text, "");
  ASSERT_EQ(box_.Errors().size(), 1u);
  EXPECT_NE(box_.Errors()[0].find("lies beyond the end of the file"), std::string::npos) << box_.Errors()[0];
  p = 1;
  r->GetMemberName(p, text);
  EXPECT_EQ(text, "first") << "the other members read as before";
}

TEST_F(RegistryTest, RenameShorterAppendsTheNewEntryAndBlanksTheOld) {
  auto r = Text(rkComment);
  int32_t p = r->AddMember("longer name");
  r->RenameMember(p, "short", false);
  const auto rec = RecordAt(Reg("comment.mem"), p);
  EXPECT_EQ(+rec.TextOffset, 18);
  EXPECT_EQ(+rec.TextLength, 11);
  const std::string reg = TTempFolder::Read(Reg("comment.reg"));
  EXPECT_EQ(reg.substr(0, 17), std::string(17, '\2'));
  EXPECT_EQ(reg.substr(17, 6), std::string("short\0", 6));
  int32_t q = 0;
  EXPECT_TRUE(r->FindMember("short", q));
  EXPECT_FALSE(r->FindMember("longer name", q));
}

}  // namespace
}  // namespace kv
