/*
 * Exercises the file and folder routines against a real disk: path texts, searches, folder
 * creation, copying, moving, deleting, text files, locks, and the registration of file types and
 * fonts. The fixture gives a test its own temporary folder and a scripted message box. A test lays
 * out files through the helpers, queues the replies to the questions it will provoke, calls a
 * routine, then compares the return value, the disk and the recorded texts. Some routines read
 * process-wide state (ExcludedFolders, RepairRunning, DebugMode, the program folder, an
 * environment variable), so a test that sets it must put it back before it ends.
 */
#include "foundation/file_ops.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "foundation/collection_info.h"
#include "foundation/cursor.h"
#include "foundation/desktop_integration.h"
#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/message_box.h"
#include "foundation/path_texts.h"
#include "foundation/shell_open.h"
#include "platform/message_paths.h"
#include "platform/paths.h"
#include "testing/recording_desktop.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TScriptedMessageBox;

// Looks for part anywhere inside the texts. It suits cases where one failure leaves several
// messages and only one of them is of interest; comparing the whole list also fixes their number
// and order.
bool Contains(const std::vector<std::string>& texts, const std::string& part) {
  for (const auto& t : texts)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

// A fresh folder per test, with the scripted message box installed.
class FileOpsTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed. An immutable entry cannot be deleted even by
  // a superuser, so the flag has to be gone before anything tries to remove the folder.
  void TearDown() override {
    for (const auto& p : immutable_) SetImmutable(p, false);
  }

  // rel must be relative: the path operator lets an absolute right side replace root_ altogether.
  // Backslashes in rel are kept as they are, which is how stored-style paths reach the routines.
  std::string P(const std::string& rel) const { return (fs::path(root_) / rel).string(); }
  // Creates the missing parent folders and replaces an existing file's content. The stream is a
  // temporary, so it is flushed and closed before the path is returned. A write that fails is not
  // reported here.
  std::string Put(const std::string& rel, const std::string& content = "data") {
    fs::create_directories(fs::path(P(rel)).parent_path());
    std::ofstream(P(rel), std::ios::binary) << content;
    return P(rel);
  }
  // A missing file reads as an empty string, so comparing with "" does not prove that the file
  // exists; pair it with fs::exists where that matters.
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  std::string Dir(const std::string& rel) {
    fs::create_directories(P(rel));
    return P(rel);
  }
  // Changes the mode bits only. A superuser can still write such a file; use Protect where the
  // write itself has to fail.
  static void ReadOnly(const std::string& path) { chmod(path.c_str(), 0444); }
  // Write-protects a file or folder even for a superuser (who ignores modes),
  // where the file system allows it.
  bool Protect(const std::string& path) {
    // A folder keeps its read and search bits (0555), so it can still be listed and entered while
    // entries can be neither added nor removed.
    chmod(path.c_str(), fs::is_directory(path) ? 0555 : 0444);
    if (geteuid() != 0) return true;
    // Setting the flag fails on a file system without it or without the needed privilege. Callers
    // assert the result, since their expectations mean nothing on an unprotected path.
    if (!SetImmutable(path, true)) return false;
    // Noted only after the flag was set, so TearDown clears exactly what was protected here.
    immutable_.push_back(path);
    return true;
  }
  static bool SetImmutable(const std::string& path, bool on) {
    // Reading access is enough to change the flags, so this also works on a 0444 file and on a
    // folder. O_NONBLOCK keeps the open from waiting on a pipe.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      // The flags are read first and only one bit is changed; writing a bare value would drop the
      // other flags the file system had set.
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
  }

  TTempFolder folder_;
  // Initialised from folder_, and members are initialised in order of declaration, so folder_ has
  // to stay above it.
  std::string root_ = folder_.Path().string();
  std::vector<std::string> immutable_;
  TScriptedMessageBox box_;
};

// ---------------------------------------------------------------- path texts

TEST(FilePathTexts, Table) {
  struct Case {
    std::string in, noExt, bare, ext, parent;
  } cases[] = {
      {"C:\\Data\\file.txt", "C:\\Data\\file", "file", "txt", "C:\\Data"},
      {"/home/u/a.b.kno", "/home/u/a.b", "a.b", "kno", "/home/u"},
      {"C:\\dir.x\\noext", "C:\\dir.x\\noext", "noext", "", "C:\\dir.x"},
      {"C:file.txt", "C:file", "file", "txt", "C:"},
      {"C:\\Data\\", "C:\\Data\\", "", "", "C:"},
      {"plain", "plain", "plain", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RemoveFileExt(c.in), c.noExt) << c.in;
    EXPECT_EQ(ExtractBareFileName(c.in), c.bare) << c.in;
    EXPECT_EQ(ExtractExtNoDot(c.in), c.ext) << c.in;
    EXPECT_EQ(ExtractParentFolder(c.in), c.parent) << c.in;
  }
  EXPECT_EQ(GetFilesFolderName("C:\\web\\page.htm"), "C:\\web\\page_files");
  EXPECT_EQ(StripTrailingBackslash("C:\\a\\"), "C:\\a");
  EXPECT_EQ(AddTrailingBackslash("C:\\a"), "C:\\a\\");
  // The separator added follows the style of the path: a backslash after C:\a, a slash after
  // /tmp/a. An empty path stays empty, because a lone separator would turn it into the root.
  EXPECT_EQ(AddTrailingBackslash("/tmp/a"), "/tmp/a/");
  EXPECT_EQ(AddTrailingBackslash(""), "");
  // The path is cut before its elements folder, found in either letter case, and the result is
  // lower case even for a native path. It therefore serves for comparing and may not name the
  // folder on a disk that tells case apart.
  EXPECT_EQ(CollectionFolderOfElementPath("C:\\Coll\\MyCol\\Elements\\1\\12.jpg"), "c:\\coll\\mycol");
  EXPECT_EQ(CollectionFolderOfElementPath("/home/u/Col/elements/3.png"), "/home/u/col");
  EXPECT_EQ(FileNameToNumber("C:\\x\\00123.jpg"), 123);
  // A name that is not entirely digits gives 0, the same as a file really named 0, while leading
  // zeros are accepted: 00123 gives 123.
  EXPECT_EQ(FileNameToNumber("C:\\x\\12a.jpg"), 0);
}

TEST(FilePathTexts, RootsAndCommonExtensions) {
  // An empty path, a lone point between spaces and a drive behind extra colons count as roots too.
  // DeleteDirectoryTree refuses roots, so a looser answer here would matter there.
  for (const char* root : {"", "\\", "/", "C:", "c:\\", " . ", "::C:\\"}) EXPECT_TRUE(IsRootPath(root)) << root;
  for (const char* notRoot : {"C:\\a", "/tmp", "\\\\server"}) EXPECT_FALSE(IsRootPath(notRoot)) << notRoot;
  EXPECT_TRUE(HasCommonFileExt("a.Html"));
  EXPECT_TRUE(HasCommonFileExt("a.mp3"));
  EXPECT_FALSE(HasCommonFileExt("README"));
  EXPECT_FALSE(HasCommonFileExt("a.TM"));  // a piece of an extension is no extension
}

TEST(FilePathTexts, SanitizeFileName) {
  std::string empty;
  SanitizeFileName(empty);
  EXPECT_EQ(empty, "Noname");
  std::string name = "ab/c:d e+-_~9";
  SanitizeFileName(name);
  // Only the slash and the colon are replaced, each by some lower-case letter that the pattern
  // leaves open; space, plus, hyphen, underscore, tilde and digits stay.
  EXPECT_TRUE(std::regex_match(name, std::regex("ab[a-z]c[a-z]d e\\+-_~9"))) << name;
}

TEST(FilePathTexts, MakePathAbsolute) {
  std::string cwd = fs::current_path().string();
  std::string a = "C:\\kept\\as is";
  MakePathAbsolute(a);
  EXPECT_EQ(a, "C:\\kept\\as is");
  std::string b = "/abs/path";
  MakePathAbsolute(b);
  EXPECT_EQ(b, "/abs/path");
  std::string c = "C:\\rel";
  c = "C:rel\\x";
  MakePathAbsolute(c);
  // A drive with a relative path loses the drive and is joined to the current folder, while the
  // backslash inside it stays. C:\kept and /abs are absolute already and come back untouched.
  EXPECT_EQ(c, cwd + "/rel\\x");
}

TEST_F(FileOpsTest, OverlapComparesWholeComponentsOfCanonicalPaths) {
  Dir("col/sub");
  Dir("colder");
  fs::create_directory_symlink(P("col/sub"), P("alias"));
  // a common text prefix is not a common folder
  EXPECT_FALSE(PathsOverlap(P("col"), P("colder")));
  EXPECT_FALSE(PathIsWithin(P("col"), P("colder/x"), true));
  // The second folder need not exist: sub/deeper was not created, yet it lies inside col.
  EXPECT_TRUE(PathsOverlap(P("col"), P("col/sub/deeper")));
  // The order of the two arguments does not matter for an overlap, unlike PathIsWithin, which
  // takes the outer folder first.
  EXPECT_TRUE(PathsOverlap(P("col/sub/"), P("col")));
  // the same folder through a link, "./" and "..", other case
  EXPECT_TRUE(PathsOverlap(P("alias"), P("col")));
  // The file does not exist yet, so the link has to be resolved in the part of the path that does:
  // alias leads to col/sub, which is inside col.
  EXPECT_TRUE(PathIsWithin(P("col"), P("alias/new.txt"), false));
  EXPECT_TRUE(PathIsWithin(P("col"), P("colder/../col/./sub"), false));
  EXPECT_TRUE(PathsOverlap(P("COL/SUB"), P("col")));
  // The last argument decides whether a folder counts as within itself; a trailing separator makes
  // no difference to that.
  EXPECT_TRUE(PathIsWithin(P("col"), P("col/"), true));
  EXPECT_FALSE(PathIsWithin(P("col"), P("col"), false));
  // A root as the first path gives no overlap, although the second path lies below it.
  EXPECT_FALSE(PathsOverlap("/", P("col")));
  EXPECT_FALSE(PathsOverlap("C:\\", "C:\\x"));
}

// ---------------------------------------------------------------- tests and searches

TEST_F(FileOpsTest, PlainFilesFoldersAndMasks) {
  Put("d/Note.TXT");
  Put("d/.hidden.txt");
  Put("d/other.dat");
  Dir("d/sub.txt");
  Dir("real");
  fs::create_directory_symlink(P("real"), P("d/linked"));
  // The pipe, the hidden file and the folder sub.txt share the .txt ending, so a search that went
  // by names alone would count them.
  mkfifo(P("d/pipe.txt").c_str(), 0644);

  EXPECT_TRUE(FileExistsPlain(P("d/Note.TXT")));
  EXPECT_TRUE(FileExistsPlain(P("d") + "\\note.txt"));  // stored form: backslash, other case
  EXPECT_FALSE(FileExistsPlain(P("d/.hidden.txt")));
  EXPECT_FALSE(FileExistsPlain(P("d/sub.txt")));
  EXPECT_FALSE(FileExistsPlain(P("d/pipe.txt")));
  // Note.TXT is the one visible regular file here that fits, so the mask must ignore letter case.
  EXPECT_TRUE(FileExistsPlain(P("d/*.txt")));
  EXPECT_FALSE(FileExistsPlain(P("d/*.xyz")));

  EXPECT_TRUE(FolderExists(P("d/sub.txt/")));
  EXPECT_TRUE(FolderExists(P("d/linked")));
  // An empty path counts as an existing folder.
  EXPECT_TRUE(FolderExists(""));
  EXPECT_FALSE(FolderExists(P("d/Note.TXT")));

  std::vector<std::string> files, folders;
  // Of the six entries only Note.TXT and other.dat count: the hidden file, the pipe, the folder
  // and the link to a folder are left out.
  EXPECT_EQ(CountFiles(P("d/*.*"), &files), 2);
  EXPECT_EQ(files, (std::vector<std::string>{P("d/Note.TXT"), P("d/other.dat")}));
  EXPECT_EQ(CountSubfolders(P("d/*.*"), &folders), 2);
  // Folders are listed by bare name, whereas CountFiles lists full paths. A link to a folder
  // counts as a folder.
  EXPECT_EQ(folders, (std::vector<std::string>{"linked", "sub.txt"}));
  EXPECT_EQ(FindFileByMask(P("d/*.TXT")), P("d/Note.TXT"));
  EXPECT_EQ(FindFileByMask(P("d/*.none")), "");
  // A path ending in a separator resolves to the first file in that folder. The path below,
  // without a separator and with no file in its folder, comes back as it was given.
  EXPECT_EQ(ResolveToFirstFile(P("d/")), P("d/Note.TXT"));
  EXPECT_EQ(ResolveToFirstFile(P("real")), P("real"));

  EXPECT_TRUE(FileHasAttributes(P("d/sub.txt"), faDirectory));
  // Both bits have to be present: 0x02 for the leading point and 0x20 for a regular file.
  EXPECT_TRUE(FileHasAttributes(P("d/.hidden.txt"), faHidden | faArchive));
  // A missing file fails even with no bits asked for, so a mask of 0 works as a test of existence.
  EXPECT_FALSE(FileHasAttributes(P("d/missing"), 0));
  EXPECT_TRUE(box_.Shown().empty());
}

TEST_F(FileOpsTest, NamesDifferingOnlyInCaseStayApart) {
  Put("c/a.txt", "lower");
  Put("c/A.txt", "upper");
  EXPECT_EQ(CountFiles(P("c/*.txt")), 2);
  // Lookup ignores letter case, but an exact name has to win. Taking the first match regardless of
  // case could read, or below delete, the wrong one of the two files.
  EXPECT_EQ(ReadFileToString(P("c/A.txt")), "upper");
  EXPECT_EQ(ReadFileToString(P("c/a.txt")), "lower");
  EXPECT_TRUE(DeleteFileQuiet(P("c/A.txt")));
  EXPECT_EQ(ReadFileToString(P("c/a.txt")), "lower");
}

TEST_F(FileOpsTest, CountsAndSizesDoNotWrap) {
  // more files than a 16-bit count holds
  std::string d = Dir("many");
  // 65537 is 2^16 + 1, so a 16-bit counter would come out as 1.
  const int n = 65537;
  // Each handle is closed at once; keeping this many open would run into the limit of open files.
  for (int i = 0; i < n; ++i) close(open((d + "/" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644));
  EXPECT_EQ(CountFiles(d + "/*.*"), n);
  // a sparse file of 5 GiB
  std::string big = Put("sizes/big.bin", "");
  ASSERT_EQ(truncate(big.c_str(), 5LL << 30), 0);
  Put("sizes/small", "12345");
  // The size is the file's length, not the blocks it occupies. 5 GiB does not fit 32 bits: a cut
  // value would read as 1 GiB.
  EXPECT_EQ(StoredFileSize(big), 5ULL << 30);
  EXPECT_EQ(GetFolderTreeSize(P("sizes")), (5ULL << 30) + 5);
}

TEST_F(FileOpsTest, SizeTexts) {
  Put("s/list.SUB", std::string(40, 'x'));
  Put("s/plain.txt", std::string(12345, 'x'));
  // For a .SUB file the text counts entries of 4 bytes each: 40 bytes make 10 elements.
  EXPECT_EQ(FileSizeText(P("s/list.SUB")), "10 elements");
  // A kilobyte is 1000 bytes here: 12345 bytes read as 12.345 KB.
  EXPECT_EQ(FileSizeText(P("s/plain.txt")), "12.345 KB");
  EXPECT_EQ(FileSizeText(P("s/none.txt")), "");
}

TEST_F(FileOpsTest, ExcludedFoldersAreSkippedBySizeAndCopy) {
  Put("src/keep/a.txt", "123");
  Put("src/temp/b.txt", "4567");
  // The list has to be created before it can be filled, because an absent list means that nothing
  // is excluded.
  ExcludedFolders.emplace();
  ExcludedFolders->push_back(P("SRC") + "\\Temp\\");  // stored form, other case
  EXPECT_TRUE(IsExcludedFolder(P("src/temp")));
  EXPECT_FALSE(IsExcludedFolder(P("src/keep")));
  // Only the 3 bytes of keep/a.txt count; the 4 bytes in temp are left out.
  EXPECT_EQ(GetFolderTreeSize(P("src")), 3u);
  EXPECT_TRUE(CopyDirectoryTree(P("src"), P("dst"), false));
  // The list is global, so it is dropped as soon as the copy is done. The last expectation relies
  // on this too: the same folder is no longer excluded.
  ExcludedFolders.reset();
  EXPECT_TRUE(fs::exists(P("dst/keep/a.txt")));
  EXPECT_FALSE(fs::exists(P("dst/temp")));
  EXPECT_FALSE(IsExcludedFolder(P("src/temp")));
}

TEST_F(FileOpsTest, DiskSpaceAndCreatableFiles) {
  EXPECT_TRUE(CheckDiskSpace(P("x"), 1));
  // Neither not nor yet exists, so the volume has to be found from a part of the path that does.
  // 2^62 bytes is more than a disk offers, which makes the refusal certain.
  EXPECT_FALSE(CheckDiskSpace(P("not/yet/x"), 1ULL << 62));
  ASSERT_EQ(box_.Errors().size(), 1u);
  // rfind with position 0 tests whether the text begins with the given part; the drive and the
  // figures after it depend on the machine.
  EXPECT_EQ(box_.Errors()[0].rfind("Not enough disk space at drive ", 0), 0u);
  EXPECT_NE(box_.Errors()[0].find("\r\nSpace available: "), std::string::npos);
  EXPECT_TRUE(CanCreateFile(P("new.txt")));
  // Finding out whether a file can be created must not leave one behind.
  EXPECT_FALSE(fs::exists(P("new.txt")));
  EXPECT_FALSE(CanCreateFile(P("missing/new.txt")));
  ASSERT_EQ(box_.Errors().size(), 2u) << "a name refused says why";
  EXPECT_EQ(box_.Errors()[1].rfind("Such file cannot be created\r\n" + P("missing/new.txt") + "\r\n", 0), 0u)
      << box_.Errors()[1];
  std::string existing = Put("here.txt");
  EXPECT_TRUE(CanCreateFile(existing));
}

TEST(FileDrives, KindsAndNumbers) {
  EXPECT_EQ(GetPathDriveKind("/dev/shm"), 5);  // tmpfs is a RAM disk
  // A path that does not exist is judged by its nearest existing parent, here the root.
  EXPECT_EQ(GetPathDriveKind("/no/such/volume/anywhere"), GetPathDriveKind("/"));
  EXPECT_EQ(DriveLetterToNumber('c'), 3);
  // A character that is no letter gives the current drive's number, whereas a path that names no
  // drive gives 0.
  EXPECT_EQ(DriveLetterToNumber('1'), GetCurrentDriveNumber());
  EXPECT_EQ(PathDriveNumber("D:\\x"), 4);
  EXPECT_EQ(PathDriveNumber("\\x"), 0);
  EXPECT_FALSE(DriveExists(""));
  EXPECT_FALSE(DriveExists("1:"));
  EXPECT_FALSE(DriveExists("ab:"));
  // Windows drives do not exist on this system: callers report them
  EXPECT_FALSE(DriveExists("C:"));
  EXPECT_FALSE(FolderExists("C:\\"));
  EXPECT_EQ(GetDriveKind('C'), 0);
  EXPECT_FALSE(IsCDROMDrive('D'));
}

TEST(FileProgramFolder, TipsFileLiesInBin) {
  SetProgramFolder("/opt/kv-test");
  EXPECT_EQ(GetTipsFileName(), "/opt/kv-test/bin/tips.txt");
  // The folder is set for the whole process, so the made-up one is taken back before other tests
  // run.
  SetProgramFolder({});
}

// ---------------------------------------------------------------- folder creation

TEST_F(FileOpsTest, MakeDirectoryCreatesReusesAndErases) {
  // Both flags are set, but the folder does not exist yet, so there is nothing to reuse or erase
  // and no question appears.
  EXPECT_TRUE(MakeDirectory(P("new"), true, true));  // nothing to ask
  EXPECT_TRUE(fs::is_directory(P("new")));
  Put("old/content.txt");

  box_.Answer(mrYes, "Do you want to reuse it?");
  EXPECT_TRUE(MakeDirectory(P("old") + "\\", true, false));
  EXPECT_TRUE(fs::exists(P("old/content.txt")));

  box_.Answer(mrNo, "Directory already exists\r\nPath=" + P("old") + "\r\nDo you want to erase it?");
  // False also comes back when the user declines, although the folder is still there. Callers must
  // not read it as proof that the folder is missing.
  EXPECT_FALSE(MakeDirectory(P("old"), true, true));
  EXPECT_TRUE(fs::exists(P("old/content.txt")));

  box_.Answer(mrYes, "erase");
  EXPECT_TRUE(MakeDirectory(P("old"), true, true));
  EXPECT_TRUE(fs::is_directory(P("old")));
  // After Yes the folder exists again but empty, so content.txt went with the erased one.
  EXPECT_TRUE(fs::is_empty(P("old")));

  EXPECT_TRUE(MakeDirectory(P("old")));  // no flags: reused quietly
  EXPECT_TRUE(MakeDirectory("/"));
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(FileOpsTest, MakeDirectoryOverAFile) {
  Put("blocker");
  box_.Answer(mrNo, "Delete obstructing file:\r\n" + P("blocker"));
  EXPECT_FALSE(MakeDirectory(P("blocker")));
  // Declining to delete the file is still a failure to create the folder, so an error follows the
  // question.
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Cannot create directory\r\nFile already exists:\r\n" + P("blocker")});
  box_.Answer(mrYes, "Delete obstructing file:");
  EXPECT_TRUE(MakeDirectory(P("blocker")));
  EXPECT_TRUE(fs::is_directory(P("blocker")));
}

TEST_F(FileOpsTest, MakeDirectoryFailsWhenTheFolderIsNotThereAfterwards) {
  std::string locked = Dir("locked");
  // The protection has to hold for a superuser as well, who would otherwise create the child and
  // turn the expected failure into a success.
  ASSERT_TRUE(Protect(locked));
  EXPECT_FALSE(MakeDirectory(locked + "/child"));
  ASSERT_EQ(box_.Errors().size(), 1u);
  EXPECT_EQ(box_.Errors()[0],
            "Cannot create directory\r\nInvalid destination\r\nAccess denied\r\nPath: " + locked + "/child");
  box_.Clear();
  // MakeDirectory creates a single level and reports a missing parent; MakeDirectoryPath below
  // creates the levels in between, and takes both separators in one path.
  EXPECT_FALSE(MakeDirectory(P("no/such/parent")));
  EXPECT_TRUE(Contains(box_.Errors(), "\r\nPath not found\r\n"));
  box_.Clear();
  EXPECT_TRUE(MakeDirectoryPath(P("a/b\\c/d")));
  EXPECT_TRUE(fs::is_directory(P("a/b/c/d")));
  EXPECT_FALSE(MakeDirectoryPath(locked + "/x/y"));
}

TEST_F(FileOpsTest, MakeDirectoryReportsAFailedSecondCreation) {
  // erasing works on the folder's content, but its parent refuses a new folder
  std::string parent = Dir("parent");
  Put("parent/old/inner.txt");
  // Applied only after the inner file has been written. The folder old itself stays writable, so
  // its content can be erased while its own entry in parent cannot change.
  ASSERT_TRUE(Protect(parent));
  EXPECT_FALSE(MakeDirectory(parent + "/old", false, true));
  // Only some error is asked for, since which step the protected parent stops first is left open.
  EXPECT_FALSE(box_.Errors().empty());
}

// ---------------------------------------------------------------- copying files

TEST_F(FileOpsTest, CopyFileDataCopiesInPiecesAndKeepsTheDate) {
  std::string content;
  // The letters repeat every 23 bytes, which divides no power of two, so a piece written twice or
  // in the wrong order changes the text. 700001 bytes also leave a last piece that is not full.
  for (int i = 0; i < 700001; ++i) content += static_cast<char>('a' + i % 23);
  std::string src = Put("big.txt", content);
  // A time far in the past, so a copy that merely got the current time cannot pass for one that
  // kept the date.
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, src.c_str(), times, 0);
  ReadOnly(src);
  EXPECT_TRUE(CopyFileChecked(src, P("copy.txt")));
  EXPECT_EQ(Slurp(P("copy.txt")), content);
  EXPECT_EQ(fs::last_write_time(P("copy.txt")), fs::last_write_time(src));
  EXPECT_FALSE(IsFileReadOnly(P("copy.txt")));  // the copy gets normal attributes
  // into a folder under the source's own name
  Dir("into");
  EXPECT_TRUE(CopyFileChecked(src, P("into")));
  EXPECT_EQ(Slurp(P("into/big.txt")), content);
  // no temporary files are left behind
  for (const auto& e : fs::directory_iterator(root_)) EXPECT_NE(e.path().filename().string()[0], '.');
}

TEST_F(FileOpsTest, CopyFileOntoItselfIsRefusedByIdentity) {
  std::string f = Put("dir/Same.txt", "keep me");
  fs::create_symlink(f, P("link.txt"));
  // Five ways to name one file: the path itself, a redundant ./, a detour with .. and backslashes,
  // a link, and its own folder, where the copy would take the source's name. Comparing the texts
  // of the paths would catch only the first.
  const std::string aliases[] = {f, P("dir/./Same.txt"), P("dir") + "\\..\\dir\\Same.txt", P("link.txt"), P("dir")};
  for (const auto& target : aliases) {
    box_.Clear();
    EXPECT_FALSE(CopyFileChecked(f, target)) << target;
    // The refusal is an information box, not an error.
    EXPECT_EQ(box_.Informations().size(), 1u) << target;
    EXPECT_EQ(box_.Informations().at(0).rfind("Cannot copy file onto itself\r\n", 0), 0u);
    // Opening the target for writing before this check would empty the source, since both are the
    // same file.
    EXPECT_EQ(Slurp(f), "keep me");
  }
}

TEST_F(FileOpsTest, CopyFileEmptyMissingAndFailures) {
  std::string empty = Put("empty.txt", "");
  std::string old = Put("target.txt", "old");
  Dir("into");
  // An empty source is a valid one: the target's old content has to go, which sets this apart from
  // the missing source below.
  EXPECT_TRUE(CopyFileChecked(empty, old));
  EXPECT_EQ(Slurp(old), "");
  // A source that is not there is refused and named; nothing is written:
  // no empty target, and one that exists stays as it was.
  const std::string target = Put("kept.txt", "kept");
  for (const std::string& to : {P("made.txt"), target, P("into")}) {
    box_.Clear();
    EXPECT_FALSE(CopyFileChecked(P("missing.txt"), to)) << to;
    ASSERT_EQ(box_.Errors().size(), 1u) << to;
    // Only the beginning is compared, because the system's own reason follows the name.
    EXPECT_EQ(box_.Errors()[0].rfind("Cannot open " + P("missing.txt") + "\r\n", 0), 0u) << box_.Errors()[0];
  }
  EXPECT_FALSE(fs::exists(P("made.txt")));
  EXPECT_EQ(Slurp(target), "kept");
  EXPECT_FALSE(fs::exists(P("into/missing.txt")));
  // So is a source that cannot be read, empty or not (a superuser reads
  // every file).
  if (geteuid() != 0) {
    for (const std::string& content : {std::string(), std::string("secret")}) {
      const std::string locked = Put("locked.txt", content);
      chmod(locked.c_str(), 0);
      box_.Clear();
      EXPECT_FALSE(CopyFileChecked(locked, target));
      EXPECT_EQ(box_.Errors().size(), 1u);
      EXPECT_EQ(Slurp(target), "kept");
      // Readable and writable again, so that the next round can put its content into the same
      // file.
      chmod(locked.c_str(), 0644);
    }
  }
  box_.Clear();

  std::string src = Put("src.txt", "abc");
  EXPECT_FALSE(CopyFileChecked(src, P("no/folder/t.txt")));
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Cannot create " + P("no/folder/t.txt")});
  box_.Clear();
  mkfifo(P("pipe").c_str(), 0644);
  // A plain open of a pipe without a writer would wait forever, so the copy has to refuse anything
  // that is not a regular file, and do so before it creates the target.
  EXPECT_FALSE(CopyFileData(P("pipe"), P("t2"), nullptr));
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Cannot open " + P("pipe")});
  EXPECT_FALSE(fs::exists(P("t2")));
}

TEST_F(FileOpsTest, MoveFileKeepsTheSourceWhenTheCopyFails) {
  std::string src = Put("precious.txt", "data");
  // The source may go only after the copy has succeeded; the target's folder is missing, so the
  // source has to survive.
  EXPECT_FALSE(MoveFileChecked(src, P("missing/dir/x.txt")));
  EXPECT_EQ(Slurp(src), "data");
  EXPECT_TRUE(Contains(box_.Errors(), "Cannot create "));

  EXPECT_TRUE(MoveFileChecked(src, P("moved.txt")));
  EXPECT_FALSE(fs::exists(src));
  EXPECT_EQ(Slurp(P("moved.txt")), "data");

  ReadOnly(P("moved.txt"));
  // A read-only source that cannot be moved raises EFCantMove instead of returning false, so
  // callers have to be ready for both.
  try {
    MoveFileChecked(P("moved.txt"), P("missing/y.txt"));
    ADD_FAILURE() << "no EFCantMove";
  } catch (const EFCantMove& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot move file " + P("moved.txt"));
  }
  EXPECT_TRUE(fs::exists(P("moved.txt")));
}

TEST_F(FileOpsTest, MoveFileAcrossVolumes) {
  // The shared memory folder is normally a mount of its own, and a rename across mounts fails, so
  // the move has to copy and then delete. mkdtemp writes the final name into the string itself.
  std::string tmpl = "/dev/shm/kvmove.XXXXXX";
  if (!mkdtemp(tmpl.data())) GTEST_SKIP() << "no second volume";
  std::string src = Put("across.txt", std::string(400000, 'q'));
  EXPECT_TRUE(MoveFileChecked(src, tmpl + "/across.txt"));
  EXPECT_FALSE(fs::exists(src));
  EXPECT_EQ(fs::file_size(tmpl + "/across.txt"), 400000u);
  // This folder lies outside the fixture's root, so the test has to remove it itself.
  fs::remove_all(tmpl);
}

// ---------------------------------------------------------------- trees

TEST_F(FileOpsTest, CopyTreeWithLinksAndReadOnlyFiles) {
  Put("outside/secret.txt", "outside");
  Put("src/a.txt", "A");
  Put("src/sub/b.txt", "BB");
  ReadOnly(P("src/sub/b.txt"));
  fs::create_directory_symlink(P("outside"), P("src/linkdir"));
  EXPECT_TRUE(CopyDirectoryTree(P("src"), P("dst") + "\\", false));
  EXPECT_EQ(Slurp(P("dst/a.txt")), "A");
  EXPECT_EQ(Slurp(P("dst/sub/b.txt")), "BB");
  EXPECT_TRUE(fs::is_symlink(P("dst/linkdir")));
  // The link's target text is carried over unchanged, so the copy points to the original outside
  // folder and not to a copy of it.
  EXPECT_EQ(fs::read_symlink(P("dst/linkdir")), fs::path(P("outside")));
  EXPECT_EQ(GetFolderTreeSize(P("src")), 3u);  // the linked folder is not part of the tree

  // erasing the target first removes what was there
  Put("dst/stale.txt");
  EXPECT_TRUE(CopyDirectoryTree(P("src"), P("dst"), true));
  EXPECT_FALSE(fs::exists(P("dst/stale.txt")));
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(FileOpsTest, FailedTreeCopyAsksAndIsUndone) {
  Put("src/a.txt", "A");
  Put("src/z.txt", "Z");
  // A pipe cannot be copied. Its name sorts between a.txt and z.txt, so in name order the failure
  // falls in the middle, with something to undo and something still to do.
  mkfifo(P("src/m.pipe").c_str(), 0644);
  box_.Answer(mrNo, "Continue copying the directory?\r\nFrom: " + P("src") + "\r\nTo: " + P("dst"));
  EXPECT_FALSE(CopyDirectoryTree(P("src"), P("dst"), false));
  // No removes what had already been copied, so a refused copy leaves no half-filled target.
  EXPECT_FALSE(fs::exists(P("dst")));
  EXPECT_TRUE(Contains(box_.Errors(), "Cannot open " + P("src/m.pipe")));

  box_.Answer(mrYes, "Continue copying the directory?");
  // Yes skips the entry that failed and goes on. The result is then true although m.pipe is
  // missing from the target, so true does not prove a complete copy.
  EXPECT_TRUE(CopyDirectoryTree(P("src"), P("dst"), false));
  EXPECT_TRUE(fs::exists(P("dst/a.txt")));
  EXPECT_TRUE(fs::exists(P("dst/z.txt")));
}

TEST_F(FileOpsTest, TreeTargetsLongerThan250AreRefused) {
  Put("src/a.txt");
  std::string base = P("t/");
  // Fills the target path up to exactly 250 characters. The temporary root has to be shorter than
  // that, or the subtraction would wrap.
  std::string ok = base + std::string(250 - base.size(), 'x');
  std::string tooLong = ok + "y";
  ASSERT_EQ(ok.size(), 250u);
  EXPECT_FALSE(CopyDirectoryTree(P("src"), tooLong, false));
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Path too long\r\n" + tooLong});
  EXPECT_FALSE(MoveDirectoryTree(P("src"), tooLong));
  EXPECT_TRUE(fs::exists(P("src/a.txt")));
  Dir("t");
  EXPECT_TRUE(CopyDirectoryTree(P("src"), ok, false));
  // The limit applies to the target folder's path: 250 is accepted although a.txt inside it makes
  // a path of 256.
  EXPECT_TRUE(fs::exists(ok + "/a.txt"));
}

TEST_F(FileOpsTest, MoveTreeMovesLinksAsLinks) {
  Put("outside/secret.txt", "outside");
  Put("src/a.txt", "A");
  Put("src/sub/deep/b.txt", "B");
  ReadOnly(P("src/a.txt"));
  fs::create_directory_symlink(P("outside"), P("src/sub/linkdir"));
  Put("dst/old.txt");
  EXPECT_TRUE(MoveDirectoryTree(P("src"), P("dst")));
  EXPECT_FALSE(fs::exists(P("src")));
  EXPECT_FALSE(fs::exists(P("dst/old.txt")));  // the target is erased first
  EXPECT_EQ(Slurp(P("dst/a.txt")), "A");
  EXPECT_EQ(Slurp(P("dst/sub/deep/b.txt")), "B");
  EXPECT_TRUE(fs::is_symlink(P("dst/sub/linkdir")));
  // The link was moved as a link, so clearing away the source must not reach through it into the
  // outside folder.
  EXPECT_EQ(Slurp(P("outside/secret.txt")), "outside");
  EXPECT_TRUE(box_.Errors().empty());
}

TEST_F(FileOpsTest, DeleteTreeRemovesReadOnlyEntriesAndNeverFollowsLinks) {
  Put("outside/secret.txt", "outside");
  Put("tree/a.txt");
  Put("tree/ro/b.txt");
  ReadOnly(P("tree/a.txt"));
  ReadOnly(P("tree/ro/b.txt"));
  // Set after the files are in place. An ordinary user cannot remove entries from a 0555 folder,
  // so the deletion has to make the folder writable as well as deal with the read-only files.
  chmod(P("tree/ro").c_str(), 0555);
  fs::create_directory_symlink(P("outside"), P("tree/linkdir"));
  fs::create_symlink(P("outside/secret.txt"), P("tree/linkfile"));
  EXPECT_TRUE(DeleteDirectoryTree(P("tree"), false));
  EXPECT_FALSE(fs::exists(P("tree")));
  EXPECT_EQ(Slurp(P("outside/secret.txt")), "outside");

  // a link given as the folder itself goes as a link
  fs::create_directory_symlink(P("outside"), P("toplink"));
  EXPECT_TRUE(DeleteDirectoryTree(P("toplink"), false));
  EXPECT_FALSE(fs::exists(P("toplink")));
  EXPECT_EQ(Slurp(P("outside/secret.txt")), "outside");
  EXPECT_TRUE(box_.Shown().empty());
}

TEST_F(FileOpsTest, DeleteTreeRefusalsAndQuestions) {
  EXPECT_FALSE(DeleteDirectoryTree("C:\\", true));
  // Roots are refused with and without confirmation, in the stored and in the native form.
  EXPECT_FALSE(DeleteDirectoryTree("/", false));
  EXPECT_EQ(box_.Errors(), (std::vector<std::string>{"Cannot delete root directory!!!", "Cannot delete root directory!!!"}));
  box_.Clear();
  // A missing folder gives false without a question or an error.
  EXPECT_FALSE(DeleteDirectoryTree(P("missing"), true));
  EXPECT_TRUE(box_.Shown().empty());

  Put("f/a.txt");
  box_.Answer(mrNo, "Erase directory?\r\n   " + P("f"));
  EXPECT_FALSE(DeleteDirectoryTree(P("f"), true));
  EXPECT_TRUE(fs::exists(P("f/a.txt")));

  RepairRunning = true;
  box_.Answer(mrYes, "Erase directory?");
  EXPECT_TRUE(DeleteDirectoryTree(P("f"), true));
  // Global like ExcludedFolders, so it is reset at once; otherwise later deletions would announce
  // themselves too.
  RepairRunning = false;
  EXPECT_EQ(box_.Informations(), std::vector<std::string>{"Warning! Deleting directory\r\n   " + P("f")});
}

class TOpenCollection final : public ICollectionInfo {
 public:
  // The path comes without its extension; the question below shows it with .Kno added.
  explicit TOpenCollection(std::string path) : path_(std::move(path)) {}
  bool CollectionOpen() override { return true; }
  std::string CollectionPath() override { return path_; }

 private:
  std::string path_;
};

TEST_F(FileOpsTest, DeleteTreeAsksWhenItOverlapsTheOpenCollection) {
  Put("coll/info/x.dat");
  TOpenCollection open(P("coll/mycol"));
  // Declared after open, so it is destroyed first and the seam does not outlive the object it
  // points to.
  TSeamGuard<ICollectionInfo> guard(CollectionInfoSeam, &open);
  box_.Answer(mrNo, "Delete directory that overlaps with the current collection?\r\n   \r\n   Collection=" +
                        P("coll/mycol") + ".Kno\r\n   Directory=" + P("coll"));
  // The open collection lies inside the folder to be deleted. Overlap counts in this direction
  // too, not only when the folder lies inside the collection.
  EXPECT_FALSE(DeleteDirectoryTree(P("coll"), true));
  EXPECT_TRUE(fs::exists(P("coll/info/x.dat")));
  // a neighbour whose name only begins like the collection folder is no overlap
  Put("coll2/y.dat");
  box_.Answer(mrYes, "Erase directory?");
  // Only the ordinary question comes up: coll2 begins with the text coll but is a different
  // folder.
  EXPECT_TRUE(DeleteDirectoryTree(P("coll2"), true));
}

TEST_F(FileOpsTest, DeleteIfEmptyRemovesEmptyBranchesOnly) {
  Dir("t/empty1/deeper");
  Dir("t/full/inner");
  Put("t/full/keep.txt");
  // Removing entries while the folder is being read can make the listing skip some. With 300
  // subfolders, any that were skipped would keep wide from being empty.
  for (int i = 0; i < 300; ++i) Dir("t/wide/" + std::to_string(i));
  DeleteIfEmpty(P("t"));
  EXPECT_FALSE(fs::exists(P("t/empty1")));
  EXPECT_FALSE(fs::exists(P("t/wide")));
  // Empty subfolders go even where the folder above stays because of a file in it.
  EXPECT_FALSE(fs::exists(P("t/full/inner")));
  EXPECT_TRUE(fs::exists(P("t/full/keep.txt")));
  EXPECT_TRUE(box_.Shown().empty());

  Dir("gone/a/b");
  DeleteIfEmpty(P("gone"));
  // The folder given goes too, once its branches have been removed from the bottom up.
  EXPECT_FALSE(fs::exists(P("gone")));
}

TEST_F(FileOpsTest, DeletingFilesAndReadOnlyQuestions) {
  Put("m/a.tmp");
  Put("m/b.TMP");
  Put("m/c.txt");
  DeleteFilesByMask(P("m/*.tmp"));
  // Both a.tmp and b.TMP fit the mask, so only c.txt is left.
  EXPECT_EQ(CountFiles(P("m/*.*")), 1);

  std::string ro = Put("ro.txt");
  ReadOnly(ro);
  EXPECT_TRUE(IsFileReadOnly(ro));
  box_.Answer(mrNo, "File is marked as read-only\r\n" + ro + "\r\nDelete anyway?");
  EXPECT_FALSE(MakeFileDeletable(ro));
  EXPECT_TRUE(IsFileReadOnly(ro));
  box_.Answer(mrYes);
  EXPECT_TRUE(MakeFileDeletable(ro));
  EXPECT_FALSE(IsFileReadOnly(ro));
  // A missing file does not stand in the way, so the answer is true without a question.
  EXPECT_TRUE(MakeFileDeletable(P("missing")));
  EXPECT_TRUE(ClearReadOnly(ro));

  // When the state cannot be read, the file counts as read-only and an error is shown, so a caller
  // does not go on to write on a guess.
  EXPECT_TRUE(IsFileReadOnly(P("missing")));
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Cannot verify read-only status of " + P("missing")});
}

// ---------------------------------------------------------------- confirmations

TEST_F(FileOpsTest, ConfirmOverwriteDescribesBothFiles) {
  // There is nothing to overwrite, so the answer is true and no question is asked.
  EXPECT_TRUE(ConfirmOverwrite(P("nothing.txt")));
  std::string f = Put("f.txt", std::string(1234567, 'x'));
  std::string r = Put("r.txt", "abc");
  box_.Answer(mrNo);
  EXPECT_FALSE(ConfirmOverwrite(f, r));
  // Copied rather than referenced, because the list of shown boxes grows with the next question.
  const std::string q = box_.Shown().back().Text;
  EXPECT_EQ(q.rfind("Overwrite file?\r\n\r\n" + f + "\r\nSize: 1,234,567 bytes\r\nDate: ", 0), 0u) << q;
  EXPECT_NE(q.find("\r\n\r\n   with\r\n\r\n" + r + "\r\nSize: 3 bytes\r\nDate: "), std::string::npos) << q;

  std::string kno = Put("col.kno");
  box_.Answer(mrYes);
  EXPECT_TRUE(ConfirmOverwrite(kno));
  const std::string k = box_.Shown().back().Text;
  // For a .kno file the question speaks of learning material, shows the path without its extension
  // and gives no size, since the file is only part of what would be replaced.
  EXPECT_EQ(k.rfind("Overwrite learning material?\r\n\r\n" + P("col") + "\r\nDate: ", 0), 0u) << k;
  EXPECT_EQ(k.find("Size:"), std::string::npos);
}

TEST_F(FileOpsTest, LargeFileDeclined) {
  std::string f = Put("big.htm", std::string(2000, 'x'));
  Put("big_files/img.png", std::string(5000, 'y'));
  box_.Answer(mrNo, "Warning! File size is 2000 bytes\r\nContinue?\r\nFilename: " + f);
  EXPECT_TRUE(LargeFileDeclined(f, 1000));
  // The page has 2000 bytes and its folder 5000, both below 10000, so nothing is asked.
  EXPECT_FALSE(LargeFileDeclined(f, 10000));
  box_.Answer(mrNo, "Warning! Associated HTML files size is 5000 bytes\r\nContinue?\r\nDirectory: " + P("big_files"));
  // The page and its folder are measured separately: at a limit of 3000 the page passes with 2000
  // bytes and the question is about the 5000 in big_files.
  EXPECT_TRUE(LargeFileDeclined(f, 3000));
  box_.Answer(mrYes);
  // True means declined, so a Yes gives false, the opposite of ConfirmOverwrite.
  EXPECT_FALSE(LargeFileDeclined(f, 3000));
}

// ---------------------------------------------------------------- text files

TEST_F(FileOpsTest, ReadOnlyFilesCanBeRead) {
  // The length is given because a plain literal would end at the NUL. The 16 bytes are 5 + 2 for
  // the first line, 5 for the second, 1 for the NUL and 3 for end.
  std::string f = Put("ro.txt", std::string("line1\r\nline2\0end", 16));
  ASSERT_TRUE(Protect(f));
  EXPECT_EQ(ReadFileToString(f), std::string("line1\r\nline2\0end", 16));
  EXPECT_EQ(ReadFileToString(P("missing.txt")), "");
  EXPECT_TRUE(box_.Shown().empty());
}

TEST_F(FileOpsTest, WriteStringReplacesTheWholeFile) {
  std::string f = Put("w.txt", "a much longer old content");
  chmod(f.c_str(), 0640);
  EXPECT_TRUE(WriteStringToTextFile(f, "new"));
  EXPECT_EQ(Slurp(f), "new");  // exactly the bytes, no line break added
  // Replacing the content must not reset the mode to the default for new files.
  EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_TRUE(WriteStringToTextFile(P("fresh.txt"), ""));
  EXPECT_TRUE(fs::exists(P("fresh.txt")));
  for (const auto& e : fs::directory_iterator(root_)) EXPECT_NE(e.path().filename().string()[0], '.');

  ReadOnly(f);
  // The mode alone has to decide: a superuser's write would succeed on this file, and replacing it
  // by a rename needs rights on the folder only.
  EXPECT_FALSE(WriteStringToTextFile(f, "must not land"));
  EXPECT_EQ(Slurp(f), "new");
  EXPECT_TRUE(Contains(box_.Errors(), "Error writing to file:\r\n" + f));
  box_.Clear();
  EXPECT_FALSE(WriteStringToTextFile("", "t"));
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"WriteStringToTextFile error\r\nFile=\r\nText=t"});
}

TEST_F(FileOpsTest, LinkFilesTokensAndIndentedLines) {
  std::string lnk = Put("slot.LNK", "/media/x/file.jpg\r\nsecond line\r\n");
  EXPECT_EQ(ResolveLinkFile(lnk), "/media/x/file.jpg");
  EXPECT_EQ(ResolveLinkFile(Put("plain.txt", "x")), "");
  DebugMode = true;
  // A missing link file gives an empty result, and with DebugMode set it is reported too.
  EXPECT_EQ(ResolveLinkFile(P("gone.lnk")), "");
  DebugMode = false;
  EXPECT_TRUE(Contains(box_.Errors(), "Link file missing\r\n" + P("gone.lnk")));
  // A first line that cannot be a path names nothing, with a message: one
  // with a NUL byte would name the file before it, and a longer one than a
  // path can be is not read to its end.
  box_.Clear();
  using namespace std::string_literals;
  // The limit counts the path without its line ending: exactly LinkLineLimit characters pass with
  // LF, CRLF or no ending, and one more fails. Several carriage returns before the line feed are
  // dropped together.
  const struct {
    std::string Bytes, Target;
  } links[] = {{"/a/b.png\r\r\n", "/a/b.png"},
               {"/a/b.png", "/a/b.png"},
               {std::string(LinkLineLimit, 'p') + "\n", std::string(LinkLineLimit, 'p')},
               {"/etc/hostname\0/a.png\r\n"s, ""},
               {std::string(LinkLineLimit + 1, 'p'), ""},
               {std::string(LinkLineLimit, 'p') + "\r\n", std::string(LinkLineLimit, 'p')},
               {std::string(LinkLineLimit + 1, 'p') + "\n", ""},
               {std::string(1 << 20, 'p') + "\n", ""}};
  for (const auto& l : links) {
    const std::string file = Put("member.lnk", l.Bytes);
    EXPECT_EQ(ResolveLinkFile(file), l.Target) << l.Bytes.size();
    // The error has to appear exactly when the target is empty; a resolved link shows none.
    EXPECT_EQ(Contains(box_.Errors(), "Cannot locate linked path from " + file), l.Target.empty());
    box_.Clear();
  }

  box_.Clear();
  EXPECT_FALSE(IsWrongToken("begin", "BEGIN"));
  // The token found comes first, the expected one second, and true means that they differ. Letter
  // case is ignored.
  EXPECT_TRUE(IsWrongToken("End", "Begin"));
  EXPECT_EQ(box_.Errors(),
            std::vector<std::string>{"Wrong token found in the parsed text file\r\n   Expected=Begin\r\n   Found=End"});

  std::ostringstream out;
  WriteIndentedLines(out, {"Begin A", "x", "Begin B", "y", "End B", "End A", "z"});
  // A line starting with Begin indents what follows by two spaces, and one starting with End steps
  // back before it is written, so the pair lines up.
  EXPECT_EQ(out.str(), "Begin A\r\n  x\r\n  Begin B\r\n    y\r\n  End B\r\nEnd A\r\nz\r\n");
}

TEST_F(FileOpsTest, CopyHtmlPageWithItsFolder) {
  std::string page = Put("web/page.htm", "<img src=\"page_files/a.png\"><img src=\"PAGE_FILES/b.png\">");
  Put("web/page_files/a.png", "png");
  Put("copy_files/old.png");
  EXPECT_TRUE(CopyHtmlFileWithFolder(page, P("copy.htm")));
  // References to the page's folder are rewritten to the copy's folder, found in any letter case,
  // as PAGE_FILES shows.
  EXPECT_EQ(Slurp(P("copy.htm")), "<img src=\"copy_files/a.png\"><img src=\"copy_files/b.png\">");
  EXPECT_EQ(Slurp(P("copy_files/a.png")), "png");
  // An existing folder of the target page is cleared first, so that files of an earlier page do
  // not mix with the new ones.
  EXPECT_FALSE(fs::exists(P("copy_files/old.png")));
  EXPECT_EQ(Slurp(page), "<img src=\"page_files/a.png\"><img src=\"PAGE_FILES/b.png\">");
}

TEST_F(FileOpsTest, HtmlFileTextIsUtf8AndCutAtTheLimit) {
  // Windows-1252 bytes and entities both come out as UTF-8.
  EXPECT_EQ(ReadHtmlFileText(Put("a.htm", "<p>caf\xE9 &amp; &#8364;<br>end")), "caf\xC3\xA9 & \xE2\x82\xAC\r\nend");
  // The wait cursor shown during the conversion has to be gone again when the text is returned.
  EXPECT_FALSE(WaitCursorShown());
  EXPECT_EQ(ReadHtmlFileText(P("missing.htm")), "");
  EXPECT_TRUE(box_.Texts().empty());

  // Only the first HtmlTextLimit characters count.
  std::string big(HtmlTextLimit - 1, 'a');
  // The b lands on the last place within the limit and the c is the first character beyond it.
  EXPECT_EQ(ReadHtmlFileText(Put("big.htm", big + "bc")), big + "b");
  // A cut through a UTF-8 character drops that character and keeps the rest
  // read as UTF-8, not as ANSI.
  std::string utf8 = "\xC3\xA9" + std::string(HtmlTextLimit - 3, 'a');
  // The two bytes of the first letter and the filler make HtmlTextLimit - 1 bytes, so the limit
  // falls after the first of the three bytes of the last character.
  EXPECT_EQ(ReadHtmlFileText(Put("u.htm", utf8 + "\xE2\x82\xAC")), utf8);
}

TEST_F(FileOpsTest, RtfFileText) {
  EXPECT_EQ(ReadRtfFileText(Put("a.rtf", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\b caf\'e9\b0\par next})")),
            "caf\xC3\xA9\r\nnext");
  // A file that is not RTF is shown as plain text.
  EXPECT_EQ(ReadRtfFileText(Put("b.rtf", "one\ntwo\r\nthr\xE9\re")), "one\r\ntwo\r\nthr\xC3\xA9\r\ne");
  EXPECT_EQ(ReadRtfFileText(P("missing.rtf")), "");
}

TEST_F(FileOpsTest, OleObjectFileIsTheDocumentsCopy) {
  for (const char* name : {"obj.OLE", "obj2.ole", "doc.odt"}) {
    std::string source = Put(name, std::string("bytes of ") + name);
    std::string target = P(std::string("out_") + name + ".ole");
    EXPECT_TRUE(ConvertToOleFile(source, target)) << name;
    // The bytes are taken over unchanged, whatever the extension of the source.
    EXPECT_EQ(Slurp(target), std::string("bytes of ") + name);
  }
  EXPECT_TRUE(box_.Texts().empty());

  // A missing document cannot become an object, and the target stays.
  std::string target = Put("kept.ole", "old");
  EXPECT_FALSE(ConvertToOleFile(P("gone.doc"), target));
  // The message joins the failed conversion with the reason the source could not be opened. Below,
  // where the target cannot be created, only the copy's own message appears.
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Cannot convert document to OLE object:\r\n" + P("gone.doc") +
                                                    "\r\nCannot open " + P("gone.doc")});
  EXPECT_EQ(Slurp(target), "old");
  // A failed copy reports through the copy.
  box_.Clear();
  EXPECT_FALSE(ConvertToOleFile(Put("d.doc"), P("no/folder/d.ole")));
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Cannot create " + P("no/folder/d.ole")});
}

// ---------------------------------------------------------------- locks and programs

TEST_F(FileOpsTest, LockedFilesAreExclusive) {
  std::string f = Put("col.kno");
  int h = OpenFileLocked(f);
  ASSERT_GE(h, 0);
  // flock belongs to the open file description, not to the process, so a second open conflicts
  // even within the same program.
  EXPECT_EQ(OpenFileLocked(f), -1);
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"File access denied\r\n" + f});
  CloseLockedFile(h);
  // Closing -1 has to be harmless, so callers can pass on the result of a failed open.
  CloseLockedFile(-1);
  int again = OpenFileLocked(f);
  EXPECT_GE(again, 0);
  CloseLockedFile(again);
}

TEST_F(FileOpsTest, ProgramsGetTheirArgumentsAsGiven) {
  // Each argument arrives whole: no shell splits or expands it.
  EXPECT_EQ(RunProgramAndWait("/usr/bin/test", {"a b; touch " + P("pwned"), "=", "a b; touch " + P("pwned")}), 0);
  // The file would exist if a shell had read the argument, because the part after the semicolon
  // would have run as a command.
  EXPECT_FALSE(fs::exists(P("pwned")));
  // The program's own exit code comes back unchanged, while -1 below stands for a program that
  // could not be started.
  EXPECT_EQ(RunProgramAndWait("/bin/sh", {"-c", "exit 7"}), 7);
  EXPECT_EQ(RunProgramAndWait(P("no-such-program"), {}), -1);
}

TEST_F(FileOpsTest, ShellVerbsFallBackToOpen) {
  testing::TRecordingDesktop shell;
  shell.Codes["Edit"] = SE_ERR_NOASSOC;
  EXPECT_EQ(ShellEditFile("doc.rtf"), 42);
  // Edit is tried first. Only the code for a missing association leads on to Open, whose result is
  // then the one returned.
  EXPECT_EQ(shell.Calls, (std::vector<std::string>{"Edit:doc.rtf", "Open:doc.rtf"}));
  shell.Codes["Open"] = SE_ERR_FNF;
  EXPECT_EQ(ShellOpenFile("gone.rtf"), SE_ERR_FNF);
  EXPECT_EQ(box_.Errors().size(), 1u);
  EXPECT_NE(box_.Errors()[0].find("gone.rtf"), std::string::npos);
  // A text no editor took never goes on to "Open": a page would land in the
  // browser. A missing program is no fault: the user is told what to install.
  shell.Calls.clear();
  shell.Codes["Edit"] = SE_ERR_ASSOCINCOMPLETE;
  EXPECT_EQ(ShellEditFile("page.htm"), SE_ERR_ASSOCINCOMPLETE);
  EXPECT_EQ(shell.Calls, std::vector<std::string>{"Edit:page.htm"});
  EXPECT_EQ(box_.Errors().size(), 1u);
  EXPECT_EQ(box_.Informations(),
            std::vector<std::string>{
                "No text editor on this computer edits the file\r\npage.htm\r\nInstall a text editor, then try again."});
  shell.Codes["Open"] = SE_ERR_NOASSOC;
  const std::string scan = P("scan.tif");
  // The file has to exist: for a missing one the same desktop code is reported as an error, as the
  // last step shows.
  std::ofstream(scan) << "II*";
  EXPECT_EQ(ShellOpenFile(scan), SE_ERR_NOASSOC);
  EXPECT_EQ(box_.Errors().size(), 1u);
  EXPECT_EQ(box_.Informations().back(), "No program on this computer opens the file\r\n" + scan +
                                            "\r\nInstall a program for files of its kind, then try again.");
  // A file that is not there is a fault, whatever the desktop says.
  EXPECT_EQ(ShellOpenFile(P("gone.tif")), SE_ERR_NOASSOC);
  ASSERT_EQ(box_.Errors().size(), 2u);
  EXPECT_EQ(box_.Errors()[1], "File not found: " + P("gone.tif"));
}

// A file that finished work wrote and no program opens: an information box
// says where it is, its link the folder. A file the desktop refuses for
// another reason stays a fault; an address nothing opens says what to
// install.
TEST_F(FileOpsTest, AFinishedFileNoProgramOpensIsShownWithItsFolder) {
  testing::TRecordingDesktop shell;
  const std::string file = P("out") + "/report.txt";
  shell.FileCodes[file] = SE_ERR_NOASSOC;
  ShowFinishedFile(file);
  // One attempt to open the file is made; after it fails, the box is shown instead of a second
  // try.
  EXPECT_EQ(shell.Calls, std::vector<std::string>{"Open:" + file});
  EXPECT_TRUE(box_.Errors().empty());
  ASSERT_EQ(box_.Shown().size(), 1u);
  EXPECT_EQ(box_.Shown()[0].Kind, TMsgKind::InformationLink);
  // The link leads to the folder holding the file, since the file itself is what no program opens.
  EXPECT_EQ(box_.Shown()[0].Url, P("out"));
  EXPECT_EQ(box_.Shown()[0].Text.rfind("The file\r\n" + file + "\r\nis ready, but no program", 0), 0u);

  shell.FileCodes[file] = SE_ERR_ACCESSDENIED;
  ShowFinishedFile(file);
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{"Access denied: " + file});

  shell.Codes["Open"] = SE_ERR_NOASSOC;
  EXPECT_EQ(ShellOpenFile("https://example.org/help/guide.htm"), SE_ERR_NOASSOC);
  EXPECT_EQ(box_.Errors().size(), 1u);
  // Three boxes in order: the link for the finished file, the error about denied access, and the
  // advice for the web address. The error count staying at one shows that the last is no fault.
  ASSERT_EQ(box_.Shown().size(), 3u);
  EXPECT_EQ(box_.Shown()[2].Kind, TMsgKind::Information);
  EXPECT_NE(box_.Shown()[2].Text.find("https://example.org/help/guide.htm\r\nInstall a web browser"),
            std::string::npos);
}

TEST(MessagePaths, StoredSeparatorsReadAsTheSystemsOwn) {
  EXPECT_EQ(PathForMessage("info\\contents.dat"), "info/contents.dat");
  EXPECT_EQ(FolderForMessage("C:\\kv\\info\\elinfo.dat"), "C:/kv/info");
  // A file directly in the root keeps the root as its folder, while a bare name has no folder and
  // gives an empty text.
  EXPECT_EQ(FolderForMessage("/report.txt"), "/");
  EXPECT_EQ(FolderForMessage("report.txt"), "");
}

// ---------------------------------------------------------------- desktop registration

class TDataHome {
 public:
  // Points XDG_DATA_HOME to a test folder for the object's lifetime, so registrations do not land
  // in the user's own data. The old value is copied before setenv, which may invalidate the
  // pointer from getenv.
  explicit TDataHome(const std::string& path) {
    const char* old = getenv("XDG_DATA_HOME");
    if (old) old_ = old;
    had_ = old != nullptr;
    setenv("XDG_DATA_HOME", path.c_str(), 1);
  }
  ~TDataHome() {
    // had_ tells a variable that was unset from one that was set but empty, and the destructor
    // restores exactly that state.
    if (had_) setenv("XDG_DATA_HOME", old_.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
  }

 private:
  std::string old_;
  bool had_ = false;
};

TEST_F(FileOpsTest, FileTypeIsRegisteredPerUser) {
  // Has to come before the first registration, which otherwise would change the real desktop
  // entries.
  TDataHome home(P("share"));
  std::string self = ProgramFilePath();
  ASSERT_FALSE(self.empty());
  RegisterCollectionFileType();
  std::string desktop = Slurp(P("share/applications/kelvandor.desktop"));
  // The program path is quoted so that a path with spaces stays one word; %f stands for the file
  // being opened.
  EXPECT_NE(desktop.find("Exec=\"" + self + "\" %f\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("MimeType=application/x-kelvandor-collection;"), std::string::npos);
  std::string mime = Slurp(P("share/mime/packages/kelvandor.xml"));
  EXPECT_NE(mime.find("<glob pattern=\"*.kno\" case-sensitive=\"false\"/>"), std::string::npos) << mime;
  // The sleep chart beside it: the same program with its option; its file
  // type comes only once the chart has run on its own.
  const std::string sleepChart = Slurp(P("share/applications/kelvandor-sleep-chart.desktop"));
  EXPECT_NE(sleepChart.find("Name=Kelvandor Sleep Chart\n"), std::string::npos) << sleepChart;
  EXPECT_NE(sleepChart.find("Exec=\"" + self + "\" --sleep-chart %f\n"), std::string::npos) << sleepChart;
  EXPECT_NE(sleepChart.find("MimeType=application/x-kelvandor-sleep-log;"), std::string::npos) << sleepChart;
  EXPECT_FALSE(fs::exists(P("share/mime/packages/kelvandor-sleep-log.xml")));
  RegisterTimelineFileType();
  mime = Slurp(P("share/mime/packages/kelvandor-sleep-log.xml"));
  EXPECT_NE(mime.find("<mime-type type=\"application/x-kelvandor-sleep-log\">"), std::string::npos) << mime;
  EXPECT_NE(mime.find("<glob pattern=\"*.tim\" case-sensitive=\"false\"/>"), std::string::npos) << mime;
  // Registering the log type adds its own description and leaves the existing desktop entry as it
  // was.
  EXPECT_EQ(Slurp(P("share/applications/kelvandor-sleep-chart.desktop")), sleepChart);

  // registered again by this program: nothing asked
  RegisterCollectionFileType();
  EXPECT_TRUE(box_.Shown().empty());

  // another program that still exists is replaced only on Yes; nothing is renamed
  std::string other = Put("other/kelvandor", "#!/bin/sh\n");
  std::string withOther = desktop;
  withOther.replace(withOther.find(self), self.size(), other);
  WriteStringToTextFile(P("share/applications/kelvandor.desktop"), withOther);
  box_.Answer(mrNo, "Do you want to change your default Kelvandor?\r\n   From: " + other + "\r\n   To: " + self +
                        "\r\n   Version: ");
  RegisterCollectionFileType();
  EXPECT_NE(Slurp(P("share/applications/kelvandor.desktop")).find(other), std::string::npos);
  // Only the main entry was edited above, so No also makes the chart's entry follow the program
  // that was kept, and the two do not point to different programs.
  EXPECT_NE(Slurp(P("share/applications/kelvandor-sleep-chart.desktop")).find(other), std::string::npos);
  box_.Answer(mrYes);
  RegisterCollectionFileType();
  EXPECT_NE(Slurp(P("share/applications/kelvandor.desktop")).find(self), std::string::npos);
  EXPECT_TRUE(fs::exists(other));
}

// True means that the association may be taken over. With none registered, or one whose program is
// gone, that needs no question; the running program itself gives false because there is nothing to
// change.
TEST_F(FileOpsTest, ConfirmAssociationChangeCases) {
  EXPECT_TRUE(ConfirmAssociationChange(""));
  EXPECT_FALSE(ConfirmAssociationChange(ProgramFilePath()));
  EXPECT_TRUE(ConfirmAssociationChange(P("vanished/kelvandor")));
  EXPECT_TRUE(box_.Shown().empty());
}

TEST_F(FileOpsTest, FontsInstallForThisUser) {
  TDataHome home(P("share"));
  std::string font = Put("fonts/Phonetic.ttf", "not really a font");
  InstallFontFile(font);
  EXPECT_EQ(Slurp(P("share/fonts/Phonetic.ttf")), "not really a font");
  EXPECT_TRUE(box_.Errors().empty());
  // The second installation finds the file from the first in place and says so, instead of passing
  // silently.
  InstallFontFile(font);
  EXPECT_EQ(box_.Errors(), std::vector<std::string>{
                               "Font file already exists. If necessary, use:\r\nControl Panel : Fonts : File : Install New Font"});
}

}  // namespace
}  // namespace kv
