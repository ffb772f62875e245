/*
 * Runs the advancement against a scratch collection with scripted random draws, so that each new
 * interval can be worked out by hand. The fixture writes the subset file that the code under test
 * reads, and the tests then compare stored records and the text of the final message. Draws are
 * installed before the call, since the call consumes them.
 */
#include "scheduling/topic_advancement.h"

#include <gtest/gtest.h>

#include "collection/database.h"
#include "foundation/queue.h"
#include "testing/fixed_draws.h"
#include "testing/memorized_elements.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

using testing::TMemorizedSpec;

class TopicAdvancement : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(s_.Open()); }
  void WriteAdvanceSet(const std::vector<int32_t>& elements) {
    std::string folder;
    ASSERT_TRUE(s_.Db.GetSubsetsFolder(folder));
    TQueue q("", false);
    for (int32_t e : elements) q.Add(e, true);
    q.SaveToFile(folder + "/advance.sub");
  }
  TItemInfo Record(int32_t e) { return s_.Db.ReadItemInfo(e); }

  testing::TScratchCollection s_{EncodeDate(2022, 1, 1) + 0.5};
  testing::TScriptedProgress progress_;
};

TEST_F(TopicAdvancement, OnlyMemorizedTopicsWithLongerIntervalsNotRepeatedToday) {
  // Each row gives the type, the interval and how many days ago the last repetition was, so
  // {etTopic, 31, 31} falls due today.
  const auto e = testing::MemorizeInThePast(s_, {
                                                    {etTopic, 100, 50},  // qualifies
                                                    {etTopic, 100, 0},   // repeated today
                                                    {etTopic, 30, 20},   // interval equal to the range
                                                    {etItem, 100, 50},   // an item
                                                    {etTopic, 31, 31},   // qualifies, due today
                                                });
  const int32_t pending = s_.AddPendingElement(etTopic);
  std::vector<int32_t> set = e;
  set.push_back(pending);
  WriteAdvanceSet(set);
  std::vector<TItemInfo> before;
  for (int32_t x : set) before.push_back(Record(x));
  // Two draws are enough, because one is taken per qualifying topic: 0.0 * 30 + 1 is 1, and 0.99 *
  // 30 rounds to 30, plus 1 is 31.
  testing::TFixedDraws draws{0.0, 0.99};  // the new intervals 1 and 31
  TSeamGuard<IRandom> random(RandomSeam, &draws);

  AdvanceTopicReview(s_.Db, 30);
  const int32_t today = s_.Db.GetToday();
  // The unary plus yields a temporary value, so the macro binds no reference to the record's
  // field.
  EXPECT_EQ(+Record(e[0]).Interval, 1);
  EXPECT_EQ(+Record(e[0]).LastRepetition, today);
  EXPECT_EQ(+Record(e[4]).Interval, 31);
  EXPECT_LT(+Record(e[0]).AFactor, +before[0].AFactor) << "a shorter interval lowers the A-Factor";
  // Positions 0 and 4 qualify; position 5 is the pending topic added after the memorized ones.
  for (size_t i : {1u, 2u, 3u, 5u}) {
    EXPECT_EQ(+Record(set[i]).Interval, +before[i].Interval) << "element " << i << " left alone";
    EXPECT_EQ(+Record(set[i]).LastRepetition, +before[i].LastRepetition) << "element " << i << " left alone";
  }
  ASSERT_EQ(s_.Box.Informations().size(), 1u);
  const std::string report = s_.Box.Informations()[0];
  // The averages are (100 + 31) / 2 = 65.50, (1 + 31) / 2 = 16.00 and (99 + 0) / 2 = 49.50. The
  // text is cut before the burden, whose value is not fixed here.
  EXPECT_EQ(report.substr(0, report.find("Topic burden")),
            "Topics advanced: 2\r\nInterval change: 65.50->16.00\r\nAverage advancement: 49.50 days\r\n");
  EXPECT_NE(report.find("\r\nBurden difference: "), std::string::npos);
  EXPECT_NE(report.find("\r\nA-Factor change: "), std::string::npos);
  EXPECT_EQ(report.find("\r\n", report.find("A-Factor change")), std::string::npos) << "the last line has no break";
}

TEST_F(TopicAdvancement, ARangeOfOneGivesOneOrTwoDays) {
  const auto e = testing::MemorizeInThePast(s_, {{etTopic, 10, 5}, {etTopic, 10, 5}});
  WriteAdvanceSet(e);
  // With a range of 1, 0.49 rounds to 0 and 0.51 to 1; adding 1 gives 1 and 2 days.
  testing::TFixedDraws draws{0.49, 0.51};
  TSeamGuard<IRandom> random(RandomSeam, &draws);
  AdvanceTopicReview(s_.Db, 1);
  EXPECT_EQ(+Record(e[0]).Interval, 1);
  EXPECT_EQ(+Record(e[1]).Interval, 2);
}

TEST_F(TopicAdvancement, NothingToAdvance) {
  AdvanceTopicReview(s_.Db, 30);  // no advance.sub at all
  WriteAdvanceSet({});
  AdvanceTopicReview(s_.Db, 30);
  // One message per call: a missing file and an empty set end the same way.
  EXPECT_EQ(s_.Box.Informations(), (std::vector<std::string>(2, "No topics qualify for advancement")));
}

TEST_F(TopicAdvancement, TheRangeIsAskedWithinItsLimits) {
  int32_t range = 0;
  s_.Box.Input("45");
  EXPECT_TRUE(AskIntervalRange(range));
  EXPECT_EQ(range, 45);
  s_.Box.Input("30", false);
  EXPECT_FALSE(AskIntervalRange(range));
}

}  // namespace
}  // namespace kv
