/*
 * Checks the bulk writer of fixture texts against two references. In a small collection, its
 * registry files and the positions put into the element records must equal what one-by-one
 * additions produce. In a whole fixture collection, the engine must open the result, find it
 * consistent and read the expected titles back. FilesUnder turns a folder into a map of relative
 * path to bytes, so both tests compare files by content wherever the folders lie.
 */
#include "bench/bulk_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/million_with_registries.h"
#include "collection/consistency_check.h"
#include "collection/database.h"
#include "collection/retention_record.h"
#include "foundation/collection_access.h"
#include "testing/environment.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Every file under folder by its path below it, with its bytes.
std::map<std::string, std::string> FilesUnder(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      files[fs::relative(e.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  return files;
}

TEST(FixtureTexts, BulkRegistriesAreTheFilesOfAdditionsOneByOne) {
  CollectionAccess = amFullAccess;
  TTempFolder bulk, single;
  // Enough elements to put titles out of number order: element 126 gets "Title 997794", while 127
  // wraps round to "Title 5710". Every tenth element has a comment, 300 in all.
  constexpr int32_t Count = 3000;
  const bench::TFixtureTexts texts;
  std::vector<TItemInfo> bulkInfo(Count), singleInfo(Count);
  bench::WriteFixtureTexts(bulk.Path(), bulkInfo, texts);
  {
    // Both registries are destroyed at the end of this block, before the folder is read for
    // comparison.
    TTextRegistry titles(rkText, nullptr, "text", single.Path().string());
    TTextRegistry comments(rkComment, nullptr, "comment", single.Path().string());
    for (int32_t n = 1; n <= Count; ++n) {
      singleInfo[n - 1].Title = titles.AddItem(texts.Title(n), n);
      if (n % texts.CommentEvery == 0) singleInfo[n - 1].Comment = comments.AddItem(texts.Comment(n), n);
    }
    titles.SaveIndexes();
    comments.SaveIndexes();
  }
  for (int32_t n = 1; n <= Count; ++n) {
    // Packed fields, compared by value.
    const int32_t bulkTitle = bulkInfo[n - 1].Title, singleTitle = singleInfo[n - 1].Title;
    const int32_t bulkComment = bulkInfo[n - 1].Comment, singleComment = singleInfo[n - 1].Comment;
    ASSERT_EQ(bulkTitle, singleTitle) << n;
    ASSERT_EQ(bulkComment, singleComment) << n;
  }
  const auto bulkFiles = FilesUnder(bulk.Path()), singleFiles = FilesUnder(single.Path());
  ASSERT_FALSE(singleFiles.empty());
  for (const auto& [name, bytes] : singleFiles) {
    ASSERT_TRUE(bulkFiles.contains(name)) << name;
    // Compared as a bool, so that a failure prints the two sizes and not the binary contents.
    EXPECT_TRUE(bulkFiles.at(name) == bytes) << name << ": " << bulkFiles.at(name).size() << " bytes, not "
                                             << bytes.size();
  }
  // The loop shows that every file of the single additions exists in bulk; equal counts then rule
  // out extra bulk files.
  EXPECT_EQ(bulkFiles.size(), singleFiles.size());
}

TEST(FixtureTexts, ACollectionBuiltInBulkOpensSoundWithItsTexts) {
  // Built afresh in a temporary folder of its own (never a kept one), then
  // opened by the engine: the build itself checks the structures and throws.
  TTempFolder scratch;
  // Set before the fixture is built. Being declared after scratch, it is destroyed first, and the
  // folder goes last.
  testing::TEnvironment tmp("TMPDIR", scratch.Path().string());
  constexpr int32_t Count = 10'000, Due = 500;
  bench::TMillionWithRegistries fixture(Due, Count);
  const std::string kno = fixture.Copy("test");
  TDatabase db;
  Database = &db;
  std::string path = kno;
  db.OpenCollection(path, true);
  ASSERT_TRUE(db.CollectionOpen);
  EXPECT_EQ(db.OutstandingItems, Due);
  EXPECT_EQ(db.DataRecord.TotalElements, Count);
  TConsistencyOptions exact;
  exact.ExactRetention = true;
  EXPECT_EQ(CheckCollectionConsistency(db, exact), std::vector<std::string>{});
  // Both ends and the middle: 5000 and 10000 carry a comment, while 1, 2 and 9999 must have
  // position 0.
  for (int32_t n : {1, 2, 5000, Count - 1, Count}) {
    EXPECT_EQ(db.GetTitleText(n), bench::MillionTitle(n)) << n;
    const int32_t comment = db.ReadItemInfo(n).Comment;
    EXPECT_EQ(comment != 0, n % bench::FixtureCommentEvery == 0) << n;
  }
  db.CloseCollection();
  // The retention records the builder counted are those the program counts
  // from the histories when they are missing.
  const fs::path info = fs::path(kno).parent_path() / "million" / "info";
  // Read into memory before the two files are removed, since the second opening writes new ones in
  // their place.
  const auto built = FilesUnder(info);
  fs::remove(info / RetentionFileName);
  fs::remove(info / BackRetentionFileName);
  path = kno;
  db.OpenCollection(path, true);
  ASSERT_TRUE(db.CollectionOpen);
  db.CloseCollection();
  Database = nullptr;
  const auto counted = FilesUnder(info);
  for (const char* name : {RetentionFileName, BackRetentionFileName}) {
    ASSERT_TRUE(built.contains(name) && counted.contains(name)) << name;
    // Two empty files would also compare equal, so the built one must hold something.
    EXPECT_GT(built.at(name).size(), 0u) << name;
    EXPECT_TRUE(built.at(name) == counted.at(name)) << name << ": " << built.at(name).size() << " bytes, not "
                                                   << counted.at(name).size();
  }
}

}  // namespace
}  // namespace kv
