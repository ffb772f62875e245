// The converters of older collection files, on small fixtures built byte by
// byte in the old layouts, and the upgrade that runs them at opening.
#include "collection/older_structures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "collection/contents_record.h"
#include "collection/database.h"
#include "collection/item_info.h"
#include "collection/record_conversion.h"
#include "collection/registry_upgrade.h"
#include "collection/repetition_history.h"
#include "collection/workload.h"
#include "foundation/message_box.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

// Little-endian fields appended to a byte string.
struct TBytes {
  std::string s;
  TBytes& u8(uint8_t v) {
    s += char(v);
    return *this;
  }
  // The low byte goes first whatever the byte order of the machine.
  TBytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  TBytes& i32(int32_t v) {
    // Shifting an unsigned copy keeps negative numbers well defined: -7 gives F9 FF FF FF.
    for (int i = 0; i < 4; ++i) u8(uint8_t(uint32_t(v) >> (8 * i)));
    return *this;
  }
  TBytes& raw(const std::string& t) {
    s += t;
    return *this;
  }
};

// Reads a file as an array of R. The division drops a tail shorter than one record, so the record
// count alone does not show a torn file; tests that care compare the byte size.
template <class R>
std::vector<R> RecordsIn(const fs::path& file) {
  const std::string b = TTempFolder::Read(file);
  std::vector<R> out(b.size() / sizeof(R));
  // An empty vector may return a null pointer, which memcpy must not be given even for no bytes.
  if (!out.empty()) std::memcpy(out.data(), b.data(), out.size() * sizeof(R));
  return out;
}

// Google Test builds a new fixture object for each test, so no test sees the files of another.
class OlderFiles : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(Info()); }
  fs::path Info() const { return folder.Path() / "info"; }
  void Write(const char* name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a converter opens it.
    std::ofstream(Info() / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  TTempFolder folder;
  testing::TScriptedMessageBox box;
};

TEST_F(OlderFiles, DaySchedulesAndRepetitionHistoriesTakeTheirNewLayouts) {
  TBytes burden;
  // Three days of six bytes: an ordinary one, an empty one, and one with the extreme values 65535
  // and -1, which would show a field read with the wrong width or sign.
  burden.u16(3).i32(17).u16(0).i32(0).u16(65535).i32(-1);
  Write("burden.dat", burden.s);
  TBytes reps;
  // The fields add up to the old 17 bytes: 4+1+1+2+2+1+2+4. The date is negative to show that it
  // is read as a signed 16-bit number.
  reps.i32(5).u8(2).u8(1).u16(300).u16(uint16_t(-4)).u8(4).u16(2500).i32(9);
  Write("reps.dat", reps.s);
  UpgradeBurdenFile(folder.Path().string());
  UpgradeRepsFile(folder.Path().string());
  EXPECT_FALSE(fs::exists(Info() / "burden.dat"));
  EXPECT_FALSE(fs::exists(Info() / "reps.dat"));
  const auto days = RecordsIn<TWorkloadRecord>(Info() / "workload.dat");
  ASSERT_EQ(days.size(), 3u);
  // The unary plus passes a value where EXPECT_EQ would otherwise bind a reference to a field that
  // may be unaligned (Next starts at byte 13). It also makes byte fields print as numbers.
  EXPECT_EQ(+days[0].ScheduledItems, 3);
  EXPECT_EQ(+days[0].ScheduledTopics, 0);
  EXPECT_EQ(+days[0].FirstScheduled, 17);
  EXPECT_EQ(+days[2].ScheduledItems, 65535);
  EXPECT_EQ(+days[2].FirstScheduled, -1);
  const auto history = RecordsIn<TRepetitionRecord>(Info() / "RepHist.dat");
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(+history[0].Element, 5);
  EXPECT_EQ(+history[0].Interval, 300);
  EXPECT_EQ(+history[0].Date, -4);
  EXPECT_EQ(+history[0].AFactor, 2500);
  EXPECT_EQ(+history[0].Next, 9);
  // ForgettingIndex and UFactor lie in the three bytes the old record did not have.
  EXPECT_EQ(+history[0].ForgettingIndex, 0);
  EXPECT_EQ(+history[0].UFactor, 0);
}

TEST_F(OlderFiles, TreeAndElementRecordsTakeTheirNewLayouts) {
  TBytes tree;
  // The last number of each record fills the four bytes that are not taken over. It is not 0, so
  // it would show up in the reserved fields if the converter copied too much.
  tree.u8(0).i32(0).i32(2).i32(3).i32(0).i32(0).i32(2).i32(2).i32(0x55555555);  // root
  tree.u8(1).i32(1).i32(0).i32(0).i32(0).i32(3).i32(0).i32(0).i32(-7);
  Write("hierarch.dat", tree.s);
  UpgradeHierarchyFile(folder.Path().string());
  const auto nodes = RecordsIn<TContentsRecord>(Info() / "contents.dat");
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(+nodes[0].LastChild, 3);
  EXPECT_EQ(+nodes[0].ChildCount, 2);
  EXPECT_EQ(+nodes[0].Reserved1, 0);
  EXPECT_EQ(+nodes[1].Deleted, 1);
  EXPECT_EQ(+nodes[1].NextSibling, 3);
  EXPECT_EQ(+nodes[1].Reserved2, 0);
  EXPECT_FALSE(fs::exists(Info() / "hierarch.dat"));

  // Three elements, an optional companion with comments for two of them.
  std::string items;
  for (int e = 1; e <= 3; ++e) {
    TBytes r;
    // Title, component position and history head all depend on e, so a record written to the wrong
    // place is noticed: the second element must have 102, 80 and 2. The 0xEE further on is byte
    // 37, which must not reach Postpones.
    r.u8(1).u8(1).u8(4).raw(std::string(6, '\0')).i32(100 + e).i32(40 * e).u16(40).i32(0);
    r.u8(3).u8(1).u16(20).u16(5).u16(2500).u16(3000).i32(e).u8(0xEE).u8(10);
    // Guards the fixture itself: a field of the wrong width would shift all records after the
    // first.
    ASSERT_EQ(r.s.size(), 39u);
    items += r.s;
  }
  Write("iteminfo.dat", items);
  TBytes optional;
  // The 20 filler bytes complete the 24 of a companion record. A converter that stepped by any
  // other length would find an x in the second comment.
  optional.i32(71).raw(std::string(20, 'x')).i32(72).raw(std::string(20, 'x'));
  Write("optional.dat", optional.s);
  UpgradeItemInfoFile(folder.Path().string());
  const auto infos = RecordsIn<TItemInfo>(Info() / "elinfo.dat");
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(+infos[1].Title, 102);
  EXPECT_EQ(+infos[1].ComponentPosition, 80);
  EXPECT_EQ(+infos[1].UFactor, 3000);
  EXPECT_EQ(+infos[1].HistoryHead, 2);
  EXPECT_EQ(+infos[1].Postpones, 0) << "byte 37 is not taken over";
  EXPECT_EQ(+infos[1].ForgettingIndex, 10);
  EXPECT_EQ(+infos[0].Comment, 71);
  EXPECT_EQ(+infos[1].Comment, 72);
  EXPECT_EQ(+infos[2].Comment, 0) << "beyond the end of the companion";
  EXPECT_EQ(+infos[2].Template, 0);
  EXPECT_FALSE(fs::exists(Info() / "iteminfo.dat"));
  EXPECT_FALSE(fs::exists(Info() / "optional.dat"));
}

TEST_F(OlderFiles, AConversionCutOffLeavesTheOldFileAndNoNewOne) {
  Write("burden.dat", std::string(6 * 3000, '\1'));
  TRecordConversion c;
  c.From = (Info() / "burden.dat").string();
  c.To = (Info() / "workload.dat").string();
  c.OldSize = 6;
  c.NewSize = 8;
  c.Convert = [](const char*, char*, size_t index) {
    // Stops the conversion at the 2501st of 3000 records, when much of the work is done but the
    // new file is not complete.
    if (index == 2500) throw std::runtime_error("power lost");
  };
  EXPECT_THROW(ConvertRecordFile(c), std::runtime_error);
  // All 3000 old records of 6 bytes are still there. Neither the new file nor its temporary one
  // may remain, or a later opening could meet a partial result.
  EXPECT_EQ(TTempFolder::Read(Info() / "burden.dat").size(), 18000u);
  EXPECT_FALSE(fs::exists(Info() / "workload.dat"));
  EXPECT_FALSE(fs::exists(Info() / "workload.dat.tmp"));
  // The next opening converts it whole.
  UpgradeBurdenFile(folder.Path().string());
  EXPECT_EQ(TTempFolder::Read(Info() / "workload.dat").size(), 3000u * 8);
}

TEST_F(OlderFiles, SupersededTwinsGoByFormatVersion) {
  const fs::path registry = folder.Path() / "registry";
  fs::create_directories(registry);
  // The two sides of the limit: apart from font.iti, what survives at 8 is what goes at 9.
  for (uint8_t version : {8, 9}) {
    SCOPED_TRACE(int(version));
    for (const char* f : {"contents.dat", "hierarch.dat", "elinfo.dat", "iteminfo.dat"}) Write(f, "x");
    // text has both indexes; font only its old one, which must survive.
    for (const char* f : {"text.iti", "text.inf", "font.iti"}) std::ofstream(registry / f) << "x";
    RemoveSupersededFiles(folder.Path().string(), version);
    const bool newer = version > 8;
    EXPECT_EQ(fs::exists(Info() / "hierarch.dat"), !newer);
    EXPECT_EQ(fs::exists(Info() / "contents.dat"), newer);
    EXPECT_EQ(fs::exists(Info() / "iteminfo.dat"), !newer);
    EXPECT_EQ(fs::exists(Info() / "elinfo.dat"), newer);
    EXPECT_EQ(fs::exists(registry / "text.iti"), !newer);
    EXPECT_EQ(fs::exists(registry / "text.inf"), newer);
    EXPECT_TRUE(fs::exists(registry / "font.iti"));
    // Clears the registry, so that the second round starts with its own files alone.
    for (const auto& e : fs::directory_iterator(registry)) fs::remove(e.path());
  }
}

TEST_F(OlderFiles, MpegFilesTakeTheNameLookedFor) {
  const fs::path dir = folder.Path() / "elements";
  fs::create_directories(dir);
  std::ofstream(dir / "23.mpeg") << "m";
  std::string path = (dir / "23.mpg").string();
  // The path asked for does not exist, only its .mpeg sibling; the file on disk is renamed to fit.
  RestoreMpegFileName(path, 23, "mpg");
  EXPECT_TRUE(fs::exists(dir / "23.mpg"));
  EXPECT_FALSE(fs::exists(dir / "23.mpeg"));
  std::ofstream(dir / "24.mpeg") << "m";
  std::string other = (dir / "24.avi").string();
  // The same situation with another extension asked for must leave the file alone.
  RestoreMpegFileName(other, 24, "avi");
  EXPECT_TRUE(fs::exists(dir / "24.mpeg")) << "only the extension mpg";
}

// The old category list becomes category members whose users are the
// elements of each root's branch.
TEST(OlderCollection, OldCategoryListBecomesCategoryMembers) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  const int32_t root = s.AddElement(etTopic, 1, "Biology");
  const int32_t child = s.AddElement(etItem, root, "Cell");
  const int32_t hook = s.AddElement(etTopic, root, "Imports");
  // The registry works on this vector directly, which lets the test look at the members and also
  // remove one.
  std::vector<testing::TMemoryRegistry::TMember> members;
  auto categories = std::make_unique<testing::TMemoryCategoryRegistry>(rkCategory, "", "category", members);
  // Kept because the next statement gives the ownership to the database; the pointer is good until
  // the reset at the end of the test.
  auto* registry = categories.get();
  s.Db.Registries.CategoryRegistry = std::move(categories);
  std::string nodes;
  // Two categories: one over the branch of three elements, its name ending in a character outside
  // ASCII, and one over element 1, the root of the whole collection.
  for (const auto& [name, r] : {std::pair<std::string, int32_t>{"Biolog\xed", root}, {"Whole", 1}}) {
    std::string node(93, '\0');
    node[0] = char(name.size());  // a short string in Windows-1252
    node.replace(1, name.size(), name);
    const int32_t fields[3] = {4, r, hook};  // item template, root, hook
    // Three numbers of four bytes fill 81 to 92, the end of the 93-byte record.
    std::memcpy(node.data() + 81, fields, 12);
    nodes += node;
  }
  const fs::path file = s.Folder.Path() / "scratch/info/appnodes.dat";
  std::ofstream(file, std::ios::binary) << nodes;
  UpgradeAppNodesFile(s.Db);
  ASSERT_EQ(members.size(), 2u);
  // The single byte ED has become the two bytes C3 AD in UTF-8.
  EXPECT_EQ(members[0].Name, "Biolog\u00ed");
  // Records goes by member number, which starts at 1, so Records[1] and members[0] are the same
  // category.
  EXPECT_EQ(registry->Records[1].Root, root);
  EXPECT_EQ(registry->Records[1].Hook, hook);
  EXPECT_EQ(registry->Records[1].ItemTemplate, 4);
  std::vector<int32_t> users = members[0].Users;
  std::sort(users.begin(), users.end());
  // The root of the branch is a user too, not only the elements below it. The list was sorted
  // because the order of the users does not matter here.
  EXPECT_EQ(users, (std::vector<int32_t>{root, child, hook}));
  EXPECT_EQ(members[1].Users.size(), size_t(s.Db.GetElementCount()));
  EXPECT_FALSE(fs::exists(file));

  // A list cut off after its first category is finished without doubling it.
  members.pop_back();
  // The first run deleted the list, so it is written again. With the second member gone, this is
  // the state after a run that stopped between the categories: the first is found with its root
  // and passed over, the second is added anew.
  std::ofstream(file, std::ios::binary) << nodes;
  UpgradeAppNodesFile(s.Db);
  EXPECT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].Users.size(), 3u);
  // The vector is declared after s and so destroyed before it; the registry that uses it has to go
  // first.
  s.Db.Registries.CategoryRegistry.reset();
}

// An older collection opened whole: the old files are converted in order and
// the collection opens with its elements and history.
TEST(OlderCollection, OpensWithItsConvertedFiles) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  const int32_t a = s.AddElement(etTopic, 1, "kept");
  // Closed so that the files are complete on disk and can be replaced.
  s.Close();
  const fs::path info = s.Folder.Path() / "scratch/info";
  // Rewrite the current files in their old layouts, as a version-8
  // collection holds them.
  std::string items, tree;
  // The old fields are the beginning of the current records, so cutting these short gives old
  // ones: 39 bytes for an element, and 29 for a tree node with four filler bytes to make 33.
  for (const TItemInfo& r : RecordsIn<TItemInfo>(info / "elinfo.dat"))
    items += std::string(reinterpret_cast<const char*>(&r), 39);
  for (const TContentsRecord& r : RecordsIn<TContentsRecord>(info / "contents.dat"))
    tree += std::string(reinterpret_cast<const char*>(&r), 29) + "oldx";
  // With the current files gone, the title and the parent checked below can only come from the
  // converted ones.
  fs::remove(info / "elinfo.dat");
  fs::remove(info / "contents.dat");
  fs::remove(info / "workload.dat");
  fs::remove(info / "RepHist.dat");
  std::ofstream(info / "iteminfo.dat", std::ios::binary) << items;
  std::ofstream(info / "hierarch.dat", std::ios::binary) << tree;
  std::ofstream(info / "burden.dat", std::ios::binary) << TBytes().u16(0).i32(0).s;
  std::ofstream(info / "reps.dat", std::ios::binary) << std::string(17, '\0');
  TDataRecord r{};
  {
    // Only the version is to change, so the record is read, altered and written back with its
    // other fields as they were.
    std::ifstream in(s.KnoPath, std::ios::binary);
    in.read(reinterpret_cast<char*>(&r), sizeof r);
  }
  r.FormatVersion = 8;
  std::ofstream(s.KnoPath, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(&r), sizeof r);
  // Open asks these questions while it runs, so the answers have to be ready before it is called.
  s.Box.Answer(mrYes, "Old collection format detected!");
  s.Box.Choose("C", "For safety of your data");
  ASSERT_TRUE(s.Open()) << (s.Box.Errors().empty() ? "" : s.Box.Errors().back());
  EXPECT_EQ(s.Db.GetTitleText(a), "kept");
  EXPECT_EQ(s.Db.GetParent(a), 1);
  for (const char* old : {"iteminfo.dat", "hierarch.dat", "burden.dat", "reps.dat"})
    EXPECT_FALSE(fs::exists(info / old)) << old;
  // One old record of 17 bytes has become one of 20.
  EXPECT_EQ(TTempFolder::Read(info / "RepHist.dat").size(), 20u);
  s.Close();
  // Byte 12 of the collection record is its format version. It must have been raised, or the next
  // opening would take the collection for an old one again.
  EXPECT_EQ(uint8_t(TTempFolder::Read(s.KnoPath)[12]), CurrentFormatVersion);
}

// Which old files a version still holds: the history changed at version 11,
// the day schedule at 13.
TEST(OlderCollection, VersionsChooseTheirConversions) {
  struct {
    uint8_t Version;
    bool Reps, Burden;  // converted
  } cases[] = {{10, true, true}, {12, false, true}, {13, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Version));
    testing::TScratchCollection s;
    ASSERT_TRUE(s.Open());
    s.Close();
    const fs::path info = s.Folder.Path() / "scratch/info";
    // Old files are put beside the current ones at all three versions; a version that does not
    // convert one must leave it where it is.
    std::ofstream(info / "reps.dat", std::ios::binary) << std::string(17, '\0');
    std::ofstream(info / "burden.dat", std::ios::binary) << std::string(6, '\0');
    std::string kno = TTempFolder::Read(s.KnoPath);
    kno[12] = char(c.Version);
    std::ofstream(s.KnoPath, std::ios::binary | std::ios::trunc) << kno;
    s.Box.Answer(mrYes, "Old collection format detected!");
    s.Box.Choose("C", "For safety of your data");
    ASSERT_TRUE(s.Open());
    EXPECT_EQ(fs::exists(info / "reps.dat"), !c.Reps);
    EXPECT_EQ(fs::exists(info / "burden.dat"), !c.Burden);
    // One old day of 6 bytes becomes a file of 8, so that size is the sign of a conversion. The
    // comparison with Burden also demands another size where none was due.
    EXPECT_EQ(TTempFolder::Read(info / "workload.dat").size() == 8, c.Burden);
    s.Close();
  }
}

}  // namespace
}  // namespace kv
