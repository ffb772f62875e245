#include "registries/folder_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Sets the folder's change time, seconds before now (with a fraction, as
// the file system keeps them).
void SetChangeTime(const fs::path& folder, time_t secondsAgo, timespec& set) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  set = {now.tv_sec - secondsAgo, now.tv_nsec | 1};
  const timespec times[2] = {set, set};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

void RestoreChangeTime(const fs::path& folder, const timespec& set) {
  const timespec times[2] = {set, set};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

bool Lists(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  const auto names = FolderNames(folder, ec);
  return names && names->count(name) != 0;
}

// The registries of one opening share a listing of their folder while its
// names cannot have changed: a name slipped in behind a change time put
// back shows whether the folder was listed again. A folder changed just
// now is listed each time, and a name added shows at once.
TEST(FolderNames, AListingIsKeptOnlyWhileTheFolderKeepsASettledChangeTime) {
  const struct {
    const char* what;
    time_t changedAgo;
    bool listedAgain;
  } cases[] = {{"settled", 3600, false},
               // Not settled: a second ahead, so that no pause of a loaded
               // machine settles it before it is listed.
               {"changed just now", -1, true}};
  for (const auto& c : cases) {
    TTempFolder dir;
    const fs::path folder = dir.Path() / "registry";
    fs::create_directories(folder);
    TTempFolder::Write(folder / "text.mem", "");
    fs::create_directory(folder / "sub");
    timespec set{};
    SetChangeTime(folder, c.changedAgo, set);
    std::error_code ec;
    const auto names = FolderNames(folder, ec);
    ASSERT_TRUE(names) << c.what;
    EXPECT_EQ(*names, (std::unordered_map<std::string, bool>{{"text.mem", true}, {"sub", false}})) << c.what;
    TTempFolder::Write(folder / "slipped.mem", "");
    RestoreChangeTime(folder, set);
    EXPECT_EQ(Lists(folder, "slipped.mem"), c.listedAgain) << c.what;
    TTempFolder::Write(folder / "added.mem", "");
    EXPECT_TRUE(Lists(folder, "added.mem")) << c.what << ": a name added changes the time";
  }
  std::error_code ec;
  EXPECT_FALSE(FolderNames(fs::path("/nonexistent-kv-folder"), ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace kv
