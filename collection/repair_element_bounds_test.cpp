// The repair's bounds of an element record's learning data: the A-Factor of
// a topic, the interval, the U-Factor and the day of the last repetition.
// Each case damages an element of its own just beyond its bound or just
// inside it; one repair mends the first kind, with its line in the report,
// and leaves the second as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "collection/consistency_check.h"
#include "collection/repair_database.h"
#include "testing/memorized_elements.h"
#include "testing/repair_shell.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// What the report says of element n (empty: nothing).
using TReportLine = std::function<std::string(int32_t)>;

struct TBoundCase {
  const char* Name;
  TElementType Type;
  int32_t Interval;  // memorized with it; 0: left pending
  std::function<void(TItemInfo&)> Damage;
  TReportLine Said;    // the repair's line for the element
  TReportLine Unsaid;  // the line a bound moved by one would give
  std::function<void(const TItemInfo&)> Mended;
};

TEST(RepairElementBounds, LearningDataBeyondItsBoundsIsMendedAndWithinThemKept) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  testing::TRepairShell shell{s};
  testing::TScriptedProgress progress;
  RepairOptions = {};
  RepairOptions.MakeBackup = true;  // no question about an earlier report
  TDatabase& db = s.Db;
  const int32_t today = db.GetToday();
  const std::string nl = RepairNewLine;
  auto topicAFactor = [](const char* value) -> TReportLine {
    return [=](int32_t n) { return "Wrong A-Factor: " + std::string(value) + " at Topic #" + std::to_string(n); };
  };
  auto uFactor = [&db](const char* value) -> TReportLine {
    return [value, &db](int32_t n) { return " Wrong U-Factor: " + std::string(value) + " at " + db.ElementCaption(n); };
  };
  auto tooLong = [](int32_t interval) -> TReportLine {
    return [=](int32_t n) {
      return "Too long interval of " + std::to_string(interval) + " days in item " + std::to_string(n);
    };
  };
  const TReportLine dueTooLate = [&db](int32_t n) {
    const TItemInfo r = db.ReadItemInfo(n);
    return "Too long interval before next repetition on " + db.DayToString(r.LastRepetition + r.Interval) +
           " for item #" + std::to_string(n);
  };
  const TReportLine lastInFuture = [&nl](int32_t n) {
    return "Wrong last repetition date" + nl + "Item:  " + std::to_string(n);
  };
  const TBoundCase cases[] = {
      {"topic A-Factor below 1.01", etTopic, 0, [](TItemInfo& r) { r.AFactor = 1009; }, topicAFactor("1.009"), {},
       [](const TItemInfo& r) { EXPECT_EQ(+r.AFactor, 1010); }},
      {"topic A-Factor at 1.01", etTopic, 0, [](TItemInfo& r) { r.AFactor = 1010; }, {}, topicAFactor("1.010"),
       [](const TItemInfo& r) { EXPECT_EQ(+r.AFactor, 1010); }},
      {"interval beyond 14600 days", etItem, 3, [](TItemInfo& r) { r.Interval = 14601; }, tooLong(14601), {},
       [](const TItemInfo& r) { EXPECT_EQ(+r.Interval, 10); }},
      {"interval of 14600 days", etItem, 3,
       [](TItemInfo& r) {
         r.LastRepetition = 0;
         r.Interval = 14600;
       },
       {}, tooLong(14600), [](const TItemInfo& r) { EXPECT_EQ(+r.Interval, 14600); }},
      {"next repetition after day 14600", etItem, 3,
       [today](TItemInfo& r) { r.Interval = static_cast<uint16_t>(14601 - today); }, dueTooLate, {},
       [today](const TItemInfo& r) {
         EXPECT_EQ(+r.LastRepetition, today);
         EXPECT_EQ(+r.Interval, 10);
       }},
      // A first interval above 60 days: the rule of first intervals stays out.
      {"U-Factor above 60", etItem, 61, [](TItemInfo& r) { r.UFactor = 60001; }, uFactor("60.001"), {},
       [](const TItemInfo& r) { EXPECT_EQ(+r.UFactor, 60000); }},
      {"U-Factor at 60", etItem, 61, [](TItemInfo& r) { r.UFactor = 60000; }, {}, uFactor("60.000"),
       [](const TItemInfo& r) { EXPECT_EQ(+r.UFactor, 60000); }},
      {"last repetition tomorrow", etItem, 3,
       [today](TItemInfo& r) { r.LastRepetition = static_cast<int16_t>(today + 1); }, lastInFuture, {},
       [today](const TItemInfo& r) { EXPECT_EQ(+r.LastRepetition, today); }},
      {"last repetition today", etItem, 3, [](TItemInfo&) {}, {}, lastInFuture,
       [today](const TItemInfo& r) { EXPECT_EQ(+r.LastRepetition, today); }},
  };
  std::vector<int32_t> elements;
  std::vector<std::string> said(std::size(cases)), unsaid(std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TBoundCase& c = cases[i];
    const int32_t e = s.AddPendingElement(c.Type);
    elements.push_back(e);
    if (c.Interval > 0) ASSERT_TRUE(db.CommitElement(e, c.Interval, false)) << c.Name;
    TItemInfo r = db.ReadItemInfo(e);
    c.Damage(r);
    db.WriteItemInfo(e, r);
    // Read before the repair: the dates they name are the damaged ones.
    if (c.Said) said[i] = c.Said(e);
    if (c.Unsaid) unsaid[i] = c.Unsaid(e);
  }
  RepairCollection();
  RepairOptions = {};
  ASSERT_TRUE(db.CollectionOpen);
  std::ifstream in(fs::path(db.CollectionPath) / "reports" / "Recover.txt", std::ios::binary);
  const std::string report{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(report.empty());
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Name);
    // A line ends where the next begins: #1 is not #12.
    if (!said[i].empty()) EXPECT_NE(report.find(said[i] + "\r\n"), std::string::npos) << said[i] << "\n" << report;
    if (!unsaid[i].empty()) EXPECT_EQ(report.find(unsaid[i] + "\r\n"), std::string::npos) << unsaid[i];
    cases[i].Mended(db.ReadItemInfo(elements[i]));
  }
  TConsistencyOptions options;
  options.Retention = false;
  const auto faults = CheckCollectionConsistency(db, options);
  EXPECT_TRUE(faults.empty()) << testing::JoinedLines(faults);
}

}  // namespace
}  // namespace kv
