#include "platform/inside_folder.h"

#include <sys/stat.h>

#include <QString>

#include <algorithm>

#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

fs::path Normal(const fs::path& p) {
  std::error_code ec;
  fs::path absolute = fs::absolute(p, ec);
  if (ec) absolute = p;
  absolute = absolute.lexically_normal();
  // "a/b/" and "a/b" are one folder.
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
  return absolute;
}

// What path has below folder, both normal; empty when it does not lie below it.
fs::path Below(const fs::path& folder, const fs::path& path) {
  const fs::path relative = path.lexically_relative(folder);
  if (relative.empty() || relative == "." || *relative.begin() == "..") return {};
  return relative;
}

// The letters of a name in one case: names that differ only by case have
// the same (SameButCase decides among them).
std::string CaseKey(const std::string& name) {
  if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string key = name;
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
  }
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toCaseFolded().toStdString();
}

bool MayDifferByCase(const std::string& name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
  });
}

bool AtOrBelow(const fs::path& folder, const fs::path& path) {
  auto f = folder.begin(), p = path.begin();
  for (; f != folder.end(); ++f, ++p)
    if (p == path.end() || *f != *p) return false;
  return true;
}

}  // namespace

TInsideFolder::TInsideFolder(const fs::path& folder) : folder_(Normal(folder)) {}

const fs::path& TInsideFolder::Canonical() const {
  if (canonical_.empty()) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(folder_, ec);
    canonical_ = ec ? folder_ : Normal(canonical);
  }
  return canonical_;
}

std::string TInsideFolder::Refusal(const fs::path& path) const {
  const fs::path p = Normal(path);
  // Below the folder as named, or as its links resolve (a caller that
  // resolved the path's links, or reached the folder through a link).
  fs::path current = folder_;
  fs::path relative = Below(folder_, p);
  if (relative.empty()) {
    current = Canonical();
    relative = Below(current, p);
  }
  if (relative.empty()) {
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(p, ec);
    if (!ec) relative = Below(current, Normal(resolved));
  }
  if (relative.empty()) return p.string() + " lies outside the folder " + folder_.string();
  // Each part that exists is looked at: a link leads elsewhere, and from
  // there on the walk goes on where it leads. A part that does not exist
  // ends the walk: nothing below it exists either.
  for (const fs::path& part : relative) {
    current /= part;
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) break;
    if (!S_ISLNK(st.st_mode)) continue;
    std::error_code ec;
    const fs::path target = fs::canonical(current, ec);
    const std::string link = current == p ? p.string() + " is a symbolic link that"
                                          : p.string() + ": the symbolic link " + current.string();
    if (ec) return link + " leads to nothing";
    if (!AtOrBelow(Canonical(), target)) return link + " leads outside the folder " + folder_.string();
    current = target;
  }
  return {};
}

void TInsideFolder::Check(const fs::path& path) const {
  if (std::string why = Refusal(path); !why.empty()) throw TOutsideFolder(why);
}

fs::path TInsideFolder::FindCase(const fs::path& relative) const {
  fs::path current = folder_;
  auto part = relative.begin();
  for (; part != relative.end(); ++part) {
    const std::string name = part->string();
    const fs::path exact = current / *part;
    std::error_code ec;
    if (name.empty() || name == "." || fs::exists(fs::symlink_status(exact, ec))) {
      current = exact;
      continue;
    }
    if (!MayDifferByCase(name)) break;
    auto [listing, fresh] = listed_.try_emplace(current);
    if (fresh)
      for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        listing->second.emplace(CaseKey(entry), entry);
      }
    // The first in name order of the names equal but for case.
    const std::string* match = nullptr;
    const auto [from, to] = listing->second.equal_range(CaseKey(name));
    for (auto it = from; it != to; ++it)
      if (SameButCase(it->second, name) && (match == nullptr || it->second < *match)) match = &it->second;
    if (match == nullptr) break;
    current /= *match;
  }
  for (; part != relative.end(); ++part) current /= *part;
  return current;
}

fs::path TInsideFolder::Resolve(const std::string& stored) const {
  if (stored.empty()) throw TOutsideFolder("An empty name names no file in " + folder_.string());
  if (stored.find('\0') != std::string::npos) throw TOutsideFolder("A name holds a NUL byte");
  if (stored.front() == '/' || stored.front() == '\\' || IsWindowsAbsolute(stored))
    throw TOutsideFolder(stored + " is an absolute name, not one inside " + folder_.string());
  const fs::path name = NativePath(stored);
  if (std::any_of(name.begin(), name.end(), [](const fs::path& part) { return part == ".."; }))
    throw TOutsideFolder(stored + " leads out of " + folder_.string() + " by \"..\"");
  const fs::path file = FindCase(name);
  Check(file);
  return file;
}

}  // namespace kv
