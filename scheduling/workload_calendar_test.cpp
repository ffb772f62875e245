#include "scheduling/workload_calendar.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "collection/database.h"
#include "foundation/collection_access.h"
#include "foundation/day_numbers.h"
#include "scheduling/scheduling_install.h"
#include "testing/memorized_elements.h"
#include "testing/queue_values.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A collection begun on 1 March 2024 (day 1): an item and a topic memorized
// on day 1 (intervals 3 and 4: due on days 4 and 5), an item memorized on
// day 3 (interval 5: due on day 8); today is day 3.
class WorkloadCalendar : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_.Open());
    elements_ = testing::MemorizeInThePast(s_, {{etItem, 3, 2}, {etTopic, 4, 2}, {etItem, 5, 0}});
    ASSERT_EQ(s_.Db.GetToday(), 3);
  }
  // Today a new item learned with its first grade.
  void LearnFreshItem() {
    const int32_t fresh = s_.AddPendingElement();
    TRepetitionData first;
    s_.Db.ComputeRepetitionResults(fresh, 4, first, false);
    s_.Db.CommitItemOptimizationData(fresh, first, false);
  }
  // A fresh item on day 3; the first item passed on day 4 and lost on day 5.
  void LearnPassAndFail() {
    LearnFreshItem();
    testing::GradeNextDay(s_, elements_[0], 4);
    testing::GradeNextDay(s_, elements_[0], 1);
    ASSERT_EQ(s_.Db.GetToday(), 5);
  }
  std::vector<std::string> Values(const TWorkloadMonthPanel& panel, size_t days) {
    std::vector<std::string> v;
    for (size_t i = 0; i < days; ++i) v.push_back(panel.Days[i].Value);
    return v;
  }

  TSchedulingServicesGuard scheduling_;
  testing::TScratchCollection s_{EncodeDate(2024, 3, 1) + 0.4};
  std::vector<int32_t> elements_;
};

using V = std::vector<std::string>;

TEST_F(WorkloadCalendar, ScheduledDaysSumsAndAverages) {
  struct Case {
    TWorkloadMode mode;
    V days;  // 1 to 8 March
    std::string sum, average;
  };
  // Day 1 is the first workload day: nothing there shows "-".
  const Case cases[] = {
      {wmWorkload, {"-", "0", "0", "1", "1", "0", "0", "1"}, "3", "0.1"},
      {wmItems, {"-", "0", "0", "1", "0", "0", "0", "1"}, "2", "0.1"},
      {wmTopics, {"-", "0", "0", "0", "1", "0", "0", "0"}, "1", "0"},
  };
  for (const Case& c : cases) {
    const TWorkloadMonthPanel panel = FillMonthPanel(s_.Db, 2024, 3, c.mode, "c, ddd");
    ASSERT_EQ(panel.Days.size(), 31u);
    EXPECT_EQ(Values(panel, 8), c.days) << WorkloadModeNames[c.mode];
    EXPECT_EQ(panel.Sum, c.sum) << WorkloadModeNames[c.mode];
    EXPECT_EQ(panel.Average, c.average) << WorkloadModeNames[c.mode];
  }
  const TWorkloadMonthPanel march = FillMonthPanel(s_.Db, 2024, 3, wmWorkload, " dd - ddd");
  EXPECT_EQ(march.Days[0].No, "1.");
  EXPECT_EQ(march.Days[0].Day, 1);
  EXPECT_EQ(march.Days[0].Date, FormatDateTime(" dd - ddd", EncodeDate(2024, 3, 1)));
  EXPECT_EQ(march.Header, FormatDateTime("mmm yyyy", EncodeDate(2024, 3, 1)));
  // Before the learning process: no numbers, no values, nothing averaged.
  const TWorkloadMonthPanel february = FillMonthPanel(s_.Db, 2024, 2, wmWorkload, "c");
  ASSERT_EQ(february.Days.size(), 29u) << "the 29th of a leap year has its own row";
  EXPECT_EQ(february.Days[28].No, "");
  EXPECT_EQ(february.Days[28].Value, "-");
  EXPECT_EQ(february.Sum, "0");
  EXPECT_EQ(february.Average, "0");
}

TEST_F(WorkloadCalendar, WhatWasDone) {
  LearnPassAndFail();
  struct Case {
    TWorkloadMode mode;
    V days;  // 1 to 6 March
    std::string sum, average;
  };
  // Memorizing is no graded repetition; a first grade counts as a new item,
  // no graded one. Day 4 recalled the item whose previous repetition was on
  // day 1 (day 1 looks back at it: "-" and "->100"), day 5 lost the one of
  // day 4. Averages over days 1 to 5.
  const Case cases[] = {
      {wmRetention, {"-->100", "-", "-", "100->0", "0", "-"}, "N/A", "50+50"},
      {wmRepetitions, {"1+0", "-", "0+1", "1+0", "1+0", "-"}, "2+1", "0+0"},
      {wmNewItems, {"0", "0", "1", "0", "0", "0"}, "1", "0"},
  };
  for (const Case& c : cases) {
    const TWorkloadMonthPanel panel = FillMonthPanel(s_.Db, 2024, 3, c.mode, "c");
    EXPECT_EQ(Values(panel, 6), c.days) << WorkloadModeNames[c.mode];
    EXPECT_EQ(panel.Sum, c.sum) << WorkloadModeNames[c.mode];
    EXPECT_EQ(panel.Average, c.average) << WorkloadModeNames[c.mode];
  }
}

TEST_F(WorkloadCalendar, DayNumbersColouredByWhatWasDone) {
  // Day 4 recalls the item of day 1, day 5 recalls it again: day 4 holds a
  // full retention both ways.
  testing::GradeNextDay(s_, elements_[0], 4);
  testing::GradeNextDay(s_, elements_[0], 4);
  constexpr int32_t White = 0xFFFFFF, FullGreen = 77 | 255 << 8;  // red 255 - 178 (0.7 x 255, halves to even)
  EXPECT_EQ(FillMonthPanel(s_.Db, 2024, 3, wmRepetitions, "c").Days[3].NoColor, FullGreen);
  EXPECT_EQ(FillMonthPanel(s_.Db, 2024, 3, wmRetention, "c").Days[3].NoColor, White) << "one repetition is pale";
  EXPECT_EQ(FillMonthPanel(s_.Db, 2024, 3, wmWorkload, "c").Days[3].NoColor, -1) << "the mode's own colour";
}

TEST_F(WorkloadCalendar, YearPanelsOfTheSchedule) {
  struct Case {
    TWorkloadMode mode;
    std::string march, annual, monthly, daily;
  };
  // March holds 2 items and a topic; no other month holds anything.
  const Case cases[] = {
      {wmWorkload, "0.1", "3", "3", "0.1"},  // 3 / 31 days
      {wmItems, "0.1", "2", "2", "0.1"},
      {wmTopics, "0", "1", "1", "0"},
  };
  for (const Case& c : cases) {
    const TWorkloadYearPanel year = FillYearPanel(s_.Db, 2024, c.mode);
    EXPECT_EQ(year.Months[2].Value, c.march) << WorkloadModeNames[c.mode];
    EXPECT_EQ(year.Months[3].Value, "0") << WorkloadModeNames[c.mode];
    EXPECT_EQ(year.Annual, c.annual) << WorkloadModeNames[c.mode];
    EXPECT_EQ(year.Monthly, c.monthly) << WorkloadModeNames[c.mode];
    EXPECT_EQ(year.Daily, c.daily) << WorkloadModeNames[c.mode];
  }
  const TWorkloadYearPanel year = FillYearPanel(s_.Db, 2024, wmWorkload);
  EXPECT_EQ(year.Header, "2024");
  EXPECT_EQ(year.Months[1].No, "") << "February is before the learning process";
  EXPECT_EQ(year.Months[2].No, "1.");
  EXPECT_EQ(year.Months[2].Month, 1);
  EXPECT_EQ(year.Months[11].No, "10.");
  EXPECT_EQ(year.Months[2].Date, FormatDateTime("yyyy mmm", EncodeDate(2024, 3, 1)));
  const TWorkloadYearPanel empty = FillYearPanel(s_.Db, 2023, wmWorkload);
  EXPECT_EQ(empty.Annual + " " + empty.Monthly + " " + empty.Daily, "0 0 0") << "no month with data";
}

TEST_F(WorkloadCalendar, YearPanelsOfWhatWasDone) {
  LearnPassAndFail();
  struct Case {
    TWorkloadMode mode;
    std::string march, april, annual, monthly, daily;
  };
  // March to day 5: 3 graded (days 1, 4 and 5, the larger of the two files
  // each), 4 repetitions with the new item of day 3; retention 1 of 3 both
  // ways.
  const Case cases[] = {
      {wmRetention, "33.3->33.3", "-", "N/A", "N/A", "33.3->33.3"},
      {wmRepetitions, "   1+0   ", "-", "4", "4", "1+0=1"},
      {wmNewItems, "   0", "-", "1", "1", "0.2"},
  };
  for (const Case& c : cases) {
    const TWorkloadYearPanel year = FillYearPanel(s_.Db, 2024, c.mode);
    EXPECT_EQ(year.Months[2].Value, c.march) << WorkloadModeNames[c.mode];
    EXPECT_EQ(year.Months[3].Value, c.april) << WorkloadModeNames[c.mode];
    EXPECT_EQ(year.Annual, c.annual) << WorkloadModeNames[c.mode];
    EXPECT_EQ(year.Monthly, c.monthly) << WorkloadModeNames[c.mode];
    EXPECT_EQ(year.Daily, c.daily) << WorkloadModeNames[c.mode];
  }
  EXPECT_EQ(FillYearPanel(s_.Db, 2023, wmRetention).Daily, "N/A") << "no counted day";
}

TEST_F(WorkloadCalendar, DailySelectionAndYearMoves) {
  struct Case {
    int row, column;
    TDailySelection to;
  };
  // Three panels: value columns 2, 6 and 10.
  const Case cases[] = {
      {5, 2, {5, 2, 0}},
      {5, 3, {5, 6, 0}},    // the spacer: the next panel
      {5, 4, {5, 6, 0}},    // the number column of a panel: its value
      {5, 14, {5, 10, 1}},  // past the last panel: the months move on
      {5, -2, {5, 2, -1}},  // before the first: they move back
      {0, 6, {1, 6, 0}},    // the header row is no day
      {40, 6, {31, 6, 0}},  // nor the SUM rows
  };
  for (const Case& c : cases)
    EXPECT_EQ(MoveDailySelection(c.row, c.column, 3), c.to) << c.row << "," << c.column;
  EXPECT_EQ(MoveYearPanels(2024, 1, 6), 2025);
  EXPECT_EQ(MoveYearPanels(2024, -4, 6), 2019);
  EXPECT_EQ(MoveYearPanels(2024, 4, 1), 2026) << "four panels move two years at least";
  EXPECT_EQ(MoveYearPanels(2049, 4, 6), 2050);
  EXPECT_EQ(MoveYearPanels(1988, -4, 6), 1987);
}

TEST_F(WorkloadCalendar, TheExportFile) {
  LearnFreshItem();
  testing::GradeNextDay(s_, elements_[0], 4);
  std::string text;
  ASSERT_TRUE(WorkloadExportText(s_.Db, text));
  const auto date = [](int d) { return FormatDateTime("c", EncodeDate(2024, 3, d)); };
  EXPECT_EQ(text,
            "Day, Date, Retention, BackRetention, Items, Topics, BackItems, BackTopics, NewItems\r\n"
            "1, " + date(1) + ", -1.00, 100.00, 0, 0, 1, 0, 0, \r\n"
            "2, " + date(2) + ", -1.00, -1.00, 0, 0, 0, 0, 0, \r\n"
            "3, " + date(3) + ", -1.00, -1.00, 0, 1, 0, 0, 1, \r\n"
            "4, " + date(4) + ", 100.00, -1.00, 1, 0, 0, 0, 0, \r\n");
  // Through the file the learner names.
  std::string reports;
  ASSERT_TRUE(s_.Db.GetReportsFolder(reports));
  s_.Shell.TextFileName = (fs::path(reports) / "Workload Data.txt").string();
  ASSERT_TRUE(ExportWorkload(s_.Db));
  std::ifstream in(s_.Shell.TextFileName, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  s_.Shell.TextFileName.clear();
  EXPECT_FALSE(ExportWorkload(s_.Db)) << "no name, no file";
}

TEST_F(WorkloadCalendar, Navigation) {
  struct Case {
    TCalendarMonth from;
    int panels, shown;
    TCalendarMonth to;
  };
  const Case cases[] = {
      {{12, 2023}, 1, 3, {1, 2024}},
      {{1, 2024}, -1, 3, {12, 2023}},
      {{3, 2024}, 4, 3, {5, 2024}},  // four panels: as many as shown, less one
      {{3, 2024}, 4, 1, {4, 2024}},  // one panel shown: one month
      {{3, 2024}, -4, 5, {11, 2023}},
      {{6, 2050}, 1, 3, {6, 2050}},  // refused from 2050 on
      {{6, 1987}, -1, 3, {6, 1987}},  // refused before 1988
      {{11, 2049}, 4, 6, {4, 2050}},  // carried into the year
      {{9, 2049}, 4, 20, {12, 2050}},  // stopped at the end of 2050
      {{3, 1988}, -4, 20, {1, 1987}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MovePanels(c.from, c.panels, c.shown), c.to)
        << c.from.Month << "/" << c.from.Year << " by " << c.panels;
}

TEST_F(WorkloadCalendar, DaySubsetFilesAreNamedInEnglish) {
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(DaySubsetFileName(s_.Db, 5, wmRepetitions), "05-Mar-2024-4.sub");
  EXPECT_NE(FormatDateTime("mmm", EncodeDate(2024, 3, 5)), "Mar") << "the locale's own name differs";
  QLocale::setDefault(previous);
}

TEST_F(WorkloadCalendar, ViewingADay) {
  struct THost final : IWorkloadHost {
    std::vector<std::string> calls;
    void BrowseDayRange(int32_t first, int32_t last, int kind) override {
      calls.push_back("range " + std::to_string(first) + "-" + std::to_string(last) + " " + std::to_string(kind));
    }
    void BrowseSubsetFile(const std::string& file) override { calls.push_back(fs::path(file).filename().string()); }
  } host;
  TSeamGuard<IWorkloadHost> guard(WorkloadHostSeam, &host);
  ViewDay(s_.Db, 4, wmItems);  // scheduled
  ViewDay(s_.Db, 1, wmNewItems);  // looked back at
  ViewDay(s_.Db, 6, wmWorkload);  // nothing scheduled, after today
  ViewDay(s_.Db, 0, wmWorkload);
  EXPECT_EQ(host.calls, (V{"range 4-4 1", "01-Mar-2024-5.sub"}));
  EXPECT_EQ(s_.Box.Informations(), (V{"No elements found on Mar 6, 2024",
                                      "Date outside the learning process: Feb 29, 2024"}));
  std::string subsets;
  ASSERT_TRUE(s_.Db.GetSubsetsFolder(subsets));
  TQueue day((fs::path(subsets) / "workl" / "01-Mar-2024-5.sub").string(), false);
  EXPECT_EQ(testing::QueueValues(day), (std::vector<int32_t>{elements_[0]})) << "the new item of day 1";
  // A collection open for reading only gets no file.
  TAccessModeGuard access(amReadOnly);
  ViewDay(s_.Db, 3, wmNewItems);
  EXPECT_FALSE(fs::exists(fs::path(subsets) / "workl" / "03-Mar-2024-5.sub"));
  EXPECT_EQ(s_.Box.Errors().size(), 1u);
}

}  // namespace
}  // namespace kv
