/*
 * Runs replacements in temporary folders and checks what is left: the target's content and
 * permissions, and the number of entries in the folder, which would give away a leftover temporary
 * file. The cases are a commit, an abandoned replacement, a folder that refuses new files, and the
 * rename of a file built elsewhere.
 */
#include "platform/atomic_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "testing/immutable_file.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The iterator also lists names that begin with a dot, so hidden temporary files count.
size_t EntriesIn(const fs::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

TEST(AtomicReplace, ReplacesTheWholeFileKeepingItsPermissionsAndLeavesNothingBehind) {
  TTempFolder folder;
  const fs::path file = folder / "settings.ini";
  // Longer than its replacement, so a surviving tail of the old content would show.
  TTempFolder::Write(file, "old content, longer than the new one");
  ::chmod(file.c_str(), 0640);
  ReplaceFile(file, "new");
  EXPECT_EQ(TTempFolder::Read(file), "new");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);

  // Through a symbolic link the file it names is replaced; the link stays.
  const fs::path link = folder / "link.ini";
  fs::create_symlink(file, link);
  ReplaceFile(link, "through the link");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(TTempFolder::Read(file), "through the link");
}

TEST(AtomicReplace, AnAbandonedOrFailedReplacementLeavesTheTargetAsItWas) {
  TTempFolder folder;
  const fs::path file = folder / "queue.dat";
  TTempFolder::Write(file, "kept");
  {
    TAtomicReplace replace(file);
    // Leaving the block without Commit makes the destructor abandon the replacement.
    replace.File().Write("half", 4);
    EXPECT_TRUE(fs::exists(replace.TempPath()));
  }  // not committed
  EXPECT_EQ(TTempFolder::Read(file), "kept");
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);

  // No temporary file can be made: the error names the file and the cause.
  testing::TImmutableFile locked(folder.Path().string());
  // Skipped only here, after the checks on the abandoned replacement have run.
  if (!locked.Set()) GTEST_SKIP() << "the file system cannot write-protect a folder";
  try {
    ReplaceFile(file, "new");
    ADD_FAILURE() << "replaced in a write-protected folder";
  } catch (const TFileError& e) {
    // The temporary file's name begins with a dot, so its path does not contain the target's; an
    // error naming that path alone would not pass.
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    EXPECT_NE(e.Error(), 0);
  }
  EXPECT_EQ(TTempFolder::Read(file), "kept");
}

TEST(AtomicReplace, ARenameBuiltElsewhereReachesItsTarget) {
  TTempFolder folder;
  TTempFolder::Write(folder / "Ret.tmp", "rebuilt");
  RenameDurably(folder / "Ret.tmp", folder / "Ret.dat");
  EXPECT_EQ(TTempFolder::Read(folder / "Ret.dat"), "rebuilt");
  EXPECT_FALSE(fs::exists(folder / "Ret.tmp"));
  // The source is opened before the rename, so a missing one is reported as a TFileError.
  EXPECT_THROW(RenameDurably(folder / "missing.tmp", folder / "x.dat"), TFileError);
}

}  // namespace
}  // namespace kv
