#include "shell/file_look.h"

#include <sys/stat.h>

#include <ctime>
#include <optional>

#include "platform/paths.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// As collection/collection_sync.cpp: the coarse tick of a file's times.
constexpr int64_t ChangeTimeGrain = 100'000'000;

std::optional<int64_t> FolderTime(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

int64_t NowNs() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

bool TFileLook::Exists(const fs::path& top, const fs::path& relative, const TLook& look) {
  const fs::path file = top / relative;
  if (const auto known = answers_.find(file); known != answers_.end()) {
    bool stands = true;
    for (const auto& [folder, time] : known->second.Folders) stands = stands && FolderTime(folder) == time;
    if (stands) return known->second.Exists;
    answers_.erase(known);
  }
  // The folders the file's name is found in, as they are before the look:
  // the top one and each one below it that is there.
  TAnswer answer;
  const fs::path inside = ResolveCaseInsensitive(file).lexically_relative(top);
  const std::vector<fs::path> parts(inside.begin(), inside.end());
  const int64_t settled = NowNs() - ChangeTimeGrain;
  fs::path folder = top;
  for (size_t i = 0;; ++i) {
    const std::optional<int64_t> time = FolderTime(folder);
    if (!time) break;
    if (*time > settled) return look();
    answer.Folders.emplace_back(folder, *time);
    if (i + 1 >= parts.size()) break;
    folder /= parts[i];
  }
  answer.Exists = look();
  // Without the top folder nothing would tell a change.
  if (answer.Folders.empty()) return answer.Exists;
  return answers_.insert_or_assign(file, std::move(answer)).first->second.Exists;
}

}  // namespace kv
