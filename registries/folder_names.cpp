#include "registries/folder_names.h"

#include <sys/stat.h>

#include <ctime>
#include <mutex>

namespace kv {

namespace {

int64_t Ns(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// A folder's change time this long before its listing is settled: a later
// change of its names shows as a later time. A file system that keeps
// fractions of a second takes its times from a clock of a few
// milliseconds' grain; one that keeps whole seconds (or two) shows a time
// without a fraction.
constexpr int64_t kSettledNs = 50'000'000;
constexpr int64_t kSettledWholeSecondsNs = 3'000'000'000;

bool Settled(const timespec& changed, const timespec& now) {
  return Ns(now) - Ns(changed) > (changed.tv_nsec != 0 ? kSettledNs : kSettledWholeSecondsNs);
}

struct TListing {
  std::filesystem::path Folder;
  dev_t Device = 0;
  ino_t Inode = 0;
  int64_t Changed = 0;
  std::unordered_map<std::string, bool> Names;

  bool Describes(const std::filesystem::path& folder, const struct stat& s) const {
    return Folder == folder && Device == s.st_dev && Inode == s.st_ino && Changed == Ns(s.st_mtim);
  }
};

std::mutex listingGuard;
std::optional<TListing> lastListing;

}  // namespace

std::optional<std::unordered_map<std::string, bool>> FolderNames(const std::filesystem::path& folder,
                                                                 std::error_code& ec) {
  ec.clear();
  struct stat before {};
  const bool known = ::stat(folder.c_str(), &before) == 0;
  if (known) {
    const std::lock_guard<std::mutex> lock(listingGuard);
    if (lastListing && lastListing->Describes(folder, before)) return lastListing->Names;
  }
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::unordered_map<std::string, bool> names;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  for (const std::filesystem::directory_entry& entry : it) {
    std::error_code typeError;
    names.emplace(entry.path().filename().string(), entry.is_regular_file(typeError) && !entry.is_symlink(typeError));
  }
  struct stat after {};
  if (known && Settled(before.st_mtim, now) && ::stat(folder.c_str(), &after) == 0 &&
      after.st_dev == before.st_dev && after.st_ino == before.st_ino && Ns(after.st_mtim) == Ns(before.st_mtim)) {
    const std::lock_guard<std::mutex> lock(listingGuard);
    lastListing = TListing{folder, before.st_dev, before.st_ino, Ns(before.st_mtim), names};
  }
  return names;
}

}  // namespace kv
