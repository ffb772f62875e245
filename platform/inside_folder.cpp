#include "platform/inside_folder.h"

#include <sys/stat.h>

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

fs::path TInsideFolder::Resolve(const std::string& stored) const {
  if (stored.empty()) throw TOutsideFolder("An empty name names no file in " + folder_.string());
  if (stored.find('\0') != std::string::npos) throw TOutsideFolder("A name holds a NUL byte");
  if (stored.front() == '/' || stored.front() == '\\' || IsWindowsAbsolute(stored))
    throw TOutsideFolder(stored + " is an absolute name, not one inside " + folder_.string());
  const fs::path name = NativePath(stored);
  if (std::any_of(name.begin(), name.end(), [](const fs::path& part) { return part == ".."; }))
    throw TOutsideFolder(stored + " leads out of " + folder_.string() + " by \"..\"");
  const fs::path file = ResolveCaseInsensitive(folder_ / name);
  Check(file);
  return file;
}

}  // namespace kv
