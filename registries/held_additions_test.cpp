// A registry's additions held in memory for a batch: reads see them, the
// files get them when asked (the same bytes as additions written one by
// one), a change of what is on the disk already keeps its place in the
// order of the writes, and the opening after a batch cut between its names
// and its records passes over the names of the members that never were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "registries/registry.h"
#include "registries/registry_file.h"
#include "registries/text_registry.h"
#include "testing/registry_fixture.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Writes of every shape into a held file: the reads give what a file
// written through would hold, the disk keeps its old bytes until WriteHeld
// and then holds those.
TEST(RegistryFileHold, ReadsSeeTheHeldWritesAndTheFileGetsThemWhenWritten) {
  TTempFolder folder;
  const fs::path path = folder.Path() / "held.dat";
  std::string expected(100, '\0');
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<char>('a' + i % 26);
  TTempFolder::Write(path, expected);
  const std::string onDisk = expected;
  TRegistryFile file;
  file.Open(path, true, false);
  file.HoldWrites();
  ASSERT_TRUE(file.HoldsWrites());
  struct TWrite {
    int64_t Offset;
    std::string Bytes;
  };
  const std::vector<TWrite> writes = {
      {100, "APPEND1"},       // at the end
      {107, "APPEND2"},       // after it: one run
      {10, "INSIDE"},         // over bytes on the disk
      {95, "STRADDLE"},       // across the disk's end and into the held run
      {130, "BEYOND"},        // past the end: the gap reads as zero
      {12, "XX"},             // inside a held run
      {8, "JOINSTWO"},        // over the run at 10 and before it
      {112, "BRIDGE-TO-130"}, // joins the runs at 100 and 130
  };
  for (const TWrite& w : writes) {
    file.Write(w.Offset, w.Bytes.data(), w.Bytes.size());
    const size_t end = static_cast<size_t>(w.Offset) + w.Bytes.size();
    if (end > expected.size()) expected.resize(end, '\0');
    expected.replace(static_cast<size_t>(w.Offset), w.Bytes.size(), w.Bytes);
    ASSERT_EQ(file.Size(), static_cast<int64_t>(expected.size())) << w.Bytes;
    for (int64_t from = 0; from < file.Size(); from += 7) {
      const size_t n = std::min<size_t>(23, expected.size() - static_cast<size_t>(from));
      std::string got(n, '?');
      ASSERT_EQ(file.ReadSome(from, got.data(), n), n);
      ASSERT_EQ(got, expected.substr(static_cast<size_t>(from), n)) << "after " << w.Bytes << " at " << from;
    }
    EXPECT_EQ(TTempFolder::Read(path), onDisk) << "nothing reaches the disk before WriteHeld";
  }
  file.WriteHeld();
  EXPECT_FALSE(file.HasHeldWrites());
  EXPECT_EQ(TTempFolder::Read(path), expected);
  // The hold goes on after a write, and ends with what it holds written.
  file.Append("MORE", 4);
  EXPECT_EQ(TTempFolder::Read(path), expected);
  file.EndHold();
  expected += "MORE";
  EXPECT_EQ(TTempFolder::Read(path), expected);
  file.Write(0, "Z", 1);
  expected[0] = 'Z';
  EXPECT_EQ(TTempFolder::Read(path), expected) << "after the hold writes go through";
}

// With a call for changes in place, appends are held and a change of bytes
// on the disk calls it (which writes what is held) before it goes through.
TEST(RegistryFileHold, AChangeInPlaceWritesWhatIsHeldFirst) {
  TTempFolder folder;
  const fs::path path = folder.Path() / "links.dat";
  TTempFolder::Write(path, "0123456789");
  TRegistryFile file;
  file.Open(path, true, false);
  std::vector<std::string> seenAtCall;
  file.HoldWrites([&] {
    seenAtCall.push_back(TTempFolder::Read(path));
    file.WriteHeld();
  });
  file.Append("abc", 3);
  EXPECT_EQ(TTempFolder::Read(path), "0123456789");
  EXPECT_TRUE(seenAtCall.empty());
  file.Write(2, "##", 2);
  ASSERT_EQ(seenAtCall.size(), 1u);
  EXPECT_EQ(seenAtCall[0], "0123456789") << "called before the change";
  EXPECT_EQ(TTempFolder::Read(path), "01##456789abc") << "the held append, then the change";
  file.Append("d", 1);
  EXPECT_EQ(TTempFolder::Read(path), "01##456789abc");
  file.EndHold();
  EXPECT_EQ(TTempFolder::Read(path), "01##456789abcd");
}

class HeldAdditions : public testing::TRegistryFixture {
 protected:
  HeldAdditions() : TRegistryFixture(7) {}
  std::unique_ptr<TTextRegistry> Registry(const std::string& stem) {
    return std::make_unique<TTextRegistry>(rkComment, nullptr, stem, dir_.string());
  }
  std::string File(const std::string& name) const { return TTempFolder::Read(dir_ / "registry" / name); }
  bool SameFiles() const {
    for (const char* ext : {".mem", ".reg", ".lst"})
      if (File(std::string("held") + ext) != File(std::string("plain") + ext)) return false;
    return true;
  }
  // Members of the names `stem` 0 to 36, several users each: new ones, and
  // ones found again by name.
  void Add(const std::string& stem, int from, int to) {
    for (IRegistry* r : {static_cast<IRegistry*>(plain_.get()), static_cast<IRegistry*>(held_.get())})
      for (int i = from; i < to; ++i) r->AddItem(stem + std::to_string(i % 37), 100 + i);
  }
  std::unique_ptr<TTextRegistry> plain_ = Registry("plain"), held_ = Registry("held");
};

// The same additions held and written one by one leave the same files;
// while held, the files on the disk stay as they were and the registry
// reads its new members, their names and their users; a member on the disk
// counted again waits too, a rename writes what is held, then itself.
TEST_F(HeldAdditions, HeldAdditionsLeaveTheFilesThatAdditionsOneByOneLeave) {
  Add("Member ", 0, 10);
  {
    TRegistryFiles plainFiles(plain_.get()), heldFiles(held_.get());
    held_->HoldAdditions({});
    const std::string memBefore = File("held.mem"), regBefore = File("held.reg"), lstBefore = File("held.lst");
    Add("New ", 0, 120);
    EXPECT_EQ(File("held.mem"), memBefore);
    EXPECT_EQ(File("held.reg"), regBefore);
    EXPECT_EQ(File("held.lst"), lstBefore);
    EXPECT_EQ(held_->CountMemberRecords(), plain_->CountMemberRecords());
    for (int32_t p = 1; p <= plain_->CountMemberRecords(); ++p) {
      std::string a, b;
      int32_t pa = p, pb = p;
      plain_->GetMemberName(pa, a);
      held_->GetMemberName(pb, b);
      EXPECT_EQ(b, a) << p;
      std::vector<int32_t> ua, ub;
      plain_->GetNoOfUser(p, ua, false);
      held_->GetNoOfUser(p, ub, false);
      EXPECT_EQ(ub, ua) << p;
    }
    int32_t found = 0;
    EXPECT_TRUE(held_->FindMember("New 36", found));
    held_->WriteHeldAdditions();
    EXPECT_TRUE(SameFiles());
    // A member on the disk counted again waits with the rest: its record
    // alone changes, and reaches the disk after the link it names.
    const std::string memHeld = File("held.mem");
    Add("Member ", 3, 4);
    EXPECT_EQ(File("held.mem"), memHeld);
    int32_t plainMember = 0, heldMember = 0;
    ASSERT_TRUE(plain_->FindMember("Member 3", plainMember));
    ASSERT_TRUE(held_->FindMember("Member 3", heldMember));
    std::vector<int32_t> plainUsers, heldUsers;
    plain_->GetNoOfUser(plainMember, plainUsers, false);
    held_->GetNoOfUser(heldMember, heldUsers, false);
    EXPECT_EQ(heldUsers, plainUsers);
    EXPECT_EQ(held_->GetUseCount(heldMember), plain_->GetUseCount(plainMember));
    held_->WriteHeldAdditions();
    EXPECT_TRUE(SameFiles()) << "count";
    // One renamed (its old name blanked): what is held goes first, then the
    // change.
    Add("Newer rename ", 0, 5);
    EXPECT_FALSE(SameFiles()) << "rename";
    for (auto* r : {plain_.get(), held_.get()}) r->RenameMember(3, "Renamed", false);
    EXPECT_TRUE(SameFiles()) << "rename";
    Add("Last ", 0, 10);
  }
  // Closing the files writes what is held.
  EXPECT_TRUE(SameFiles());
  plain_->SaveIndexes();
  held_->SaveIndexes();
  EXPECT_EQ(File("held.ptr"), File("plain.ptr"));
  EXPECT_TRUE(box_.Shown().empty()) << ::testing::PrintToString(box_.Texts());
}

// The names the opening passes over after a batch cut between its names
// and its records: those beyond the records when they name a run from the
// first position after them without a gap (older entries of those positions
// may stand before); with a gap they are damage, and stay.
TEST(BatchCutOff, TheNamesOfARunBeyondTheRecordsAreDropped) {
  struct TCase {
    const char* What;
    std::vector<int32_t> Named;  // positions of the entries, in file order
    int32_t Records;
    std::vector<int32_t> Left;
  };
  const TCase cases[] = {
      {"a run after the records", {1, 2, 3, 4, 5, 6}, 3, {1, 2, 3}},
      {"a run with reused records among it", {1, 2, 4, 2, 5, 1, 6}, 4, {1, 2, 4, 2, 1}},
      {"an older cut's names before", {1, 2, 3, 4, 2, 3, 4}, 2, {1, 2, 2}},
      {"a gap after the records", {1, 2, 3, 5}, 3, {1, 2, 3, 5}},
      {"a gap inside the run", {1, 2, 4, 5, 7}, 3, {1, 2, 4, 5, 7}},
      {"nothing beyond", {1, 2, 3}, 3, {1, 2, 3}},
  };
  for (const TCase& c : cases) {
    std::vector<TNamesEntry> entries;
    for (int32_t p : c.Named) entries.push_back({p, 1, 6});
    DropBatchCutOff(entries, c.Records);
    std::vector<int32_t> left;
    for (const TNamesEntry& e : entries) left.push_back(e.Position);
    EXPECT_EQ(left, c.Left) << c.What;
  }
}

}  // namespace
}  // namespace kv
