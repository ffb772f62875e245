#include "foundation/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "foundation/clock.h"
#include "foundation/collection_info.h"
#include "foundation/conversions.h"
#include "foundation/cursor.h"
#include "foundation/day_numbers.h"
#include "foundation/errors.h"
#include "foundation/message_box.h"
#include "foundation/progress_box.h"
#include "foundation/rtf_reader.h"
#include "foundation/shell_services.h"
#include "foundation/text_utils.h"
#include "platform/atomic_replace.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;

std::optional<std::vector<std::string>> ExcludedFolders;
bool RepairRunning = false;

namespace {

const char* const CRLF = "\r\n";

class THeadlessShell final : public IDesktopShell {
 public:
  int Execute(const std::string&, const std::string&, const std::string&, const std::string&) override {
    return SE_ERR_NOASSOC;
  }
};
THeadlessShell headlessShell;

bool IsSep(char c) { return c == '\\' || c == '/'; }

// The separator a composed path takes: a path written with backslashes keeps
// them, any other gets the native one.
char SepFor(const std::string& p) {
  return p.find('\\') != std::string::npos && p.find('/') == std::string::npos ? '\\' : '/';
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// ---- Services of neighbouring units, in one place ----

std::string NativePathOf(const std::string& stored) { return FindExistingPath(stored).string(); }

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
  const auto date = std::filesystem::last_write_time(native, ec);
  return ec ? std::string() : FileDateToText(date);
}

bool HasDrivePrefix(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

size_t LastSep(const std::string& p) { return p.find_last_of("\\/"); }

// Start of the file name: after the last separator or a drive colon.
size_t NameStart(const std::string& p) {
  size_t pos = p.find_last_of("\\/:");
  return pos == std::string::npos ? 0 : pos + 1;
}

size_t ExtDot(const std::string& p) {
  size_t dot = p.rfind('.');
  if (dot == std::string::npos || dot < NameStart(p)) return std::string::npos;
  return dot;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (IsSep(folder.back())) return folder + name;
  return folder + SepFor(folder) + name;
}

fs::path NP(const std::string& p) { return fs::path(NativePathOf(p)); }

// Matching of masks ignores case, as the stored masks expect; "*.*" takes
// every name, and a mask ending in ".*" also takes a name without extension.
bool MatchMaskAt(const char* n, const char* m) {
  for (;; ++n, ++m) {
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
    if (*m != '?' && std::toupper(static_cast<unsigned char>(*m)) != std::toupper(static_cast<unsigned char>(*n)))
      return false;
  }
}

bool MatchMask(const std::string& name, const std::string& mask) {
  if (mask == "*.*" || mask == "*") return true;
  return MatchMaskAt(name.c_str(), mask.c_str());
}

struct TEntry {
  std::string Name;
  bool IsLink = false;  // the entry itself is a symbolic link
  bool IsDir = false;   // a folder (through a link for a linked folder)
  bool IsRegular = false;
  bool Hidden = false;
  bool ReadOnly = false;
  uint64_t Size = 0;
};

bool IsPlain(const TEntry& e) { return e.IsRegular && !e.Hidden; }

bool StatEntry(const std::string& native, const std::string& name, TEntry& e) {
  struct stat ls {};
  if (lstat(native.c_str(), &ls) != 0) return false;
  e.Name = name;
  e.IsLink = S_ISLNK(ls.st_mode);
  struct stat st = ls;
  if (e.IsLink && stat(native.c_str(), &st) != 0) st = ls;  // a dangling link is only a link
  e.IsDir = S_ISDIR(st.st_mode);
  e.IsRegular = S_ISREG(st.st_mode);
  e.Hidden = !name.empty() && name[0] == '.';
  e.ReadOnly = !(st.st_mode & S_IWUSR);
  e.Size = e.IsRegular ? static_cast<uint64_t>(st.st_size) : 0;
  return true;
}

// Every entry of a folder but "." and "..". The search is closed before the
// caller does anything with the entries.
std::vector<TEntry> ListFolder(const std::string& nativeFolder) {
  std::vector<TEntry> out;
  DIR* d = opendir(nativeFolder.empty() ? "." : nativeFolder.c_str());
  if (!d) throw std::system_error(errno, std::generic_category(), "Cannot open folder " + nativeFolder);
  std::vector<std::string> names;
  while (dirent* de = readdir(d)) {
    std::string n = de->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    TEntry e;
    if (StatEntry((fs::path(nativeFolder) / n).string(), n, e)) out.push_back(e);
  }
  return out;
}

// Splits a mask into its folder (with its separator) and its name pattern.
void SplitMask(const std::string& mask, std::string& folder, std::string& pattern) {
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
    if (StatEntry(native, fs::path(native).filename().string(), e)) return {e};
    return {};
  }
  std::string nativeFolder = folder.empty() ? "." : NativePathOf(folder);
  struct stat st {};
  if (stat(nativeFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  std::vector<TEntry> out;
  for (auto& e : ListFolder(nativeFolder))
    if (MatchMask(e.Name, pattern)) out.push_back(std::move(e));
  return out;
}

// Canonical components of a path, for comparisons that ignore case.
std::vector<std::string> CanonicalParts(const std::string& p) {
  std::string abs = p;
  MakePathAbsolute(abs);
  std::error_code ec;
  fs::path c = fs::weakly_canonical(NP(abs), ec);
  if (ec) c = NP(abs).lexically_normal();
  std::vector<std::string> parts;
  for (const auto& part : c) {
    std::string s = part.string();
    if (s.empty() || s == "/") continue;
    parts.push_back(Upper(s));
  }
  return parts;
}

bool IsPrefixOf(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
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
    case EEXIST:
    case ENOTEMPTY: return "Directory not erased";
    default: return "Error #" + std::to_string(code);
  }
}

void ReportCannotCreateDirectory(const std::string& path, int code) {
  ShowError(std::string("Cannot create directory") + CRLF + "Invalid destination" + CRLF + ErrnoReason(code) +
            CRLF + "Path: " + path);
}

bool IsFolderNative(const std::string& native) {
  struct stat st {};
  return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsLinkNative(const std::string& native) {
  struct stat st {};
  return lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The nearest folder of a path that exists: the volume a new path would be on.
std::string ExistingAncestor(const std::string& native) {
  fs::path p(native);
  std::error_code ec;
  while (!p.empty() && !fs::exists(p, ec) && p.has_parent_path() && p.parent_path() != p) p = p.parent_path();
  return p.empty() || !fs::exists(p, ec) ? std::string(".") : p.string();
}

uint64_t Thousands(uint64_t bytes) {
  // rounded half to even, as every rounding of the program
  uint64_t q = bytes / 1000, r = bytes % 1000;
  if (r > 500 || (r == 500 && (q & 1))) ++q;
  return q;
}

// Writes bytes over a whole file; throws on failure. A read-only file is not
// replaced.
void ReplaceFileContents(const std::string& path, const std::string& data) {
  std::string native = NativePathOf(path);
  struct stat st {};
  if (stat(native.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR))
    throw std::runtime_error("File is read-only: " + path);
  ReplaceFile(native, data);
}

}  // namespace

TSeam<IDesktopShell> DesktopShellSeam(&headlessShell);

// ---------------------------------------------------------------- path texts

std::string RemoveFileExt(const std::string& path) {
  size_t dot = ExtDot(path);
  return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string ExtractBareFileName(const std::string& path) {
  return RemoveFileExt(path.substr(NameStart(path)));
}

std::string ExtractExtNoDot(const std::string& path) {
  size_t dot = ExtDot(path);
  return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string ExtractParentFolder(const std::string& path) {
  std::string p = StripTrailingBackslash(path);
  size_t sep = LastSep(p);
  size_t colon = p.rfind(':');
  if (colon != std::string::npos && (sep == std::string::npos || colon > sep)) return p.substr(0, colon + 1);
  if (sep != std::string::npos) return p.substr(0, sep);
  return {};
}

std::string StripTrailingBackslash(const std::string& path) {
  if (!path.empty() && IsSep(path.back())) return path.substr(0, path.size() - 1);
  return path;
}

std::string AddTrailingBackslash(const std::string& path) {
  if (path.empty() || IsSep(path.back())) return path;
  return path + SepFor(path);
}

void MakePathAbsolute(std::string& path) {
  if (path.find(":\\") != std::string::npos || path.find(":/") != std::string::npos ||
      (!path.empty() && path[0] == '/'))
    return;
  std::string rest = path;
  if (HasDrivePrefix(rest)) rest = rest.substr(2);
  if (!rest.empty() && IsSep(rest[0])) rest = rest.substr(1);
  std::error_code ec;
  std::string cwd = fs::current_path(ec).string();
  path = AddTrailingBackslash(cwd) + rest;
}

std::string GetFilesFolderName(const std::string& path) { return RemoveFileExt(path) + "_files"; }

std::string CollectionFolderOfElementPath(const std::string& path) {
  std::string u = Upper(path);
  std::replace(u.begin(), u.end(), '/', '\\');
  size_t pos = u.find("\\ELEMENTS\\");
  return Lower(pos == std::string::npos ? path : path.substr(0, pos));
}

int64_t FileNameToNumber(const std::string& path) {
  std::string bare = ExtractBareFileName(path);
  if (bare.empty() || bare.size() > 18) return 0;
  int64_t n = 0;
  for (char c : bare) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

void SanitizeFileName(std::string& name) {
  if (name.empty()) {
    name = "Noname";
    return;
  }
  for (char& c : name) {
    bool ok = c == ' ' || c == '+' || c == '-' || c == '_' || c == '~' || (c >= '0' && c <= '9') ||
              (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!ok) c = static_cast<char>('a' + Random(26));
  }
}

bool HasCommonFileExt(const std::string& path) {
  std::string ext = Upper(ExtractExtNoDot(path));
  if (ext.empty()) return false;
  static const std::string kList = ":HLP:ZIP:RAR:INI:LOG:TXT:HTM:HTML:BMP:JPG:JPEG:WAV:MP3:MPEG:MPG:";
  return kList.find(":" + ext + ":") != std::string::npos;
}

bool IsRootPath(const std::string& path) {
  size_t b = path.find_first_not_of(" ./");
  if (b == std::string::npos) return true;
  size_t e = path.find_last_not_of(" ./");
  std::string p = path.substr(b, e - b + 1);
  size_t c = p.find_first_not_of(':');
  p = c == std::string::npos ? std::string() : p.substr(c);
  if (p.empty() || p == "\\") return true;
  if (HasDrivePrefix(p)) return p.size() == 2 || (p.size() == 3 && p[2] == '\\');
  return false;
}

bool PathsOverlap(const std::string& a, const std::string& b) {
  if (IsRootPath(a) || IsRootPath(b)) return false;
  auto pa = CanonicalParts(a), pb = CanonicalParts(b);
  if (pa.empty() || pb.empty()) return false;
  return IsPrefixOf(pa, pb) || IsPrefixOf(pb, pa);
}

bool PathIsWithin(const std::string& folder, const std::string& path, bool equalResult) {
  auto pf = CanonicalParts(folder), pp = CanonicalParts(path);
  if (pf == pp) return equalResult;
  return IsPrefixOf(pf, pp);
}

std::string GetTipsFileName() { return (ProgramFolder() / "bin" / "tips.txt").string(); }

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
  if (HasDrivePrefix(path) && (path.size() == 2 || (path.size() == 3 && IsSep(path[2]))))
    return DriveExists(path);
  return IsFolderNative(NativePathOf(StripTrailingBackslash(path)));
}

bool FilesFolderExists(const std::string& path) { return FolderExists(GetFilesFolderName(path)); }

bool FileHasAttributes(const std::string& path, unsigned attributes) {
  std::string native = NativePathOf(path);
  TEntry e;
  if (!StatEntry(native, fs::path(native).filename().string(), e)) return false;
  unsigned a = 0;
  if (e.ReadOnly) a |= faReadOnly;
  if (e.Hidden) a |= faHidden;
  if (e.IsDir) a |= faDirectory;
  else if (e.IsRegular) a |= faArchive;
  else a |= faSysFile;
  return (a & attributes) == attributes;
}

bool IsFileReadOnly(const std::string& path) {
  struct stat st {};
  if (stat(NativePathOf(path).c_str(), &st) != 0) {
    ShowError("Cannot verify read-only status of " + path);
    return true;
  }
  return !(st.st_mode & S_IWUSR);
}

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
    std::string name = dev.mid(5).toStdString();
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
    if (name.size() > 1 && name.back() == 'p' && name.rfind("nvme", 0) == 0) name.pop_back();
    std::ifstream f("/sys/block/" + name + "/removable");
    int removable = 0;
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
    if (colon != std::string::npos && colon != 1) return false;
    std::string root = std::string(1, path[0]) + ":\\";
    uint8_t kind = GetPathDriveKind(root);
    if (kind == 2) return true;
    if (kind == 0) return false;
    QStorageInfo info(QString::fromStdString(NativePathOf(root)));
    return info.isReady() && info.bytesTotal() > 0;
  } catch (const std::exception&) {
    return false;
  }
}

uint8_t GetCurrentDriveNumber() { return 3; }

uint8_t DriveLetterToNumber(char letter) {
  if (!std::isalpha(static_cast<unsigned char>(letter))) return GetCurrentDriveNumber();
  return static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(letter)) - 'A' + 1);
}

uint8_t PathDriveNumber(const std::string& path) {
  return HasDrivePrefix(path) ? DriveLetterToNumber(path[0]) : 0;
}

bool CheckDiskSpace(const std::string& path, uint64_t needed) {
  QStorageInfo info(QString::fromStdString(ExistingAncestor(NativePathOf(path))));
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
    int fd = open(native.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return false;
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

uint64_t FileSizeOf(const std::string& pathOrMask) {
  try {
    auto found = FindEntries(pathOrMask);
    return found.empty() ? 0 : found.front().Size;
  } catch (const std::exception& e) {
    ShowExceptionError("Error getting file size: " + pathOrMask, e);
    return 0;
  }
}

std::string FileSizeText(const std::string& path) {
  if (!FileExistsPlain(path)) return {};
  uint64_t size = FileSizeOf(path);
  if (Upper(ExtractExtNoDot(path)) == "SUB") return std::to_string(size / 4) + " elements";
  return FormatByteSize(size);
}

namespace {
uint64_t TreeSize(const std::string& folder) {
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
    if (FileExistsPlain(p)) {
      ShowError(std::string("Cannot create directory") + CRLF + "File already exists:" + CRLF + p);
      return false;
    }
  }
  if (mkdir(native.c_str(), 0777) == 0) return true;
  int code = errno;
  if (code == EEXIST && IsFolderNative(native)) {
    if (askWhenExists &&
        AskYesNoCancel(std::string("Directory already exists") + CRLF + "Path=" + p + CRLF + "Do you want to " +
                       (erase ? "erase" : "reuse") + " it?") != mrYes)
      return false;
    if (erase) {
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
  for (size_t i = 0; i < path.size(); ++i)
    if (IsSep(path[i]) && i > 0 && !MakeDirectory(path.substr(0, i + 1))) return false;
  return MakeDirectory(path);
}

// ---------------------------------------------------------------- copy, move, delete

bool CopyFileChecked(const std::string& source, const std::string& target) {
  return CopyFileProgress(source, target, nullptr);
}

bool CopyFileProgress(const std::string& source, const std::string& target, TProgressBox* box) {
  try {
    std::string nativeSource = NativePathOf(source);
    struct stat st {};
    if (stat(nativeSource.c_str(), &st) != 0 || (S_ISREG(st.st_mode) && st.st_size == 0)) {
      std::string t = target;
      if (IsFolderNative(NativePathOf(t))) t = Join(t, source.substr(NameStart(source)));
      ReplaceFileContents(t, {});
      return true;
    }
    return CopyFileData(source, target, box);
  } catch (const std::exception&) {
    ShowError("Cannot copy " + source + " to " + target);
    return false;
  }
}

bool CopyFileData(const std::string& source, const std::string& target, TProgressBox* box) {
  if (source == target) {
    ShowInformation(std::string("Cannot copy file onto itself") + CRLF + target);
    return false;
  }
  std::string t = target;
  std::string nativeTarget = NativePathOf(t);
  if (IsFolderNative(nativeTarget)) {
    t = Join(t, source.substr(NameStart(source)));
    nativeTarget = NativePathOf(t);
  }
  std::string nativeSource = NativePathOf(source);
  // Non-blocking, so that a pipe in a copied tree cannot hang the copy.
  int in = open(nativeSource.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat ss {}, ts {};
  if (in >= 0 && (fstat(in, &ss) != 0 || !S_ISREG(ss.st_mode))) {
    close(in);
    in = -1;
  }
  if (in < 0) {
    ShowError("Cannot open " + source);
    return false;
  }
  fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK);
  // The same file under another name (case, link, "./") would be truncated.
  if (stat(nativeTarget.c_str(), &ts) == 0 && ts.st_dev == ss.st_dev && ts.st_ino == ss.st_ino) {
    close(in);
    ShowInformation(std::string("Cannot copy file onto itself") + CRLF + target);
    return false;
  }
  if (stat(nativeTarget.c_str(), &ts) == 0 && !(ts.st_mode & S_IWUSR)) {
    close(in);
    ShowError("Cannot create " + t);
    return false;
  }
  std::unique_ptr<TAtomicReplace> out;
  try {
    out = std::make_unique<TAtomicReplace>(nativeTarget);
  } catch (const std::exception&) {
    close(in);
    ShowError("Cannot create " + t);
    return false;
  }
  fchmod(out->File().Fd(), 0666 & ~[] { mode_t m = umask(0); umask(m); return m; }());
  std::vector<char> buffer(CopyBufferSize);
  uint64_t copied = 0;
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    try {
      out->File().Write(buffer.data(), static_cast<size_t>(n));
    } catch (const std::exception&) {
      ok = false;
      break;
    }
    copied += static_cast<uint64_t>(n);
    if (copied > CopyBufferSize && box) {
      box->SetReportText(ShortenMiddle(target + " (" + FormatByteSize(copied) + ")", 63));
      if (box->Break()) {
        close(in);
        return false;  // the target stays as it was
      }
    }
  }
  close(in);
  if (!ok || copied != static_cast<uint64_t>(ss.st_size)) {
    ShowError("Cannot copy " + source + " to " + target);
    return false;
  }
  struct timespec times[2] = {ss.st_atim, ss.st_mtim};
  futimens(out->File().Fd(), times);
  try {
    out->Commit();
  } catch (const std::exception&) {
    ShowError("Cannot create " + t);
    return false;
  }
  return true;
}

bool MoveFileChecked(const std::string& source, const std::string& target) {
  std::string nativeSource = NativePathOf(source);
  std::string nativeTarget = NativePathOf(target);
  if (IsFolderNative(nativeTarget) && !IsFolderNative(nativeSource))
    nativeTarget = (fs::path(nativeTarget) / fs::path(nativeSource).filename()).string();
  if (rename(nativeSource.c_str(), nativeTarget.c_str()) == 0) return true;
  if (IsFileReadOnly(source)) throw EFCantMove(source);
  // Across volumes: the source goes only after a complete copy.
  if (!CopyFileChecked(source, target)) return false;
  struct stat ss {}, ts {};
  if (stat(nativeSource.c_str(), &ss) != 0 || stat(nativeTarget.c_str(), &ts) != 0 || ss.st_size != ts.st_size) {
    ShowError("Cannot copy " + source + " to " + target);
    return false;
  }
  return DeleteFileQuiet(source);
}

namespace {

// Moves a symbolic link as a link.
void CopyLink(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::path t = NP(to);
  fs::remove(t, ec);
  fs::copy_symlink(NP(from), t);
}

// Creates the target of one level of a tree copy or move and lists the source,
// links counted as files; false when the level is skipped.
bool OpenTreeLevel(const std::string& source, const std::string& target, std::vector<TEntry>& folders,
                   std::vector<TEntry>& files) {
  if (IsExcludedFolder(source)) return false;
  if (target.size() > MaxTreeTargetLength) {
    ShowError(std::string("Path too long") + CRLF + target);
    return false;
  }
  MakeDirectory(target);
  for (auto& e : ListFolder(NativePathOf(source))) (e.IsDir && !e.IsLink ? folders : files).push_back(e);
  return true;
}

bool CopyFolderContents(const std::string& source, const std::string& target, uint64_t& counter, TProgressBox& box) {
  try {
    std::vector<TEntry> folders, files;
    if (!OpenTreeLevel(source, target, folders, files)) return true;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      std::string from = Join(source, it->Name), to = Join(target, it->Name);
      box.AddMessage(ShortenMiddle(to, 63), false);
      if (box.Break()) return false;
      bool ok;
      if (it->IsLink) {
        CopyLink(from, to);
        ok = true;
      } else {
        ok = CopyFileProgress(from, to, &box);
      }
      if (!ok && !box.Cancelled() &&
          AskYesNo(std::string("Continue copying the directory?") + CRLF + "From: " + source + CRLF + "To: " + target) !=
              mrYes)
        return false;
      counter += it->IsLink ? 0 : FileSizeOf(to);
      box.ShowDone(Thousands(counter));
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
      if (!CopyFolderContents(Join(source, it->Name), Join(target, it->Name), counter, box)) return false;
    return true;
  } catch (const std::exception&) {
    ShowError(std::string("Error copying a directory") + CRLF + source);
    return false;
  }
}

bool RemoveFolderReported(const std::string& folder) {
  if (rmdir(NativePathOf(folder).c_str()) == 0) return true;
  std::system_error e(errno, std::generic_category());
  ShowExceptionError("Cannot delete directory: " + folder, e);
  return false;
}

bool MoveFolderContents(const std::string& source, const std::string& target, uint64_t& counter, TProgressBox& box) {
  try {
    std::vector<TEntry> folders, files;
    if (!OpenTreeLevel(source, target, folders, files)) return true;
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      std::string from = Join(source, it->Name), to = Join(target, it->Name);
      box.AddMessage(to, false);
      if (it->IsLink) {
        CopyLink(from, to);
        fs::remove(NP(from));
      } else {
        MoveFileChecked(from, to);
        counter += FileSizeOf(to);
      }
      box.ShowDone(Thousands(counter));
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
      std::string from = Join(source, it->Name);
      if (!MoveFolderContents(from, Join(target, it->Name), counter, box)) return false;
      if (!IsExcludedFolder(from)) RemoveFolderReported(from);
    }
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Error moving a directory") + CRLF + source, e);
    return false;
  }
}

}  // namespace

bool CopyDirectoryTree(const std::string& source, const std::string& target, bool eraseTargetFirst) {
  try {
    if (target.size() > MaxTreeTargetLength) {
      ShowError(std::string("Path too long") + CRLF + target);
      return false;
    }
    if (eraseTargetFirst) DeleteDirectoryTree(target, false);
    std::string src = StripTrailingBackslash(source), dst = StripTrailingBackslash(target);
    uint64_t size = GetFolderTreeSize(src);
    TProgressBox box(false);
    box.Start("Copying " + FormatByteSize(size) + " to " + ShortenMiddle(target, 45), Thousands(size));
    uint64_t counter = 0;
    bool ok = CopyFolderContents(src, dst, counter, box);
    if (!ok) DeleteDirectoryTree(dst, false);
    return ok;
  } catch (const std::exception&) {
    ShowError("Error copying " + source + " to " + target);
    return false;
  }
}

bool MoveDirectoryTree(const std::string& source, const std::string& target) {
  try {
    if (target.size() > MaxTreeTargetLength) {
      ShowError(std::string("Path too long") + CRLF + target);
      return false;
    }
    DeleteDirectoryTree(target, false);
    std::string src = StripTrailingBackslash(source), dst = StripTrailingBackslash(target);
    uint64_t total = Thousands(GetFolderTreeSize(src));
    bool ok;
    {
      TProgressBox box(false);
      box.Start("Moving " + std::to_string(total) + " KB to " + ShortenMiddle(target, 45), total);
      uint64_t counter = 0;
      ok = MoveFolderContents(src, dst, counter, box);
    }
    if (!RemoveFolderReported(src)) return false;
    return ok;
  } catch (const std::exception& e) {
    ShowExceptionError("Cannot rename " + source + " to " + target, e);
    return false;
  }
}

bool CopyHtmlFileWithFolder(const std::string& source, const std::string& target) {
  if (!CopyFileChecked(source, target)) return false;
  try {
    std::string folder = GetFilesFolderName(source);
    if (FolderExists(folder)) {
      std::string text = ReadFileToString(source);
      std::string oldName = ExtractBareFileName(source) + "_files";
      std::string newName = ExtractBareFileName(target) + "_files";
      if (oldName != newName) {
        std::string from = Upper(oldName + "/"), out;
        std::string upper = Upper(text);
        size_t pos = 0;
        for (size_t hit; (hit = upper.find(from, pos)) != std::string::npos; pos = hit + from.size())
          out += text.substr(pos, hit - pos) + newName + "/";
        out += text.substr(pos);
        text = out;
      }
      WriteStringToTextFile(target, text);
      CopyDirectoryTree(folder, GetFilesFolderName(target), true);
    }
  } catch (const std::exception& e) {
    ShowExceptionError("Error copying an HTML file: " + source, e);
  }
  return true;
}

// An OLE object here is a document embedded as a file of its own and opened
// with the desktop's default application, so the object file of a document
// is the document's bytes: an ".OLE" source and any other document alike are
// copied (through a temporary file and a rename). Unlike a plain copy, a
// document that is not there cannot become an object.
bool ConvertToOleFile(const std::string& source, const std::string& target) {
  try {
    if (Upper(ExtractExtNoDot(source)) != "OLE" && !FileExistsPlain(source))
      throw std::runtime_error("Cannot open " + source);
    return CopyFileChecked(source, target);
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Cannot convert document to OLE object:") + CRLF + source, e);
    return false;
  }
}

bool DeleteFileQuiet(const std::string& path) { return unlink(NativePathOf(path).c_str()) == 0; }

void DeleteFilesByMask(const std::string& mask) {
  std::vector<std::string> files;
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
  if (chmod(native.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0) return true;
  ShowInformation(std::string("Cannot remove read-only status") + CRLF + path);
  return false;
}

bool MakeFileDeletable(const std::string& path) {
  struct stat st {};
  if (stat(NativePathOf(path).c_str(), &st) != 0 || (st.st_mode & S_IWUSR)) return true;
  if (AskYesNoCancelDefaultNo(std::string("File is marked as read-only") + CRLF + path + CRLF + "Delete anyway?") !=
      mrYes)
    return false;
  return ClearReadOnly(path);
}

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
    if (stat(native.c_str(), &self) == 0 && !(self.st_mode & S_IWUSR)) chmod(native.c_str(), (self.st_mode & 07777) | S_IWUSR);
    std::vector<TEntry> folders, files;
    for (auto& e : ListFolder(native)) {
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
    for (const auto& s : subs)
      if (!IsLinkNative(NativePathOf(f + s))) DeleteIfEmpty(f + s + SepFor(f));
    if (folders > 0) folders = CountSubfolders(f + "*.*");
    if (files == 0 && folders == 0) DeleteDirectoryTree(f, false);
  } catch (const std::exception&) {
    ShowError(std::string("Error at DeleteIfEmpty") + CRLF + folder);
  }
}

// ---------------------------------------------------------------- confirmations

namespace {
std::string FileDescription(const std::string& file, bool collection) {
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

bool LargeFileDeclined(const std::string& path, uint64_t limit) {
  uint64_t size = FileSizeOf(path);
  if (size > limit)
    return AskYesNo("Warning! File size is " + FormatByteSize(size) + CRLF + "Continue?" + CRLF + "Filename: " + path) !=
           mrYes;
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

// ---------------------------------------------------------------- text files

namespace {

// The first `limit` bytes of a plain file (all of it by default); empty when
// there is no such file.
std::string ReadFileStart(const std::string& path, size_t limit = std::string::npos) {
  try {
    if (!FileExistsPlain(path)) return {};
    // Read-only, so that read-only files and media can be read.
    std::ifstream in(NativePathOf(path), std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + path);
    in.seekg(0, std::ios::end);
    auto size = std::min(static_cast<size_t>(in.tellg()), limit);
    in.seekg(0);
    std::string data(size, '\0');
    in.read(data.data(), static_cast<std::streamsize>(size));
    if (static_cast<size_t>(in.gcount()) < size) {
      ShowError("Error reading text file");
      data.resize(static_cast<size_t>(in.gcount()));
    }
    return data;
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Error reading file:") + CRLF + path, e);
    return {};
  }
}

// Drops a UTF-8 sequence that a cut left incomplete at the end.
void DropCutUtf8Tail(std::string& s) {
  const size_t n = s.size();
  for (size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto c = static_cast<unsigned char>(s[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (length > back) s.resize(n - back);
    return;
  }
}

}  // namespace

std::string ReadFileToString(const std::string& path) { return ReadFileStart(path); }

std::string ReadHtmlFileText(const std::string& path) {
  std::string html = ReadFileStart(path, HtmlTextLimit + 1);
  if (html.size() > HtmlTextLimit) {
    // A cut inside a UTF-8 sequence would make the whole text read as ANSI.
    html.resize(HtmlTextLimit);
    std::string whole = html;
    DropCutUtf8Tail(whole);
    if (!IsValidUtf8(html) && IsValidUtf8(whole)) html.swap(whole);
  }
  std::string text;
  HtmlToUtf8Text(html, text);
  return text;
}

std::string ReadRtfFileText(const std::string& path) {
  const std::string bytes = ReadFileStart(path);
  if (LooksLikeRtf(bytes)) return RtfToPlainText(bytes);
  // A rich-text control shows any other file as plain text, its lines ending
  // in CR LF.
  const std::string utf8 = StoredToUtf8(bytes);
  std::string text;
  text.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    if (utf8[i] == '\r' || utf8[i] == '\n')
      text += CRLF;
    else
      text += utf8[i];
  }
  return text;
}

bool WriteStringToTextFile(const std::string& path, const std::string& text) {
  if (path.empty()) {
    ShowError(std::string("WriteStringToTextFile error") + CRLF + "File=" + path + CRLF + "Text=" + text);
    return false;
  }
  try {
    ReplaceFileContents(path, text);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionError(std::string("Error writing to file:") + CRLF + path, e);
    return false;
  }
}

void WriteIndentedLines(std::ostream& file, const std::vector<std::string>& lines) {
  std::string indent;
  for (const auto& line : lines) {
    if (line.rfind("End", 0) == 0) indent.resize(indent.size() >= 2 ? indent.size() - 2 : 0);
    file << indent << line << CRLF;
    if (line.rfind("Begin", 0) == 0) indent += "  ";
  }
}

bool IsWrongToken(const std::string& found, const std::string& expected) {
  if (Upper(found) == Upper(expected)) return false;
  ShowError(std::string("Wrong token found in the parsed text file") + CRLF + "   Expected=" + expected + CRLF +
            "   Found=" + found);
  return true;
}

std::string ResolveLinkFile(const std::string& path) {
  try {
    if (Upper(path).find(".LNK") == std::string::npos) return {};
    if (!FileExistsPlain(path)) {
      ReportBug(std::string("Link file missing") + CRLF + path);
      return {};
    }
    std::ifstream in(NativePathOf(path), std::ios::binary);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  } catch (const std::exception&) {
    ShowError("Cannot locate linked path from " + path);
    return {};
  }
}

// ---------------------------------------------------------------- locks, shell

int OpenFileLocked(const std::string& path) {
  try {
    int fd = open(NativePathOf(path).c_str(), O_RDONLY | O_CLOEXEC);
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
  if (handle == -1) return;
  if (close(handle) != 0) {
    std::system_error e(errno, std::generic_category());
    ShowExceptionError("Error unlocking file handle: " + std::to_string(handle), e);
  }
}

int ShellExecuteFile(const std::string& file, const std::string& parameters, const std::string& folder,
                     const std::string& verb) {
  int code = DesktopShellSeam->Execute(file, parameters, folder, verb);
  if (code > 32) return code;
  if (Upper(verb) == "EDIT" || verb.empty()) return ShellOpenFile(file);
  ShowShellExecuteError(code, file);
  return code;
}

int ShellOpenFile(const std::string& file) { return ShellExecuteFile(file, {}, {}, "Open"); }
int ShellEditFile(const std::string& file) { return ShellExecuteFile(file, {}, {}, "Edit"); }
int ShellOpenDefault(const std::string& file) { return ShellExecuteFile(file, {}, {}, {}); }

int RunProgramAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  QProcess process;
  QStringList args;
  for (const auto& a : arguments) args << QString::fromStdString(a);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(QString::fromStdString(NativePathOf(program)), args);
  if (!process.waitForStarted(-1)) return -1;
  process.waitForFinished(-1);
  if (process.exitStatus() != QProcess::NormalExit) return -1;
  return process.exitCode();
}

// ---------------------------------------------------------------- desktop registration

std::string ProgramFilePath() {
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::string UserDataFolder() {
  const char* xdg = getenv("XDG_DATA_HOME");
  if (xdg && *xdg && xdg[0] == '/') return xdg;
  const char* home = getenv("HOME");
  return std::string(home ? home : "") + "/.local/share";
}

namespace {

const char* const kDesktopFile = "applications/kelvandor.desktop";
const char* const kMimeFile = "mime/packages/kelvandor.xml";
const char* const kMimeType = "application/x-kelvandor-collection";

// One argument of an Exec line of a desktop entry.
std::string DesktopQuoted(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

// The program of the Exec line: its first argument, unquoted.
std::string ExecProgram(const std::string& desktop) {
  std::istringstream in(desktop);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Exec=", 0) != 0) continue;
    std::string v = line.substr(5), out;
    if (v.empty()) return {};
    if (v[0] != '"') return v.substr(0, v.find(' '));
    for (size_t i = 1; i < v.size() && v[i] != '"'; ++i) {
      if (v[i] == '\\' && i + 1 < v.size()) ++i;
      else if (v[i] == '%' && i + 1 < v.size() && v[i + 1] == '%') ++i;
      out += v[i];
    }
    return out;
  }
  return {};
}

void RunQuietly(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (p.waitForStarted(5000)) p.waitForFinished(30000);
}

}  // namespace

bool ConfirmAssociationChange(const std::string& registeredProgram) {
  try {
    if (registeredProgram.empty()) return true;
    std::string self = ProgramFilePath();
    if (Upper(registeredProgram) == Upper(self)) return false;
    struct stat st {};
    if (stat(registeredProgram.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    return AskYesNoCancel(std::string("Do you want to change your default Kelvandor?") + CRLF +
                          "   From: " + registeredProgram + CRLF + "   To: " + self + CRLF +
                          "   Version: " + ShellSeam->GetProgramVersion()) == mrYes;
  } catch (const std::exception& e) {
    ShowExceptionError("Error changing default Kelvandor path", e);
    return false;
  }
}

void RegisterCollectionFileType() {
  // Failures are silent, as a registration without rights is no error.
  try {
    std::string base = UserDataFolder();
    std::string desktopPath = base + "/" + kDesktopFile;
    std::string old;
    {
      std::ifstream in(desktopPath, std::ios::binary);
      if (in) old.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string registered = ExecProgram(old);
    bool changeProgram = old.empty() || ConfirmAssociationChange(registered);
    std::string program = changeProgram ? ProgramFilePath() : registered;
    if (!old.empty() && !changeProgram && registered == ProgramFilePath()) {
      // already ours: the entry is rewritten only when missing pieces
    }
    std::error_code ec;
    fs::create_directories(base + "/applications", ec);
    fs::create_directories(base + "/mime/packages", ec);
    std::string desktop = "[Desktop Entry]\nType=Application\nName=Kelvandor\nExec=" + DesktopQuoted(program) +
                          " %f\nIcon=" + program + "\nMimeType=" + kMimeType + ";\nTerminal=false\nCategories=Education;\n";
    if (desktop != old) ReplaceFileContents(desktopPath, desktop);
    std::string mime =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" + std::string(kMimeType) + "\">\n"
        "    <comment>Kelvandor</comment>\n"
        "    <glob pattern=\"*.kno\" case-sensitive=\"false\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    std::string mimePath = base + "/" + kMimeFile;
    std::ifstream oldMime(mimePath, std::ios::binary);
    std::string current((std::istreambuf_iterator<char>(oldMime)), {});
    if (current != mime) {
      ReplaceFileContents(mimePath, mime);
      RunQuietly("update-mime-database", {QString::fromStdString(base + "/mime")});
    }
    if (desktop != old) RunQuietly("update-desktop-database", {QString::fromStdString(base + "/applications")});
  } catch (const std::exception&) {
  }
}

void InstallFontFile(const std::string& fontFile) {
  std::string folder = UserDataFolder() + "/fonts";
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string target = folder + "/" + fontFile.substr(NameStart(fontFile));
  struct stat st {};
  if (stat(target.c_str(), &st) == 0 || !CopyFileChecked(fontFile, target)) {
    ShowError(std::string("Font file already exists. If necessary, use:") + CRLF +
              "Control Panel : Fonts : File : Install New Font");
    return;
  }
  RunQuietly("fc-cache", {QString::fromStdString(folder)});
}

}  // namespace kv
