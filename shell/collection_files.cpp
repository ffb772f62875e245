/*
 * Carries out the whole-collection commands on a .Kno file and the folder of the same base name.
 * TCollectionFiles asks its questions while the collection is open, keeps the paths it needs,
 * closes the collection, lets CopyCollectionFiles or MoveCollectionFiles handle the files, then
 * reopens the source or the target through Reopen. The helpers at the top decide which paths are
 * acceptable before anything is written. Garbage, Properties and ViewAsHtml work on the open
 * collection and never close it. The recent list is adjusted around closing and reopening, so the
 * order of those calls decides what ends up on top.
 */
#include "shell/collection_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include <sys/stat.h>

#include "collection/collection_version.h"
#include "collection/database.h"
#include "foundation/choice_dialogs.h"
#include "foundation/clock.h"
#include "foundation/conversions.h"
#include "foundation/cursor.h"
#include "foundation/desktop_integration.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/file_copy.h"
#include "foundation/file_ops.h"
#include "foundation/file_selection.h"
#include "foundation/program_build.h"
#include "foundation/queue.h"
#include "foundation/shell_open.h"
#include "foundation/shell_services.h"
#include "foundation/system_info.h"
#include "foundation/text_utils.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "shell/collection_commands.h"
#include "shell/program_settings.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr int BackupFolderIndex = 10;  // LastFolders: Backup

// Turns a chosen file name into the base path shared by the .Kno file and the folder. Only a final
// .kno goes, in any letter case: "/c/Home.KNO" gives "/c/Home", while "/c/Home 1.2" stays whole
// because ".2" is no such extension.
std::string StripKno(const std::string& path) {
  fs::path p(path);
  if (SameTextAscii(p.extension().string(), ".kno")) p.replace_extension();
  return p.string();
}

// One path inside the other (or equal), compared as the disk resolves them.
bool Nested(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // weakly_canonical resolves links in the part that exists and accepts a tail that does not, so a
  // target still to be made can be compared. On an error it yields an empty path, which counts as
  // nested below and so leads to a refusal.
  const fs::path x = fs::weakly_canonical(a, ec), y = fs::weakly_canonical(b, ec);
  // Compares whole path components, not characters. "/c/Home" and "/c/Home/inner" agree until the
  // first runs out, so they nest; "/c/Home" and "/c/Home2" differ at the last component, so they
  // do not, although one string begins with the other.
  auto [ix, iy] = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
  return ix == x.end() || iy == y.end();
}

// Where a copy or move may write: a folder that does not exist yet, or one
// that is empty or holds a collection; never a link, never inside the
// source. cannot: the first line of the refusal.
bool MayWriteCollectionFolder(const std::string& source, const std::string& target,
                              const std::string& cannot = "Cannot copy collection") {
  std::error_code ec;
  const fs::path t(target);
  // A relative target would depend on the working folder of the process, so it is refused before
  // the other checks look at the disk.
  if (!t.is_absolute()) {
    ShowError(cannot + "\r\nThe target is not a full path:\r\n" + target);
    return false;
  }
  if (Nested(source, target)) {
    ShowError(cannot + "\r\nThe target lies inside the collection or holds it:\r\n" + target);
    return false;
  }
  // The link test stands apart because exists follows links: a link whose destination is missing
  // would pass as a folder that does not exist yet.
  if (fs::is_symlink(t, ec) || (fs::exists(t, ec) && !IsCollectionFolder(target))) {
    ShowError(cannot + "\r\nThe target folder is not a collection folder:\r\n" + target);
    return false;
  }
  return true;
}

// The file system that holds path, or the nearest folder above it that exists.
dev_t DeviceOf(fs::path path) {
  struct stat st {};
  // Climbs until stat succeeds. If "/c/New" does not exist yet, the answer is the device of "/c",
  // where the folder would be created. The climb ends with 0 when only the root or nothing is
  // left.
  while (::stat(path.c_str(), &st) != 0) {
    if (!path.has_relative_path()) return 0;
    path = path.parent_path();
  }
  return st.st_dev;
}

// The .kno file of a base path, found whatever its case; the new name when
// there is none.
std::string KnoOf(const std::string& base) {
  std::error_code ec;
  // The extension is appended to the base, not swapped in, so a base such as "/c/Home 1.2" keeps
  // its ".2". The first spelling that leads to an existing file wins.
  for (const char* ext : {".Kno", ".kno", ".KNO"}) {
    const fs::path p = ResolveCaseInsensitive(base + ext);
    if (fs::exists(p, ec)) return p.string();
  }
  return base + ".Kno";
}

// The stored backup folder when it names an existing folder by a full path;
// else the default beside the collection. An empty or relative value (a
// hand-edited or foreign settings file) would otherwise resolve against the
// working folder of whoever started the program.
std::string BackupLocation(const std::string& stored, const std::string& collectionPath) {
  const fs::path native = FindExistingPath(stored);
  std::error_code ec;
  if (!stored.empty() && native.is_absolute() && fs::is_directory(native, ec)) return native.string();
  // The closing slash is for display; QuickBackup trims it before it stores the location or joins
  // the name to it.
  return (fs::path(collectionPath).parent_path() / "backup").string() + "/";
}

uint64_t CollectionSizeAt(const std::string& kno, const std::string& base) {
  std::error_code ec;
  const auto knoSize = fs::file_size(kno, ec);
  // On failure file_size returns the largest possible value, which would wrap the sum; the error
  // code turns that into 0, so an unreadable .Kno file just adds nothing.
  return (ec ? 0 : knoSize) + GetFolderTreeSize(base);
}

}  // namespace

// IsBackupOf recognises exactly this shape: the name, a space and the stamp in parentheses. A
// change to the format here needs the same change to the pattern there.
std::string BackupName(const std::string& collectionName, double now) {
  return collectionName + " " + FormatDateTime("(yyyy-mm-dd hh-nn-ss)", now);
}

// Checks the shape of the name only and never looks at the disk. The folder part is dropped first,
// so a backup is recognised wherever it was moved.
bool IsBackupOf(const std::string& path, const std::string& collectionName) {
  const std::string name = fs::path(StripKno(path)).filename().string();
  // The stamp as BackupName writes it, digits where the date has them.
  constexpr std::string_view stamp = " (0000-00-00 00-00-00)";
  // The length comes first and must match exactly: for "Home" that is 4 + 22 = 26 characters. This
  // keeps the indexing below within the string and rejects "Home 2" with a stamp when the
  // collection is "Home".
  if (collectionName.empty() || name.size() != collectionName.size() + stamp.size() ||
      !SameTextAscii(name.substr(0, collectionName.size()), collectionName))
    return false;
  for (size_t i = 0; i < stamp.size(); ++i) {
    const char c = name[collectionName.size() + i];
    // A 0 in the pattern accepts any digit and every other character must match itself, so a month
    // of 99 would pass. The cast is needed because isdigit is undefined for negative char values.
    if (stamp[i] == '0' ? !std::isdigit(static_cast<unsigned char>(c)) : c != stamp[i]) return false;
  }
  return true;
}

// The refusals for a bad target or too little space come before the first write or deletion, so
// they leave both places as they were. Callers close the collection first and open it again
// afterwards, whatever the result.
bool CopyCollectionFiles(const std::string& sourceKno, const std::string& target, bool move, bool eraseTarget,
                         const std::vector<std::string>& excluded) {
  const std::string source = StripKno(sourceKno);
  TWaitCursor hourglass;
  // Asks for 30 percent more than the source occupies: 100 MB needs 130 MB free. The excluded
  // folders are counted too, so a copy that skips large folders still asks for the full amount.
  const auto needed = static_cast<uint64_t>(std::llround(CollectionSizeAt(sourceKno, source) * 1.3));
  if (!MayWriteCollectionFolder(source, target)) return false;
  // The target itself may not exist yet, so the space is checked at the folder above it.
  if (!CheckDiskSpace(fs::path(target).parent_path().string(), needed)) return false;
  if (!MakeDirectoryPath(target)) {
    ShowError("Cannot copy collection\r\n" + target);
    return false;
  }
  const std::string targetKno = KnoOf(target);
  DeleteFileQuiet(targetKno);
  const std::string newKno = target + ".Kno";
  if (!CopyFileChecked(sourceKno, newKno)) {
    ShowError("Error copying " + source);
    return false;
  }
  // No other program changes the collection while its folder is copied.
  const int lock = OpenFileLocked(sourceKno);
  // ExcludedFolders is state outside this function, not an argument of the tree copy. It takes
  // full paths, so "temp" becomes "/c/Home/temp", and it is reset right after the copy so that the
  // list does not linger for a later one.
  ExcludedFolders = std::vector<std::string>();
  for (const std::string& e : excluded) ExcludedFolders->push_back((fs::path(source) / e).string());
  const bool copied = CopyDirectoryTree(source, target, eraseTarget);
  ExcludedFolders.reset();
  CloseLockedFile(lock);
  if (!copied) {
    // Without its .Kno file the partly filled folder does not look like a finished collection.
    DeleteFileQuiet(newKno);
    return false;
  }
  // The source .Kno goes only after its folder is gone. If the folder's deletion fails or is
  // declined, the .Kno stays with it, and the result is still true because the copy itself is
  // whole.
  if (move && DeleteDirectoryTree(source, true)) DeleteFileQuiet(sourceKno);
  return true;
}

TMoveResult MoveCollectionFiles(const std::string& sourceKno, const std::string& target) {
  const std::string source = StripKno(sourceKno);
  TWaitCursor hourglass;
  if (!MakeDirectoryPath(target)) {
    ShowError("Cannot move collection\r\n" + target);
    return TMoveResult::Unchanged;
  }
  const std::string newKno = target + ".Kno";
  DeleteFileQuiet(KnoOf(target));
  if (!CopyFileChecked(sourceKno, newKno)) {
    ShowError("Error moving " + source);
    return TMoveResult::Unchanged;
  }
  // From here files may lie in both places. The early return skips the deletions below, so the old
  // .Kno file is still there for a restore by hand.
  if (!MoveDirectoryTree(source, target)) return TMoveResult::Damaged;
  if (FolderExists(source)) DeleteDirectoryTree(source, true);
  DeleteFileQuiet(sourceKno);
  return TMoveResult::Moved;
}

TCollectionFiles::TCollectionFiles(TDatabase& db, TProgramIni& program, TCollectionCommands& collections)
    : db_(db), program_(program), collections_(collections) {}

// The guard must live until OpenCollection returns, since it is what spares the user the password.
// KnoOf finds the file under whichever spelling of the extension it has.
void TCollectionFiles::Reopen(const std::string& base) {
  TSkipPasswordOnce skip(base);
  std::string path = KnoOf(base);
  collections_.OpenCollection(path, true);
}

void TCollectionFiles::CopyOrMoveCollection(bool semi, bool move) {
  if (!db_.CollectionOpen) return;
  const std::string above = fs::path(db_.CollectionPath).parent_path().string();
  const std::string chosen = collections_.AskCollectionFileName(above, db_.CollectionName + " (copy)", false);
  if (chosen.empty()) return;
  const std::string target = StripKno(chosen);
  std::error_code ec;
  const std::string elements = (fs::path(target) / "elements").string();
  if (semi && fs::exists(chosen, ec) && FolderExists(elements) && IsCollectionFolder(target) &&
      AskYesNo("Do you want to retain original ELEMENTS after Semi-Copy?\r\n   " + elements) == mrNo)
    DeleteDirectoryTree(elements, false);
  const std::string& secondaryNow = db_.Settings.SecondaryStoragePath;
  // A secondary path equal to the collection's own folder means there is no separate storage. It
  // becomes an empty string, because the old path written into the copy would point back at the
  // source.
  std::string secondary = secondaryNow != db_.CollectionPath ? secondaryNow : "";
  if (semi) {
    switch (AskYesNoCancel("Do you want to retain secondary storage at\r\n" + secondary)) {
      case mrYes: break;
      case mrNo: secondary.clear(); break;
      default: return;
    }
  }
  std::vector<std::string> excluded;
  if (semi) excluded = {"elements", "subsets", "reports", "temp", "files", "recover"};
  // Both paths are copied while the collection is open; they are needed after CloseCollection, for
  // the file work and for opening the source again.
  const std::string source = db_.CollectionPath;
  const std::string sourceKno = db_.KnoPath();
  collections_.CloseCollection();
  // A semi-copy passes false for eraseTarget, so an elements folder the user chose to keep at the
  // target survives. A full copy passes true.
  const bool copied = CopyCollectionFiles(sourceKno, target, move, !semi, excluded);
  if (copied) {
    try {
      TIniFile ini((fs::path(target) / "collection.ini").string());
      ini.WriteString("Storage", "Secondary", secondary);
    } catch (const std::exception& e) {
      // Failing to write collection.ini is reported but does not undo the copy, and a move still
      // goes on to open the target.
      ShowExceptionError("Cannot write the settings of " + target, e);
    }
  } else {
    RemoveFirstFromPickList(program_.Ini(), program_.ReadOnly());
  }
  // A failed move keeps the old collection, which opens again.
  if (move && copied) {
    Reopen(target);
    // Closing put the old location on top of the list; it is gone.
    RemoveFirstFromPickList(program_.Ini(), program_.ReadOnly());
    return;
  }
  Reopen(source);
  // Added after the source has been reopened, so that the copy is the top entry of the recent
  // list.
  if (copied) AddToPickList(program_.Ini(), program_.ReadOnly(), target);
}

TBackupResult TCollectionFiles::QuickBackup() {
  if (!db_.CollectionOpen) return TBackupResult::Cancelled;
  // A reference into the settings, so the assignment further down changes them directly. That
  // happens before CloseCollection, and the chosen folder is still there once the collection is
  // open again.
  std::string& stored = db_.Settings.LastFolders[BackupFolderIndex];
  std::string location = BackupLocation(stored, db_.CollectionPath);
  // Taken once, before the loop, so the name shown in the question is the name used, however long
  // the dialog stays open.
  const std::string name = BackupName(db_.CollectionName, Now());
  for (;;) {
    const std::string answer = SelectChoice(
        "Do you want to back up the collection?\r\nCollection: " + db_.CollectionPath + "\r\n\r\n" +
            "Location: " + location + "\r\n" + "Name: " + name,
        {"B", "C", "D"}, {"&Backup at the above location", "&Change the location", "&Do not backup"});
    if (answer == "B") break;
    if (answer == "D") return TBackupResult::Declined;
    // Any answer other than the three keys, such as a closed dialog, counts as cancelled, which
    // callers can tell from the explicit refusal above.
    if (answer != "C") return TBackupResult::Cancelled;
    std::string folder;
    if (!FileDialogsSeam->SelectDirectory(location, folder) || folder.empty()) return TBackupResult::Cancelled;
    // A relative answer is taken beside the collection, never in the working folder.
    location = (fs::path(db_.CollectionPath).parent_path() / NativePath(folder)).string();
  }
  while (location.size() > 1 && (location.back() == '/' || location.back() == '\\')) location.pop_back();
  // The trimming above turns "/c/backup/" into "/c/backup" and leaves a bare "/" alone. The
  // location is remembered even if the backup then fails.
  stored = location;
  const std::string target = (fs::path(location) / name).string();
  const std::string source = db_.CollectionPath;
  const std::string sourceKno = db_.KnoPath();
  collections_.CloseCollection();
  // Unlike a semi-copy, a backup keeps elements and reports; it skips only the folders named here.
  const bool copied = CopyCollectionFiles(sourceKno, target, false, false,
                                          {"subset", "html", "temp", "files", "subsets", "recover"});
  Reopen(source);
  if (!copied) return TBackupResult::Failed;
  AddToPickList(program_.Ini(), program_.ReadOnly(), target);
  // Set only on success, so LastBackup keeps naming the previous good copy after a failed or
  // declined attempt.
  lastBackup_ = target;
  return TBackupResult::Made;
}

// The checks and both questions come before CloseCollection, so a refusal or a No leaves the
// collection open and untouched.
void TCollectionFiles::RenameCollection() {
  if (!db_.CollectionOpen) return;
  const std::string source = db_.CollectionPath;
  const std::string above = fs::path(source).parent_path().string();
  const std::string chosen = collections_.AskCollectionFileName(above, db_.CollectionName, true);
  if (chosen.empty()) return;
  const std::string target = StripKno(chosen);
  // Within one file system a rename only renames; across two it would be a
  // long copy that a break leaves split.
  if (DeviceOf(target) != DeviceOf(source)) {
    ShowInformation("Cannot rename between drives");
    return;
  }
  std::error_code ec;
  // Must come before MayWriteCollectionFolder: equal paths count as nested there, and the user
  // would get an error where nothing needs doing.
  if (fs::weakly_canonical(target, ec) == fs::weakly_canonical(source, ec)) {
    ShowInformation("No change");
    return;
  }
  if (!MayWriteCollectionFolder(source, target, "Cannot rename collection")) return;
  // Both questions default to No, and the second is asked only after a Yes to the first.
  if (AskYesNoCancelDefaultNo("Do you want to rename your collection?\r\nOld name: " + source + "\r\n" +
                              "New name: " + target + "\r\n\r\n" +
                              "Warning! Never use rename on precious data or unreliable media!") != mrYes ||
      AskYesNoCancelDefaultNo("Are you sure?\r\n\r\nAborted rename may damage your collection!") != mrYes)
    return;
  const std::string sourceKno = db_.KnoPath();
  collections_.CloseCollection();
  // The old place leaves the recent list that closing put it on.
  RemoveFirstFromPickList(program_.Ini(), program_.ReadOnly());
  switch (MoveCollectionFiles(sourceKno, target)) {
    case TMoveResult::Moved: Reopen(target); return;
    // Nothing moved: the collection is still where it was.
    case TMoveResult::Unchanged: Reopen(source); return;
    // Nothing is reopened here: the files may be split, and opening either place would work on
    // half a collection.
    case TMoveResult::Damaged:
      ShowError(
          "Fatal error occurred when moving files\r\nPlease copy ALL moved files manually back to the original "
          "location\r\nKelvandor will close now!\r\nDO NOT OPEN KELVANDOR BEFORE YOU RESTORE THE FILES MANUALLY!");
      ShellSeam->HaltProgram();
      return;
  }
}

// Never exports by itself. ExportWanted hands that step to the caller, while Done covers the pages
// shown, the offer declined and no open collection alike.
TViewHtml TCollectionFiles::ViewAsHtml() {
  if (!db_.CollectionOpen) return TViewHtml::Done;
  const std::string index = db_.CollectionFile("html/index.htm");
  std::error_code ec;
  // Only an ordinary file counts as present; a folder of that name, or a path that cannot be
  // examined, is treated as missing pages.
  if (!fs::is_regular_file(index, ec)) {
    // The export writes the pages into the collection: a read-only one is
    // not offered an export it would refuse.
    if (db_.IsReadOnly()) {
      ShowInformation("HTML files not found\r\nFile: " + index +
                      "\r\nThe pages are written into the collection's folder, and the collection is read-only.\r\n"
                      "Open it with full access, or copy it to a place you may write, to export it as HTML.");
      return TViewHtml::Done;
    }
    return AskYesNo("HTML files not found\r\nFile: " + index + "\r\n" + "Export as HTML?") == mrYes
               ? TViewHtml::ExportWanted
               : TViewHtml::Done;
  }
  ShowFinishedFile(index);
  return TViewHtml::Done;
}

void TCollectionFiles::Properties() {
  if (!db_.CollectionOpen) return;
  TWaitCursor hourglass;
  const std::string head = "Collection name: " + db_.CollectionName + "\r\n" + "Path: " + db_.CollectionPath + "\r\n";
  const std::string rest =
      "Collection File Structure: " + CollectionVersionName(db_.DataRecord.FormatVersion) + "\r\n" +
      "Program File Structure: " + CollectionVersionName(CurrentFormatVersion) + "\r\n" +
      "Vacated storage slots: " + std::to_string(db_.EmptySlots ? db_.EmptySlots->Count() : 0) + "\r\n" +
      "Running Kelvandor: " + ProgramFilePath() + "\r\n" + ProgramNameAndBuild() + "\r\n\r\n" + BuildSystemReport();
  // The facts shown so far are quick to gather. Sizes need a walk through the folder trees, so
  // they are collected only after a Yes.
  if (AskYesNoCancel(head + "\r\n" + rest + "\r\n\r\n" + "Do you want to collect data sizes?") != mrYes) return;
  const uint64_t primary = db_.GetCollectionSize();
  const std::string& secondaryPath = db_.Settings.SecondaryStoragePath;
  // When the secondary storage is the collection's own folder it counts as 0, or the total would
  // hold the same files twice: 40 MB would show as 80 MB.
  const uint64_t secondary = secondaryPath == db_.CollectionPath ? 0 : GetFolderTreeSize(secondaryPath);
  const std::string sizes = "Primary storage: " + FormatByteSize(primary) + "\r\n" +
                            "Secondary storage: " + FormatByteSize(secondary) + "\r\n" +
                            "Total Size: " + FormatByteSize(primary + secondary) + "\r\n";
  ShowInformation(head + "\r\n" + sizes + "\r\n" + rest);
}

void TCollectionFiles::Garbage() {
  if (!db_.CollectionOpen) return;
  // A capital letter in the answer marks a ticked box: "ThrS" selects the temporary and subset
  // files and leaves the other two alone.
  const std::string chosen = SelectChecksAtDefault("Components to be erased:", "THRS",
                                                   {"Temporary files", "HTML pages", "Reports", "Subset files"});
  // With no box ticked the command ends without a message.
  if (chosen.find_first_of("THRS") == std::string::npos) return;
  struct TWorkFolder {
    char Key;
    const char* Folder;
    const char* Label;
  };
  const TWorkFolder folders[] = {
      {'T', "temp", "TEMP: "}, {'H', "html", "HTML: "}, {'R', "reports", "REPORTS: "}, {'S', "subsets", "SUBSETS: "}};
  std::vector<std::string> doomed;
  std::string list;
  uint64_t total = 0;
  for (const TWorkFolder& f : folders) {
    if (chosen.find(f.Key) == std::string::npos) continue;
    const std::string path = db_.CollectionFile(f.Folder);
    const uint64_t size = FolderExists(path) ? GetFolderTreeSize(path) : 0;
    // Missing folders and folders without any bytes drop out here, so the question lists exactly
    // the folders that will be deleted.
    if (size == 0) continue;
    if (!list.empty()) list += "\r\n";
    list += f.Label + FormatByteSize(size);
    total += size;
    doomed.push_back(path);
  }
  if (total == 0) {
    ShowInformation("Nothing to delete");
    return;
  }
  if (AskYesNo("Deleting files:\r\nTotal size: " + FormatByteSize(total) + "\r\n" + "Directories to delete:\r\n" + list +
               "\r\n" + "Continue?") != mrYes)
    return;
  // The work folders are measured before and after, since a deletion may fail in part. The final
  // message reports the difference, not the total promised in the question.
  const uint64_t before = db_.GetWorkFoldersSize();
  for (const std::string& path : doomed) DeleteDirectoryTree(path, false);
  const uint64_t after = db_.GetWorkFoldersSize();
  ShowInformation(before == after ? std::string("Nothing deleted") : "Files deleted: " + FormatByteSize(before - after));
}

}  // namespace kv
