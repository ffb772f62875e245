// The records the opening after an interrupted session reads: from the
// file as it is, through its mapping, and what was set survives the change
// to reading them all.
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

TEST(RecoveryRecords, ReadFromTheFileAsItIsNowKeepingWhatWasSetThenWhole) {
  TTempFolder folder;
  TRecordFile<TItemInfo> file;
  constexpr int32_t kCount = 8'000;
  WriteTitledRecords(file, folder / "elinfo.dat", kCount);
  TRecoveryRecords records(file, kCount, false);
  ASSERT_FALSE(records.Whole());
  // Set without writing the file: the store must keep it, whatever the
  // file holds.
  TItemInfo changed = records[7];
  changed.Title = -7;
  records.Set(7, changed);
  TItemInfo other = file.Read(8);
  other.Title = -9;
  file.Write(8, other);  // element 9, written since: the store reads it as it is now
  for (int32_t e = 1; e <= kCount; ++e)
    ASSERT_EQ(int32_t{records[e].Title}, e == 7 ? -7 : e == 9 ? -9 : e) << e;
  file.Write(8, file.Read(9));
  records.Set(kCount, changed);
  EXPECT_EQ(int32_t{records.All()[kCount].Title}, -7);
  ASSERT_TRUE(records.Whole());
  EXPECT_EQ(int32_t{records[7].Title}, -7);
  EXPECT_EQ(int32_t{records[9].Title}, 10) << "read whole as the file is";
}

}  // namespace
}  // namespace kv
