#include "platform/paths.h"

#include <unistd.h>

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/codepage.h"
#include "platform/inside_folder.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool SameButCase(const std::string& a, const std::string& b) {
  if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return x == y || (IsAsciiLetter(x) && IsAsciiLetter(y) && (x | 0x20) == (y | 0x20));
      }))
    return true;
  // Names with letters beyond ASCII compare as Unicode text.
  auto ascii = [](const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  if (ascii(a) && ascii(b)) return false;
  return QString::compare(QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())),
                          QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) == 0;
}

namespace {

// Whether another spelling of name could differ only by case.
bool HasCase(const std::string& name) {
  return std::any_of(name.begin(), name.end(),
                     [](char c) { return IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80; });
}

std::optional<std::string> MatchInFolder(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  std::optional<std::string> best;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (SameButCase(entry, name) && (!best || entry < *best)) best = entry;
  }
  return best;
}

std::mutex folderMutex;
fs::path& FolderOverride() {
  static fs::path folder;
  return folder;
}
bool& ExplicitOverride() {
  static bool set = false;
  return set;
}

}  // namespace

namespace {

// The length of the front of a path that names an existing file or folder of
// this system with backslashes in its names: a collection's own folder
// joined with a stored part. Only an absolute path of this system can have
// one; 0 when none exists.
size_t NativeFrontLength(const std::string& path) {
  const size_t backslash = path.find('\\');
  if (path.empty() || path[0] != '/' || backslash == std::string::npos) return 0;
  std::error_code ec;
  // The longest front first: the whole path, then up to each separator of
  // either kind after the first backslash (the stored part may be joined
  // with a backslash).
  for (size_t end = path.size(); end > backslash; end = path.find_last_of("/\\", end - 1)) {
    if (fs::exists(fs::symlink_status(path.substr(0, end), ec))) return end;
  }
  return 0;
}

}  // namespace

std::string NativePath(const std::string& stored) {
  std::string native = StoredToUtf8(stored);
  const auto front = static_cast<std::ptrdiff_t>(NativeFrontLength(native));
  std::replace(native.begin() + front, native.end(), '\\', '/');
  return native;
}

std::string StoredPath(const fs::path& native) {
  std::string stored = Utf8ToStored(native.string());
  std::replace(stored.begin(), stored.end(), '/', '\\');
  return stored;
}

bool IsWindowsAbsolute(const std::string& stored) {
  if (stored.size() >= 2 && IsAsciiLetter(stored[0]) && stored[1] == ':') return true;
  return stored.size() >= 2 && (stored[0] == '\\' || stored[0] == '/') && (stored[1] == '\\' || stored[1] == '/');
}

fs::path ResolveCaseInsensitive(const fs::path& path) {
  std::error_code ec;
  if (path.empty() || fs::exists(fs::symlink_status(path, ec))) return path;
  // Mostly a file not made yet in a folder that is there: the folder is
  // looked at once, not every folder above it.
  const std::string leaf = path.filename().string();
  if (!leaf.empty() && leaf != "." && leaf != ".." && path.has_parent_path() &&
      fs::exists(fs::symlink_status(path.parent_path(), ec))) {
    std::optional<std::string> match = HasCase(leaf) ? MatchInFolder(path.parent_path(), leaf) : std::nullopt;
    return match ? path.parent_path() / *match : path;
  }
  fs::path current = path.root_path();
  const fs::path relative = path.relative_path();
  auto part = relative.begin(), end = relative.end();
  for (; part != end; ++part) {
    fs::path exact = current / *part;
    std::string name = part->string();
    if (name.empty() || name == "." || name == ".." || fs::exists(fs::symlink_status(exact, ec))) {
      current = exact;
      continue;
    }
    std::optional<std::string> match = HasCase(name) ? MatchInFolder(current, name) : std::nullopt;
    if (!match) break;
    current /= *match;
  }
  for (; part != end; ++part) current /= *part;
  return current;
}

fs::path FindExistingPath(const std::string& stored) {
  std::string native = NativePath(stored);
  return IsWindowsAbsolute(stored) ? fs::path(native) : ResolveCaseInsensitive(native);
}

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  return true;
}

bool PathIsInside(const fs::path& folder, const fs::path& path) { return TInsideFolder(folder).Refusal(path).empty(); }

namespace {
// $<variable>/kelvandor when the variable holds an absolute path, else
// ~/<fallback>/kelvandor, created when missing.
fs::path XdgFolder(const char* variable, const char* fallback) {
  std::error_code ec;
  fs::path base;
  if (const char* xdg = std::getenv(variable); xdg && *xdg == '/')
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = fs::path(home) / fallback;
  else
    base = fs::temp_directory_path(ec);
  fs::path own = base / "kelvandor";
  // A failure here shows when the first file is written there.
  fs::create_directories(own, ec);
  return own;
}

// The program folder set by SetProgramFolder or $KELVANDOR_PROGRAM_FOLDER,
// which holds the user's settings and data too; none by default.
std::optional<fs::path> ExplicitProgramFolder() {
  {
    std::lock_guard lock(folderMutex);
    if (ExplicitOverride()) return FolderOverride();
  }
  if (const char* set = std::getenv("KELVANDOR_PROGRAM_FOLDER"); set && *set) return fs::path(set);
  return std::nullopt;
}
}  // namespace

fs::path DefaultProgramFolder(const fs::path& programFile) {
  if (const char* set = std::getenv("KELVANDOR_PROGRAM_FOLDER"); set && *set) return fs::path(set);
  std::error_code ec;
  fs::path program = programFile.empty() ? fs::read_symlink("/proc/self/exe", ec) : programFile;
  fs::path folder = program.parent_path();
  if (!ec && !folder.empty() && ::access(folder.c_str(), W_OK) == 0) return folder;
  return XdgFolder("XDG_DATA_HOME", ".local/share");
}

fs::path ProgramFolder() {
  std::lock_guard lock(folderMutex);
  fs::path& folder = FolderOverride();
  if (folder.empty()) folder = DefaultProgramFolder();
  return folder;
}

void SetProgramFolder(const fs::path& folder) {
  std::lock_guard lock(folderMutex);
  FolderOverride() = folder;
  ExplicitOverride() = !folder.empty();
}

fs::path UserSettingsFolder() {
  const std::optional<fs::path> own = ExplicitProgramFolder();
  if (!own) return XdgFolder("XDG_CONFIG_HOME", ".config");
  std::error_code ec;
  fs::create_directories(*own / "bin", ec);
  return *own / "bin";
}

fs::path UserProgramDataFolder() {
  const std::optional<fs::path> own = ExplicitProgramFolder();
  return own ? *own : XdgFolder("XDG_DATA_HOME", ".local/share");
}

}  // namespace kv
