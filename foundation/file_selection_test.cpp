/*
 * Runs the file and folder pickers against scripted dialogs: a test queues an answer, calls a
 * picker, then checks the returned path and the request that the dialog received. The fakes are
 * not passed to the pickers; constructing one puts it in effect for its scope. Requests are logged
 * in call order, so an index names the n-th browse of that dialogs object. The fake collection
 * supplies the folder to fall back on and holds the last folders that accepted picks update.
 */
#include "foundation/file_selection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/collection_access.h"
#include "platform/paths.h"
#include "testing/fake_services.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

using testing::TFakeCollection;
using testing::TScriptedFileDialogs;
using testing::TScriptedMessageBox;

TEST(FileSelection, TextPickOfARegistryKindStartsInItsLastFolderAndRemembersTheNewOne) {
  TTempFolder folder;
  TFakeCollection collection(folder / "learn");
  TScriptedFileDialogs dialogs;
  dialogs.Accept(folder / "notes/a.htm");
  EXPECT_EQ(BrowseForTextFile("a.htm"), folder / "notes/a.htm");
  // r refers into the request log, so its checks come before the next pick adds to that log.
  const TFileBrowserRequest& r = dialogs.Requests().at(0);
  EXPECT_EQ(r.FileKind, fkText);
  EXPECT_EQ(r.Filter, "Text files (*.txt; *.htm; *.xml; *.rtf)|*.txt;*.htm;*.xml;*.rtf");
  EXPECT_EQ(r.InitialFolder, folder / "learn") << "no last folder yet: the collection folder";
  EXPECT_EQ(r.InitialName, "a.htm");
  // The proposed name a.htm decides the extension here; the next pick has no name and gets txt,
  // the first in the filter.
  EXPECT_EQ(r.DefaultExt, "htm");
  EXPECT_TRUE(r.MustExist);
  EXPECT_FALSE(r.MultiSelect);
  EXPECT_EQ(collection.LastFolders[lfText], folder / "notes");

  dialogs.Accept(folder / "b.txt");
  BrowseForRegistryFile("", 1, true);
  EXPECT_EQ(dialogs.Requests().at(1).InitialFolder, folder / "notes");
  EXPECT_EQ(dialogs.Requests().at(1).DefaultExt, "txt") << "the kind's first extension";

  dialogs.CancelBrowser();
  // A path with a folder of its own overrides both the last folder and the collection folder. The
  // image slot is still empty here, so without that rule the start would be learn.
  EXPECT_EQ(BrowseForRegistryFile(folder / "pics/x.bmp", 4, true), "");
  EXPECT_EQ(dialogs.Requests().at(2).InitialFolder, folder / "pics") << "the path's own folder";
  EXPECT_EQ(dialogs.Requests().at(2).FileKind, fkBMP);
  EXPECT_EQ(collection.LastFolders[lfImage], "") << "a cancelled pick remembers nothing";
}

TEST(FileSelection, DefaultFoldersByRegistryKind) {
  TFakeCollection collection("/data/learn");
  EXPECT_EQ(GetDefaultFolder(4), "/data/learn");
  collection.LastFolders[lfImage] = "/pictures/";
  collection.LastFolders[lfOLE] = "/objects";
  // The slot holds /pictures/ and the answer drops the trailing slash.
  EXPECT_EQ(GetDefaultFolder(4), "/pictures");
  EXPECT_EQ(GetDefaultFolder(14), "/objects");
  EXPECT_EQ(GetDefaultFolder(2), "/data/learn") << "fonts have no last folder";
  // Kind 5 maps to the sound slot and 8 to the program slot. Kind 2 has no slot, so its call must
  // simply pass.
  SetLastFolder(5, "");
  SetLastFolder(2, "/fonts");
  SetLastFolder(8, "/bin");
  EXPECT_EQ(collection.LastFolders[lfSound], "");
  EXPECT_EQ(collection.LastFolders[lfProgram], "/bin");
}

TEST(FileSelection, SaveModeGivesANewNameTheDefaultExtension) {
  TTempFolder folder;
  TTempFolder::Write(folder.Path() / "exists", "x");
  // A missing extension comes from the default name first, then from the mask: new with report.htm
  // gives new.htm, without it new.txt. A name already on disk stays as it is, since exists.txt
  // would be another file. Collections and subsets get only a closing dot.
  const struct {
    std::string Chosen;
    TFileKindSet Mask;
    std::string DefaultName, Result;
  } cases[] = {
      {folder / "new", ksText, "", folder / "new.txt"},
      {folder / "new", ksText, "report.htm", folder / "new.htm"},
      {folder / "new.rtf", ksText, "", folder / "new.rtf"},
      {folder / "exists", ksText, "", folder / "exists"},
      {folder / "Learn", ksCollection, "Noname", folder / "Learn."},
      {folder / "set", ksSubset, "", folder / "set."},
  };
  for (const auto& c : cases) {
    TScriptedFileDialogs dialogs;
    dialogs.Accept(c.Chosen);
    EXPECT_EQ(BrowseForNewFile(folder.Path().string(), c.DefaultName, c.Mask), c.Result) << c.Chosen;
    EXPECT_FALSE(dialogs.Requests()[0].MustExist);
  }
  TScriptedFileDialogs dialogs;
  // The file new is not on disk here either, so it is the open mode, not an existing file, that
  // keeps the name bare.
  dialogs.Accept(folder / "new");
  EXPECT_EQ(BrowseForFile(folder.Path().string(), ksText), folder / "new") << "open mode adds nothing";
}

TEST(FileSelection, AnyFileMaskShowsNoFilter) {
  TScriptedFileDialogs dialogs;
  dialogs.CancelBrowser();
  EXPECT_EQ(BrowseForFile("/tmp", ksAnyFile), "");
  EXPECT_EQ(dialogs.Requests()[0].FileKind, fkOther);
  EXPECT_EQ(dialogs.Requests()[0].Filter, "");
}

TEST(FileSelection, MultipleSelection) {
  TFakeCollection collection("/data/learn");
  TScriptedMessageBox box;
  TScriptedFileDialogs dialogs;
  std::vector<std::string> list;
  dialogs.Accept("/sounds/a.wav", {"/sounds/a.wav", "/sounds/b.wav"});
  EXPECT_TRUE(GetMultiFiles("/sounds", 5, &list));
  EXPECT_EQ(list, (std::vector<std::string>{"/sounds/a.wav", "/sounds/b.wav"}));
  EXPECT_TRUE(dialogs.Requests()[0].MultiSelect);
  EXPECT_EQ(dialogs.Requests()[0].FileKind, fkWAV);
  EXPECT_EQ(collection.LastFolders[lfSound], "/sounds");

  // An accepted dialog that lists no files counts as no pick, whatever text its name field holds.
  dialogs.Accept("*.wav", {});
  EXPECT_FALSE(GetMultiFiles("/sounds", 5, &list));
  EXPECT_FALSE(GetMultiFiles("/sounds", 5, nullptr));

  // Without a list the pick goes on as a single pick.
  dialogs.Accept("/x.txt", {"/x.txt", "/y.txt"});
  EXPECT_EQ(GetFileFromBrowser("/", "", ksText, nullptr, true, true), "/x.txt");
  EXPECT_FALSE(dialogs.Requests().back().MultiSelect);
  // Each null list is reported once, in call order; the first call gives up with false, the second
  // still returns a path.
  EXPECT_EQ(box.Errors(), (std::vector<std::string>{"ReturnList=nil at GetMultiFiles",
                                                    "ResultList=nil at GetFileFromBrowser"}));
}

TEST(FileSelection, ASubsetPickCreatesNoFolderWhereNothingMayBeWritten) {
  TTempFolder folder;
  const fs::path program = folder.Path() / "program";
  fs::create_directories(program / "systems");
  SetProgramFolder(program);
  // The working folder is wherever the program was started from.
  struct TWorkingFolder {
    // Before is read when working is constructed, so that must precede the change of folder below.
    // Locals are destroyed in reverse order, so the old working folder is back before the
    // temporary one goes.
    fs::path Before = fs::current_path();
    ~TWorkingFolder() { fs::current_path(Before); }
  } working;
  fs::current_path(folder.Path());
  TScriptedFileDialogs dialogs;

  dialogs.CancelBrowser();
  EXPECT_EQ(BrowseForSubsetFile(), "");
  EXPECT_EQ(dialogs.Requests().at(0).InitialFolder, (program / "systems").string()) << "no collection open";
  // A subsets folder built on an empty collection path would be relative and land in the working
  // folder, hence the check here as well as under systems.
  EXPECT_FALSE(fs::exists(folder.Path() / "subsets"));
  EXPECT_FALSE(fs::exists(program / "systems/subsets"));

  TFakeCollection collection(folder / "learn");
  // With the collection folder present, only the read-only mode can keep subsets from being
  // created.
  fs::create_directories(folder.Path() / "learn");
  {
    TAccessModeGuard readOnly(amReadOnly);
    dialogs.CancelBrowser();
    BrowseForSubsetFile();
    EXPECT_EQ(dialogs.Requests().at(1).InitialFolder, folder / "learn") << "read-only: the collection's folder";
    EXPECT_FALSE(fs::exists(folder.Path() / "learn/subsets"));
  }
  // The program folder outlives the test and no guard resets it, so it is cleared by hand.
  SetProgramFolder({});
}

TEST(FileSelection, SubsetsAndCollections) {
  TTempFolder folder;
  TFakeCollection collection(folder / "learn");
  fs::create_directories(folder.Path() / "learn");
  TScriptedFileDialogs dialogs;
  dialogs.Accept(folder / "learn/subsets/a.sub");
  EXPECT_EQ(BrowseForSubsetFile(), folder / "learn/subsets/a.sub");
  EXPECT_TRUE(fs::is_directory(folder.Path() / "learn/subsets")) << "created for the pick";
  EXPECT_EQ(dialogs.Requests()[0].FileKind, fkSubset);

  // Both answers are queued ahead and used up in order, one by each call below.
  dialogs.CancelBrowser();
  dialogs.CancelBrowser();
  BrowseForCollection(true);
  BrowseForCollection(false);
  EXPECT_EQ(dialogs.Requests()[1].InitialFolder, folder.Path().string()) << "beside the open collection";
  EXPECT_TRUE(dialogs.Requests()[1].MustExist);
  EXPECT_EQ(dialogs.Requests()[2].InitialName, "Noname");
  EXPECT_FALSE(dialogs.Requests()[2].MustExist);
  EXPECT_EQ(dialogs.Requests()[2].Filter, "Collection (*.kno)|*.kno");
}

TEST(FileSelection, PickDirectory) {
  TTempFolder folder;
  const std::string start = folder / "new/deeper", other = folder / "other";
  fs::create_directories(other);
  TScriptedFileDialogs dialogs;
  dialogs.Folder("", false);
  EXPECT_EQ(PickDirectory(start), start) << "cancelled";
  EXPECT_TRUE(fs::is_directory(start)) << "a missing start is created";
  EXPECT_EQ(dialogs.FolderStarts()[0], start);
  dialogs.Folder(other);
  EXPECT_EQ(PickDirectory(start), other);
  // The earlier pick of other returned it because it exists; gone was never created, so the caller
  // gets a usable folder instead.
  dialogs.Folder(folder / "gone");
  EXPECT_EQ(PickDirectory(start), start) << "a folder that does not exist falls back to the start";
}

}  // namespace
}  // namespace kv
