// The repair's bounds of an element record's learning data: the A-Factor of
// a topic, the interval, the U-Factor and the day of the last repetition.
// Each case damages an element of its own just beyond its bound or just
// inside it; one repair mends the first kind, with its line in the report,
// and leaves the second as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "collection/consistency_check.h"
#include "collection/repair_database.h"
#include "testing/repair_bound_cases.h"
#include "testing/repair_shell.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

TEST(RepairElementBounds, LearningDataBeyondItsBoundsIsMendedAndWithinThemKept) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  testing::TRepairShell shell{s};
  testing::TScriptedProgress progress;
  RepairOptions = {};
  RepairOptions.MakeBackup = true;  // no question about an earlier report
  TDatabase& db = s.Db;
  const int32_t today = db.GetToday();
  const testing::TLearningBoundCase cases[] = {
      {"topic A-Factor below 1.01", etTopic, 0, [](TItemInfo& r) { r.AFactor = 1009; },
       testing::AFactorLine("1.009", "Topic"), {}, [](const TItemInfo& r) { EXPECT_EQ(+r.AFactor, 1010); }},
      {"topic A-Factor at 1.01", etTopic, 0, [](TItemInfo& r) { r.AFactor = 1010; }, {},
       testing::AFactorLine("1.010", "Topic"), [](const TItemInfo& r) { EXPECT_EQ(+r.AFactor, 1010); }},
      {"interval beyond 14600 days", etItem, 3, [](TItemInfo& r) { r.Interval = 14601; },
       testing::TooLongIntervalLine(14601), {}, [](const TItemInfo& r) { EXPECT_EQ(+r.Interval, 10); }},
      {"interval of 14600 days", etItem, 3,
       [](TItemInfo& r) {
         r.LastRepetition = 0;
         r.Interval = 14600;
       },
       {}, testing::TooLongIntervalLine(14600), [](const TItemInfo& r) { EXPECT_EQ(+r.Interval, 14600); }},
      {"next repetition after day 14600", etItem, 3,
       [today](TItemInfo& r) { r.Interval = static_cast<uint16_t>(14601 - today); }, testing::DueTooLateLine(db), {},
       [today](const TItemInfo& r) {
         EXPECT_EQ(+r.LastRepetition, today);
         EXPECT_EQ(+r.Interval, 10);
       }},
      // A first interval above 60 days: the rule of first intervals stays out.
      {"U-Factor above 60", etItem, 61, [](TItemInfo& r) { r.UFactor = 60001; }, testing::UFactorLine(db, "60.001"), {},
       [](const TItemInfo& r) { EXPECT_EQ(+r.UFactor, 60000); }},
      {"U-Factor at 60", etItem, 61, [](TItemInfo& r) { r.UFactor = 60000; }, {}, testing::UFactorLine(db, "60.000"),
       [](const TItemInfo& r) { EXPECT_EQ(+r.UFactor, 60000); }},
      {"last repetition tomorrow", etItem, 3,
       [today](TItemInfo& r) { r.LastRepetition = static_cast<int16_t>(today + 1); },
       testing::LastRepetitionInFutureLine(), {}, [today](const TItemInfo& r) { EXPECT_EQ(+r.LastRepetition, today); }},
      {"last repetition today", etItem, 3, [](TItemInfo&) {}, {}, testing::LastRepetitionInFutureLine(),
       [today](const TItemInfo& r) { EXPECT_EQ(+r.LastRepetition, today); }},
  };
  const testing::TDamagedBounds damaged = testing::DamageBounds(db, cases);
  RepairCollection();
  RepairOptions = {};
  ASSERT_TRUE(db.CollectionOpen);
  std::ifstream in(fs::path(db.CollectionPath) / "reports" / "Recover.txt", std::ios::binary);
  const std::string report{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(report.empty());
  testing::ExpectBoundsMended(db, cases, damaged, report);
  TConsistencyOptions options;
  options.Retention = false;
  const auto faults = CheckCollectionConsistency(db, options);
  EXPECT_TRUE(faults.empty()) << testing::JoinedLines(faults);
}

}  // namespace
}  // namespace kv
