// A registry whose member records point past the end of the names file: the
// name reads as empty with a message, and deleting the member neither blanks
// nor grows the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "registries/registry.h"
#include "collection/component_data.h"
#include "collection/opening_checks.h"
#include "platform/ini_file.h"
#include "foundation/codecs.h"
#include "foundation/font_record.h"
#include "registries/category_registry.h"
#include "registries/font_registry.h"
#include "registries/registry_factory.h"
#include "registries/text_registry.h"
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
  const char* beyond = "lies beyond the end of the file";
  struct Case {
    int32_t offset, length;
    const char* fault;
  } cases[] = {{1, INT_MAX, beyond},
               {static_cast<int32_t>(regSize), 12, beyond},
               {INT_MAX, 12, beyond},
               {1, -655573470, "has a damaged length in its member record"}};
  for (const auto& c : cases) {
    DamageRecord(c.offset, c.length);
    box_.Clear();
    TGenericRegistry r(rkImage, "image", dir_.string());
    int32_t position = 1;
    std::string name = "unchanged";
    r.GetMemberName(position, name);
    EXPECT_EQ(name, "") << c.offset << " " << c.length;
    bool reported = false;
    for (const auto& t : box_.Errors()) {
      reported |= t.find(c.fault) != std::string::npos;
      EXPECT_EQ(t.find("-655573470"), std::string::npos) << "a length no entry can have is not shown: " << t;
    }
    EXPECT_TRUE(reported) << c.offset << " " << c.length << "\n" << testing::JoinedLines(box_.Errors());
    r.DeleteMember(1, false);
    EXPECT_EQ(fs::file_size(Reg("image.reg")), regSize);
    // The other member is whole.
    position = 2;
    r.GetMemberName(position, name);
    EXPECT_EQ(name, "beta");
  }
}

// Entries too short to be any (a known fault of older files) are reported
// once however many members and reads meet them, with what is wrong.
TEST_F(DamagedRegistry, ShortEntriesAreReportedOnce) {
  {
    TGenericRegistry r(rkImage, "image", dir_.string());
    for (const char* name : {"alpha", "beta", "gamma"}) r.AddMember(name);
  }
  std::string mem = TTempFolder::Read(Reg("image.mem"));
  for (int32_t member : {1, 2}) {
    TRegistryMemberRecord record{};
    std::memcpy(&record, mem.data() + (member - 1) * sizeof record, sizeof record);
    record.TextLength = member == 1 ? 3 : 5;
    std::memcpy(mem.data() + (member - 1) * sizeof record, &record, sizeof record);
  }
  TTempFolder::Write(Reg("image.mem"), mem);
  box_.Clear();
  TGenericRegistry r(rkImage, "image", dir_.string());
  for (int round = 0; round < 3; ++round)
    for (int32_t member : {1, 2, 3}) {
      int32_t position = member;
      std::string name = "unchanged";
      r.GetMemberName(position, name);
      EXPECT_EQ(name, member == 3 ? "gamma" : "") << member;
    }
  ASSERT_EQ(box_.Errors().size(), 1u) << testing::JoinedLines(box_.Errors());
  EXPECT_NE(box_.Errors()[0].find("position 1 is shorter than any entry"), std::string::npos) << box_.Errors()[0];
  EXPECT_NE(box_.Errors()[0].find("TextLen<7 in ExtractTextFromFile: 3"), std::string::npos) << box_.Errors()[0];
}

}  // namespace
}  // namespace kv

// ---------------------------------------------------------------- the program opening damaged registries

namespace kv {
namespace {

constexpr const char* kRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 kept {\\b formatting}\\par}";

// What a collection shows of its text and category registries.
struct TSnapshot {
  std::map<int32_t, std::string> Titles;       // element -> title
  std::map<std::string, int32_t> Categories;   // name -> position found by name
  std::map<std::string, std::vector<int32_t>> Users, Counts;  // "text #p" -> users, {use count}
  std::map<int32_t, std::string> CategoryRecords;             // position -> record bytes
  std::string Rtf;
};

// A learned collection, built once: titled elements (four sharing a title,
// one title with RTF), categories with users and records of their own.
struct TLearnedTemplate {
  TTempFolder Folder;
  std::vector<int32_t> Elements;
  std::vector<std::string> CategoryNames = {"Genetics", "Botany", "Zoology"};
  std::vector<int32_t> CategoryPositions;
  int32_t RtfTitle = 0;
  int32_t TextMembers = 0;
  TSnapshot Whole;
};

TSnapshot Take(TDatabase& db, const TLearnedTemplate& t) {
  TSnapshot snap;
  IRegistry* texts = db.Registries.TextRegistry.get();
  IRegistry* categories = db.Registries.CategoryRegistry.get();
  for (int32_t e : t.Elements) snap.Titles[e] = db.GetTitleText(e);
  std::vector<int32_t> users;
  const auto usersOf = [&](IRegistry* r, const std::string& what, int32_t p) {
    r->GetNoOfUser(p, users, false);
    snap.Users[what + std::to_string(p)] = users;
    snap.Counts[what + std::to_string(p)] = {r->GetUseCount(p)};
  };
  for (int32_t p = 1; p <= t.TextMembers; ++p) usersOf(texts, "text #", p);
  for (int32_t p : t.CategoryPositions) {
    usersOf(categories, "category #", p);
    TCategoryRecord record{};
    int32_t at = p;
    dynamic_cast<ICategoryRegistry*>(categories)->GetCategory(at, record);
    snap.CategoryRecords[p] = std::string(reinterpret_cast<const char*>(&record), sizeof record);
  }
  for (const std::string& name : t.CategoryNames) {
    int32_t p = 0;
    if (categories->FindMember(name, p)) snap.Categories[name] = p;
  }
  dynamic_cast<TTextRegistry*>(texts)->GetMemberRtf(t.RtfTitle, snap.Rtf);
  return snap;
}

const TLearnedTemplate& Learned() {
  static TLearnedTemplate* t = [] {
    auto* made = new TLearnedTemplate;
    TRegistryFactory factory;
    testing::TScratchCollection s(0, &factory);
    EXPECT_TRUE(s.Open());
    auto* categories = dynamic_cast<ICategoryRegistry*>(s.Db.Registries.CategoryRegistry.get());
    for (int32_t e = 0; e < 12; ++e)
      made->Elements.push_back(
          s.AddElement(etTopic, 1, e < 4 ? std::string("Shared title") : "Title number " + std::to_string(e)));
    for (size_t i = 0; i < made->CategoryNames.size(); ++i) {
      TCategoryRecord record{};
      categories->InitCategory(record);
      record.Hook = made->Elements[i];
      int32_t p = categories->AddCategory(record, made->CategoryNames[i], false);
      made->CategoryPositions.push_back(p);
      // Two users each, that take the category as theirs.
      for (size_t k = 0; k < 2; ++k) s.Db.SetCategory(made->Elements[i + 3 * k], p);
    }
    made->RtfTitle = s.Db.GetItemInfo(made->Elements[5]).Title;
    dynamic_cast<TTextRegistry*>(s.Db.Registries.TextRegistry.get())->IntegrateRtf(made->RtfTitle, kRtf, false);
    made->TextMembers = s.Db.Registries.TextRegistry->CountMemberRecords();
    made->Whole = Take(s.Db, *made);
    s.Close();
    EXPECT_EQ(made->Whole.Rtf, kRtf);
    EXPECT_EQ(made->Whole.Users["text #" + std::to_string(s.Db.GetItemInfo(made->Elements[0]).Title)].size(), 4u);
    EXPECT_TRUE(s.Box.Errors().empty()) << s.Box.Errors().front();
    fs::copy(s.Folder.Path(), made->Folder.Path(), fs::copy_options::recursive);
    return made;
  }();
  return *t;
}

// A copy of the learned collection for one test.
struct TLearnedCollection {
  TRegistryFactory Factory;
  testing::TScratchCollection S{0, &Factory};
  const TLearnedTemplate& T = Learned();

  TLearnedCollection() { fs::copy(T.Folder.Path(), S.Folder.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing); }
  fs::path Reg(const std::string& file) const { return S.Folder.Path() / "scratch" / "registry" / file; }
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
  EXPECT_EQ(Take(c.S.Db, c.T).Categories, c.T.Whole.Categories);
}

TEST(DamagedCollectionRegistries, AnEmptiedTextMemberFileIsReportedOnceAndItsTitlesComeBack) {
  TLearnedCollection c;
  const auto ptrSize = fs::file_size(c.Reg("text.ptr"));
  fs::resize_file(c.Reg("text.mem"), 0);
  // Declined: the titles read as empty, with one report for the lot.
  c.S.Box.Answer(mrNo, "text registry");
  ASSERT_TRUE(c.S.Open());
  for (int32_t e : c.T.Elements) EXPECT_EQ(c.S.Db.GetTitleText(e), "");
  c.S.Close();
  EXPECT_EQ(c.S.Box.Shown().size(), 1u) << ::testing::PrintToString(c.S.Box.Texts());
  EXPECT_EQ(fs::file_size(c.Reg("text.ptr")), ptrSize);
  // Accepted: built again from the names file.
  c.S.Box.Clear();
  c.S.Box.Answer(mrYes, "text registry");
  ASSERT_TRUE(c.S.Open());
  EXPECT_EQ(Take(c.S.Db, c.T).Titles, c.T.Whole.Titles);
  c.S.Close();
  EXPECT_EQ(fs::file_size(c.Reg("text.ptr")), ptrSize);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

enum class TDamage { Emptied, Cut, Missing };

// The five files of a registry: member records, name index, names, user
// lists and the kind's data.
struct TRegistryFileOf {
  const char* Stem;
  const char* File;  // extension, or the data file's name
  int64_t Cut;       // bytes cut off: into a record, or into the last entry
};

const TRegistryFileOf kFiles[] = {
    {"text", ".mem", 16}, {"text", ".ptr", 3}, {"text", ".reg", 3}, {"text", ".lst", 5}, {"text", "text.rtf", 3},
    {"category", ".mem", 16}, {"category", ".ptr", 3}, {"category", ".reg", 3}, {"category", ".lst", 5},
    {"category", "category.dat", 22},
};

std::string FileName(const TRegistryFileOf& f, const char* file) {
  return file[0] == '.' ? std::string(f.Stem) + file : std::string(file);
}

std::vector<int32_t> SortedPositions(const std::string& bytes) {
  std::vector<int32_t> positions(bytes.size() / 4);
  std::memcpy(positions.data(), bytes.data(), positions.size() * 4);
  std::sort(positions.begin(), positions.end());
  return positions;
}

// Messages but the ones a rebuilt index closes with.
std::vector<std::string> Reports(const testing::TScriptedMessageBox& box) {
  std::vector<std::string> reports;
  for (const std::string& t : box.Texts())
    if (t != "Registry checkup complete" && t.rfind("Wrong size of registry index", 0) != 0 && t != RepairNowQuestion)
      reports.push_back(t);
  return reports;
}

void Damage(const fs::path& file, TDamage damage, int64_t cut) {
  switch (damage) {
    case TDamage::Emptied: fs::resize_file(file, 0); break;
    case TDamage::Cut: fs::resize_file(file, fs::file_size(file) - cut); break;
    case TDamage::Missing: fs::remove(file); break;
  }
}

// Each file of the text and the category registry emptied, cut inside a
// record or missing, the others whole: the collection opens as the program
// opens it, a rebuild offered is accepted, and after closing and opening
// again everything the surviving files held is still there. Each damage is
// reported once; a read-only collection is offered nothing and not written.
TEST(DamagedCollectionRegistries, NoDamagedFileTakesWhatTheOthersHold) {
  for (const bool readOnly : {false, true}) {
    for (const TRegistryFileOf& f : kFiles) {
      for (const TDamage damage : {TDamage::Emptied, TDamage::Cut, TDamage::Missing}) {
        const char* damageName[] = {"emptied", "cut", "missing"};
        SCOPED_TRACE(FileName(f, f.File) + " " + damageName[static_cast<int>(damage)] +
                     (readOnly ? " read-only" : ""));
        TLearnedCollection c;
        const fs::path folder = c.S.Folder.Path() / "scratch";
        std::map<std::string, std::string> before;
        for (const char* file : {".mem", ".ptr", ".reg", ".lst", f.Stem == std::string("text") ? "text.rtf" : "category.dat"})
          before[FileName(f, file)] = TTempFolder::Read(c.Reg(FileName(f, file)));
        Damage(c.Reg(FileName(f, f.File)), damage, f.Cut);
        if (readOnly) TIniFile(folder / "collection.ini").WriteInteger("Access", "Mode", 0);
        const std::string damaged = FileName(f, f.File);
        const std::string ext = f.File;
        // Without its names the text registry is no collection.
        const bool opens = !(damaged == "text.reg" && damage != TDamage::Cut);
        const bool offered = !readOnly && opens && (ext == ".mem" || ext == ".ptr");
        if (offered) c.S.Box.Answer(mrYes, "registry is damaged");
        const auto filesBefore = TTempFolder::Files(folder);
        ASSERT_EQ(c.S.Open(), opens);
        if (opens) Take(c.S.Db, c.T);
        c.S.Close();
        EXPECT_EQ(Reports(c.S.Box).size(), 1u) << ::testing::PrintToString(c.S.Box.Texts());
        EXPECT_EQ(c.S.Box.PendingAnswers(), 0u);
        if (readOnly || !opens) {
          EXPECT_TRUE(TTempFolder::Files(folder) == filesBefore) << "nothing is written";
          continue;
        }
        c.S.Box.Clear();
        // Users lost with a list, or with a record cut in two, are the
        // repair's to count again: the next opening sends the user there.
        if (ext == ".lst" || (ext == ".mem" && damage == TDamage::Cut)) c.S.Box.Answer(mrNo, RepairNowQuestion);
        ASSERT_TRUE(c.S.Open());
        const TSnapshot after = Take(c.S.Db, c.T);
        c.S.Close();
        EXPECT_LE(Reports(c.S.Box).size(), 1u) << ::testing::PrintToString(c.S.Box.Texts());
        // What the surviving files hold.
        const bool withoutFiles = ext == ".reg" && damage == TDamage::Missing;  // kept for the repair, unread
        const bool text = f.Stem == std::string("text");
        if (ext != ".reg") {
          EXPECT_EQ(after.Titles, c.T.Whole.Titles);
          EXPECT_EQ(after.Categories, c.T.Whole.Categories);
        }
        for (const auto& [member, users] : c.T.Whole.Users) {
          const bool mine = member.rfind(f.Stem, 0) == 0;
          if (mine && withoutFiles) continue;
          if (!mine || ext != ".mem") {
            EXPECT_EQ(after.Counts.at(member), c.T.Whole.Counts.at(member)) << member;
          }
          if (!mine || (ext != ".mem" && ext != ".lst")) {
            EXPECT_EQ(after.Users.at(member), users) << member;
          }
        }
        if (text || (ext != "category.dat" && !withoutFiles)) {
          EXPECT_EQ(after.CategoryRecords, c.T.Whole.CategoryRecords);
        }
        if (!text || (ext != ".mem" && ext != "text.rtf")) {
          EXPECT_EQ(after.Rtf, c.T.Whole.Rtf);
        }
        for (const auto& [name, bytes] : before) {
          if (name == damaged) continue;
          const std::string now = TTempFolder::Read(c.Reg(name));
          if (name.size() > 4 && name.substr(name.size() - 4) == ".ptr")
            EXPECT_EQ(SortedPositions(now), SortedPositions(bytes)) << name;
          else
            EXPECT_EQ(now.substr(0, bytes.size()), bytes) << name << " keeps what it held";
        }
      }
    }
  }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// After damage took the end of a file, nothing new is written where a lost
// entry, link or record lay: a member that named it never shows another's.
TEST_F(DamagedRegistry, NewEntriesLinksAndRecordsNeverTakeTheNumberOfALostOne) {
  {
    SCOPED_TRACE("names: the last entry cut");
    {
      TGenericRegistry r(rkImage, "image", dir_.string());
      for (const char* name : {"alpha", "beta", "gamma"}) r.AddMember(name);
    }
    fs::resize_file(Reg("image.reg"), fs::file_size(Reg("image.reg")) - 3);
    box_.Clear();
    TGenericRegistry r(rkImage, "image", dir_.string());
    EXPECT_EQ(box_.Errors().size(), 1u) << "reported as it opens";
    const int32_t delta = r.AddMember("delta");
    ASSERT_GT(delta, 0);
    for (int32_t p = 1; p <= 3; ++p) {
      std::string name;
      int32_t at = p;
      r.GetMemberName(at, name);
      EXPECT_NE(name, "delta") << p;
      if (name.empty()) r.DeleteMember(p, false);  // blanks only its own entry
    }
    std::string name;
    int32_t at = delta;
    r.GetMemberName(at, name);
    EXPECT_EQ(name, "delta");
    EXPECT_EQ(box_.Errors().size(), 1u) << ::testing::PrintToString(box_.Errors());
  }
  {
    SCOPED_TRACE("user lists emptied");
    int32_t first = 0, second = 0;
    {
      TGenericRegistry r(rkImage, "image", dir_.string());
      first = r.AddItem("first", 11);
      second = r.AddItem("second", 12);
      r.AddMemberUser(second, 13);
    }
    fs::resize_file(Reg("image.lst"), 0);
    box_.Clear();
    TGenericRegistry r(rkImage, "image", dir_.string());
    EXPECT_EQ(box_.Errors().size(), 1u);
    r.AddMemberUser(first, 21);
    std::vector<int32_t> users;
    r.GetNoOfUser(second, users, false);
    EXPECT_EQ(users, std::vector<int32_t>{}) << "its lost users, not the new one";
    r.GetNoOfUser(first, users, false);
    EXPECT_EQ(users, std::vector<int32_t>{21});
    EXPECT_EQ(r.GetUseCount(second), 2) << "the count is kept";
    EXPECT_EQ(box_.Errors().size(), 1u) << ::testing::PrintToString(box_.Errors());
  }
  {
    SCOPED_TRACE("RTF store emptied");
    const std::string rtf = "{\\rtf1\\ansi lost text}";
    int32_t lost = 0;
    {
      TTextRegistry r(rkText, nullptr, "text", dir_.string());
      lost = r.AddMember("lost");
      r.IntegrateRtf(lost, rtf, false);
    }
    fs::resize_file(Reg("text.rtf"), 0);
    box_.Clear();
    TTextRegistry r(rkText, nullptr, "text", dir_.string());
    std::string read;
    EXPECT_FALSE(r.GetMemberRtf(lost, read));
    const int32_t fresh = r.AddMember("fresh");
    r.IntegrateRtf(fresh, "{\\rtf1\\ansi a new text, longer than the lost one}", false);
    EXPECT_FALSE(r.GetMemberRtf(lost, read)) << read;
    EXPECT_TRUE(r.GetMemberRtf(fresh, read));
    EXPECT_EQ(r.GetMemberPlainText(lost), "lost");
    EXPECT_EQ(box_.Errors().size(), 1u) << ::testing::PrintToString(box_.Errors());
  }
  {
    SCOPED_TRACE("font records emptied");
    TFontRecord serif{};
    WriteShortString(serif.Name, "Serif");
    serif.Size = 14;
    int32_t old = 0;
    {
      TFontRegistry fonts(dir_.string());
      old = fonts.AddFont(serif, "serif", false);
    }
    fs::resize_file(Reg("font.dat"), 0);
    box_.Clear();
    TFontRegistry fonts(dir_.string());
    EXPECT_EQ(box_.Errors().size(), 1u);
    TFontRecord mono = serif;
    WriteShortString(mono.Name, "Mono");
    const int32_t added = fonts.AddFont(mono, "mono", false);
    TFontRecord record{};
    fonts.GetFontRecord(old, record);
    EXPECT_NE(ReadShortString(record.Name), "Mono");
    int32_t at = added;
    fonts.GetFontRecord(at, record);
    EXPECT_EQ(ReadShortString(record.Name), "Mono");
  }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Filling the translation or comment registry up to a position stops at the
// first append that fails (here: a read-only collection), with one report,
// instead of trying again without end.
TEST_F(DamagedRegistry, FillingUpStopsAtAFailedAppend) {
  TTextRegistry comments(rkComment, nullptr, "comment", dir_.string());
  comments.AddMember("one");
  TAccessModeGuard readOnly(amReadOnly);
  box_.Clear();
  EXPECT_FALSE(comments.FillUpToPosition(comments.HighestPosition() + 5));
  EXPECT_EQ(box_.Errors().size(), 1u) << ::testing::PrintToString(box_.Errors());
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The comment, font and tasklist registries with their member file emptied:
// declined, the names read as empty with one report and no file changes;
// accepted, the members come back from the names file and stay after
// closing and opening again, with all the registry's files kept.
TEST_F(DamagedRegistry, AnEmptiedMemberFileOfEachKindIsRebuiltFromTheNames) {
  TRegistryFactory factory;
  for (const TRegistryKind kind : {rkComment, rkFont, rkTasklist}) {
    const std::string stem = RegistryKindName(kind);
    SCOPED_TRACE(stem);
    const auto open = [&] { return factory.CreateRegistry(kind, dir_.string(), "", nullptr); };
    int32_t count = 0;
    const auto namesOf = [&](IRegistry& r) {
      std::vector<std::string> read;
      for (int32_t p = 1; p <= count; ++p) {
        std::string name = "unread";
        int32_t at = p;
        r.GetMemberName(at, name);
        read.push_back(name);
      }
      return read;
    };
    std::vector<std::string> whole;
    {
      auto r = open();
      for (const char* name : {"first name", "second", "a third, longer name"}) count = r->AddMember(name);
      whole = namesOf(*r);
    }
    ASSERT_GE(count, 3);
    fs::resize_file(Reg(stem + ".mem"), 0);
    const auto filesBefore = TTempFolder::Files(dir_ / "registry");

    box_.Clear();
    box_.Answer(mrNo, stem + " registry");
    {
      auto r = open();
      EXPECT_EQ(namesOf(*r), std::vector<std::string>(count, ""));
      EXPECT_EQ(box_.Shown().size(), 1u) << ::testing::PrintToString(box_.Texts());
      // Kept to reading, and saying why.
      box_.Clear();
      EXPECT_EQ(r->AddMember("new"), 0);
      ASSERT_EQ(box_.Errors().size(), 1u);
      EXPECT_NE(box_.Errors()[0].find("registry is damaged and can only be read"), std::string::npos) << box_.Errors()[0];
    }
    EXPECT_TRUE(TTempFolder::Files(dir_ / "registry") == filesBefore) << "declined: nothing is written";

    box_.Clear();
    box_.Answer(mrYes, stem + " registry");
    EXPECT_EQ(namesOf(*open()), whole);
    EXPECT_EQ(box_.PendingAnswers(), 0u);
    box_.Clear();
    EXPECT_EQ(namesOf(*open()), whole);
    EXPECT_EQ(box_.Shown().size(), 0u) << ::testing::PrintToString(box_.Texts());
    for (const char* ext : {".mem", ".reg", ".ptr", ".lst"}) EXPECT_TRUE(fs::exists(Reg(stem + ext))) << ext;
  }
}

}  // namespace
}  // namespace kv
