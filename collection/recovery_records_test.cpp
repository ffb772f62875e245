// The records the opening after an interrupted session reads: one by one
// until that costs more than reading them all, and what was set survives
// the change.
#include "collection/recovery_records.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/temp_folder.h"

namespace kv {
namespace {

// A file of `count` element records, element e's title e.
void WriteTitledRecords(TRecordFile<TItemInfo>& file, const std::string& path, int32_t count) {
  file.Create(path);
  std::vector<TItemInfo> records(static_cast<size_t>(count));
  for (int32_t e = 1; e <= count; ++e) records[static_cast<size_t>(e - 1)].Title = e;
  file.WriteRange(0, count, records.data());
}

TEST(RecoveryRecords, ReadOneByOneUntilAShareOfTheFileThenWholeKeepingWhatWasSet) {
  TTempFolder folder;
  TRecordFile<TItemInfo> file;
  constexpr int32_t kCount = 8'000;
  WriteTitledRecords(file, folder / "elinfo.dat", kCount);
  TRecoveryRecords records(file, kCount, false);
  // Set without writing the file: the store must keep it, whatever it
  // reads later.
  TItemInfo changed = records[7];
  changed.Title = -7;
  records.Set(7, changed);
  int32_t e = 1;
  for (; !records.Whole() && e <= kCount; ++e) ASSERT_EQ(int32_t{records[e].Title}, e == 7 ? -7 : e) << e;
  ASSERT_TRUE(records.Whole());
  EXPECT_EQ(records.ReadOneByOne(), kCount / 4);
  EXPECT_EQ(int32_t{records[7].Title}, -7);
  for (; e <= kCount; ++e) ASSERT_EQ(int32_t{records[e].Title}, e) << e;
  records.Set(kCount, changed);
  EXPECT_EQ(int32_t{records.All()[kCount].Title}, -7);
}

}  // namespace
}  // namespace kv
