// Stored layouts: every field at its stored offset, so that files written
// here open in every other build.
#include <gtest/gtest.h>

#include <cstddef>

#include "collection/contents_record.h"
#include "collection/data_record.h"
#include "collection/item_info.h"

namespace kv {
namespace {

// A field that grows, shrinks or gains padding shifts those behind it, so one change can fail
// several cases. FormatVersion at 12 with ItemBurden at 13 leaves no room for alignment bytes: the
// structures must stay packed.
TEST(Records, FieldOffsets) {
  struct TCase {
    size_t Actual, Expected;
    const char* Name;
  };
  const TCase cases[] = {
      {offsetof(TDataRecord, FormatVersion), 12, "FormatVersion"},
      {offsetof(TDataRecord, ItemBurden), 13, "ItemBurden"},
      {offsetof(TDataRecord, FirstDay), 19, "FirstDay"},
      {offsetof(TDataRecord, MeasuredForgettingIndexCount), 30, "MeasuredForgettingIndexCount"},
      {offsetof(TDataRecord, AverageResponseTime), 74, "AverageResponseTime"},
      {offsetof(TDataRecord, ItemAFactorDistribution), 86, "ItemAFactorDistribution"},
      {offsetof(TDataRecord, ItemRepetitionsDistribution), 182, "ItemRepetitionsDistribution"},
      {offsetof(TDataRecord, TotalTime), 499, "TotalTime"},
      {offsetof(TDataRecord, ResponseTimeCount), 511, "ResponseTimeCount"},
      {offsetof(TDataRecord, TotalItems), 608, "TotalItems"},
      {offsetof(TDataRecord, TopicBurden), 616, "TopicBurden"},
      {offsetof(TDataRecord, TopicAFactorDistribution), 670, "TopicAFactorDistribution"},
      {offsetof(TDataRecord, TopicRepetitionsDistribution), 736, "TopicRepetitionsDistribution"},
      {offsetof(TItemInfo, Ordinal), 3, "Ordinal"},
      {offsetof(TItemInfo, ComponentSize), 17, "ComponentSize"},
      {offsetof(TItemInfo, LastRepetition), 27, "LastRepetition"},
      {offsetof(TItemInfo, HistoryHead), 33, "HistoryHead"},
      {offsetof(TItemInfo, Template), 43, "Template"},
      {offsetof(TContentsRecord, DescendantCount), 21, "DescendantCount"},
      {offsetof(TContentsRecord, ChildCount), 25, "ChildCount"},
  };
  // EXPECT_EQ goes on after a failure, so one run names every listed field that moved.
  for (const auto& c : cases) EXPECT_EQ(c.Actual, c.Expected) << c.Name;
}

TEST(Records, NewDataRecordBytes) {
  TDataRecord r = NewDataRecord(16000);
  unsigned char b[DataRecordSize];
  // Copying out the raw bytes makes the checks below depend on position and byte order, not on
  // field names.
  std::memcpy(b, &r, sizeof b);
  EXPECT_EQ(b[0], 1);    // TotalElements
  EXPECT_EQ(b[12], 14);  // FormatVersion
  // Low byte first: 16000 is 0x3E80, so byte 19 holds 0x80 and byte 20 holds 0x3E.
  EXPECT_EQ(b[19] | (b[20] << 8), 16000);
  EXPECT_EQ(b[21], 1);   // FirstWorkloadDay
  EXPECT_EQ(b[23], 10);  // DefaultForgettingIndex
  // Two six-byte values stored side by side, at 74 (AverageResponseTime) and at 80; the patterns
  // differ only in their last byte.
  const unsigned char five[6] = {0x83, 0, 0, 0, 0, 0x20}, four[6] = {0x83, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(b + 74, five, 6));
  EXPECT_EQ(0, std::memcmp(b + 80, four, 6));
}

// The result is the argument plus one until 60000, where it stays: 59999 takes the last step and
// 60000 comes back unchanged.
TEST(Records, CountsStopAtTheLimit) {
  EXPECT_EQ(CountUpToLimit(59999), 60000);
  EXPECT_EQ(CountUpToLimit(60000), 60000);
}

}  // namespace
}  // namespace kv
