// Files and folders: tests, sizes and searches, folders created and deleted,
// confirmations and locks.
#include "foundation/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "foundation/collection_info.h"
#include "foundation/conversions.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/file_entries.h"
#include "foundation/message_box.h"
#include "foundation/path_texts.h"
#include "foundation/text_utils.h"
#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;
using namespace file_entries;

namespace {

// Puts a comma wherever the count of digits still to come is a multiple of three: 1234567 has six
// left after the 1, which gives "1,234,567". The test for i > 0 keeps a comma from the front of
// numbers such as 123456.
std::string GroupedNumber(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The modification date of a file, "" when it cannot be read.
std::string FileDateText(const std::string& native) {
  std::error_code ec;
  // The overload with an error code does not throw for a missing file, so the caller gets an empty
  // text instead.
  const auto date = std::filesystem::last_write_time(native, ec);
  return ec ? std::string() : FileDateToText(date);
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Matching of masks ignores case, as the stored masks expect; "*.*" takes
// every name, and a mask ending in ".*" also takes a name without extension.
bool MatchMaskAt(const char* n, const char* m) {
  for (;; ++n, ++m) {
    // A star tries every possible length by matching the rest of the mask at each later position
    // of the name. The call after the loop tries it at the end of the name, which is where a final
    // ".*" may match nothing: "readme" passes "read*.*" that way.
    if (*m == '*') {
      while (*m == '*') ++m;
      if (!*m) return true;
      for (; *n; ++n)
        if (MatchMaskAt(n, m)) return true;
      return MatchMaskAt(n, m);
    }
    if (!*n) {
      // ".*" may match nothing at the end
      return !*m || (m[0] == '.' && m[1] == '*' && !m[2]);
    }
    if (!*m) return false;
    // The casts matter: std::toupper is undefined for a negative char, which a byte above 127 can
    // be.
    if (*m != '?' && std::toupper(static_cast<unsigned char>(*m)) != std::toupper(static_cast<unsigned char>(*n)))
      return false;
  }
}

bool MatchMask(const std::string& name, const std::string& mask) {
  if (mask == "*.*" || mask == "*") return true;
  return MatchMaskAt(name.c_str(), mask.c_str());
}

// Hidden files are not plain, so tests, counts and searches that filter with this pass over them.
// A link to a regular file is plain, because the entry describes the link's target.
bool IsPlain(const TEntry& e) { return e.IsRegular && !e.Hidden; }

// Splits a mask into its folder (with its separator) and its name pattern.
void SplitMask(const std::string& mask, std::string& folder, std::string& pattern) {
  // Folder and pattern joined again give the mask unchanged: "c:\x\*.txt" splits into "c:\x\" and
  // "*.txt". Callers rely on this when they put a found name behind the folder.
  size_t start = NameStart(mask);
  folder = mask.substr(0, start);
  pattern = mask.substr(start);
}

// Entries of the mask's folder that match its pattern. An exact name is
// looked up as the path mapping finds it.
std::vector<TEntry> FindEntries(const std::string& mask) {
  std::string folder, pattern;
  SplitMask(mask, folder, pattern);
  if (pattern.empty()) return {};  // a folder path names no file
  if (!HasWildcard(pattern)) {
    TEntry e;
    std::string native = NativePathOf(mask);
    // The entry takes its name from the mapped path, which need not be spelled like the mask.
    if (StatEntry(native, fs::path(native).filename().string(), e)) return {e};
    return {};
  }
  std::string nativeFolder = folder.empty() ? "." : NativePathOf(folder);
  struct stat st {};
  // A missing folder simply has no matches. A folder that exists but cannot be opened makes
  // ListFolder throw, so callers need a handler.
  if (stat(nativeFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  std::vector<TEntry> out;
  // ListFolder returns sorted names, and the matches keep that order. This makes the first match
  // predictable for callers that take only one.
  for (auto& e : ListFolder(nativeFolder))
    if (MatchMask(e.Name, pattern)) out.push_back(std::move(e));
  return out;
}

std::string ErrnoReason(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR: return "Path not found";
    case ENXIO:
    case ENODEV:
    case EIO: return "Drive not ready";
    case ENOSPC:
    case EDQUOT: return "Disk full";
    case EINVAL:
    case EILSEQ: return "Invalid name";
    case ENAMETOOLONG: return "Filename too long";
    case EACCES:
    case EPERM:
    case EROFS: return "Access denied";
    // MakeDirectory can get EEXIST from its second mkdir when an erased folder is still in place,
    // which is what this text tells.
    case EEXIST:
    case ENOTEMPTY: return "Directory not erased";
    default: return "Error #" + std::to_string(code);
  }
}

void ReportCannotCreateDirectory(const std::string& path, int code) {
  ShowError(std::string("Cannot create directory") + CRLF + "Invalid destination" + CRLF + ErrnoReason(code) +
            CRLF + "Path: " + path);
}

// lstat looks at the link itself, where stat would describe the target.
bool IsLinkNative(const std::string& native) {
  struct stat st {};
  return lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The nearest folder of a path that exists: the volume a new path would be on.
std::string ExistingAncestor(const std::string& native) {
  // Climbs until something exists: for "/mnt/x/new/f" with only "/mnt/x" present it stops there. A
  // relative path with no existing part ends as ".", the current folder.
  fs::path p(native);
  std::error_code ec;
  while (!p.empty() && !fs::exists(p, ec) && p.has_parent_path() && p.parent_path() != p) p = p.parent_path();
  return p.empty() || !fs::exists(p, ec) ? std::string(".") : p.string();
}

}  // namespace

// Without a value, no folder is excluded. IsExcludedFolder compares with these entries, and
// TreeSize leaves out the folders it finds.
std::optional<std::vector<std::string>> ExcludedFolders;
// While this is set, DeleteDirectoryTree announces each existing folder it is about to delete,
// nested ones too.
bool RepairRunning = false;
// ---------------------------------------------------------------- tests, drives

bool FileExistsPlain(const std::string& pathOrMask) {
  try {
    for (const auto& e : FindEntries(pathOrMask))
      if (IsPlain(e)) return true;
  } catch (const std::exception&) {
  }
  return false;
}

bool FolderExists(const std::string& path) {
  if (path.empty() || path == "\\" || path == "/") return true;
  // Only a bare drive such as "c:" or "c:\" is a question for DriveExists; anything longer is
  // looked up as a folder.
  if (HasDrivePrefix(path) && (path.size() == 2 || (path.size() == 3 && IsSep(path[2]))))
    return DriveExists(path);
  return IsFolderNative(NativePathOf(StripTrailingBackslash(path)));
}

bool FilesFolderExists(const std::string& path) { return FolderExists(GetFilesFolderName(path)); }

bool FileHasAttributes(const std::string& path, unsigned attributes) {
  std::string native = NativePathOf(path);
  TEntry e;
  if (!StatEntry(native, fs::path(native).filename().string(), e)) return false;
  // Builds the attribute bits from the entry. Exactly one of directory, archive and system file is
  // set; a dangling link is neither folder nor regular file, so it gets the last.
  unsigned a = 0;
  if (e.ReadOnly) a |= faReadOnly;
  if (e.Hidden) a |= faHidden;
  if (e.IsDir) a |= faDirectory;
  else if (e.IsRegular) a |= faArchive;
  else a |= faSysFile;
  // All the asked bits have to be present, not just one of them. Asking for 0 is true for any
  // entry that exists.
  return (a & attributes) == attributes;
}

bool IsFileReadOnly(const std::string& path) {
  struct stat st {};
  // When the status cannot be read the answer is read-only, so a caller that goes by it does not
  // try to write.
  if (stat(NativePathOf(path).c_str(), &st) != 0) {
    ShowError("Cannot verify read-only status of " + path);
    return true;
  }
  return !(st.st_mode & S_IWUSR);
}

// Returns 0 for no drive, 1 for removable, 2 for fixed, 3 for remote, 4 for optical and 5 for
// memory. The path itself need not exist, since its nearest existing folder names the volume.
uint8_t GetPathDriveKind(const std::string& path) {
  if (IsWindowsAbsolute(path)) return 0;  // no such drive here
  QStorageInfo info(QString::fromStdString(ExistingAncestor(NativePathOf(path))));
  if (!info.isValid()) return 0;
  const QString type = QString::fromLatin1(info.fileSystemType()).toLower();
  if (type == "iso9660" || type == "udf") return 4;
  if (type == "tmpfs" || type == "ramfs") return 5;
  static const char* const remote[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p", "afs"};
  for (const char* r : remote)
    if (type == r) return 3;
  // a block device the kernel calls removable
  QString dev = QString::fromLatin1(info.device());
  if (dev.startsWith("/dev/")) {
    // The removable flag belongs to the whole disk, so the partition number is cut off: "sdb1"
    // becomes "sdb", and "nvme0n1p2" loses the 2 and then the p to become "nvme0n1".
    std::string name = dev.mid(5).toStdString();
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
    if (name.size() > 1 && name.back() == 'p' && name.rfind("nvme", 0) == 0) name.pop_back();
    std::ifstream f("/sys/block/" + name + "/removable");
    int removable = 0;
    // If the flag cannot be read, the extraction fails and the volume counts as fixed.
    if (f >> removable && removable == 1) return 1;
  }
  return 2;
}

uint8_t GetDriveKind(char driveLetter) {
  return GetPathDriveKind(std::string(1, driveLetter) + ":\\");
}

bool IsCDROMDrive(char driveLetter) { return GetDriveKind(driveLetter) == 4; }

bool DriveExists(const std::string& path) {
  try {
    if (path.empty() || !std::isalpha(static_cast<unsigned char>(path[0]))) return false;
    size_t colon = path.find(':');
    // A colon may stand only right after the letter; a lone letter without one is accepted too.
    if (colon != std::string::npos && colon != 1) return false;
    std::string root = std::string(1, path[0]) + ":\\";
    uint8_t kind = GetPathDriveKind(root);
    if (kind == 2) return true;
    if (kind == 0) return false;
    // A fixed drive was accepted above without a look at its volume. The other kinds may have no
    // medium in them, so they must be ready and report a size.
    QStorageInfo info(QString::fromStdString(NativePathOf(root)));
    return info.isReady() && info.bytesTotal() > 0;
  } catch (const std::exception&) {
    return false;
  }
}

// Drive numbers count from A as 1, so 3 is C.
uint8_t GetCurrentDriveNumber() { return 3; }

uint8_t DriveLetterToNumber(char letter) {
  if (!std::isalpha(static_cast<unsigned char>(letter))) return GetCurrentDriveNumber();
  return static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(letter)) - 'A' + 1);
}

// 0 means that the path names no drive, unlike the current drive's number that DriveLetterToNumber
// gives for a character that is no letter.
uint8_t PathDriveNumber(const std::string& path) {
  return HasDrivePrefix(path) ? DriveLetterToNumber(path[0]) : 0;
}

bool CheckDiskSpace(const std::string& path, uint64_t needed) {
  QStorageInfo info(QString::fromStdString(ExistingAncestor(NativePathOf(path))));
  // The clamp comes before the cast, because a negative count would turn into a huge unsigned one.
  // An unknown volume has 0 bytes free and fails any need above 0.
  uint64_t avail = info.isValid() ? static_cast<uint64_t>(std::max<qint64>(0, info.bytesAvailable())) : 0;
  if (avail >= needed) return true;
  std::string drive = HasDrivePrefix(path) ? std::string(1, static_cast<char>(std::toupper(path[0]))) + ":\\"
                                           : info.rootPath().toStdString();
  ShowError("Not enough disk space at drive " + drive + CRLF + "Space available: " + FormatByteSize(avail) + CRLF +
            "Space needed: " + FormatByteSize(needed));
  return false;
}

bool CanCreateFile(const std::string& path) {
  try {
    std::string native = NativePathOf(path);
    if (access(native.c_str(), F_OK) == 0) return true;
    // O_EXCL makes the probe fail if the file appeared since the check above. The unlink below
    // therefore removes only a file this call created.
    int fd = open(native.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
      // The caller only stays where it is: the user must learn why.
      ShowError(std::string("Such file cannot be created") + CRLF + native + CRLF + std::strerror(errno));
      return false;
    }
    close(fd);
    return unlink(native.c_str()) == 0;
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Such file cannot be created") + CRLF + path, e);
    return false;
  }
}

bool IsExcludedFolder(const std::string& folder) {
  try {
    if (!ExcludedFolders) return false;
    // Both sides go through the same steps, so spelling, case of ASCII letters, dots and a
    // trailing separator make no difference. Only the folder itself matches, not the folders below
    // it.
    auto key = NP(AddTrailingBackslash(folder)).lexically_normal().string();
    key = Upper(StripTrailingBackslash(key));
    for (const auto& f : *ExcludedFolders) {
      auto entry = Upper(StripTrailingBackslash(NP(AddTrailingBackslash(f)).lexically_normal().string()));
      if (entry == key) return true;
    }
    return false;
  } catch (const std::exception&) {
    ShowError(std::string("Cannot determine exclusion for path") + CRLF + folder);
    return true;
  }
}

// ---------------------------------------------------------------- sizes, counts

uint64_t StoredFileSize(const std::string& pathOrMask) {
  try {
    auto found = FindEntries(pathOrMask);
    // For a mask this is the size of the first match by name. Missing files, empty files and
    // folders all give 0.
    return found.empty() ? 0 : found.front().Size;
  } catch (const std::exception& e) {
    ShowExceptionError("Error getting file size: " + pathOrMask, e);
    return 0;
  }
}

std::string FileSizeText(const std::string& path) {
  if (!FileExistsPlain(path)) return {};
  uint64_t size = StoredFileSize(path);
  // A subset file is counted at four bytes an element, so 40 bytes read as "10 elements".
  if (Upper(ExtractExtNoDot(path)) == "SUB") return std::to_string(size / 4) + " elements";
  return FormatByteSize(size);
}

namespace {
uint64_t TreeSize(const std::string& folder) {
  // Returning here also leaves out everything below an excluded folder, since the recursion does
  // not go on.
  if (IsExcludedFolder(folder)) return 0;
  uint64_t sum = 0;
  for (const auto& e : ListFolder(NativePathOf(folder))) {
    if (e.IsLink) continue;  // a link is carried as a link, its target is not part of the tree
    if (e.IsDir) sum += TreeSize(Join(folder, e.Name));
    else sum += e.Size;
  }
  return sum;
}
}  // namespace

uint64_t GetFolderTreeSize(const std::string& folder) {
  try {
    // An exception from any depth ends up here, so one unreadable subfolder makes the whole result
    // 0 and not a partial sum.
    return TreeSize(StripTrailingBackslash(folder));
  } catch (const std::exception&) {
    ShowError(std::string("Cannot size a directory tree") + CRLF + folder);
    return 0;
  }
}

int64_t CountFiles(const std::string& mask, std::vector<std::string>* list) {
  try {
    std::string folder, pattern;
    SplitMask(mask, folder, pattern);
    int64_t n = 0;
    for (const auto& e : FindEntries(mask)) {
      if (!IsPlain(e)) continue;
      ++n;
      // Adds to the list without clearing it. The path keeps the folder as the mask spelled it, so
      // it can be passed on as a stored path.
      if (list) list->push_back(folder + e.Name);
    }
    return n;
  } catch (const std::exception&) {
    ShowError("Error counting files at: " + mask);
    return 0;
  }
}

int64_t CountSubfolders(const std::string& mask, std::vector<std::string>* list) {
  try {
    int64_t n = 0;
    for (const auto& e : FindEntries(mask)) {
      if (!e.IsDir) continue;
      ++n;
      // Only the name is listed, without its folder, unlike in CountFiles. Links to folders are
      // counted too.
      if (list) list->push_back(e.Name);
    }
    return n;
  } catch (const std::exception&) {
    ShowError("Error counting directories");
    return 0;
  }
}

std::string FindFileByMask(const std::string& mask) {
  try {
    std::string folder, pattern;
    SplitMask(mask, folder, pattern);
    for (const auto& e : FindEntries(mask))
      if (IsPlain(e)) return folder + e.Name;
  } catch (const std::exception& e) {
    ShowExceptionError("Error searching for file: " + mask, e);
  }
  return {};
}

std::string ResolveToFirstFile(const std::string& path) {
  if (FileExistsPlain(path)) return path;
  // A folder resolves to its first plain file by name; if there is none, the path comes back as it
  // was given.
  std::string first = FindFileByMask(AddTrailingBackslash(path) + "*.*");
  return first.empty() ? path : first;
}

// ---------------------------------------------------------------- folders

bool MakeDirectory(const std::string& path, bool askWhenExists, bool erase) {
  if (IsRootPath(path)) return true;
  std::string p = StripTrailingBackslash(path);
  std::string native = NativePathOf(p);
  if (FileExistsPlain(p)) {
    if (AskYesNo(std::string("Delete obstructing file:") + CRLF + p) == mrYes) unlink(native.c_str());
    // The second look covers both a refused question and a failed unlink.
    if (FileExistsPlain(p)) {
      ShowError(std::string("Cannot create directory") + CRLF + "File already exists:" + CRLF + p);
      return false;
    }
  }
  if (mkdir(native.c_str(), 0777) == 0) return true;
  // errno is saved at once because the calls that follow may overwrite it before it is reported.
  int code = errno;
  if (code == EEXIST && IsFolderNative(native)) {
    if (askWhenExists &&
        AskYesNoCancel(std::string("Directory already exists") + CRLF + "Path=" + p + CRLF + "Do you want to " +
                       (erase ? "erase" : "reuse") + " it?") != mrYes)
      return false;
    if (erase) {
      // With askWhenExists off, the erasing happens without a question. For a link to a folder
      // only the link goes, and the mkdir below puts a real folder in its place.
      DeleteDirectoryTree(p, false);
      // a folder that could not be erased is no new folder
      if (mkdir(native.c_str(), 0777) != 0) {
        ReportCannotCreateDirectory(p, errno);
        return false;
      }
    }
    return IsFolderNative(native);
  }
  ReportCannotCreateDirectory(p, code);
  return false;
}

bool MakeDirectoryPath(const std::string& path) {
  // mkdir makes one level only, so the parents come first: "a/b/c" makes "a/", "a/b/" and then the
  // whole path. A separator at index 0 is the root and is skipped. The first failure stops the
  // walk.
  for (size_t i = 0; i < path.size(); ++i)
    if (IsSep(path[i]) && i > 0 && !MakeDirectory(path.substr(0, i + 1))) return false;
  return MakeDirectory(path);
}

// ---------------------------------------------------------------- deleting

bool DeleteFileQuiet(const std::string& path) { return unlink(NativePathOf(path).c_str()) == 0; }

void DeleteFilesByMask(const std::string& mask) {
  std::vector<std::string> files;
  // The names are collected before anything is deleted. CountFiles lists plain files only, so
  // hidden files and folders stay.
  CountFiles(mask, &files);
  for (const auto& f : files) {
    if (DeleteFileQuiet(f)) continue;
    ShowError(std::string("Access denied!") + CRLF + "   Cannot delete " + f);
    DeleteFileQuiet(f);
  }
}

bool ClearReadOnly(const std::string& path) {
  std::string native = NativePathOf(path);
  struct stat st {};
  if (stat(native.c_str(), &st) != 0 || (st.st_mode & S_IWUSR)) return true;
  // The mask 07777 keeps the permission bits and drops the file type, so a mode of 0444 becomes
  // 0644.
  if (chmod(native.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0) return true;
  ShowInformation(std::string("Cannot remove read-only status") + CRLF + path);
  return false;
}

bool MakeFileDeletable(const std::string& path) {
  struct stat st {};
  // A file that is missing or already writable needs no question.
  if (stat(NativePathOf(path).c_str(), &st) != 0 || (st.st_mode & S_IWUSR)) return true;
  if (AskYesNoCancelDefaultNo(std::string("File is marked as read-only") + CRLF + path + CRLF + "Delete anyway?") !=
      mrYes)
    return false;
  return ClearReadOnly(path);
}

// Empties a folder from the inside out: links and files first, then each subfolder by a nested
// call, then the folder itself. The nested calls pass confirm as false, so questions come only for
// the top folder. A failure does not stop the work but makes the result false.
bool DeleteDirectoryTree(const std::string& folder, bool confirm) {
  try {
    if (IsRootPath(folder)) {
      ShowError("Cannot delete root directory!!!");
      return false;
    }
    if (confirm && CollectionInfoSeam->CollectionOpen()) {
      std::string collection = CollectionInfoSeam->CollectionPath();
      if (PathsOverlap(folder, collection) &&
          AskYesNo(std::string("Delete directory that overlaps with the current collection?") + CRLF + "   " + CRLF +
                   "   Collection=" + collection + ".Kno" + CRLF + "   Directory=" + folder) != mrYes)
        return false;
    }
    std::string f = StripTrailingBackslash(folder);
    std::string native = NativePathOf(f);
    // A link to a folder is removed as a link: nothing outside the tree goes.
    if (IsLinkNative(native)) return unlink(native.c_str()) == 0;
    if (!FolderExists(folder)) return false;
    if (RepairRunning) ShowInformation(std::string("Warning! Deleting directory") + CRLF + "   " + folder);
    if (confirm &&
        AskYesNoCancelDefaultNo(std::string("Erase directory?") + CRLF + "   " + folder) != mrYes)
      return false;
    struct stat self {};
    // Entries can be removed only from a folder that is writable, so the owner's write bit is set
    // first.
    if (stat(native.c_str(), &self) == 0 && !(self.st_mode & S_IWUSR)) chmod(native.c_str(), (self.st_mode & 07777) | S_IWUSR);
    std::vector<TEntry> folders, files;
    for (auto& e : ListFolder(native)) {
      // A link to a folder goes with the files, so it is unlinked and never entered.
      if (e.IsDir && !e.IsLink) {
        std::string sub = (fs::path(native) / e.Name).string();
        struct stat st {};
        if (e.ReadOnly && lstat(sub.c_str(), &st) == 0) chmod(sub.c_str(), (st.st_mode & 07777) | S_IWUSR);
        folders.push_back(e);
      } else {
        files.push_back(e);
      }
    }
    bool result = true;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      std::string path = Join(f, it->Name);
      if (!DeleteFileQuiet(path)) {
        result = false;
        ShowInformation(std::string("Cannot delete: ") + CRLF + path);
      }
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
      if (!DeleteDirectoryTree(Join(f, it->Name), false)) result = false;
    // rmdir takes only an empty folder, so whatever could not be deleted above also keeps this
    // folder.
    if (rmdir(native.c_str()) != 0) result = false;
    return result;
  } catch (const std::exception&) {
    ShowError(std::string("Cannot delete directory tree") + CRLF + folder);
    return false;
  }
}

void DeleteIfEmpty(const std::string& folder) {
  try {
    std::string f = AddTrailingBackslash(folder);
    int64_t files = CountFiles(f + "*.*");
    std::vector<std::string> subs;
    int64_t folders = CountSubfolders(f + "*.*", &subs);
    // The subfolders are handled first, because removing them may leave this folder empty. With
    // empty folders a, b and c nested, c goes first, then b, then a. Links are not entered.
    for (const auto& s : subs)
      if (!IsLinkNative(NativePathOf(f + s))) DeleteIfEmpty(f + s + SepFor(f));
    // The first count is out of date once subfolders may have gone. A link to a folder is still
    // counted and keeps its parent.
    if (folders > 0) folders = CountSubfolders(f + "*.*");
    if (files == 0 && folders == 0) DeleteDirectoryTree(f, false);
  } catch (const std::exception&) {
    ShowError(std::string("Error at DeleteIfEmpty") + CRLF + folder);
  }
}

// ---------------------------------------------------------------- confirmations

namespace {
std::string FileDescription(const std::string& file, bool collection) {
  // A collection is shown without its four-character extension, so "Learn.KNO" reads "Learn", and
  // it gets no size line below.
  std::string text = collection && file.size() >= 4 ? file.substr(0, file.size() - 4) : file;
  text += CRLF;
  struct stat st {};
  stat(NativePathOf(file).c_str(), &st);
  if (!collection) text += "Size: " + GroupedNumber(static_cast<uint64_t>(st.st_size)) + " bytes" + CRLF;
  text += "Date: " + FileDateText(NativePathOf(file)).substr(0, 20) + CRLF;
  return text;
}
}  // namespace

bool ConfirmOverwrite(const std::string& file, const std::string& replacingFile) {
  try {
    // Nothing is there to overwrite, so no question is needed.
    if (access(NativePathOf(file).c_str(), F_OK) != 0) return true;
    bool collection = Upper(file).find(".KNO") != std::string::npos;
    std::string text = collection ? "Overwrite learning material?" : "Overwrite file?";
    text += std::string(CRLF) + CRLF + FileDescription(file, collection);
    if (!replacingFile.empty() && FileExistsPlain(replacingFile))
      text += std::string(CRLF) + "   with" + CRLF + CRLF +
              FileDescription(replacingFile, Upper(replacingFile).find(".KNO") != std::string::npos);
    return AskYesNoCancelDefaultNo(text) == mrYes;
  } catch (const std::exception&) {
    ShowError("Error overwriting files");
    return true;
  }
}

// True means that the user declined and the caller should stop. A size equal to the limit raises
// no question.
bool LargeFileDeclined(const std::string& path, uint64_t limit) {
  uint64_t size = StoredFileSize(path);
  if (size > limit)
    return AskYesNo("Warning! File size is " + FormatByteSize(size) + CRLF + "Continue?" + CRLF + "Filename: " + path) !=
           mrYes;
  // Searching for ".HTM" also finds ".HTML". The folder of associated files is weighed by itself;
  // its size is not added to that of the page.
  if (Upper(path).find(".HTM") != std::string::npos) {
    std::string folder = GetFilesFolderName(path);
    if (FolderExists(folder)) {
      uint64_t tree = GetFolderTreeSize(folder);
      if (tree > limit)
        return AskYesNo("Warning! Associated HTML files size is " + FormatByteSize(tree) + CRLF + "Continue?" + CRLF +
                        "Directory: " + folder) != mrYes;
    }
  }
  return false;
}
// ---------------------------------------------------------------- locks

int OpenFileLocked(const std::string& path) {
  try {
    // O_CLOEXEC keeps the descriptor from a program started by exec, which would otherwise hold
    // the lock open.
    int fd = open(NativePathOf(path).c_str(), O_RDONLY | O_CLOEXEC);
    // LOCK_NB makes a file locked elsewhere fail at once instead of waiting. The lock lasts as
    // long as the descriptor, so the caller has to keep it and hand it to CloseLockedFile.
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (fd >= 0) close(fd);
    ShowError(std::string("File access denied") + CRLF + path);
    return -1;
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Cannot lock file") + CRLF + path, e);
    return -1;
  }
}

void CloseLockedFile(int handle) {
  // OpenFileLocked returns -1 on failure, so its result can be passed here unchecked.
  if (handle == -1) return;
  if (close(handle) != 0) {
    std::system_error e(errno, std::generic_category());
    ShowExceptionError("Error unlocking file handle: " + std::to_string(handle), e);
  }
}

}  // namespace kv
