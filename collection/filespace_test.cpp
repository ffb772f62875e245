// Filespace slots of a scratch collection: the folder rule, paths in the
// primary and secondary filespace, allocation with the list of empty slots,
// copying into slots, the linked-filespace check and the renumbering of
// links in transferred HTML files.
#include <gtest/gtest.h>

#include <filesystem>

#include "collection/database.h"
#include "collection/filespace_slots.h"
#include "foundation/queue.h"
#include "foundation/shell_services.h"
#include "testing/queue_values.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_dialogs.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

using testing::QueueValues;
using testing::TScratchCollection;
using kv::TTempFolder;

// The cases sit on both sides of each level boundary, where an off-by-one would show. 310 is the
// last slot with one level and fills folder 30; 311 is the first with two, so its offset is 1 and
// both folder numbers are 1.
TEST(FilespaceSlots, TheNumberDecidesTheFolders) {
  struct {
    int32_t Slot;
    const char* Path;
  } cases[] = {
      {5, "5"},           {10, "10"},           {11, "1\\11"},          {21, "2\\21"},
      {310, "30\\310"},   {311, "1\\1\\311"},   {9310, "30\\30\\9310"}, {9311, "1\\1\\1\\9311"},
      {279310, "30\\30\\30\\279310"},           {279311, "1\\1\\1\\1\\279311"},
      {8379310, "30\\30\\30\\30\\8379310"},
  };
  for (const auto& c : cases) EXPECT_EQ(SlotRelativePath(c.Slot), c.Path) << c.Slot;
  EXPECT_EQ(SlotToLevels(9311).Count, 3);

  // The box collects what ShowError reports. One error is expected because SlotRelativePath
  // resolves the levels a single time and then goes on with a count of 0, which leaves the bare
  // number as the path.
  testing::TScriptedMessageBox box;
  EXPECT_EQ(SlotRelativePath(8379311), "8379311") << "beyond the rule the file lies in elements itself";
  ASSERT_EQ(box.Errors().size(), 1u);
  // rfind with start position 0 can match at the beginning alone, so this tests the prefix and
  // leaves the slot number in the message open.
  EXPECT_EQ(box.Errors()[0].rfind("Error generating filespace levels", 0), 0u);

  // Links between HTML slot files take forward slashes only.
  EXPECT_EQ(SlotPathFromSlot(311, 5), "../../5");
  EXPECT_EQ(SlotPathFromSlot(5, 311), "1/1/311");
  // Slots 12 and 13 share folder 1, yet the link climbs out and enters it again: common folders
  // are not shortened.
  EXPECT_EQ(SlotPathFromSlot(12, 13), "../1/13");
}

// GoogleTest builds a new fixture object for each test, so slot numbers, the list of empty slots
// and the recorded messages start afresh. A failed ASSERT in SetUp keeps the test body from
// running on a collection that did not open.
class Filespace : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(s.Open()); }
  // A file below the collection folder, given with forward slashes.
  fs::path At(const std::string& relative) { return fs::path(s.Db.CollectionPath) / relative; }
  void Put(const fs::path& file, const std::string& bytes = "x") { TTempFolder::Write(file, bytes); }
  // The numbers come in queue order, which matters to the tests because allocation takes them from
  // the end.
  std::vector<int32_t> Listed() { return QueueValues(*s.Db.EmptySlots); }
  TScratchCollection s;
};

// The fmExisting checks add files in rising order of precedence: nothing, a secondary file, a
// primary .lnk, a primary file. Each new file has to win over those already there, so the order of
// the Put calls is part of the test.
TEST_F(Filespace, PathsInThePrimaryAndSecondaryFilespace) {
  auto& db = s.Db;
  EXPECT_EQ(db.GetFilespacePath(0, "jpg", fmPrimary), "");
  EXPECT_EQ(db.GetFilespacePath(311, "jpg", fmPrimary), At("elements/1/1/311.jpg").string());
  EXPECT_EQ(db.GetFilespacePath(17, "", fmPrimaryForWrite), At("elements/1/17").string());
  // An existing file is found whatever the case of its name and extension.
  Put(At("Elements/1/17.Gif"));
  EXPECT_EQ(db.GetFilespacePath(17, "gif", fmPrimary), At("Elements/1/17.Gif").string());

  const fs::path secondary = s.Folder.Path() / "linked";
  db.Settings.SecondaryStoragePath = secondary.string();
  EXPECT_EQ(db.GetFilespacePath(5, "wav", fmSecondary), (secondary / "elements/5.wav").string());
  EXPECT_EQ(db.GetFilespacePath(5, "wav", fmExisting), (secondary / "elements/5.wav").string())
      << "nothing exists: the secondary name";
  Put(secondary / "elements/5.wav");
  EXPECT_EQ(db.GetFilespacePath(5, "wav", fmExisting), (secondary / "elements/5.wav").string());
  Put(At("elements/5.lnk"), secondary.string() + "/elsewhere.wav\r\n");
  EXPECT_EQ(db.GetFilespacePath(5, "wav", fmExisting), At("elements/5.lnk").string())
      << "a primary link comes before a secondary file";
  Put(At("elements/5.wav"));
  EXPECT_EQ(db.GetFilespacePath(5, "wav", fmExisting), At("elements/5.wav").string());
}

TEST_F(Filespace, TheSlotFileIsTheFirstWithARealExtension) {
  Put(At("elements/1/17.par"));
  EXPECT_EQ(s.Db.GetSlotFileName(17, fmPrimary), At("elements/1/17.*").string()) << "only .par: the pattern";
  Put(At("elements/1/17"));
  Put(At("elements/1/17.JPG"));
  Put(At("elements/1/170.bmp"));
  EXPECT_EQ(s.Db.GetSlotFileName(17, fmPrimary), At("elements/1/17.JPG").string());
}

// LastSlot counts the reserve as well as the slots handed out. Taking the final listed number with
// saving on adds LastSlot + 1 to the list at once: after slot 1 goes out, 2 is listed and LastSlot
// is 2.
TEST_F(Filespace, AllocationTakesListedSlotsLastFirstAndKeepsAReserve) {
  auto& db = s.Db;
  ASSERT_EQ(Listed(), std::vector<int32_t>{1}) << "the new list holds its reserve";
  ASSERT_EQ(db.DataRecord.LastSlot, 1);
  db.EmptySlots->Add(3, true);
  EXPECT_EQ(db.AllocateSlot(true), 3);
  EXPECT_EQ(Listed(), std::vector<int32_t>{1});
  EXPECT_EQ(db.AllocateSlot(true), 1);
  EXPECT_EQ(Listed(), std::vector<int32_t>{2}) << "the emptied list reserves the next number";
  EXPECT_EQ(db.DataRecord.LastSlot, 2);
  EXPECT_EQ(TTempFolder::Read(s.KnoPath)[8], 2) << "the reserve is written at once";
  EXPECT_TRUE(fs::is_directory(At("elements")));

  // Without saving, an emptied list stays empty and the next number follows.
  EXPECT_EQ(db.AllocateSlot(false), 2);
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(db.AllocateSlot(false), 3);
  EXPECT_TRUE(Listed().empty());
  // The list was already empty here, so the number comes from LastSlot + 1 = 4, and the byte read
  // from the .Kno file shows 4, not a further reserve of 5.
  EXPECT_EQ(db.AllocateSlot(true), 4);
  EXPECT_EQ(TTempFolder::Read(s.KnoPath)[8], 4);
  // Moving LastSlot to 12 makes the next number 13, the first one here that needs a subfolder: its
  // offset is 13 - 10 = 3, and (3 - 1) / 10 + 1 gives folder 1.
  db.DataRecord.LastSlot = 12;
  EXPECT_EQ(db.AllocateSlot(true), 13);
  EXPECT_TRUE(fs::is_directory(At("elements/1"))) << "the slot's folder is made";

  // A slot passes when it directly follows LastSlot, as 14 follows 13, or when it stands in the
  // list, as 7 does once added. 13 has been handed out and is in neither position.
  EXPECT_TRUE(db.VerifySlotAllocation(14));
  EXPECT_FALSE(db.VerifySlotAllocation(13));
  db.EmptySlots->Add(7, true);
  EXPECT_TRUE(db.VerifySlotAllocation(7));
}

// Each occupied slot is occupied in a different way: 2 by a primary file, 4 by a secondary one, 6
// by a .del file and 7 by a name without extension. Any of these keeps a slot off the list, since
// listing it would offer a number whose file still exists.
TEST_F(Filespace, OnlySlotsWithoutFilesAreListedAsEmpty) {
  auto& db = s.Db;
  db.Settings.SecondaryStoragePath = (s.Folder.Path() / "linked").string();
  db.DataRecord.LastSlot = 8;
  Put(At("elements/2.jpg"));
  Put(s.Folder.Path() / "linked/elements/4.wav");
  Put(At("elements/6.del"));
  Put(At("elements/7"));  // a slot file without extension counts too
  for (int32_t slot : {2, 3, 4, 6, 7, 1, 3}) db.AddEmptySlot(slot);
  EXPECT_EQ(Listed(), (std::vector<int32_t>{1, 3})) << "the reserve 1 was listed already; 3 once";

  // The rebuild looks at every slot and keeps a reserve.
  db.BuildEmptySlots();
  // The rebuild drops the list in memory, so LoadEmptySlots has to run before Listed may
  // dereference EmptySlots again.
  EXPECT_FALSE(db.EmptySlots);
  db.LoadEmptySlots();
  EXPECT_EQ(Listed(), (std::vector<int32_t>{1, 3, 5, 8}));
  EXPECT_EQ(db.DataRecord.LastSlot, 8);
  Put(At("elements/1.htm"));
  Put(At("elements/3.htm"));
  Put(At("elements/5.htm"));
  Put(At("elements/8.htm"));
  // Slots 1 to 8 now have files, so the rebuild finds no free number and has to extend the
  // filespace: 9 becomes the reserve and LastSlot rises with it.
  db.BuildEmptySlots();
  db.LoadEmptySlots();
  EXPECT_EQ(Listed(), (std::vector<int32_t>{9}));
  EXPECT_EQ(db.DataRecord.LastSlot, 9);

  // A crash between a reserve and the writing of the .Kno record leaves the
  // list ahead of LastSlot; the next opening keeps the number from being
  // handed out twice.
  db.DataRecord.LastSlot = 8;
  // With the list at 9 and LastSlot at 8, handing out 9 would empty the list and reserve 8 + 1 = 9
  // a second time. Raising LastSlot to 9 while loading makes the next reserve 10.
  db.LoadEmptySlots();
  EXPECT_EQ(db.DataRecord.LastSlot, 9);
  EXPECT_EQ(db.AllocateSlot(true), 9);
  EXPECT_EQ(db.AllocateSlot(true), 10);
  // A number far past the last slot is damage, no reserve: the filespace
  // keeps its size instead of stretching to millions of slots.
  ASSERT_EQ(db.DataRecord.LastSlot, 11);
  // This number lies below FilespaceCapacity, so a check against the capacity alone would accept
  // it; its distance from LastSlot = 11 is what rules it out.
  db.EmptySlots->Add(5702144, true);
  db.LoadEmptySlots();
  EXPECT_EQ(db.DataRecord.LastSlot, 11);
}

// The list is replaced on disk while the collection is closed, so that opening has to read the
// damaged numbers. The file holds plain int32_t values one after another, and LastSlot = 5 is set
// before Close because it must still be 5 after reopening.
TEST_F(Filespace, ADamagedFreeSlotListNeverHandsOutASlotInUse) {
  auto& db = s.Db;
  db.DataRecord.LastSlot = 5;
  s.Close();
  Put(At("elements/4.jpg"), "photo");
  // Listed, last first: beyond the filespace, a slot with a file, a negative
  // number, then a free slot.
  const int32_t listed[] = {3, -2, 4, FilespaceCapacity + 1};
  Put(At("info/emptyslots.dat"), std::string(reinterpret_cast<const char*>(listed), sizeof listed));
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(db.DataRecord.LastSlot, 5) << "a number beyond the filespace is no reserve";

  // Allocation works back from the end of the list: FilespaceCapacity + 1, 4 and -2 are dropped in
  // that order and named together in one message, then 3 is returned. That empties the list, so
  // LastSlot + 1 = 6 becomes the reserve.
  EXPECT_EQ(db.AllocateSlot(true), 3);
  ASSERT_EQ(s.Box.Errors().size(), 1u);
  EXPECT_NE(s.Box.Errors()[0].find("not free: " + std::to_string(FilespaceCapacity + 1) + ", 4, -2"), std::string::npos)
      << s.Box.Errors()[0];
  EXPECT_EQ(Listed(), std::vector<int32_t>{6}) << "the dropped numbers are gone; the next one is reserved";
  EXPECT_EQ(db.AllocateSlot(true), 6);
  EXPECT_EQ(TTempFolder::Read(At("elements/4.jpg")), "photo");

  // A list of nothing but damage: the next number follows the last.
  db.EmptySlots->Clear();
  db.EmptySlots->Add(4, true);
  // Handing out 6 reserved 7, so LastSlot is 7. Slot 4 has a file and is dropped, which leaves
  // nothing to take, and the number becomes 7 + 1 = 8. No reserve is added on this path.
  EXPECT_EQ(db.AllocateSlot(true), 8);
  EXPECT_TRUE(Listed().empty());
}

// Slot 0 asks for a newly allocated number, while any other number, here 12, is used as given. The
// extension .JPEG is stored as .jpg, but .Gif keeps its spelling.
TEST_F(Filespace, CopyingIntoSlotsNamesTheFormat) {
  auto& db = s.Db;
  const fs::path photo = s.Folder.Path() / "a.JPEG", gif = s.Folder.Path() / "b.Gif";
  Put(photo, "jpeg bytes");
  Put(gif, "gif bytes");
  const int32_t slot = db.CopyToFilespace(photo.string(), 0);
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(TTempFolder::Read(At("elements/1.jpg")), "jpeg bytes");
  EXPECT_EQ(db.CopyToFilespace(gif.string(), 12), 12);
  EXPECT_EQ(TTempFolder::Read(At("elements/1/12.Gif")), "gif bytes");
  // Copying into 12 did not touch the allocation, so the new slot is 2, the reserve made when 1
  // was taken.
  EXPECT_EQ(db.CopyFileToNewSlot(gif.string()), 2);
  EXPECT_TRUE(fs::exists(At("elements/2.Gif")));

  // A missing source takes no slot and leaves no empty slot file.
  EXPECT_EQ(db.CopyFileToNewSlot((s.Folder.Path() / "missing.wav").string()), 0);
  ASSERT_EQ(s.Box.Errors().size(), 1u);
  EXPECT_EQ(s.Box.Errors()[0].rfind("Cannot copy to filespace \r\n" + (s.Folder.Path() / "missing.wav").string(), 0),
            0u);
  // Slot 3 was reserved when 2 was handed out, and it must still be listed after the failed copy,
  // or the number would be lost.
  EXPECT_EQ(Listed(), (std::vector<int32_t>{3}));
  EXPECT_FALSE(fs::exists(At("elements/3.wav")));
}

// The registries work through CollectionViewSeam instead of the database object, so the same
// allocation, lookup and copying are repeated through that interface.
TEST_F(Filespace, TheRegistriesReachTheOpenCollectionsFilespace) {
  ICollectionView& storage = *CollectionViewSeam;
  const int32_t slot = storage.AllocateSlot();
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(storage.GetFilespacePath(slot, "wav", fmPrimary), At("elements/1.wav").string());
  Put(At("elements/1.wav"));
  EXPECT_EQ(storage.GetSlotFileName(slot, fmExisting), At("elements/1.wav").string());
  const fs::path source = s.Folder.Path() / "c.mpeg";
  Put(source, "video");
  EXPECT_EQ(storage.CopyToFilespace(source.string(), 0), 2);
  EXPECT_EQ(TTempFolder::Read(At("elements/2.mpg")), "video");
  s.Close();
  // The seam is read again here, because storage was bound while the collection was still open.
  EXPECT_THROW(CollectionViewSeam->AllocateSlot(), std::runtime_error) << "no collection, no filespace";
}

// Both calls return 0 and report one error each, and the missing elements folder shows that the
// refusal comes before anything is created on disk.
TEST_F(Filespace, AReadOnlyCollectionGetsNoSlots) {
  CollectionAccess = amReadOnly;
  EXPECT_EQ(s.Db.AllocateSlot(true), 0);
  EXPECT_EQ(s.Db.CopyFileToNewSlot(s.KnoPath), 0);
  // The access mode is not part of the fixture, so the test sets it back itself.
  CollectionAccess = amFullAccess;
  EXPECT_FALSE(fs::exists(At("elements")));
  EXPECT_EQ(s.Box.Errors().size(), 2u);
}

TEST(ImportedLinks, SlotAndElementLinksAreRenumbered) {
  // The constructor empties the maps, so it has to come before they are filled; the destructor
  // empties them again for the next test.
  TImportTables tables;
  ImportSlotMap[4] = 40;
  ImportElementMap[7] = 12;
  // A mapping to 0 counts as no new element: the link to 8 loses its tag, and its anchor, being
  // the old number, becomes "(unavailable)". The unmapped 99 has an anchor of its own, which
  // stays.
  ImportElementMap[8] = 0;
  struct {
    const char* Before;
    const char* After;
  } cases[] = {
      {R"x(<img><a href="KelvandorSlotFile=(4)">picture</a> end)x", R"x(<img><a href="KelvandorSlotFile=(40)">picture</a> end)x"},
      {R"x(<A HREF="kelvandorslotfile=(5)">gone</a>)x", "gone</a>"},
      {R"x(<a href="KelvandorElementNo=(7)">7</a>!)x", R"x(<a href="KelvandorElementNo=(12)">12</a>!)x"},
      {R"x(<a href="KelvandorElementNo=(7)">see</A> more)x", R"x(<a href="KelvandorElementNo=(12)">see</a> more)x"},
      {R"x(x<a href="KelvandorElementNo=(8)">8</a>y)x", "x(unavailable)y"},
      {R"x(<a href="KelvandorElementNo=(99)">text</a>)x", "text"},
      {R"x(<a href="KelvandorElementNo=(7)">7)x", R"x(<a href="KelvandorElementNo=(12)">12</a>)x"},
      {R"x(no links <a href="KelvandorSlotFile=(4">broken)x", R"x(no links <a href="KelvandorSlotFile=(4">broken)x"},
  };
  // The remaining cases fix the tolerance for untidy HTML: tags match in any case, an element link
  // without a closing tag gains one, and an opening that lacks its closing part is copied
  // unchanged. A slot link that loses its opening tag keeps the closing one.
  for (const auto& c : cases) EXPECT_EQ(RewriteImportedLinks(c.Before), c.After) << c.Before;
}

// Queuing slot 15 is what selects the file for conversion; it is then rewritten in place. Both the
// link number and the anchor change from 3 to 30, since the anchor was the old number.
TEST_F(Filespace, TransferredHtmlFilesGetTheirLinksRenumbered) {
  Put(At("elements/1/15.htm"), R"x(<p><a href="KelvandorElementNo=(3)">3</a></p>)x");
  TImportTables tables;
  ImportElementMap[3] = 30;
  ImportHtmlSlots.push_back(15);
  s.Db.ConvertQueuedHtmlFiles();
  EXPECT_EQ(TTempFolder::Read(At("elements/1/15.htm")), R"x(<p><a href="KelvandorElementNo=(30)">30</a></p>)x");
}

TEST_F(Filespace, AMissingLinkedFilespaceOnARemovableMediumIsReported) {
  const fs::path media = s.Folder.Path() / "media";
  fs::create_directories(media / "user");
  // The mount bases are global, so they are saved here and put back at the end. Pointing them at a
  // scratch folder lets plain directories play the part of removable media.
  const auto bases = RemovableMountBases;
  RemovableMountBases = {media.string()};
  auto& db = s.Db;
  // Clearing the box first means that each call returns just the messages of its own check.
  auto check = [&] {
    s.Box.Clear();
    db.CheckLinkedFilespace();
    return s.Box.Informations();
  };
  EXPECT_TRUE(check().empty()) << "no linked filespace";
  db.Settings.SecondaryStoragePath = (media / "user/COURSE/course").string();
  EXPECT_EQ(check(), std::vector<std::string>{"Cannot find course files in drive " + (media / "user/COURSE").string()});
  // With a label set, the message asks for the medium by that label instead of naming its mount
  // folder.
  db.Settings.CDLabel = "COURSE";
  EXPECT_EQ(check(), std::vector<std::string>{ShellSeam->TranslatedText(49) + " COURSE"});
  fs::create_directories(media / "user/COURSE/course/elements");
  EXPECT_TRUE(check().empty()) << "the medium is there";
  db.Settings.SecondaryStoragePath = (s.Folder.Path() / "fixed/course").string();
  EXPECT_TRUE(check().empty()) << "a missing folder on a fixed disk is left to the registries";
  // Without a secondary filespace the older version's media folder is checked.
  db.Settings.SecondaryStoragePath = db.CollectionPath;
  db.Settings.CDLabel.clear();
  db.Settings.LastFolders[11] = (media / "DISC/av").string();
  EXPECT_EQ(check(), std::vector<std::string>{"Cannot find av files in drive " + (media / "DISC").string()});
  Put(media / "DISC/av/link.dir");
  EXPECT_TRUE(check().empty());
  RemovableMountBases = bases;
}

TEST_F(Filespace, SecondaryStorageSizeSumsTheRegistriesWithFiles) {
  EXPECT_EQ(s.Db.GetSecondaryStorageSize(), 0);
  // A registry that cannot tell makes the whole size unknown.
  class TUnknownSize final : public testing::TMemoryRegistry {
   public:
    using TMemoryRegistry::TMemoryRegistry;
    // The -1 must come through as the total itself; added up like a size, it would distort the sum
    // without any sign that a part is unknown.
    int64_t GetStorageSize() override { return -1; }
  };
  std::vector<testing::TMemoryRegistry::TMember> store;
  s.Db.Registries.VideoRegistry = std::make_unique<TUnknownSize>(rkVideo, s.Db.CollectionPath, "video", store);
  EXPECT_EQ(s.Db.GetSecondaryStorageSize(), -1);
}

// Asking for the path also creates the temp folder, so a caller can write to the returned name
// straight away.
TEST_F(Filespace, TempFilesLieInTheTempFolder) {
  EXPECT_EQ(s.Db.GetTempFilePath("paste"), At("temp/paste.tmp").string());
  EXPECT_TRUE(fs::is_directory(At("temp")));
}

}  // namespace
}  // namespace kv
