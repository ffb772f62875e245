// Object files of registry members and the conversion of older registry
// files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "collection/registry_services.h"
#include "collection/registry_upgrade.h"
#include "foundation/clock.h"
#include "foundation/collection_access.h"
#include "registries/data_registry.h"
#include "registries/font_registry.h"
#include "registries/registry.h"
#include "testing/registry_fixture.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;


template <class T>
std::string Bytes(const T& v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// A filespace of one folder: slot n's file is elements/n.ext.
class TFakeStorage final : public ICollectionView {
 public:
  explicit TFakeStorage(fs::path root) : root_(std::move(root)) {}
  std::string GetFilespacePath(int32_t slot, const std::string& extension, int) override {
    return (root_ / "elements" / (std::to_string(slot) + (extension.empty() ? "" : "." + extension))).string();
  }
  int32_t AllocateSlot() override { return ++lastSlot; }
  void MakeSlotFolder(int32_t slot) override { madeFolders.push_back(slot); }
  std::string GetSlotFileName(int32_t slot, int) override {
    return (root_ / "elements" / (std::to_string(slot) + ".exe")).string();
  }
  std::string OldMediaFolder() override { return (root_ / "kv7").string(); }
  std::vector<int32_t> madeFolders;
  int32_t lastSlot = 40;

 private:
  fs::path root_;
};

class MemberFileTest : public testing::TRegistryFixture {
 protected:
  MemberFileTest() : TRegistryFixture(3) {}
  fs::path Root() const { return fs::path(folder_.Path().string()); }
  fs::path Slot(const std::string& name) const { return Root() / "elements" / name; }
  // A member with the format and slot.
  int32_t Add(TRegistry& r, const std::string& name, uint8_t format, int32_t slot) {
    const int32_t p = r.AddObjectMember(name, slot);
    r.SetMemberFormat(p, format);
    return p;
  }

  TFakeStorage storage_{Root()};
  TCollectionViewGuard storageGuard_{&storage_};
};

TEST_F(MemberFileTest, FileNamesByKindAndFormat) {
  TGenericRegistry images(rkImage, "image", folder_.Path().string());
  TGenericRegistry sounds(rkSound, "sound", folder_.Path().string());
  TGenericRegistry videos(rkVideo, "video", folder_.Path().string());
  TGenericRegistry texts(rkText, "text", folder_.Path().string());
  struct Case {
    TRegistry* registry;
    uint8_t format;
    int32_t slot;
    std::string file;  // expected, relative to the root
  } cases[] = {
      {&images, 1, 5, "elements/5.gif"},   {&images, 2, 6, "elements/6.jpg"}, {&images, 5, 7, "elements/7.png"},
      {&images, 0, 8, "elements/8.bmp"},   {&sounds, 4, 9, "elements/9.mp3"}, {&sounds, 6, 10, "elements/10.m3u"},
      {&videos, 3, 11, "elements/11.mov"}, {&texts, 2, 12, "elements/12.HTM"},
      // The older version's layout ignores the filespace.
      {&images, 3, 1000, "kv7/1/40/25.BMP"}, {&sounds, 3, 1001, "kv7/2/1/1.WAV"},
  };
  int n = 0;
  for (const auto& c : cases) {
    int32_t p = Add(*c.registry, "member " + std::to_string(++n), c.format, c.slot);
    std::string name;
    TMemberFileStatus status;
    c.registry->FindMemberFile(p, 0, name, false, status);
    EXPECT_EQ(name, (Root() / c.file).string()) << c.file;
    EXPECT_EQ(status, mfsMissing) << c.file;
    TTempFolder::Write(Root() / c.file, "x");
    c.registry->FindMemberFile(p, 0, name, false, status);
    EXPECT_EQ(status, mfsPresent) << c.file;
  }

  // Plain and RTF texts have no object file whatever their slot.
  int32_t plain = Add(texts, "plain", 1, 77);
  std::string name = "stale";
  TMemberFileStatus status;
  texts.FindMemberFile(plain, 0, name, false, status);
  EXPECT_EQ(status, mfsNone);
  EXPECT_EQ(name, "");
  int32_t noSlot = Add(images, "no slot", 2, 0);
  images.FindMemberFile(noSlot, 0, name, false, status);
  EXPECT_EQ(status, mfsNoSlot);
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(MemberFileTest, LinksMarkersAndMissingFiles) {
  TGenericRegistry images(rkImage, "image", folder_.Path().string());
  std::string name;
  TMemberFileStatus status;

  // A link file stands for a missing object; GetMemberFile follows it.
  int32_t linked = Add(images, "linked", 2, 20);
  TTempFolder::Write(Slot("20.LNK"), (Root() / "outside.jpg").string() + "\r\nmore\r\n");
  images.FindMemberFile(linked, 0, name, false, status);
  EXPECT_EQ(name, Slot("20.LNK").string());
  EXPECT_EQ(status, mfsPresent);
  images.GetMemberFile(linked, 0, name, false, status);
  EXPECT_EQ(name, (Root() / "outside.jpg").string());
  EXPECT_EQ(status, mfsMissing);  // the outside file is not there
  TTempFolder::Write(Root() / "outside.jpg", "x");
  images.GetMemberFile(linked, 0, name, false, status);
  EXPECT_EQ(status, mfsPresent);

  // Mode 1 makes the slot's folder for a file about to be written.
  int32_t missing = Add(images, "missing", 2, 21);
  images.FindMemberFile(missing, 1, name, false, status);
  EXPECT_EQ(status, mfsMissing);
  EXPECT_EQ(storage_.madeFolders, std::vector<int32_t>{21});

  // A member deleted while used names its marker; ClearDeleted drops the
  // caller's link.
  int32_t gone = Add(images, "gone", 2, 22);
  images.AddMemberUser(gone, 5);
  images.DeleteMember(gone, false);
  EXPECT_TRUE(fs::exists(Slot("22.del")));
  int32_t asked = gone;
  images.FindMemberFile(asked, 0, name, true, status);
  EXPECT_EQ(status, mfsDeleted);
  EXPECT_EQ(name, Slot("22.del").string());
  EXPECT_EQ(asked, 0);

  // A video saved as .mpeg is used under that name in a read-only
  // collection, and moved to the name looked for in a writable one.
  TGenericRegistry videos(rkVideo, "video", folder_.Path().string());
  int32_t clip = Add(videos, "clip", 1, 23);
  TTempFolder::Write(Slot("23.mpeg"), "m");
  {
    TAccessModeGuard readOnly(amReadOnly);
    videos.FindMemberFile(clip, 0, name, false, status);
  }
  EXPECT_EQ(status, mfsPresent);
  EXPECT_EQ(name, Slot("23.mpeg").string());
  EXPECT_FALSE(fs::exists(Slot("23.mpg")));
  videos.FindMemberFile(clip, 0, name, false, status);
  EXPECT_EQ(status, mfsPresent);
  EXPECT_TRUE(fs::exists(Slot("23.mpg")));
  EXPECT_FALSE(fs::exists(Slot("23.mpeg")));

  // A new member with a slot of its own.
  const int32_t fresh = images.AddMemberWithNewSlot("fresh");
  ASSERT_GT(fresh, 0);
  EXPECT_EQ(images.GetMemberSlot(fresh), 41);
  // Another one of that name is another member: the first keeps its slot.
  const int32_t again = images.AddMemberWithNewSlot("fresh");
  EXPECT_NE(again, fresh);
  EXPECT_EQ(images.GetMemberSlot(fresh), 41);
  EXPECT_EQ(images.GetMemberSlot(again), 42);
  EXPECT_TRUE(box_.Errors().empty());
}

// A slot outside the filespace (a damaged member record) names no file: no
// path is composed for it, and the lookup tells the damage with the repair.
TEST_F(MemberFileTest, ASlotOutsideTheFilespaceNamesNoFile) {
  TGenericRegistry images(rkImage, "image", folder_.Path().string());
  TGenericRegistry texts(rkText, "text", folder_.Path().string());
  const struct {
    TRegistry* registry;
    uint8_t format;
    int32_t slot;
  } cases[] = {{&images, 2, 1 << 30}, {&texts, 2, -4}};
  for (const auto& c : cases) {
    box_.Clear();
    int32_t p = Add(*c.registry, "damaged " + std::to_string(c.slot), c.format, c.slot);
    std::string name = "stale";
    TMemberFileStatus status = mfsPresent;
    c.registry->FindMemberFile(p, 0, name, false, status);
    EXPECT_EQ(status, mfsNoSlot) << c.slot;
    EXPECT_EQ(name, "") << c.slot;
    ASSERT_EQ(box_.Errors().size(), 1u) << c.slot;
    EXPECT_NE(box_.Errors()[0].find("names the filespace slot #" + std::to_string(c.slot) +
                                    ", which lies outside the filespace\r\nRun File > Repair collection (Ctrl+F12)"),
              std::string::npos)
        << box_.Errors()[0];
  }
}

TEST_F(MemberFileTest, WithoutAFilespaceTheLookupIsReported) {
  ICollectionView fallback;
  TCollectionViewGuard guard{&fallback};
  TGenericRegistry images(rkImage, "image", folder_.Path().string());
  int32_t p = Add(images, "picture", 2, 5);
  std::string name;
  TMemberFileStatus status;
  images.FindMemberFile(p, 0, name, false, status);
  ASSERT_EQ(box_.Errors().size(), 1u);
  EXPECT_EQ(box_.Errors()[0].rfind("Cannot determine the file corresponding to registry member #" + std::to_string(p), 0),
            0u);
}

// Older collections: stem.iti (18 bytes) with text lengths measured in
// stem.reg, through stem.inf (26 bytes) to stem.mem (30 bytes).
TEST_F(MemberFileTest, OlderRegistryFilesAreConverted) {
  const fs::path reg = Root() / "registry";
  auto iti = [](int32_t uses, uint8_t format, int32_t offset, int32_t firstUser, int32_t slot) {
    return Bytes(uses) + std::string(1, static_cast<char>(format)) + std::string(1, '\x7f') + Bytes(offset) +
           Bytes(firstUser) + Bytes(slot);
  };
  auto entry = [](const std::string& text, int32_t position) {
    return text + std::string(1, '\0') + Bytes(position) + std::string(1, '\1');
  };
  const std::string regBytes = entry("sunflower", 1) + entry("daisy", 2);
  TTempFolder::Write(reg / "image.reg", regBytes);
  TTempFolder::Write(reg / "image.iti", iti(3, 2, 1, 7, 50) + iti(1, 1, 16, 9, 51));
  TTempFolder::Write(reg / "image.ptr", Bytes(int32_t{2}) + Bytes(int32_t{1}));
  TTempFolder::Write(reg / "image.lst", std::string(7 * 8, '\0'));  // the links the records name
  TTempFolder::Write(reg / "lexicon.reg", entry("word", 1));
  TTempFolder::Write(reg / "lexicon.iti", iti(1, 0, 1, 4, 0));
  TTempFolder::Write(reg / "lexicon.ptr", Bytes(int32_t{1}));
  // The old font list gains the character set byte.
  TTempFolder::Write(reg / "font.reg", entry("Arial", 1));
  TTempFolder::Write(reg / "font.iti", iti(0, 0, 1, 0, 1));
  TTempFolder::Write(reg / "font.ptr", Bytes(int32_t{1}));
  TTempFolder::Write(Root() / "info" / "fonts.dat", std::string(58, 'f'));

  {
    TGenericRegistry images(rkImage, "image", folder_.Path().string());
    TGenericRegistry lexicon(rkLexicon, "lexicon", folder_.Path().string());
    TFontRegistry fonts(folder_.Path().string());
    TRegistryMemberRecord r{};
    ASSERT_TRUE(images.GetMemberRecord(1, r));
    EXPECT_EQ(+r.UseCount, 3);
    EXPECT_EQ(+r.Format, 2);
    EXPECT_EQ(+r.Redirected, 0);
    EXPECT_EQ(+r.TextOffset, 1);
    EXPECT_EQ(+r.TextLength, 9 + 6);
    EXPECT_EQ(+r.FirstUser, 7);
    EXPECT_EQ(+r.Slot, 50);
    EXPECT_EQ(+r.SlotData, 0);
    std::string name;
    int32_t p = 2;
    images.GetMemberName(p, name);
    EXPECT_EQ(name, "daisy");
    int32_t found = 0;
    EXPECT_TRUE(images.FindMember("sunflower", found));
    EXPECT_EQ(found, 1);
    ASSERT_TRUE(lexicon.GetMemberRecord(1, r));
    EXPECT_EQ(+r.FirstUser, 0);  // the lexicon's old user links are dropped
    EXPECT_EQ(TTempFolder::Read(reg / "font.dat"), std::string(58, 'f') + "\x01");
  }
  for (const char* gone : {"image.iti", "image.inf", "lexicon.iti", "font.iti"})
    EXPECT_FALSE(fs::exists(reg / gone)) << gone;
  EXPECT_FALSE(fs::exists(Root() / "info" / "fonts.dat"));
  EXPECT_TRUE(box_.Errors().empty()) << box_.Errors().front();

  // The measure of an old entry: up to its zero byte plus 6, at most 255
  // bytes without a terminator.
  TTempFolder::Write(Root() / "long.reg", std::string(300, 'a'));
  EXPECT_EQ(OldRegistryTextLength((reg / "image.reg").string(), 16), 5 + 6);
  EXPECT_EQ(OldRegistryTextLength((Root() / "long.reg").string(), 1), 255);
  EXPECT_EQ(OldRegistryTextLength((Root() / "long.reg").string(), 0), 0);
}

}  // namespace
}  // namespace kv
