#include "collection/database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "collection/scheduling_services.h"
#include "foundation/collection_info.h"
#include "foundation/day_numbers.h"
#include "foundation/shell_services.h"
#include "platform/paths.h"
#include "testing/environment.h"
#include "testing/immutable_file.h"
#include "testing/scratch_collection.h"
#include "testing/simple_algorithm.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace kv {
namespace {

using testing::TScratchCollection;

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

using testing::TEnvironment;

// Records the plug-in calls of the collection object instead of carrying them out. Binding and
// freeing the record and rebuilding the retention files do nothing here, so no working copy of a
// record is made.
class TTestAlgorithm final : public testing::TSchedulingStandIn {
 public:
  void CreateOptimizationRecord(void* record) override {
    // The fill differs from the 0x11 bytes of the old record in the upgrade test, so a replaced
    // file shows in a plain comparison. The caller's buffer must hold the full 18876 bytes.
    std::memset(record, 0xAB, DefaultOptimizationRecordSize);
    ++Created;
  }
  void AllocateOptimizationRecord(void*) override {}
  void FreeOptimizationRecord() override {}
  bool LoadPlugIn(const std::string& library, const std::string&, bool) override {
    // Keeps the name and reports success without touching the disk, so a test can name a plug-in
    // that does not exist.
    Loaded.push_back(library);
    return true;
  }
  void UnloadPlugIn() override { ++Unloaded; }
  void EnsureRetentionData() override {}
  int Created = 0, Unloaded = 0;
  std::vector<std::string> Loaded;
};

// The headless shell (a halt throws THaltRequest) that copies collections.
class TTestShell final : public TNoShell {
 public:
  // Puts this object into the shell seam for as long as it lives. The guard is the last member, so
  // it is destroyed first, while Copies and Caption still exist.
  TTestShell() : guard_(ShellSeam, this) {}
  // Makes no copy on disk. The answer true lets an upgrade go on as if the backup had been made.
  bool CopyCollection(const std::string& from, const std::string& to, bool, uint32_t) override {
    Copies.push_back(from + " -> " + to);
    return true;
  }
  void SetMainCaption(const std::string& title) override { Caption = title; }
  std::vector<std::string> Copies;
  std::string Caption;

 private:
  TSeamGuard<IShellServices> guard_;
};

// Keeps the last caption handed to the statistics, so that a test can check it without a
// statistics window.
class TCaptionedStatistics final : public testing::TSchedulingStandIn {
 public:
  void SetStatisticsCaption(const std::string& caption) override { Caption = caption; }
  std::string Caption;
};

// Rewrites the .kno file with a version and a length.
void WriteKno(const std::string& path, uint8_t version, size_t size, int32_t memorized = 0) {
  // 16000 is a fixed day number, so the bytes do not depend on the clock.
  TDataRecord r = NewDataRecord(16000);
  r.FormatVersion = version;
  r.MemorizedElements = memorized;
  // The file is the raw memory of the record, which is why tests can read fields by offset: byte 0
  // starts TotalElements, byte 8 LastSlot, and byte 12 is FormatVersion.
  std::string bytes(reinterpret_cast<const char*>(&r), sizeof r);
  // Cuts the record short or pads it with zero bytes: 200 keeps the first 200 of the 790 bytes,
  // 2000 adds 1210 zeros, 0 leaves an empty file.
  bytes.resize(size);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(Database, CreateOpenCloseAndReopen) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  auto& db = s.Db;
  EXPECT_TRUE(CollectionInfoSeam->CollectionOpen());
  EXPECT_EQ(CollectionInfoSeam->CollectionPath(), (s.Folder.Path() / "scratch").string());
  struct {
    const char* File;
    // Sizes expected right after creation, before an element is added, so they describe a
    // collection that holds its first element alone. The last one is
    // DefaultOptimizationRecordSize.
    uintmax_t Size;
  } files[] = {{"info/elinfo.dat", 47}, {"info/contents.dat", 37}, {"info/compon.dat", 4},
               {"info/workload.dat", 0}, {"info/kv8opt.dat", 18876}};
  for (auto& f : files) EXPECT_EQ(fs::file_size(s.Folder.Path() / "scratch" / f.File), f.Size) << f.File;
  int32_t a = s.AddPendingElement(etItem, 1);
  db.SetTitleText(a, "Capital of France?");
  db.CloseCollection();
  EXPECT_FALSE(CollectionInfoSeam->CollectionOpen());
  // Read after closing, because the counters reach the file then.
  std::string kno = TTempFolder::Read(s.KnoPath);
  ASSERT_EQ(kno.size(), 790u);
  EXPECT_EQ(kno[12], 14);
  // Low byte of a little-endian number: the element a new collection starts with plus the one
  // added above.
  EXPECT_EQ(kno[0], 2);  // TotalElements

  ASSERT_TRUE(s.Open());
  EXPECT_EQ(db.GetElementCount(), 2);
  EXPECT_EQ(db.GetTitleText(a), "Capital of France?");
  EXPECT_TRUE(db.IsItem(a));
  EXPECT_EQ(db.GetParent(a), 1);
  // Comparing the whole list instead of its size makes a failure print the messages themselves.
  EXPECT_EQ(s.Box.Errors(), std::vector<std::string>{});
}

TEST(Database, SecondOpenIsRefusedWhileTheFirstHoldsTheLock) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  // Another collection object in this process.
  {
    TDatabase other;
    // OpenCollection takes the path by reference and may write the name it resolved back into it,
    // so it gets a copy and KnoPath stays as it was.
    std::string path = s.KnoPath;
    other.OpenCollection(path, true);
    EXPECT_FALSE(other.CollectionOpen);
    EXPECT_FALSE(other.KnoFile.IsOpen());
    ASSERT_FALSE(s.Box.Errors().empty());
    // The second object reports to the same box as the first, since the box belongs to the process
    // and not to a collection.
    EXPECT_EQ(s.Box.Errors().back(), "Access denied!\r\nSystem locked by another Kelvandor: " + s.KnoPath);
  }
  // Another process.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // A failed expectation in the child would not reach the parent's test run, so the child reports
  // by its exit status alone: 0 when the opening was refused, 1 when it succeeded.
  if (child == 0) {
    TDatabase other;
    std::string path = s.KnoPath;
    other.OpenCollection(path, true);
    // _exit skips destructors and exit handlers. A normal return would let the child run on
    // through the rest of the test and tear down its copy of the parent's open collection.
    _exit(other.CollectionOpen ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // The exit status has a meaning only for a child that ended by itself, so one killed by a signal
  // counts as a failure too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process opened the collection";
  // Once closed, the collection opens elsewhere.
  s.Close();
  TDatabase other;
  std::string path = s.KnoPath;
  other.OpenCollection(path, true);
  EXPECT_TRUE(other.CollectionOpen);
  other.CloseCollection();
}

TEST(Database, AFailedOpenReleasesTheLock) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  s.Close();
  {
    // Without registries the opening fails after the lock was taken.
    TSeamGuard<IRegistryFactory> none(RegistryFactorySeam, nullptr);
    // The null factory is in the seam for this block only; the guard puts the former one back at
    // its end, which the second opening relies on.
    EXPECT_FALSE(s.Open());
    EXPECT_TRUE(StartsWith(s.Box.Errors().back(), "Cannot open collection files at "));
    EXPECT_FALSE(s.Db.KnoFile.IsOpen());
    EXPECT_FALSE(CollectionInfoSeam->CollectionOpen());
  }
  s.Box.Clear();
  // Opening the same file again succeeds only if the failed attempt gave up its lock. The box was
  // cleared first so that the earlier error does not count here.
  EXPECT_TRUE(s.Open());
  EXPECT_EQ(s.Box.Errors(), std::vector<std::string>{});
}

TEST(Database, RecordSizeAndVersionChecks) {
  // Format 14 needs the full 790 bytes, so 789 is refused. An older record may be shorter: 200
  // bytes of format 12 open, 100 do not. The row 0/0 is an empty file.
  struct {
    uint8_t Version;
    size_t Size;
    bool Opens;
  } cases[] = {
      {14, 790, true}, {14, 789, false}, {14, 20, false}, {0, 0, false}, {12, 200, true}, {12, 100, false},
  };
  for (auto& c : cases) {
    TScratchCollection s;
    ASSERT_TRUE(s.Open());
    s.Close();
    WriteKno(s.KnoPath, c.Version, c.Size);
    // Of the rows, only 12/200 gets as far as the upgrade questions. 0/0 and 12/100 are older
    // formats too but fall below 150 bytes and stop at the question about the rebuild.
    if (c.Version < 14 && c.Size >= 150) {
      s.Box.Answer(mrYes, "Old collection format detected!");
      s.Box.Choose("C", "For safety of your data");
    }
    // Drops the texts recorded so far, so that the count of one below belongs to the next opening.
    s.Box.Clear();
    // A record cut short beside a whole folder is offered its rebuild.
    // Declined, the opening stops at the question, which named the size:
    // no second box follows.
    if (!c.Opens) s.Box.Answer(mrNo, "Do you want to make the collection file anew from its folder?");
    EXPECT_EQ(s.Open(), c.Opens) << int(c.Version) << "/" << c.Size;
    if (!c.Opens) {
      ASSERT_EQ(s.Box.Texts().size(), 1u) << testing::JoinedLines(s.Box.Texts());
      EXPECT_NE(s.Box.Texts()[0].find("it holds " + std::to_string(c.Size) + " of the 790 bytes"), std::string::npos);
    }
    EXPECT_EQ(s.Db.KnoFile.IsOpen(), c.Opens);
    if (c.Opens) {
      s.Close();
      // Holds for the 12/200 row as well: its version byte is 14 after closing.
      EXPECT_EQ(TTempFolder::Read(s.KnoPath)[12], 14) << "written in the current format";
    }
  }
}

// A new collection is not made over a file of the user's that stands where
// its folder goes.
TEST(Database, ANewCollectionLeavesAFileWhereItsFolderGoes) {
  TScratchCollection s;
  const fs::path file = s.Folder.Path() / "scratch";
  // Takes the name before the first opening, which would otherwise create the folder scratch
  // beside the collection file.
  TTempFolder::Write(file, "notes of mine");
  EXPECT_FALSE(s.Open());
  EXPECT_EQ(TTempFolder::Read(file), "notes of mine");
  EXPECT_FALSE(fs::exists(s.KnoPath)) << "no collection file left half made";
  ASSERT_EQ(s.Box.Errors().size(), 1u) << testing::JoinedLines(s.Box.Texts());
  EXPECT_NE(s.Box.Errors()[0].find("a file of that name exists"), std::string::npos) << s.Box.Errors()[0];
}

TEST(Database, NewerFormatEndsTheProgram) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  s.Close();
  // One above the current format 14, at full length, so that the version and not the size decides.
  WriteKno(s.KnoPath, 15, 790);
  // The headless shell turns the request to end the program into an exception, which lets the test
  // go on after it. The opening has to release the file while that exception passes through.
  EXPECT_THROW(s.Open(), THaltRequest);
  ASSERT_FALSE(s.Box.Errors().empty());
  EXPECT_TRUE(StartsWith(s.Box.Errors()[0], "To open this collection you need a newer version of Kelvandor!"));
  EXPECT_EQ(s.Shell.HaltRequests(), 1);
  EXPECT_FALSE(s.Db.KnoFile.IsOpen()) << "the halt releases the lock";
}

TEST(Database, OldOptimizationRecordIsReplacedOnlyAfterConsent) {
  // As long as a full record, so that its length gives no reason to replace it.
  const std::string old(18876, '\x11');
  struct {
    TModalResult Upgrade;
    const char* Backup;
    bool ReadOnly, Replaced;
    int Halts;
  } cases[] = {
      {mrNo, nullptr, false, false, 1},  // upgrade refused
      {mrYes, "Q", false, false, 1},     // backup choice: quit
      {mrYes, "", false, false, 1},      // backup choice closed: quit
      {mrYes, "B", false, true, 0},      // backup made, then replaced
      {mrNone, nullptr, true, false, 0},  // read-only: never touched
  };
  for (auto& c : cases) {
    TScratchCollection s;
    TTestAlgorithm algorithm;
    TTestShell shell;
    ASSERT_TRUE(s.Open());
    s.Close();
    WriteKno(s.KnoPath, 5, 790);
    const fs::path opt = s.Folder.Path() / "scratch/info/kv8opt.dat";
    std::ofstream(opt, std::ios::binary | std::ios::trunc) << old;
    algorithm.Created = 0;
    if (c.ReadOnly) {
      // As a read-only medium shows itself: no writing from the first read on.
      CollectionAccess = amReadOnly;
      // Mode=0 under Access in this file makes the collection read-only.
      std::ofstream(s.Folder.Path() / "scratch/collection.ini") << "[Access]\r\nMode=0\r\n";
    }
    // Format 5 was written by the second generation.
    if (c.Upgrade) s.Box.Answer(c.Upgrade, "Upgrading from Kelvandor 2 to Kelvandor 2004");
    // An empty key stands for closing the box without a choice, while a null pointer means that
    // the choice is not expected and nothing is scripted.
    if (c.Backup) s.Box.Choose(c.Backup, "For safety of your data");
    if (c.Halts)
      EXPECT_THROW(s.Open(), THaltRequest);
    else
      s.Open();
    // True when the file changed. With the answers mrYes and B it must differ from the old bytes;
    // in the other four rows it must be untouched, also where the program halted midway.
    EXPECT_EQ(TTempFolder::Read(opt) != old, c.Replaced);
    EXPECT_EQ(shell.HaltRequests(), c.Halts);
    // The null test comes first because a std::string cannot be made from a null pointer. Only the
    // key B leads to a copy; Q and the closed box leave the list empty.
    EXPECT_EQ(shell.Copies.size(), c.Backup && std::string(c.Backup) == "B" ? 1u : 0u);
    if (c.Backup) {
      ASSERT_EQ(s.Box.Choices().size(), 1u);
      EXPECT_EQ(s.Box.Choices()[0].Keys, (std::vector<std::string>{"B", "C", "Q"}));
    }
    if (c.ReadOnly) {
      EXPECT_TRUE(s.Db.CollectionOpen);
      EXPECT_EQ(s.Box.Informations().front(), "Old system structure detected\r\nUpgrade is impossible due to ReadOnly status");
      s.Close();
      EXPECT_EQ(TTempFolder::Read(s.KnoPath)[12], 5) << "a read-only record is never written";
    }
  }
}

TEST(Database, ReadersDoNotWriteToAReadOnlyCollection) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  s.Close();
  std::ofstream(s.Folder.Path() / "scratch/collection.ini") << "[Access]\r\nMode=0\r\n";
  // Both snapshots are taken after closing, when the files have their final bytes, and are
  // compared after a read-only session.
  const std::string elinfo = TTempFolder::Read(s.Folder.Path() / "scratch/info/elinfo.dat");
  const std::string kno = TTempFolder::Read(s.KnoPath);
  s.Clock.AdvanceDays(3);  // the first day would move on an open for writing
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(CollectionAccess, amReadOnly);
  EXPECT_EQ(s.Db.GetTitleText(1), "scratch");
  // The title of element 1 was just read, yet the text registry has no member: reading must not
  // store a text for it.
  EXPECT_TRUE(s.Registries.Members(rkText).empty());
  s.Close();
  EXPECT_EQ(TTempFolder::Read(s.Folder.Path() / "scratch/info/elinfo.dat"), elinfo);
  EXPECT_EQ(TTempFolder::Read(s.KnoPath), kno);
}

TEST(Database, PathChecks) {
  TScratchCollection s;
  // 300 characters of name make the path long enough wherever the temporary folder lies, and the
  // cut then gives exactly 251.
  std::string longPath = (s.Folder.Path() / std::string(300, 'x')).string().substr(0, 251);
  s.Db.OpenCollection(longPath, true);
  EXPECT_EQ(s.Box.Errors(), std::vector<std::string>{"Path too long: " + longPath});
  // A folder without its main files.
  ASSERT_TRUE(s.Open());
  s.Close();
  // One missing main file is enough for the refusal. It stays missing to the end of the test, so
  // none of the later openings can succeed and only the message varies.
  fs::remove(s.Folder.Path() / "scratch/info/compon.dat");
  s.Box.Clear();
  std::string path = s.KnoPath;
  s.Db.OpenCollection(path, true);
  EXPECT_FALSE(s.Db.CollectionOpen);
  const std::string missing = "Collection files missing!\r\nFolder=" + (s.Folder.Path() / "scratch").string() +
                              "/\r\nTry to restore files that you have moved or deleted";
  EXPECT_EQ(s.Box.Errors(), std::vector<std::string>{missing});
  // Without them, a file that cannot hold a collection record is called
  // what it is.
  struct {
    uint8_t Version;
    size_t Size;
    bool Record;
  } forms[] = {{14, 790, true},  {12, 200, true},   {15, 790, true},  {14, 789, false},
               {12, 100, false}, {'A', 500, false}, {14, 2000, false}};
  for (const auto& f : forms) {
    WriteKno(s.KnoPath, f.Version, f.Size);
    EXPECT_EQ(KnoFileCanHoldRecord(s.KnoPath), f.Record) << int(f.Version) << "/" << f.Size;
    s.Box.Clear();
    // Set anew in each round, because OpenCollection may have changed it in the last one.
    path = s.KnoPath;
    s.Db.OpenCollection(path, true);
    EXPECT_EQ(s.Box.Errors(), std::vector<std::string>{f.Record ? missing : "Not a collection file:\r\n" + s.KnoPath})
        << int(f.Version) << "/" << f.Size;
  }
  EXPECT_FALSE(KnoFileCanHoldRecord((s.Folder.Path() / "none.Kno").string()));
}

TEST(Database, FilesFromAWindowsCopyAreFoundWhateverTheirCase) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  int32_t a = s.AddPendingElement(etTopic, 1);
  s.Db.SetTitleText(a, "Topic");
  s.Close();
  const fs::path folder = s.Folder.Path() / "scratch";
  // The folder is renamed first; the next line already reaches the file through the new folder
  // name.
  fs::rename(folder / "info", folder / "INFO");
  fs::rename(folder / "INFO/elinfo.dat", folder / "INFO/ElInfo.DAT");
  ASSERT_TRUE(s.Open());
  // Two elements show that the renamed files were read and not passed over for newly made ones.
  EXPECT_EQ(s.Db.GetElementCount(), 2);
  EXPECT_EQ(s.Db.GetTitleText(a), "Topic");
}

TEST(Database, ACollectionFileAndFolderInAnyCaseOpenWithFullAccess) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  const int32_t a = s.AddPendingElement(etTopic, 1);
  s.Close();
  struct Case {
    const char* Kno;
    const char* Folder;
  };
  // These follow the present names on disk, since each round renames from where the last one
  // ended.
  std::string kno = s.KnoPath, folder = (s.Folder.Path() / "scratch").string();
  for (const Case c : {Case{"scratch.kno", "scratch"}, Case{"Scratch.KNO", "SCRATCH"}, Case{"scratch.Kno", "Scratch"}}) {
    const std::string nextKno = (s.Folder.Path() / c.Kno).string(), nextFolder = (s.Folder.Path() / c.Folder).string();
    fs::rename(kno, nextKno);
    // In the first row the folder already has its new name; renaming a path to itself does
    // nothing.
    fs::rename(folder, nextFolder);
    kno = nextKno;
    folder = nextFolder;
    std::string path = kno;
    // Opens by the present name directly, as KnoPath still holds the one from before the renaming.
    s.Db.OpenCollection(path, true);
    ASSERT_TRUE(s.Db.CollectionOpen) << c.Kno << " " << c.Folder;
    EXPECT_FALSE(s.Db.IsReadOnly()) << c.Kno << " " << c.Folder;
    EXPECT_TRUE(s.Db.IsTopic(a));
    // Changes a counter so that closing has something to write, which must end up in the renamed
    // file.
    ++s.Db.DataRecord.RepetitionCount;  // written back at closing
    const int32_t repetitions = s.Db.DataRecord.RepetitionCount;
    s.Close();
    TDataRecord written{};
    std::ifstream(kno, std::ios::binary).read(reinterpret_cast<char*>(&written), sizeof written);
    // The braces make a plain copy. EXPECT_EQ takes its arguments by reference, and a field of a
    // packed record cannot bind to one; 790 bytes is no multiple of 4, so the record has no
    // padding to that boundary.
    EXPECT_EQ(int32_t{written.RepetitionCount}, repetitions) << c.Kno;
  }
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(s.Box.Texts().empty()) << s.Box.Texts().front();
}

TEST(Database, TheCollectionHandsItsPlugInSettingToTheAlgorithm) {
  TScratchCollection s;
  TTestAlgorithm algorithm;
  ASSERT_TRUE(s.Open());
  s.Close();
  EXPECT_TRUE(algorithm.Loaded.empty()) << "no setting, no plug-in";
  std::ofstream(s.Folder.Path() / "scratch/collection.ini") << "[Kelvandor]\r\nPlug-in=sevens.so\r\n";
  // The first session may have unloaded already, so the count is compared with this value and not
  // with zero.
  const int unloadedBefore = algorithm.Unloaded;
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(algorithm.Loaded, std::vector<std::string>{"sevens.so"});
  s.Close();
  EXPECT_GT(algorithm.Unloaded, unloadedBefore) << "closing unloads it";
}

TEST(Database, CollectionFontsInstallForTheUserAfterAsking) {
  TScratchCollection s;
  // Sends the user's data folder into the scratch folder, so that an accepted font is not
  // installed for the person running the tests.
  TEnvironment data("XDG_DATA_HOME", s.Folder / "user-data");
  ASSERT_TRUE(s.Open());
  s.Close();
  TTempFolder::Write(s.Folder.Path() / "scratch/font/Phonetic.ttf", "font");
  s.Box.Answer(mrNo, "Phonetic.ttf");
  ASSERT_TRUE(s.Open());
  EXPECT_FALSE(fs::exists(s.Folder.Path() / "user-data/fonts/Phonetic.ttf"));
  ASSERT_FALSE(s.Box.Shown().empty());
  EXPECT_EQ(s.Box.Shown().back().Kind, TMsgKind::YesNoCancelDefaultNo) << "a question that grants trust defaults to No";
  // Declined, the font is kept under a name that marks it as offered.
  EXPECT_EQ(TTempFolder::Read(s.Folder.Path() / "scratch/font/_Phonetic.ttf"), "font");
  EXPECT_FALSE(fs::exists(s.Folder.Path() / "scratch/font/Phonetic.ttf"));
  s.Close();
  // The name with the underscore marks the font as asked about, whatever the answer was.
  ASSERT_TRUE(s.Open());  // no question: one would fail the test
  s.Close();
  TTempFolder::Write(s.Folder.Path() / "scratch/font/Runes.ttf", "runes");
  s.Box.Answer(mrYes, "Runes.ttf");
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(TTempFolder::Read(s.Folder.Path() / "user-data/fonts/Runes.ttf"), "runes");
  // The declined font lies beside the new one under its marked name; it must not be taken for a
  // font to install.
  EXPECT_FALSE(fs::exists(s.Folder.Path() / "user-data/fonts/_Phonetic.ttf"));
  EXPECT_EQ(TTempFolder::Read(s.Folder.Path() / "scratch/font/_Runes.ttf"), "runes");
  s.Close();
  ASSERT_TRUE(s.Open());  // installed: no question
}

TEST(Database, ReadOnlyKnoFileOpensWithoutUpgradeAndIsNeverWritten) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  s.AddElement(etItem, 1);
  s.Close();
  // Format 12 at full length would bring the upgrade questions if the file could be written.
  WriteKno(s.KnoPath, 12, 790);
  const std::string elinfo = TTempFolder::Read(s.Folder.Path() / "scratch/info/elinfo.dat");
  const std::string kno = TTempFolder::Read(s.KnoPath);
  const std::string emptySlots = TTempFolder::Read(s.Folder.Path() / "scratch/info/emptyslots.dat");
  testing::TImmutableFile protect(s.KnoPath);
  ASSERT_TRUE(protect.Set());
  s.Clock.AdvanceDays(3);  // the first day would move on an open for writing
  ASSERT_TRUE(s.Open());   // no question: the scripted box fails on one
  // No collection.ini sets the mode here: the access follows from the protected file itself.
  EXPECT_EQ(CollectionAccess, amReadOnly);
  EXPECT_EQ(s.Box.Informations(),
            std::vector<std::string>{"Old system structure detected\r\nUpgrade is impossible due to ReadOnly status"});
  EXPECT_EQ(s.Db.GetTitleText(1), "scratch");
  // Both calls would write in a collection open for writing. They are made directly to show that
  // they hold back by themselves, not just at closing.
  s.Db.WriteKnoFile(true);
  s.Db.ResetRepetitionHistory();
  s.Close();
  EXPECT_EQ(TTempFolder::Read(s.KnoPath), kno);
  EXPECT_EQ(TTempFolder::Read(s.Folder.Path() / "scratch/info/elinfo.dat"), elinfo);
  EXPECT_EQ(TTempFolder::Read(s.Folder.Path() / "scratch/info/emptyslots.dat"), emptySlots);
}

TEST(Database, OpeningLoadsHistoryAndEmptySlotsAndClosingReservesTheNextSlot) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  ASSERT_TRUE(s.Db.History);
  ASSERT_TRUE(s.Db.EmptySlots);
  EXPECT_EQ(s.Db.EmptySlots->Count(), 1) << "a new list is built with the next slot in reserve";
  s.Db.History->Add(1);
  s.AddPendingElement(etItem, 1);
  ASSERT_TRUE(s.Db.BeginBranchLearning(1));
  ASSERT_TRUE(s.Db.IsSubsetLearning());
  s.Close();
  EXPECT_FALSE(s.Db.IsSubsetLearning()) << "closing ends the subset learning";
  EXPECT_FALSE(s.Db.History);
  EXPECT_FALSE(s.Db.EmptySlots);
  const fs::path emptySlots = s.Folder.Path() / "scratch/info/emptyslots.dat";
  // The length 4 is given because the bytes contain zeros, at which a string made from the literal
  // alone would end. They are the little-endian number 1.
  EXPECT_EQ(TTempFolder::Read(emptySlots), std::string("\x01\0\0\0", 4)) << "the next slot is kept";
  EXPECT_EQ(TTempFolder::Read(s.KnoPath)[8], 1) << "LastSlot";
  EXPECT_EQ(TTempFolder::Read(s.Folder.Path() / "scratch/info/history.sub"), std::string("\x01\0\0\0", 4));
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.Db.EmptySlots->Count(), 1);
  // The element added before closing comes back from history.sub.
  EXPECT_EQ(s.Db.History->BackQueue.PeekFirst(), 1);
  s.Close();
  // The first closing wrote slot 1 and LastSlot 1. This session found that slot in the list and
  // used none, so LastSlot remains 1 instead of moving to 2.
  EXPECT_EQ(TTempFolder::Read(s.KnoPath)[8], 1) << "a list that is not empty reserves nothing more";
}

TEST(Database, DamagedCountersAreReportedAtOpening) {
  // Each row fails one check and passes the others, so one answer is enough. In the second, 3 is
  // less than 5 but the burden 4 is not above 5; in the third, 9 covers 2 and only 2.5 exceeds it.
  struct {
    int32_t Total, Memorized;
    double ItemBurden;
    const char* Message;
  } cases[] = {
      {0, 0, 0, "KNO file is damaged!\r\nTotal=0\r\n"},
      {3, 5, 4, "Total is less than Memorized\r\nTotal=3\r\nMemorized=5\r\n"},
      {9, 2, 2.5, "Burden greater than Memorized!\r\nMemorized=2\r\nBurden=2.5"},
      {9, 2, 0, "Burden is zero in a collection with 2 memorized elements!"},
  };
  for (auto& c : cases) {
    TScratchCollection s;
    ASSERT_TRUE(s.Open());
    // Element records enough for each total.
    for (int i = 0; i < 8; ++i) s.AddPendingElement(etTopic, 1);
    s.Close();
    TDataRecord r = NewDataRecord(DateTimeToDay(Date()));
    r.TotalElements = c.Total;
    r.MemorizedElements = c.Memorized;
    // The record stores the burden as a 48-bit Pascal real, so a double has to be converted first.
    r.ItemBurden = DoubleToReal48(c.ItemBurden);
    std::ofstream(s.KnoPath, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(&r), sizeof r);
    s.Box.Answer(mrYes, c.Message);  // go on
    EXPECT_TRUE(s.Open()) << c.Message;
    // Nothing left over proves that the question with this message was really asked.
    EXPECT_EQ(s.Box.PendingAnswers(), 0u) << c.Message;
  }
}

TEST(Database, DefaultCollectionsAreFoundInTheSystemsFolder) {
  TScratchCollection s;
  const fs::path systems = ProgramFolder() / "systems";
  // Guide exists; ABC does not: the chain goes on to Guide.
  std::string guide = (systems / "Guide.Kno").string();
  s.Db.StartUpOpen = true;
  s.Db.OpenCollection(guide, true);
  ASSERT_TRUE(s.Db.CollectionOpen);
  s.Close();
  std::string path = "ABC";
  s.Db.OpenCollection(path, true);
  EXPECT_TRUE(s.Db.CollectionOpen);
  // The path comes back as the collection that was opened, not as the name asked for.
  EXPECT_EQ(path, guide);
  s.Close();
  // An empty path opens the program's default collection when it is there.
  std::string abc = (systems / (std::string(DefaultCollectionName) + ".Kno")).string();
  s.Db.StartUpOpen = true;
  s.Db.OpenCollection(abc, true);
  s.Close();
  path.clear();
  s.Db.OpenCollection(path, true);
  EXPECT_TRUE(s.Db.CollectionOpen);
  EXPECT_EQ(path, abc);
  s.Close();
  // Nothing of the chain: the question names Noname in the systems folder
  // (whose folder is left from the opening above).
  fs::remove(guide);
  fs::remove(abc);
  path = "ABC";
  // The answer is tied to the full text, so it also checks which file the search ended on.
  s.Box.Answer(mrNo, "Collection file missing:\r\n" + (systems / "Noname.Kno").string());
  s.Db.OpenCollection(path, true);
  EXPECT_FALSE(s.Db.CollectionOpen);
  EXPECT_EQ(s.Box.PendingAnswers(), 0u);
}

TEST(Database, PhoneticPairOnlyWhenBothFilesExist) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  s.Close();
  std::ofstream(s.Folder.Path() / "scratch/collection.ini") << "[Language]\r\nPhonetic Transcription=English\r\n";
  const fs::path phonetic = ProgramFolder() / "phonetic";
  TTempFolder::Write(phonetic / "English1.reg", "x");
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.Db.GetRegistry(rkPhoneticWord), nullptr);
  s.Close();
  // The case differs from the first file on purpose: the pair is found without regard to it.
  TTempFolder::Write(phonetic / "english2.REG", "x");
  ASSERT_TRUE(s.Open());
  // The language is listed once, so the opening with half of the pair did not ask for the twin
  // registries.
  EXPECT_EQ(s.Registries.TwinLanguages, std::vector<std::string>{"English"});
  EXPECT_NE(s.Db.GetRegistry(rkPhoneticWord), nullptr);
  EXPECT_NE(s.Db.GetRegistry(rkPhoneticTranscription), nullptr);
  // A number with no registry behind it gives null.
  EXPECT_EQ(s.Db.GetRegistry(17), nullptr);
}

TEST(Database, TitlesAndWorkFolders) {
  TScratchCollection s;
  TTestShell shell;
  TCaptionedStatistics statistics;
  ASSERT_TRUE(s.Open());
  const std::string base = (s.Folder.Path() / "scratch").string();
  EXPECT_EQ(shell.Caption, "Kelvandor 2004 Freeware [" + base + "]");
  // The statistics show the bare collection name, while the main window shows the full folder.
  EXPECT_EQ(statistics.Caption, "Statistics [scratch]");
  std::string temp, reports;
  ASSERT_TRUE(s.Db.GetTempFolder(temp));
  ASSERT_TRUE(s.Db.GetReportsFolder(reports));
  EXPECT_EQ(temp, base + "/temp");
  EXPECT_EQ(s.Db.GetWorkFoldersSize(), 0u);
  TTempFolder::Write(fs::path(temp) / "a.txt", "12345");
  TTempFolder::Write(fs::path(reports) / "deep/b.txt", "123");
  TTempFolder::Write(s.Folder.Path() / "scratch/elements/1.txt", "not a work folder");
  // 5 bytes in temp and 3 in a subfolder of reports make 8; subfolders count, and the file under
  // elements does not.
  EXPECT_EQ(s.Db.GetWorkFoldersSize(), 8u);
}

TEST(Database, OlderFilesOfAReadOnlyCollectionStopTheOpeningUntouched) {
  // Whether an old file matters depends on the version: reps.dat stops format 10 but not format
  // 12, for which its conversion at version 11 is already past.
  struct {
    uint8_t Version;
    const char* OldFile;
    bool Refused;
  } cases[] = {
      {12, "info/burden.dat", true},   // the old day schedule
      {10, "info/reps.dat", true},     // the old repetition history
      {12, "info/reps.dat", false},    // converted already at version 11
      {13, "info/appnodes.dat", true}, // the old category list
  };
  for (auto& c : cases) {
    TScratchCollection s;
    TTestShell shell;
    ASSERT_TRUE(s.Open());
    s.Close();
    WriteKno(s.KnoPath, c.Version, 790);
    std::ofstream(s.Folder.Path() / "scratch" / c.OldFile, std::ios::binary) << std::string(12, '\1');
    CollectionAccess = amReadOnly;  // as a read-only medium shows itself
    std::ofstream(s.Folder.Path() / "scratch/collection.ini") << "[Access]\r\nMode=0\r\n";
    // Taken after the version was set, so the comparison at the end would show a new version
    // stamp.
    const std::string kno = TTempFolder::Read(s.KnoPath);
    const bool opened = s.Open();
    EXPECT_EQ(opened, !c.Refused) << c.OldFile;
    if (c.Refused) {
      ASSERT_FALSE(s.Box.Errors().empty());
      EXPECT_THAT(s.Box.Errors().back(), ::testing::HasSubstr("cannot be converted while it is read-only"));
      EXPECT_FALSE(s.Db.CollectionOpen);
    }
    EXPECT_TRUE(fs::exists(s.Folder.Path() / "scratch" / c.OldFile));
    EXPECT_EQ(TTempFolder::Read(s.KnoPath), kno) << "nothing is stamped as converted";
    s.Close();
  }
}

}  // namespace
}  // namespace kv
