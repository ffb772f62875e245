// Pieces of stored paths and entries of folders that the file routines share.
#include "foundation/file_entries.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "platform/atomic_replace.h"
#include "platform/paths.h"

namespace kv::file_entries {

namespace fs = std::filesystem;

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

std::string NativePathOf(const std::string& stored) { return FindExistingPath(stored).string(); }

fs::path NP(const std::string& p) { return fs::path(NativePathOf(p)); }

bool HasDrivePrefix(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

// Start of the file name: after the last separator or a drive colon.
size_t NameStart(const std::string& p) {
  size_t pos = p.find_last_of("\\/:");
  return pos == std::string::npos ? 0 : pos + 1;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (IsSep(folder.back())) return folder + name;
  return folder + SepFor(folder) + name;
}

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

bool IsFolderNative(const std::string& native) {
  struct stat st {};
  return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

}  // namespace kv::file_entries
