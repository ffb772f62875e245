#include "shell/file_look.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/paths.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A kept answer stands while no folder on the way to the file changed; a
// file or a folder made, renamed or removed under any case of its name is
// seen at the next ask, and a folder changed just now is looked in again
// at every ask until its time has settled.
TEST(FileLook, AnAnswerIsKeptUntilAFolderOnTheWayChanges) {
  TTempFolder tmp;
  const fs::path top = tmp.Path() / "collection";
  fs::create_directories(top);
  int looks = 0;
  TFileLook look;
  auto exists = [&] {
    return look.Exists(top, fs::path("subsets") / "last.sub", [&] {
      ++looks;
      return fs::exists(ResolveCaseInsensitive(top / "subsets" / "last.sub"));
    });
  };
  // Every folder below the top one and the top one set back by `seconds`.
  auto age = [&](int seconds) {
    const auto then = fs::file_time_type::clock::now() - std::chrono::seconds(seconds);
    for (const auto& entry : fs::recursive_directory_iterator(top))
      if (entry.is_directory()) fs::last_write_time(entry.path(), then);
    fs::last_write_time(top, then);
  };
  struct TStep {
    const char* what;
    std::function<void()> change;
    int age;  // 0: the change is left as it is, just now
    bool exists;
    int looksAfterTwoAsks;
  };
  const TStep steps[] = {
      {"nothing there", [] {}, 20, false, 1},
      {"the subsets folder under another case", [&] { fs::create_directories(top / "Subsets"); }, 19, false, 2},
      {"the file under another case",
       [&] { TTempFolder::Write(top / "Subsets" / "LAST.sub", "x"); }, 18, true, 3},
      {"the file renamed away",
       [&] { fs::rename(top / "Subsets" / "LAST.sub", top / "Subsets" / "other.sub"); }, 17, false, 4},
      {"the file made just now", [&] { TTempFolder::Write(top / "Subsets" / "last.sub", "x"); }, 0, true, 6},
      {"the folder removed", [&] { fs::remove_all(top / "Subsets"); }, 16, false, 7},
  };
  for (const TStep& step : steps) {
    step.change();
    if (step.age > 0) age(step.age);
    EXPECT_EQ(exists(), step.exists) << step.what;
    EXPECT_EQ(exists(), step.exists) << step.what;
    EXPECT_EQ(looks, step.looksAfterTwoAsks) << step.what;
  }
}

}  // namespace
}  // namespace kv
