// Texts of paths: names, extensions, folders and their comparisons.
#include "foundation/path_texts.h"

#include <algorithm>
#include <system_error>

#include "foundation/clock.h"
#include "foundation/file_entries.h"
#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;
using namespace file_entries;

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

size_t LastSep(const std::string& p) { return p.find_last_of("\\/"); }

size_t ExtDot(const std::string& p) {
  size_t dot = p.rfind('.');
  // A dot ahead of the name belongs to a folder, so "a.b/c" has no extension.
  if (dot == std::string::npos || dot < NameStart(p)) return std::string::npos;
  return dot;
}

// Canonical components of a path, for comparisons that ignore case.
std::vector<std::string> CanonicalParts(const std::string& p) {
  std::string abs = p;
  MakePathAbsolute(abs);
  std::error_code ec;
  fs::path c = fs::weakly_canonical(NP(abs), ec);
  // Falls back on the text alone, resolving "." and ".." without the disk, when the file system
  // reports an error.
  if (ec) c = NP(abs).lexically_normal();
  std::vector<std::string> parts;
  for (const auto& part : c) {
    std::string s = part.string();
    // Leaves out the root and the empty part of a trailing separator, so "/a/" and "/a" compare
    // equal and "/" has no parts.
    if (s.empty() || s == "/") continue;
    parts.push_back(Upper(s));
  }
  return parts;
}

bool IsPrefixOf(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // The size test comes first because std::equal reads as many parts of b as a has. Whole parts
  // are compared, so "/ab" is not inside "/a".
  return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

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
  // The drive and one leading separator are dropped, so that "C:dir" and "\dir" both land as "dir"
  // under the current folder.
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
  // The position found in u is used to cut path, which relies on both having the same length.
  // Without an elements folder the whole path is returned in lower case.
  size_t pos = u.find("\\ELEMENTS\\");
  return Lower(pos == std::string::npos ? path : path.substr(0, pos));
}

int64_t FileNameToNumber(const std::string& path) {
  std::string bare = ExtractBareFileName(path);
  // Eighteen digits stay below the int64_t limit of about 9.2e18, so the sum below cannot
  // overflow.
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
    // The replacement is random, so one input can give different names, and each byte of a
    // multi-byte character becomes a letter of its own.
    if (!ok) c = static_cast<char>('a' + Random(26));
  }
}

bool HasCommonFileExt(const std::string& path) {
  std::string ext = Upper(ExtractExtNoDot(path));
  if (ext.empty()) return false;
  static const std::string kList = ":HLP:ZIP:RAR:INI:LOG:TXT:HTM:HTML:BMP:JPG:JPEG:WAV:MP3:MPEG:MPG:";
  // The colons on both sides keep a part of an entry from matching: "HT" does not pass for "HTM".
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
  // Slashes were trimmed above but backslashes were not, so "C:/" arrives as "C:" and "C:\" with
  // three characters.
  if (HasDrivePrefix(p)) return p.size() == 2 || (p.size() == 3 && p[2] == '\\');
  return false;
}

bool PathsOverlap(const std::string& a, const std::string& b) {
  if (IsRootPath(a) || IsRootPath(b)) return false;
  auto pa = CanonicalParts(a), pb = CanonicalParts(b);
  // A path can pass the root test and still resolve to the root, as "/usr/.." normally does; its
  // empty list would be a prefix of every path.
  if (pa.empty() || pb.empty()) return false;
  return IsPrefixOf(pa, pb) || IsPrefixOf(pb, pa);
}

bool PathIsWithin(const std::string& folder, const std::string& path, bool equalResult) {
  auto pf = CanonicalParts(folder), pp = CanonicalParts(path);
  // Equal lists are settled first, since IsPrefixOf also holds for them and would hide
  // equalResult.
  if (pf == pp) return equalResult;
  return IsPrefixOf(pf, pp);
}

std::string GetTipsFileName() { return (ProgramFolder() / "bin" / "tips.txt").string(); }

}  // namespace kv
