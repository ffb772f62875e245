#include "collection/record_blocks.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "collection/file_guard.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

using testing::TScratchCollection;

// Small blocks, so that the run crosses block edges and ends in a short block;
// the records must be those GetItemInfo reads, renumbered days included.
TEST(RecordBlocks, ReadAsGetItemInfoAcrossBlocksAndAtTheEnd) {
  TScratchCollection s;
  ASSERT_TRUE(s.Open());
  for (int i = 0; i < 6; ++i) s.AddElement(i % 2 ? etTopic : etItem, 1, "e" + std::to_string(i));
  const int32_t count = s.Db.GetElementCount();
  ASSERT_EQ(count, 7);
  for (int32_t e = 1; e <= count; ++e) {
    TItemInfo r = s.Db.GetItemInfo(e);
    r.LastRepetition = static_cast<int16_t>(10 + e);
    r.Interval = static_cast<uint16_t>(e);
    s.Db.SetItemInfo(e, r);
  }
  for (const int32_t memorized : {0, 1}) {
    s.Db.DataRecord.MemorizedElements = memorized;
    TElementInfoGuard info(s.Db);
    TItemInfoBlocks blocks(s.Db, 3);
    // Forward, then back into an earlier block, then the short last block.
    for (const int32_t e : {1, 2, 3, 4, 5, 2, 7, 6}) {
      const TItemInfo& read = blocks.Get(e);
      const TItemInfo expected = s.Db.GetItemInfo(e);
      EXPECT_EQ(+read.Interval, +expected.Interval) << e;
      EXPECT_EQ(+read.LastRepetition, +expected.LastRepetition) << "memorized " << memorized << ", element " << e;
      EXPECT_EQ(+read.Status, +expected.Status) << e;
    }
    EXPECT_THROW(blocks.Get(count + 1), std::out_of_range);
    EXPECT_THROW(blocks.Get(0), std::out_of_range);
  }
}

}  // namespace
}  // namespace kv
