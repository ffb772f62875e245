// Opening, closing, creating and deleting collections through the main
// window's engine, with the recent-collections list they keep.
#include "shell/collection_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "collection/data_record.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "platform/ini_file.h"
#include "shell/shell_fixture.h"
#include "testing/immutable_file.h"
#include "element_window/el_wind_fixture.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::TShellFixture;

class Collections : public ::testing::Test {
 public:
  TShellFixture F;
};

TEST_F(Collections, TheFirstStartCreatesTheDefaultCollectionAndPostsItsOpening) {
  ASSERT_TRUE(F.Start());
  ASSERT_TRUE(F.Db().CollectionOpen);
  EXPECT_TRUE(fs::is_regular_file(F.DefaultKno()));
  EXPECT_TRUE(F.Box.Texts().empty()) << F.Box.Texts().front();  // created without a question
  EXPECT_TRUE(F.Recent().empty());                               // the open collection is not in the list
  EXPECT_EQ(F.Bus.Count(UM_CollectionOpened), 1u);
  EXPECT_EQ(F.Shell->Program().Ini().ReadString("Termination", "Collection", ""), F.Db().CollectionPath);
  EXPECT_FALSE(F.Db().StartUpOpen);  // later openings of missing collections ask
}

TEST_F(Collections, OpeningTakesACollectionOutOfTheRecentListAndClosingPutsItOnTop) {
  ASSERT_TRUE(F.Start());
  const std::string first = F.Db().CollectionPath;
  ASSERT_TRUE(F.Open(F.Kno("Alpha")));
  ASSERT_TRUE(F.Open(F.Kno("Beta")));
  EXPECT_EQ(F.Recent(), (std::vector<std::string>{F.Base("Alpha"), first}));
  // The open collection again: nothing happens.
  std::string same = F.Kno("Beta");
  EXPECT_FALSE(F.Shell->Collections().OpenCollection(same, true));
  EXPECT_TRUE(F.Db().CollectionOpen);

  ASSERT_TRUE(F.Restart());
  // Beta was put back on top when the program closed, and opened again.
  EXPECT_EQ(F.Db().CollectionPath, F.Base("Beta"));
  EXPECT_EQ(F.Recent(), (std::vector<std::string>{F.Base("Alpha"), first}));
}

TEST_F(Collections, ACollectionLeftOpenByABreakOffGoesBackOnTheRecentList) {
  ASSERT_TRUE(F.Start());
  ASSERT_TRUE(F.Open(F.Kno("Spanish")));
  EXPECT_THROW(F.Shell->HaltProgram(), THaltRequest);
  F.EndAfterHalt();
  // Started on another collection: the one in use before is listed first.
  ASSERT_TRUE(F.Start({F.Kno("French")}));
  EXPECT_EQ(F.Db().CollectionPath, F.Base("French"));
  EXPECT_EQ(F.Recent(), (std::vector<std::string>{F.Base("Spanish"), GetDefaultCollectionName()}));
}

TEST_F(Collections, APathFromTheCommandLineKeepsItsCase) {
  ASSERT_TRUE(F.Start({F.Kno("MixedCase")}));
  EXPECT_EQ(F.Db().CollectionPath, F.Base("MixedCase"));
  EXPECT_TRUE(fs::is_regular_file(F.Kno("MixedCase")));
}

TEST_F(Collections, WebAddressesGoToTheDesktopAndEndTheProgram) {
  for (const std::string address : {"http://example.org/a", "HTTPS://Example.org/B"}) {
    EXPECT_FALSE(F.Start({address})) << address;
    EXPECT_EQ(F.View.Addresses.back(), address);  // as given, not upper-cased
    EXPECT_FALSE(F.Db().CollectionOpen);
    F.Shell.reset();
  }
  EXPECT_FALSE(fs::exists(F.DefaultKno()));
  // A file:// address names a collection.
  ASSERT_TRUE(F.Start({"file://" + F.Kno("Local")}));
  EXPECT_EQ(F.Db().CollectionPath, F.Base("Local"));
}

TEST_F(Collections, AFailedOpeningFallsBackOnTheRecentCollections) {
  ASSERT_TRUE(F.Start());
  ASSERT_TRUE(F.Open(F.Kno("Alpha")));
  ASSERT_TRUE(F.Open(F.Kno("Beta")));
  F.Shell->Collections().CloseCollection();
  fs::remove_all(F.Base("Beta"));  // gone behind the program's back
  F.Box.Clear();

  F.Shell->Collections().OpenLastCollection();
  EXPECT_EQ(F.Db().CollectionPath, F.Base("Alpha"));
  EXPECT_TRUE(Contains(F.Box.Errors(), "Collection files missing!"));
  // Beta left the list; Alpha is open, so the default collection is all.
  ASSERT_EQ(F.Recent().size(), 1u);
  EXPECT_TRUE(SameCollection(F.Recent()[0], F.DefaultKno()));
}

TEST_F(Collections, AReadOnlyRecentListCannotMakeTheFallbackLoopForEver) {
  ASSERT_TRUE(F.Start());
  F.Shell.reset();
  const std::string ini = (F.SettingsFolder() / "kelvandor.ini").string();
  {
    TIniFile file(ini);
    file.WriteString("Systems", "System1", F.Base("Gone1"));
    file.WriteString("Systems", "System2", F.Base("Gone2"));
  }
  testing::TImmutableFile guard(ini);
  if (!guard.Set()) GTEST_SKIP() << "no immutable files here";
  fs::create_directories(F.Base("Gone1"));  // folders without collection files
  fs::create_directories(F.Base("Gone2"));
  std::ofstream(F.Kno("Gone1")) << "x";
  std::ofstream(F.Kno("Gone2")) << "x";
  ASSERT_TRUE(F.Start());
  // Each broken entry was tried once, then the default collection opened.
  EXPECT_TRUE(F.Db().CollectionOpen);
  EXPECT_TRUE(SameCollection(F.Db().KnoPath(), F.DefaultKno()));
  EXPECT_EQ(F.Recent().size(), 2u);  // the list itself could not change
}

TEST_F(Collections, TheDefaultCollectionFailingAsksWhetherToQuit) {
  // A plain file where the default collection's folder would be.
  fs::create_directories(F.Folder.Path() / "program" / "systems");
  std::ofstream(F.DefaultKno()) << "not a collection";
  F.Box.Answer(mrYes, "Cannot open default collection");
  EXPECT_FALSE(F.Start());
  EXPECT_GE(F.View.Halts, 1);

  F.EndAfterHalt();
  F.Box.Clear();
  F.Box.Answer(mrNo, "Quit Kelvandor?");
  EXPECT_TRUE(F.Start());  // declined: the program stays up with nothing open
  EXPECT_FALSE(F.Db().CollectionOpen);
}

TEST_F(Collections, NewCollectionOverAnExistingOneNeedsOverwriteAndSure) {
  ASSERT_TRUE(F.Start());
  ASSERT_TRUE(F.Open(F.Kno("Old")));
  F.Db().SetTitleText(1, "old root");
  ASSERT_TRUE(F.Open(F.Kno("Other")));

  // Declined at "Sure?": nothing changes.
  F.Files.Accept(F.Base("Old"));
  F.Box.Answer(mrYes, "Overwrite learning material?");
  F.Box.Answer(mrNo, "Sure?");
  F.Shell->Collections().NewCollection();
  EXPECT_EQ(F.Db().CollectionPath, F.Base("Other"));

  F.Files.Accept(F.Base("Old"));
  F.Box.Answer(mrYes, "Overwrite learning material?");
  F.Box.Answer(mrYes, "Sure?");
  F.Shell->Collections().NewCollection();
  ASSERT_TRUE(F.Db().CollectionOpen);
  EXPECT_EQ(F.Db().CollectionPath, F.Base("Old"));
  EXPECT_EQ(F.Db().GetTitleText(1), "Old");  // a fresh collection, its root named after it
}

TEST_F(Collections, CreatingRefusesToDeleteAFolderThatHoldsNoCollection) {
  ASSERT_TRUE(F.Start());
  // Someone's documents where the new collection's folder would go.
  TTempFolder::Write(F.Folder.Path() / "Papers" / "thesis.txt", "years of work");
  F.Files.Accept(F.Base("Papers"));
  F.Shell->Collections().NewCollection();
  EXPECT_TRUE(fs::exists(F.Folder.Path() / "Papers" / "thesis.txt"));
  EXPECT_TRUE(Contains(F.Box.Errors(), "does not hold a collection"));
  EXPECT_TRUE(F.Db().CollectionOpen);  // the previous collection is back

  // A link in the collection folder's place goes as a link only.
  fs::create_directory_symlink(F.Folder.Path() / "Papers", F.Folder.Path() / "Linked");
  EXPECT_TRUE(F.Shell->Collections().DeleteCollectionFiles(F.Kno("Linked"), false));
  EXPECT_FALSE(fs::exists(fs::symlink_status(F.Folder.Path() / "Linked")));
  EXPECT_TRUE(fs::exists(F.Folder.Path() / "Papers" / "thesis.txt"));

  // An empty folder and a collection's folder may go.
  fs::create_directories(F.Base("Empty"));
  EXPECT_TRUE(F.Shell->Collections().DeleteCollectionFiles(F.Kno("Empty"), false));
  EXPECT_FALSE(fs::exists(F.Base("Empty")));
}

TEST_F(Collections, DeletingTheOpenCollectionOpensTheNextRecentOne) {
  ASSERT_TRUE(F.Start());
  ASSERT_TRUE(F.Open(F.Kno("Keep")));
  ASSERT_TRUE(F.Open(F.Kno("Doomed")));
  F.Box.Answer(mrYes, "Delete collection?");
  F.Box.Answer(mrYes, "Are you sure you want to delete this folder:");
  F.Shell->Collections().DeleteOpenCollection();
  EXPECT_FALSE(fs::exists(F.Base("Doomed")));
  EXPECT_FALSE(fs::exists(F.Kno("Doomed")));
  EXPECT_EQ(F.Db().CollectionPath, F.Base("Keep"));
  for (const auto& entry : F.Recent()) EXPECT_FALSE(SameCollection(entry, F.Kno("Doomed")));

  F.Box.Answer(mrNo, "Delete collection?");
  F.Shell->Collections().DeleteOpenCollection();
  EXPECT_TRUE(F.Db().CollectionOpen);
}

TEST_F(Collections, ARemovedRecentCollectionIsOfferedItsNearestMatch) {
  ASSERT_TRUE(F.Start());
  ASSERT_TRUE(F.Open(F.Kno("Moved")));
  F.Shell->Collections().CloseCollection();
  // The collection file went elsewhere; its old path now names a folder
  // holding a collection file.
  fs::rename(F.Kno("Moved"), F.Folder.Path() / "Moved.Kno.bak");
  fs::create_directories(F.Folder.Path() / "Moved2");
  fs::rename(F.Base("Moved"), F.Folder.Path() / "Moved2" / "Moved");
  fs::rename(F.Folder.Path() / "Moved.Kno.bak", F.Folder.Path() / "Moved2" / "Moved.Kno");
  fs::create_directory_symlink(F.Folder.Path() / "Moved2", F.Base("Moved"));
  {
    TIniFile& ini = F.Shell->Program().Ini();
    AddToPickList(ini, false, F.Base("Moved"));
  }
  F.Box.Answer(mrYes, "Do you want to use the nearest match?");
  F.Shell->Collections().ChooseFromPickList(1);
  ASSERT_TRUE(F.Db().CollectionOpen);
  EXPECT_EQ(fs::path(F.Db().CollectionPath).filename(), "Moved");
}

// The file's modification time becomes the moment (local time).
void SetFileTime(const fs::path& file, TDateTime when) {
  int y, m, d, h, n, sec, ms;
  DecodeDate(when, y, m, d);
  DecodeTime(when, h, n, sec, ms);
  std::tm local{};
  local.tm_year = y - 1900;
  local.tm_mon = m - 1;
  local.tm_mday = d;
  local.tm_hour = h;
  local.tm_min = n;
  local.tm_sec = sec;
  local.tm_isdst = -1;
  const auto sys = std::chrono::system_clock::from_time_t(std::mktime(&local));
  fs::last_write_time(file, std::chrono::file_clock::from_sys(sys));
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TDataRecord KnoRecord(const std::string& kno) {
  TDataRecord r{};
  const std::string bytes = Bytes(kno);
  std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
  return r;
}

TEST_F(Collections, ALostCollectionFileIsMadeAnewFromItsFolderOnlyAfterAsking) {
  testing::TCheapPasswordHash cheap;
  ASSERT_TRUE(F.Start({F.Kno("Spanish")}));
  // Protected: the record made anew asks for the password as the lost one did.
  ASSERT_TRUE(SetCollectionPassword(F.Db(), "ole"));
  const TDateTime learnedOn = F.Clock.Now();
  F.AddMemorizedItem(3);
  F.AddMemorizedItem(10);
  F.AddPendingItem();
  TTempFolder::Write(F.Folder.Path() / "picture.png", "png");
  const int32_t slot = F.Db().CopyFileToNewSlot((F.Folder.Path() / "picture.png").string());
  ASSERT_GT(slot, 0);
  F.Db().Settings.LeechMode = 3;  // a setting of the user's
  ASSERT_TRUE(F.Shell->CloseQuery());
  F.Shell.reset();
  const TDataRecord before = KnoRecord(F.Kno("Spanish"));
  const fs::path info = fs::path(F.Base("Spanish")) / "info";
  // The learned matrices, as many repetitions left them.
  std::string learned(18876, '\0');
  for (size_t i = 0; i < learned.size(); ++i) learned[i] = static_cast<char>(1 + i % 251);
  std::ofstream(info / "kv8opt.dat", std::ios::binary | std::ios::trunc) << learned;
  const std::string ini = Bytes(fs::path(F.Base("Spanish")) / "collection.ini");
  const std::string elements = Bytes(info / "elinfo.dat");
  // The collection file is lost; ten weeks later the program starts on it.
  fs::remove(F.Kno("Spanish"));
  // The list of free slots too: the last slot comes from the filespace.
  fs::remove(info / "emptyslots.dat");
  SetFileTime(info / "RepHist.dat", learnedOn);
  F.Clock.AdvanceDays(70);

  // No: nothing is made and the collection is not opened.
  F.Box.Answer(mrNo, "Collection file missing:\r\n" + F.Kno("Spanish") + "\r\nIts folder holds a collection:\r\n" +
                         F.Base("Spanish") + "\r\nDo you want to make the collection file anew from its folder?");
  ASSERT_TRUE(F.Start({F.Kno("Spanish")}));
  EXPECT_EQ(F.Box.PendingAnswers(), 0u);
  EXPECT_FALSE(fs::exists(F.Kno("Spanish")));
  EXPECT_FALSE(F.Db().CollectionOpen && SameCollection(F.Db().KnoPath(), F.Kno("Spanish")));
  EXPECT_TRUE(Bytes(info / "kv8opt.dat") == learned);
  EXPECT_EQ(Bytes(fs::path(F.Base("Spanish")) / "collection.ini"), ini);
  EXPECT_TRUE(Bytes(info / "elinfo.dat") == elements);
  F.Shell->CloseQuery();
  F.Shell.reset();

  // Yes: the record is made from the folder; what was learned stays.
  F.Box.Clear();
  F.Box.Answer(mrYes, "Do you want to make the collection file anew from its folder?");
  const int prompts = F.Passwords.Prompts;
  F.Passwords.Passwords.push_back({"ole"});
  ASSERT_TRUE(F.Start({F.Kno("Spanish")}));
  ASSERT_TRUE(F.Db().CollectionOpen);
  EXPECT_EQ(F.Db().CollectionPath, F.Base("Spanish"));
  EXPECT_EQ(F.Passwords.Prompts, prompts + 1);
  EXPECT_TRUE(CollectionHasPassword(F.Db()));
  EXPECT_TRUE(std::string(F.Db().OptimizationData.begin(), F.Db().OptimizationData.end()) == learned);
  const TDataRecord r = F.Db().DataRecord;
  EXPECT_EQ(TDayNumber{r.FirstDay}, TDayNumber{before.FirstDay});
  EXPECT_EQ(F.Db().GetToday(), 71);
  EXPECT_EQ(int32_t{r.TotalElements}, int32_t{before.TotalElements});
  EXPECT_EQ(int32_t{r.TotalItems}, int32_t{before.TotalItems});
  EXPECT_EQ(int32_t{r.MemorizedElements}, int32_t{before.MemorizedElements});
  EXPECT_EQ(int32_t{r.MemorizedItems}, int32_t{before.MemorizedItems});
  EXPECT_NEAR(Real48ToDouble(r.ItemBurden), Real48ToDouble(before.ItemBurden), 1e-9);
  // The next file goes to a new slot, not over the picture.
  EXPECT_GT(F.Db().AllocateSlot(true), slot);
  EXPECT_EQ(F.Db().Settings.LeechMode, 3);
  EXPECT_TRUE(F.Box.Errors().empty()) << F.Box.Errors().front();
  ASSERT_TRUE(F.Shell->CloseQuery());
  F.Shell.reset();
  EXPECT_TRUE(Bytes(info / "kv8opt.dat") == learned);
  EXPECT_EQ(TDayNumber{KnoRecord(F.Kno("Spanish")).FirstDay}, TDayNumber{before.FirstDay});
}

TEST_F(Collections, ClosingEmptiesTheElementWindowAndKeepsTheShownElement) {
  ASSERT_TRUE(F.Start());
  testing::TFakeView view;
  TElWind window(view, F.Db());
  TElWindServices services(window);
  F.Shell->CollectionOpened();
  ASSERT_EQ(window.ElementNo, 1);
  const std::string title = F.Db().GetTitleText(1);
  ASSERT_TRUE(F.Open(F.Kno("Other")));
  EXPECT_EQ(window.ElementNo, 0);
  ASSERT_TRUE(F.Open(F.DefaultKno(), false));
  EXPECT_EQ(F.Db().GetTitleText(1), title);
  EXPECT_TRUE(F.Box.Errors().empty()) << F.Box.Errors().front();
}

}  // namespace
}  // namespace kv
