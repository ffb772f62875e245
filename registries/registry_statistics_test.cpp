// Registry statistics and the filespace checks of collection repair.
#include "registries/registry_statistics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "foundation/file_ops.h"
#include "registries/object_registry.h"
#include "registries/text_registry.h"
#include "testing/registry_fixture.h"
#include "testing/registry_test_host.h"
#include "testing/scripted_progress.h"
#include "testing/test_filespace.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Runs registries against real files in a temporary folder and checks what they count, repair and
// import. A test adds members with chosen slots and formats, writes matching or deliberately wrong
// files through filespace_, then calls the registry method under test. Results are read from the
// returned counters, from the slot variable passed in, from filespace_ (Last, Empty, RepairErrors)
// and from the messages in box_. The filespace state must be set before the call, because the
// expected slots follow from it.
class RegistryStatisticsTest : public testing::TRegistryFixture {
 protected:
  RegistryStatisticsTest() : TRegistryFixture(19) {}
  // An image member whose slot file has the bytes.
  int32_t Image(TRegistry& images, const std::string& name, int32_t slot, const std::string& bytes) {
    const int32_t p = images.AddObjectMember(name, slot);
    images.SetMemberFormat(p, 2);
    // With a positive slot the write happens even for empty bytes, so a member without a file has
    // to be set up without this helper.
    if (!bytes.empty() || slot > 0) TTempFolder::Write(filespace_.File(slot, "jpg"), bytes);
    return p;
  }

  testing::TTestRegistryHost host_;
  testing::TTestFilespace filespace_{dir_};
  testing::TScriptedProgress progress_;
};

TEST(RegistryStatisticsCounters, OverflowIsAnError) {
  // The start value is 2^32 - 3: adding 2 lands exactly on the largest value and is accepted, and
  // 1 more throws.
  uint32_t counter = std::numeric_limits<uint32_t>::max() - 2;
  AddToCounter(counter, 2);
  EXPECT_EQ(counter, std::numeric_limits<uint32_t>::max());
  EXPECT_THROW(AddToCounter(counter, 1), std::overflow_error);
  uint32_t small = 0;
  // The amount itself needs 33 bits. Cut to 32 bits it would add 0 and the overflow would go
  // unnoticed.
  EXPECT_THROW(AddToCounter(small, uint64_t{1} << 32), std::overflow_error);
}

TEST_F(RegistryStatisticsTest, CountsMembersTextsFilesAndLinks) {
  {
    // The block ends this registry before the image registry is set up in the same folder.
    TTextRegistry texts(rkText, nullptr, "text", dir_.string());
    texts.AddMember("plain");
    TRegistryStatistics stats;
    ASSERT_TRUE(texts.CollectStatistics(stats));
    EXPECT_EQ(stats.PrimaryFiles[1], 1u) << "the RTF store";
    EXPECT_EQ(stats.Members[0], 1u);
    EXPECT_EQ(stats.TextLength, 5u);
    EXPECT_EQ(stats.PrimaryBytes, 0u);
  }
  filespace_.UseSecondary();
  TObjectRegistry images(rkImage, "image", dir_.string());
  Image(images, "abc", 11, "12345");
  const int32_t both = Image(images, "twice", 12, "123");
  // Slot 12 now has a file in both filespaces: 3 bytes count as primary and these 7 as secondary.
  TTempFolder::Write(filespace_.File(12, "jpg", true), "1234567");
  const int32_t linked = images.AddObjectMember("link", 13);
  images.SetMemberFormat(linked, 5);
  TTempFolder::Write(dir_ / "outside.png", "0123456789");
  // The link file counts as a primary file of format 5, while the 10 bytes of its target go to the
  // linked counters.
  TTempFolder::Write(filespace_.File(13, "lnk"), (dir_ / "outside.png").string() + "\r\n");
  const int32_t gone = Image(images, "gone", 14, "xx");
  // Were the deleted member still counted, Members[2] would be 3 and the format 2 bytes 5 + 3 + 2
  // = 10 instead of 8.
  images.DeleteMember(gone, false);

  TRegistryStatistics stats;
  ASSERT_TRUE(images.CollectStatistics(stats));
  EXPECT_EQ(stats.Members[2], 2u);
  EXPECT_EQ(stats.Members[5], 1u);
  EXPECT_EQ(stats.TextLength, 3u + 5u + 4u);
  EXPECT_EQ(stats.TextLengths[2], 8u);
  EXPECT_EQ(stats.PrimaryFiles[2], 2u);
  EXPECT_EQ(stats.PrimaryFiles[5], 1u) << "the link file";
  EXPECT_EQ(stats.PrimaryFormatBytes[2], 8u);
  EXPECT_EQ(stats.SecondaryFiles[2], 1u);
  EXPECT_EQ(stats.SecondaryBytes, 7u);
  EXPECT_EQ(stats.LinkedFiles[5], 1u);
  EXPECT_EQ(stats.LinkedBytes, 10u);
  // The size equals SecondaryBytes; the primary image files alone would give 8.
  EXPECT_EQ(images.GetStorageSize(), 7);
  (void)both;

  progress_.CancelAfterPolls(0);
  TObjectRegistry many(rkSound, "sound", dir_.string());
  for (int i = 0; i < 60; ++i) many.AddMember("sound " + std::to_string(i));
  // -1 keeps a cancelled run apart from a registry whose files take 0 bytes.
  EXPECT_EQ(many.GetStorageSize(), -1) << "cancelled";
}

TEST_F(RegistryStatisticsTest, StrayFilesMoveToASlotOfTheirOwn) {
  TObjectRegistry images(rkImage, "image", dir_.string());
  // With 40 as the last slot, the picture's new slot is 41.
  filespace_.Last = 40;
  const int32_t p = Image(images, "shared slot", 21, "picture");
  TTempFolder::Write(filespace_.File(21, "txt"), "stray");
  TTempFolder::Write(filespace_.File(21, "par"), "parameters");
  int32_t slot = 21;
  // The slot is passed as a variable because the call changes it, here from 21 to 41.
  images.CheckMemberStorage(p, slot);
  EXPECT_EQ(slot, 41);
  EXPECT_EQ(TTempFolder::Read(filespace_.File(41, "jpg")), "picture");
  EXPECT_FALSE(fs::exists(filespace_.File(21, "jpg")));
  EXPECT_TRUE(fs::exists(filespace_.File(21, "txt"))) << "the stray file stays where it was";
  ASSERT_EQ(filespace_.RepairErrors.size(), 1u);
  EXPECT_EQ(filespace_.RepairErrors[0].substr(0, 45), "Stray files at filespace slot #21\r\n   MovingI");
}

TEST_F(RegistryStatisticsTest, SizesSlotsAndMissingFilesAreReported) {
  TObjectRegistry images(rkImage, "image", dir_.string());
  // Slots 22 to 24 used by the cases lie within 30, so no message about a slot beyond the
  // filespace joins the expected one.
  filespace_.Last = 30;
  struct Case {
    std::string bytes;
    bool write;
    std::string expected;  // the start of the message
  } cases[] = {
      {"ab", true, "Warning! File size is 2 bytes"},
      {"", true, "Error! Empty file in the filespace"},
      {"", false, "Missing filespace slot #"},
  };
  int32_t slot = 22;
  for (const auto& c : cases) {
    box_.Clear();
    filespace_.RepairErrors.clear();
    const int32_t p = images.AddObjectMember("member " + std::to_string(slot), slot);
    images.SetMemberFormat(p, 2);
    if (c.write) TTempFolder::Write(filespace_.File(slot, "jpg"), c.bytes);
    int32_t s = slot;
    images.CheckMemberStorage(p, s);
    // A message may arrive in the box or among the repair errors; joined, the two must hold
    // exactly one.
    std::vector<std::string> shown = box_.Texts();
    shown.insert(shown.end(), filespace_.RepairErrors.begin(), filespace_.RepairErrors.end());
    ASSERT_EQ(shown.size(), 1u) << c.expected;
    EXPECT_EQ(shown[0].substr(0, c.expected.size()), c.expected);
    EXPECT_EQ(s, slot);
    ++slot;
  }

  // A slot beyond the filespace with its file extends the filespace.
  box_.Clear();
  const int32_t far = Image(images, "far", 35, "picture");
  int32_t s = 35;
  images.CheckMemberStorage(far, s);
  EXPECT_EQ(filespace_.Last, 35);
  EXPECT_EQ(box_.Informations().at(0).substr(0, 22), "Slot beyond file space");

  // A member deleted while used loses its slot in a repair run.
  RepairRunning = true;
  const int32_t deleted = Image(images, "deleted", 27, "picture");
  int32_t user = deleted;
  images.AddMemberUser(user, 5);
  images.DeleteMember(deleted, false);
  // Slot 27 is within the filespace and its file exists, so the 0 expected below comes from the
  // deletion, not from a missing file.
  s = 27;
  images.CheckMemberStorage(deleted, s);
  RepairRunning = false;
  EXPECT_EQ(s, 0);
}

TEST_F(RegistryStatisticsTest, FilespaceFilesComeBackUnderTheirSlots) {
  TObjectRegistry sounds(rkSound, "sound", dir_.string());
  // Importing slot 15 moves the end from 10 to 15, which leaves 11 to 14 as the skipped slots.
  filespace_.Last = 10;
  TTempFolder::Write(filespace_.File(15, "mp3"), "tune");
  const int32_t p = sounds.ImportStorageFile(filespace_.File(15, "mp3").string());
  ASSERT_NE(p, 0);
  EXPECT_EQ(sounds.GetMemberSlot(p), 15);
  int32_t q = p;
  EXPECT_EQ(sounds.GetMemberFormat(q), 4);
  EXPECT_EQ(filespace_.Last, 15);
  EXPECT_EQ(filespace_.Empty, (std::set<int32_t>{11, 12, 13, 14})) << "skipped slots are empty";

  // A slot given out already: the file is imported into a new slot.
  TTempFolder::Write(filespace_.File(3, "wav"), "given out");
  const int32_t copy = sounds.ImportStorageFile(filespace_.File(3, "wav").string());
  ASSERT_NE(copy, 0);
  EXPECT_NE(sounds.GetMemberSlot(copy), 3);
  EXPECT_EQ(box_.Errors().at(0).substr(0, 22), "Slot already allocated");
}

}  // namespace
}  // namespace kv
