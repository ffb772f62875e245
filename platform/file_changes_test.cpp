#include "platform/file_changes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_handle.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The files passed while a test watches, each with whether it was there
// when it passed.
struct TPassed {
  std::string Name;
  bool There = false;
};
std::vector<TPassed> passed;
void NotePassed(const fs::path& file, TFileChange) { passed.push_back({file.filename().string(), fs::exists(file)}); }

// An opening makes a file or leaves it as it is: only the making is a
// change. The sync takes each file passed for one written, and the
// registries hold files open that may need making (OpenOrCreate), which
// the closing synced at every session though nothing was written.
TEST(FileChanges, AFileIsPassedWhereItIsMadeAndWrittenNotWhereItIsOpened) {
  TTempFolder folder;
  const struct {
    TOpenMode Mode;
    bool Existing;
    bool Passed;
  } rows[] = {
      {TOpenMode::OpenOrCreate, true, false}, {TOpenMode::OpenOrCreate, false, true},
      {TOpenMode::Append, true, false},       {TOpenMode::Append, false, true},
      {TOpenMode::Create, true, true},        {TOpenMode::Create, false, true},
      {TOpenMode::CreateExclusive, false, true}, {TOpenMode::ReadWrite, true, false},
  };
  const TFileChangeWatcher before = WatchFileChanges(&NotePassed);
  int n = 0;
  for (const auto& row : rows) {
    const fs::path file = folder.Path() / ("file" + std::to_string(++n));
    SCOPED_TRACE(file.filename().string());
    if (row.Existing) TFileHandle::Open(file, TOpenMode::Create).Write("x", 1);
    (void)TakeChangedFiles();
    passed.clear();
    TFileHandle handle = TFileHandle::Open(file, row.Mode);
    EXPECT_TRUE(fs::exists(file));
    ASSERT_EQ(passed.size(), row.Passed ? 1u : 0u);
    if (row.Passed) {
      EXPECT_EQ(passed[0].There, row.Existing) << "passed before it was made";
    }
    const std::optional<std::vector<fs::path>> taken = TakeChangedFiles();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->size(), row.Passed ? 1u : 0u);
    // A write passes whatever the opening did.
    passed.clear();
    if (row.Mode == TOpenMode::Append) handle.Write("y", 1);
    else handle.WriteAt(0, "y", 1);
    EXPECT_EQ(passed.size(), 1u) << "the write";
  }
  WatchFileChanges(before);
}

}  // namespace
}  // namespace kv
