#include "collection/collection_sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "collection/database.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::vector<fs::path>& files) {
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.filename().string());
  return names;
}

TEST(CollectionSync, ChangedFilesAreSyncedDataFirstThenTheCollectionRecord) {
  testing::TScratchCollection c;
  ASSERT_TRUE(c.Open());
  const int32_t e = c.AddPendingElement();
  ASSERT_GT(e, 1);
  c.Db.WriteKnoFile(true);

  const auto first = Names(c.Db.Sync.SyncChangedFiles(c.Db));
  auto at = [&](const char* name) { return std::find(first.begin(), first.end(), name) - first.begin(); };
  ASSERT_LT(at("elinfo.dat"), static_cast<long>(first.size())) << "the changed element records";
  ASSERT_LT(at("contents.dat"), static_cast<long>(first.size())) << "the changed tree";
  const std::string kno = fs::path(c.KnoPath).filename().string();
  ASSERT_LT(at(kno.c_str()), static_cast<long>(first.size()));
  EXPECT_LT(at("elinfo.dat"), at(kno.c_str())) << "the record that counts the elements goes last";

  // Files changed long enough ago are not synced again until they change.
  const auto settle = fs::file_time_type::clock::now() - std::chrono::seconds(5);
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(c.KnoPath).parent_path()))
    if (entry.is_regular_file()) fs::last_write_time(entry.path(), settle);
  c.Db.Sync.SyncChangedFiles(c.Db);
  EXPECT_TRUE(c.Db.Sync.SyncChangedFiles(c.Db).empty());
  c.Db.SetOrdinal(e, 3.0);
  EXPECT_EQ(Names(c.Db.Sync.SyncChangedFiles(c.Db)), std::vector<std::string>{"elinfo.dat"});
  EXPECT_TRUE(c.Box.Texts().empty());
}

}  // namespace
}  // namespace kv
