// Copy, semi-copy, move, quick backup, garbage and properties of the open
// collection, on collections in a temporary folder: the copy opens and is
// consistent, the source is open again afterwards, and no operation writes
// into a folder that is not a collection's or deletes a source whose copy
// failed.
#include "shell/collection_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "collection/consistency_check.h"
#include "platform/ini_file.h"
#include "shell/shell_fixture.h"
#include "testing/immutable_file.h"
#include "testing/recording_desktop.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TShellFixture;

// The files below folder, relative, except those under the skipped folders
// and those an open session keeps beside the data (its journals and
// settings, written while it runs or at its end).
std::set<std::string> FilesBelow(const fs::path& folder, const std::set<std::string>& skipped = {}) {
  // Returns a set, so two folders compare equal whatever order the disk lists them in. Contents
  // are not compared.
  std::set<std::string> files;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), folder).generic_string();
    // Takes the first component: "temp/scratch.tmp" gives "temp". A name without a slash is used
    // whole, because find then returns npos and substr takes everything.
    if (skipped.count(rel.substr(0, rel.find('/')))) continue;
    if (rel == "collection.ini" || rel.find("session.") != std::string::npos || it->path().extension() == ".pjn")
      continue;
    // Directories are left out, so an empty folder missing from a copy would not show as a
    // difference.
    if (it->is_regular_file()) files.insert(rel);
  }
  return files;
}

// Each test starts with the collection Home open, holding two items, one media file and one
// temporary file. The dialogs are scripted through F.Box and F.Files before the command under test
// is called.
class CollectionFiles : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(F.Start());
    ASSERT_TRUE(F.Open(F.Kno("Home")));
    F.AddMemorizedItem(3);
    F.AddPendingItem();
    // This file shows whether the media was copied; the one below it, in temp, shows whether work
    // folders were skipped.
    TTempFolder::Write(fs::path(F.Base("Home")) / "elements" / "1.txt", "media");
    TTempFolder::Write(fs::path(F.Base("Home")) / "temp" / "scratch.tmp", "12345");
    // Kept as a copy because OpenBase follows whichever collection is open and changes after a
    // move or rename.
    Source = F.Base("Home");
  }
  // The object under test, not to be confused with F.Files, which takes the scripted answers for
  // the file dialogs.
  TCollectionFiles& Files() { return F.Shell->Files(); }
  std::string OpenBase() { return F.Db().CollectionPath; }
  TShellFixture F;
  std::string Source;
};

TEST_F(CollectionFiles, CopyOpensConsistentAndTheSourceIsOpenAgain) {
  F.Files.Accept(F.Kno("Copy"));
  Files().CopyOrMoveCollection(false, false);
  ASSERT_EQ(OpenBase(), Source);
  EXPECT_EQ(F.Recent().front(), F.Base("Copy")) << "the copy tops the recent list";
  EXPECT_TRUE(fs::exists(fs::path(F.Base("Copy")) / "elements" / "1.txt"));
  // A full copy excludes nothing, so even temp/scratch.tmp must be present on both sides.
  EXPECT_EQ(FilesBelow(F.Base("Copy")), FilesBelow(Source));
  ASSERT_TRUE(F.Open(F.Kno("Copy"), false));
  EXPECT_EQ(F.Passwords.Prompts, 0);
  EXPECT_EQ(CheckCollectionConsistency(F.Db()), std::vector<std::string>{});
  // The two items come from SetUp, one memorized and one pending.
  EXPECT_EQ(F.Db().DataRecord.TotalItems, 2);

  // Onto the open collection itself: refused before anything closes.
  F.Files.Accept(F.Kno("Copy"));
  Files().CopyOrMoveCollection(false, false);
  EXPECT_TRUE(testing::Contains(F.Box.Informations(), "Cannot use current collection"));
  EXPECT_EQ(OpenBase(), F.Base("Copy"));
}

TEST_F(CollectionFiles, SemiCopyLeavesTheMediaAndNamesTheSecondaryStorage) {
  // Differs from the collection's own folder, so CopyOrMoveCollection does not blank it and the
  // question names it.
  F.Db().Settings.SecondaryStoragePath = F.Base("media");
  F.Files.Accept(F.Kno("Semi"));
  F.Box.Answer(mrYes, "Do you want to retain secondary storage at\r\n" + F.Base("media"));
  Files().CopyOrMoveCollection(true, false);
  ASSERT_EQ(OpenBase(), Source);
  EXPECT_FALSE(fs::exists(fs::path(F.Base("Semi")) / "elements"));
  EXPECT_FALSE(fs::exists(fs::path(F.Base("Semi")) / "temp"));
  // The folder info is not on the semi-copy's exclusion list, so it shows that the rest of the
  // tree was copied.
  EXPECT_TRUE(fs::exists(fs::path(F.Base("Semi")) / "info"));
  TIniFile ini((fs::path(F.Base("Semi")) / "collection.ini").string());
  EXPECT_EQ(ini.ReadString("Storage", "Secondary", ""), F.Base("media"));

  // Again onto the copy, which has media of its own by now: they may stay.
  TTempFolder::Write(fs::path(F.Base("Semi")) / "elements" / "own.txt", "kept");
  F.Files.Accept(F.Kno("Semi"));
  F.Box.Answer(mrYes);  // the overwrite, confirmed twice
  F.Box.Answer(mrYes, "Sure?");
  // Yes keeps the elements folder already at the target. It survives only because a semi-copy also
  // passes false for eraseTarget.
  F.Box.Answer(mrYes, "retain original ELEMENTS");
  F.Box.Answer(mrNo, "retain secondary storage");
  Files().CopyOrMoveCollection(true, false);
  EXPECT_TRUE(fs::exists(fs::path(F.Base("Semi")) / "elements" / "own.txt"));
  TIniFile again((fs::path(F.Base("Semi")) / "collection.ini").string());
  // The default "?" tells a missing key from an empty value: answering No must write the empty
  // string, not leave the entry out.
  EXPECT_EQ(again.ReadString("Storage", "Secondary", "?"), "");
  // No answers left over means every scripted question was really asked.
  EXPECT_EQ(F.Box.PendingAnswers(), 0u);
}

TEST_F(CollectionFiles, MoveOpensTheNewPlaceAndForgetsTheOld) {
  F.Files.Accept(F.Kno("Moved"));
  F.Box.Answer(mrYes, "");  // the folder tree's deletion is confirmed
  Files().CopyOrMoveCollection(false, true);
  ASSERT_EQ(OpenBase(), F.Base("Moved"));
  EXPECT_FALSE(fs::exists(Source));
  EXPECT_FALSE(fs::exists(F.Kno("Home")));
  // Neither place may be listed: the old one is gone, and the new one is the open collection,
  // which Reopen does not list.
  for (const std::string& r : F.Recent()) {
    EXPECT_NE(r, Source);
    EXPECT_NE(r, F.Base("Moved"));
  }
  EXPECT_EQ(CheckCollectionConsistency(F.Db()), std::vector<std::string>{});
}

TEST_F(CollectionFiles, NoCopyIntoAFolderThatIsNoCollectionsAndAFailedMoveKeepsTheSource) {
  const fs::path letters = F.Base("Letters");
  TTempFolder::Write(letters / "dear.txt", "precious");
  const fs::path linked = F.Base("Linked");
  // The link leads to an empty folder, which would be acceptable by itself, so only the link can
  // be the reason for the refusal.
  fs::create_directories(F.Base("Elsewhere"));
  fs::create_directory_symlink(F.Base("Elsewhere"), linked);
  const std::set<std::string> before = FilesBelow(Source);
  // One target for each ground of refusal: a folder with foreign files, a symbolic link, and a
  // place inside the source.
  for (const fs::path& target : {letters, linked, fs::path(Source) / "inner"}) {
    for (const bool move : {false, true}) {
      F.Box.Clear();
      F.Files.Accept(target.string() + ".Kno");
      // A folder holding a collection's files is confirmed like an overwrite.
      Files().CopyOrMoveCollection(false, move);
      EXPECT_EQ(OpenBase(), Source) << target << (move ? " move" : " copy");
      // A move gives the same "Cannot copy collection" as a copy, because both go through
      // CopyCollectionFiles, which uses the default first line.
      EXPECT_TRUE(testing::Contains(F.Box.Errors(), "Cannot copy collection")) << testing::JoinedLines(F.Box.Texts());
      // The target check runs before the first write, so not even the .Kno file may appear.
      EXPECT_FALSE(fs::exists(target.string() + ".Kno")) << target;
    }
  }
  EXPECT_EQ(TTempFolder::Read(letters / "dear.txt"), "precious");
  // Nothing was written through the link either.
  EXPECT_TRUE(fs::is_empty(F.Base("Elsewhere")));
  EXPECT_EQ(FilesBelow(Source), before);
  // A copy that was refused must not enter the recent list.
  for (const std::string& r : F.Recent()) EXPECT_EQ(r.find("Letters"), std::string::npos);
}

TEST_F(CollectionFiles, QuickBackupWithDateStampTemplatesIncluded) {
  const fs::path registry = fs::path(Source) / "registry";
  TTempFolder::Write(registry / "template.rtm", "a template");
  // Change the location once, then back up there.
  const std::string location = F.Base("Backups");
  fs::create_directories(location);
  // The answers follow the loop in QuickBackup: C asks for a folder, then the question comes back
  // with the new location, where B starts the backup.
  F.Box.Choose("C", "Do you want to back up the collection?");
  F.Files.Folder(location);
  F.Box.Choose("B", "Location: " + location);
  Files().QuickBackup();
  ASSERT_EQ(OpenBase(), Source);
  EXPECT_EQ(F.Passwords.Prompts, 0);
  // The expected name can be worked out afterwards because the test clock has not advanced since
  // the backup.
  const std::string name = BackupName("Home", F.Clock.Now());
  EXPECT_EQ(name.substr(0, 6), "Home (");
  const fs::path backup = fs::path(location) / name;
  EXPECT_EQ(F.Recent().front(), backup.string());
  EXPECT_TRUE(fs::exists(backup / "registry" / "template.rtm"));
  EXPECT_FALSE(fs::exists(backup / "temp"));
  // Of the folders a backup leaves out, only temp has files in this collection, so it is the only
  // one to skip on the source side.
  EXPECT_EQ(FilesBelow(backup), FilesBelow(Source, {"temp"}));
  EXPECT_EQ(F.Db().Settings.LastFolders[10], location);

  EXPECT_TRUE(fs::exists(backup.string() + ".Kno"));
  // Declined: nothing is copied.
  F.Box.Choose("D");
  Files().QuickBackup();
  // The two entries are the first backup's folder and its .Kno file; a declined backup adds
  // nothing.
  EXPECT_EQ(std::distance(fs::directory_iterator(location), fs::directory_iterator()), 2);
}

TEST_F(CollectionFiles, RenameAsksTwiceThenOpensTheNewPlace) {
  const std::string rename = "Do you want to rename your collection?\r\nOld name: " + Source;
  // Declined at the second question: nothing moves.
  F.Files.Accept(F.Kno("Renamed"));
  // The questions come one after the other, so this Yes is needed to reach the second one, where
  // the No must still stop everything.
  F.Box.Answer(mrYes, rename);
  F.Box.Answer(mrNo, "Aborted rename may damage your collection!");
  Files().RenameCollection();
  EXPECT_EQ(OpenBase(), Source);
  EXPECT_FALSE(fs::exists(F.Base("Renamed")));

  const std::set<std::string> before = FilesBelow(Source);
  F.Files.Accept(F.Kno("Renamed"));
  F.Box.Answer(mrYes, rename);
  F.Box.Answer(mrYes, "Are you sure?");
  Files().RenameCollection();
  ASSERT_EQ(OpenBase(), F.Base("Renamed"));
  EXPECT_EQ(F.Passwords.Prompts, 0);
  EXPECT_FALSE(fs::exists(Source));
  EXPECT_FALSE(fs::exists(F.Kno("Home")));
  // A rename excludes nothing: the temporary file moves too, unlike in a backup.
  EXPECT_EQ(FilesBelow(F.Base("Renamed")), before);
  for (const std::string& r : F.Recent()) EXPECT_NE(r, Source) << "the old place left the recent list";
  EXPECT_EQ(CheckCollectionConsistency(F.Db()), std::vector<std::string>{});
  EXPECT_EQ(F.Db().DataRecord.TotalItems, 2);
  EXPECT_EQ(F.Box.PendingAnswers(), 0u);
}

// Three targets are refused before the collection closes. The fourth passes those checks and fails
// in MoveCollectionFiles, which gives Unchanged and reopens the source.
TEST_F(CollectionFiles, RenameRefusedOrFailedKeepsTheCollectionWhereItWas) {
  const fs::path letters = F.Base("Letters");
  TTempFolder::Write(letters / "dear.txt", "precious");
  const fs::path blocked = fs::path(F.Base("plain.txt")) / "Renamed";  // below a file: no folder can be made
  TTempFolder::Write(F.Base("plain.txt"), "a file");
  const std::set<std::string> before = FilesBelow(Source);
  struct TCase {
    std::string Target;
    const char* Said;
    bool Asked;  // the two questions came before the failure
  };
  // The target below plain.txt reaches the questions because DeviceOf climbs from
  // "plain.txt/Renamed" to plain.txt, which is on the same file system. Making the folder then
  // fails, hence the "move" wording. Home itself meets the no-change test before the nesting test
  // could refuse it.
  const TCase cases[] = {{F.Kno("Home"), "No change", false},
                         {letters.string() + ".Kno", "Cannot rename collection", false},
                         {(fs::path(Source) / "inner.Kno").string(), "Cannot rename collection", false},
                         {blocked.string() + ".Kno", "Cannot move collection", true}};
  for (const TCase& c : cases) {
    F.Box.Clear();
    F.Files.Accept(c.Target);
    // Only this target names a .Kno file that already exists, so only here is an overwrite to be
    // confirmed.
    if (c.Target == F.Kno("Home")) {
      F.Box.Answer(mrYes);  // the overwrite of an existing file, confirmed twice
      F.Box.Answer(mrYes, "Sure?");
    }
    if (c.Asked) {
      F.Box.Answer(mrYes, "Do you want to rename your collection?");
      F.Box.Answer(mrYes, "Are you sure?");
      // Declining keeps plain.txt in the way, so the folder cannot be made.
      F.Box.Answer(mrNo, "Delete obstructing file:");
    }
    Files().RenameCollection();
    EXPECT_EQ(OpenBase(), Source) << c.Target;
    EXPECT_TRUE(testing::Contains(F.Box.Texts(), c.Said)) << c.Target << "\n" << testing::JoinedLines(F.Box.Texts());
    EXPECT_EQ(F.Box.PendingAnswers(), 0u) << c.Target;
    EXPECT_EQ(FilesBelow(Source), before) << c.Target;
    EXPECT_TRUE(fs::exists(F.Kno("Home")));
  }
  EXPECT_EQ(TTempFolder::Read(letters / "dear.txt"), "precious");
  // No case may end as Damaged, which is the only outcome that halts the program.
  EXPECT_EQ(F.View.Halts, 0);
}

TEST_F(CollectionFiles, RenameThatLeavesFilesInTwoPlacesStopsTheProgram) {
  // A file that cannot leave the old folder splits the collection.
  testing::TImmutableFile stuck((fs::path(Source) / "elements" / "1.txt").string());
  // Not every file system or user can set the flag; without it the move would succeed and prove
  // nothing.
  if (!stuck.Set()) GTEST_SKIP() << "the file system has no immutable flag";
  F.Files.Accept(F.Kno("Renamed"));
  F.Box.Answer(mrYes, "Do you want to rename your collection?");
  F.Box.Answer(mrYes, "Are you sure?");
  // Here halting shows up as an exception, so the test process survives and can look at what was
  // left on disk.
  EXPECT_THROW(Files().RenameCollection(), THaltRequest);
  EXPECT_EQ(F.View.Halts, 1);
  EXPECT_TRUE(testing::Contains(F.Box.Errors(), "Fatal error occurred when moving files"));
  EXPECT_TRUE(fs::exists(F.Kno("Home"))) << "the old file stays for the manual restore";
}

TEST_F(CollectionFiles, ViewAsHtmlOpensThePagesOrOffersTheExport) {
  // Records what would be opened, so no real browser starts.
  testing::TRecordingDesktop desktop;
  const fs::path index = fs::path(Source) / "html" / "index.htm";
  F.Box.Answer(mrNo, "HTML files not found\r\nFile: " + index.string() + "\r\nExport as HTML?");
  EXPECT_EQ(Files().ViewAsHtml(), TViewHtml::Done);
  F.Box.Answer(mrYes, "Export as HTML?");
  EXPECT_EQ(Files().ViewAsHtml(), TViewHtml::ExportWanted);
  // Neither answer may open anything: the export is left to the caller, so there is no page yet.
  EXPECT_TRUE(desktop.Opened.empty());
  TTempFolder::Write(index, "<html></html>");
  // With the index present no question is asked, so no answer is scripted for this call.
  EXPECT_EQ(Files().ViewAsHtml(), TViewHtml::Done);
  EXPECT_EQ(desktop.Opened, std::vector<std::string>{index.string()});
  EXPECT_EQ(F.Box.PendingAnswers(), 0u);
}

TEST_F(CollectionFiles, QuickBackupNeverLandsInTheWorkingFolder) {
  // Gives the process a working folder of its own, so anything that lands there by mistake is seen
  // by the Empty check.
  TScratchCurrentFolder cwd;
  const fs::path beside = fs::path(Source).parent_path() / "backup";
  struct TCase {
    std::string Stored;   // the backup folder in the collection's settings
    std::string Picked;   // a changed location, when the user changes it
  };
  // The stored values are an empty one, a relative one and a drive path that names no existing
  // folder here; all three fall back to the folder beside the collection. In the last case the
  // user picks a relative folder, which is also taken beside the collection.
  const TCase cases[] = {{"", ""}, {"backups", ""}, {"c:\\backups", ""}, {"", "elsewhere"}};
  for (const TCase& c : cases) {
    F.Db().Settings.LastFolders[10] = c.Stored;
    F.Box.Clear();
    if (!c.Picked.empty()) {
      F.Box.Choose("C");
      F.Files.Folder(c.Picked);
    }
    F.Box.Choose("B");
    Files().QuickBackup();
    ASSERT_EQ(OpenBase(), Source);
    const fs::path expected = c.Picked.empty() ? beside : fs::path(Source).parent_path() / c.Picked;
    // The expected path has no closing slash, so this also covers the trimming of the default
    // location.
    EXPECT_EQ(F.Db().Settings.LastFolders[10], expected.string()) << c.Stored << c.Picked;
    EXPECT_TRUE(fs::exists(fs::path(F.Recent().front()).string() + ".Kno")) << F.Recent().front();
    EXPECT_EQ(fs::path(F.Recent().front()).parent_path(), expected) << c.Stored << c.Picked;
    EXPECT_TRUE(cwd.Empty()) << "a backup went into the working folder: " << c.Stored << c.Picked;
    // The name's stamp counts whole seconds, so a step of 1000 ms is just enough to change it.
    F.Clock.AdvanceMs(1000);  // the next backup gets a name of its own
  }
}

TEST_F(CollectionFiles, GarbageDeletesTheChosenWorkFolders) {
  // Capital T and S are ticked, small h and r are not.
  F.Box.Choose("ThrS");
  // Matches the label in the list of the confirmation, which appears only for a ticked folder that
  // holds data.
  F.Box.Answer(mrYes, "TEMP: ");
  Files().Garbage();
  EXPECT_FALSE(fs::exists(fs::path(Source) / "temp" / "scratch.tmp"));
  EXPECT_TRUE(testing::Contains(F.Box.Informations(), "Files deleted: "));
  F.Box.Clear();
  F.Box.Choose("THRS");
  // With all four boxes ticked nothing of any size is left, so the command ends before its
  // question and no answer is needed.
  Files().Garbage();
  EXPECT_EQ(F.Box.Informations(), std::vector<std::string>{"Nothing to delete"});
}

TEST_F(CollectionFiles, PropertiesShowTheStructureAndSizes) {
  F.Box.Answer(mrYes, "Do you want to collect data sizes?");
  Files().Properties();
  const std::vector<std::string> info = F.Box.Informations();
  // The first text is a question and not counted here; only the closing report with the sizes is
  // an information.
  ASSERT_EQ(info.size(), 1u);
  for (const char* part : {"Collection name: Home\r\nPath: ", "Primary storage: ", "Secondary storage: ",
                           "Total Size: ", "Program File Structure: ", "Running Kelvandor: ", "(Build "})
    EXPECT_NE(info[0].find(part), std::string::npos) << part << "\n" << info[0];
}

}  // namespace
}  // namespace kv
