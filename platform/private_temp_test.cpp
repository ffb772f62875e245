/*
 * Checks the folder's existence, its identity across calls, its permission bits and its owner.
 */
#include "platform/private_temp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

namespace kv {
namespace {

TEST(PrivateTempTest, OneFolderOfOurOwnThatOthersCannotEnter) {
  const auto& folder = PrivateTempFolder();
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(&folder, &PrivateTempFolder());
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
}

}  // namespace
}  // namespace kv
