// The repair as a whole on sound and slightly damaged collections: what it
// asks, what its report holds from the first error on, and which parent an
// element keeps when the tree's links disagree with its own record.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "collection/consistency_check.h"
#include "collection/future_statistics.h"
#include "collection/opening_checks.h"
#include "collection/repair_database.h"
#include "foundation/progress_box.h"
#include "foundation/day_numbers.h"
#include "testing/memorized_elements.h"
#include "testing/repair_shell.h"
#include "testing/scratch_collection.h"
#include "testing/scripted_progress.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using testing::TScratchCollection;

class RepairSequence : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(S.Open());
    RepairOptions = {};
    RepairOptions.MakeBackup = true;  // no question about an earlier report
  }
  void TearDown() override {
    RepairOptions = {};
    FutureStatisticsConfirmed = false;
    FutureStatisticsKeptFor.clear();
  }
  std::string Report() const {
    std::ifstream in(S.Folder.Path() / "scratch" / "reports" / "Recover.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void Repair() {
    RepairCollection();
    ASSERT_TRUE(S.Db.CollectionOpen);
    ASSERT_FALSE(RepairRunning);
  }
  void ExpectConsistent(const char* when) {
    TConsistencyOptions options;
    options.Retention = false;
    std::string lines;
    for (const auto& f : CheckCollectionConsistency(S.Db, options)) lines += f + "\n";
    EXPECT_EQ(lines, "") << when;
  }

  TScratchCollection S;
  testing::TRepairShell Shell{S};
  testing::TScriptedProgress Progress;
};

// A collection whose use statistics run to a later day than today: one
// question for the whole repair (the live collection's closing, the repair's
// own opening and closing, the reopening), naming the day the collection
// was last opened on; kept statistics stay as they were.
TEST_F(RepairSequence, UseStatisticsOfALaterDateAreAskedAboutOncePerRepair) {
  // A memorized element keeps the collection's first day where it is.
  S.Db.CommitElement(S.AddPendingElement(etItem), 3, true);
  const TDateTime start = S.Clock.Now();
  S.Close();
  S.Clock.AdvanceDays(30);
  ASSERT_TRUE(S.Open());  // the statistics are recorded up to this day
  const fs::path stats = S.Folder.Path() / "scratch" / "stats";
  const auto statsSize = [&] {
    std::map<std::string, uintmax_t> sizes;
    for (const auto& f : fs::directory_iterator(stats))
      if (f.path().extension() == ".dat") sizes[f.path().filename().string()] = f.file_size();
    return sizes;
  };
  S.Close();
  const auto before = statsSize();
  ASSERT_GE(before.size(), 10u);
  S.Clock.Set(start + 20);
  S.Box.Answer(mrCancel, "Opened on: " + FormatDateTime("c (ddd)", std::floor(start) + 30));
  ASSERT_TRUE(S.Open());
  Repair();
  S.Close();
  EXPECT_EQ(S.Box.PendingAnswers(), 0u);
  int asked = 0;
  for (const auto& m : S.Box.Shown()) asked += m.Text.find("opened with a later date") != std::string::npos;
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(statsSize(), before) << "the statistics the user kept";
}

// What the repair's own opening finds is the report's first error; every
// error the box counted is in the report, numbered from 1.
TEST_F(RepairSequence, TheReportNumbersEveryErrorFromTheFirstFoundAtTheOpening) {
  const int32_t e = S.AddPendingElement(etItem);
  S.Db.PendingQueue->Add(e + 40, true);  // an element the collection lacks
  S.Close();
  S.Box.Answer(mrNo, RepairNowQuestion);
  ASSERT_TRUE(S.Open());
  Repair();
  const std::string report = Report();
  const size_t first = report.find("ERROR #1 ");
  ASSERT_NE(first, std::string::npos) << report;
  EXPECT_EQ(report.find("ERROR #"), first) << "no error before it";
  EXPECT_NE(report.find("The collection is damaged", first), std::string::npos) << report;
  EXPECT_LT(report.find("The collection is damaged"), report.find("Wrong item number in the pending queue"));
  // The numbers run 1, 2, ... n and the summary says n.
  std::regex number("ERROR #([0-9]+) ");
  int expected = 1;
  for (auto it = std::sregex_iterator(report.begin(), report.end(), number); it != std::sregex_iterator(); ++it)
    EXPECT_EQ(std::stoi((*it)[1]), expected++);
  const int n = expected - 1;
  ASSERT_GE(n, 2);
  EXPECT_NE(report.find(std::to_string(n) + " ERRORS"), std::string::npos) << report;
  ExpectConsistent("after the repair");
}

// Two tree records swapped: the lists that run through them reach children
// of the other folder. Each element stays under the parent its own record
// names, and each move is in the report.
TEST_F(RepairSequence, SwappedTreeRecordsMoveNoElementAwayFromTheParentItNames) {
  const int32_t f1 = S.AddPendingElement(etTopic), f2 = S.AddPendingElement(etTopic);
  std::vector<int32_t> a, b;
  for (int i = 0; i < 5; ++i) {
    a.push_back(S.AddPendingElement(etItem, f1));
    b.push_back(S.AddPendingElement(etItem, f2));
  }
  // Children below the swapped ones, too.
  S.AddPendingElement(etItem, a[2]);
  S.AddPendingElement(etItem, b[2]);
  std::map<int32_t, int32_t> parentOf;
  for (int32_t e = 2; e <= S.Db.GetElementCount(); ++e) parentOf[e] = S.Db.GetContentsRecord(e).Parent;
  const TContentsRecord ra = S.Db.GetContentsRecord(a[2]), rb = S.Db.GetContentsRecord(b[2]);
  S.Db.SetContentsRecord(a[2], rb);
  S.Db.SetContentsRecord(b[2], ra);
  Repair();
  for (const auto& [e, parent] : parentOf) {
    // The swapped records name the other folder: their elements go there.
    const int32_t expected = e == a[2] ? f2 : e == b[2] ? f1 : parent;
    EXPECT_EQ(+S.Db.GetContentsRecord(e).Parent, expected) << "element " << e;
  }
  const std::string report = Report();
  for (int32_t e : {a[2], b[2], a[3], a[4], b[3], b[4]})
    EXPECT_NE(report.find("Child=" + std::to_string(e) + " "), std::string::npos) << e << "\n" << report;
  EXPECT_NE(report.find("The child stays under its own parent"), std::string::npos);
  ExpectConsistent("after the repair");
}

// Damage left by a repair whose options do not cover it: the first 50
// findings are named one by one, the rest counted in one line, and the
// summary counts them all; the repair that covers it names none.
TEST_F(RepairSequence, DamageLeftIsNamedFiftyTimesAtMostAndCountedInTheSummary) {
  std::vector<int32_t> topics;
  for (int i = 0; i < 60; ++i) topics.push_back(S.AddPendingElement(etTopic));
  for (int32_t e : topics) {
    TContentsRecord c = S.Db.GetContentsRecord(e);
    c.DescendantCount = 5;
    S.Db.SetContentsRecord(e, c);
  }
  RepairOptions.BasicCheckup = false;
  Repair();
  std::string report = Report();
  size_t named = 0;
  for (size_t at = report.find("Not mended: "); at != std::string::npos; at = report.find("Not mended: ", at + 1))
    ++named;
  EXPECT_EQ(named, 51u) << report;
  EXPECT_NE(report.find("Not mended: info\\contents.dat, " + S.Db.ElementCaption(topics.back()) + ": Tree: element #" +
                        std::to_string(topics.back()) +
                        " counts 5 descendants, has 0 (\"Basic checkup\", which sets it right, was not chosen)"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("Not mended: and 10 more"), std::string::npos) << report;
  EXPECT_NE(report.find(" ERRORS, 60 NOT MENDED"), std::string::npos) << report;

  RepairOptions.BasicCheckup = true;
  Repair();
  report = Report();
  EXPECT_EQ(report.find("Not mended"), std::string::npos) << report;
  EXPECT_EQ(report.find("NOT MENDED"), std::string::npos) << report;
  ExpectConsistent("after the basic checkup");
}

}  // namespace
}  // namespace kv
