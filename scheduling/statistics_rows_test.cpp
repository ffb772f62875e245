/*
 * Checks the texts, edits and report of the statistics rows on a scratch collection opened at a
 * fixed moment. SetUp fills the record with round figures, and each test then changes just what it
 * is about: the preview, the record, the access mode, the alarm's host or the session's start.
 * Expected texts are written out and can be recomputed from those figures, so a change in SetUp
 * means working out the expectations again.
 */
#include "scheduling/statistics_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "collection/database.h"
#include "foundation/collection_access.h"
#include "foundation/day_numbers.h"
#include "scheduling/scheduling_install.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

// A collection on its 400th learning day (10:00 of 1 March 2024) whose
// record holds round figures, so that every row can be worked out by hand.
class StatisticsRows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s_.Open());
    // These two make the pending queue hold 2, which with 5 memorized of 10 elements leaves 3
    // dismissed.
    s_.AddPendingElement();
    s_.AddPendingElement();
    TDataRecord& d = s_.Db.DataRecord;
    // The first day counts as day 1: 1 March 2024 lies 399 days after 27 January 2023, which makes
    // it day 400.
    d.FirstDay = static_cast<TDayNumber>(DateTimeToDay(EncodeDate(2023, 1, 27)));
    // Clears the day number kept from opening, so that it is worked out from the new first day.
    s_.Db.TodayCache = 0;
    d.TotalElements = 10;
    d.TotalItems = 7;
    d.MemorizedElements = 5;
    d.MemorizedItems = 4;
    d.DefaultForgettingIndex = 10;
    d.AverageForgettingIndex = DoubleToReal48(9.5);
    d.MeasuredForgettingIndex = DoubleToReal48(12.34);
    d.MeasuredForgettingIndexCount = 77;
    d.ItemBurden = DoubleToReal48(3.25);
    d.TopicBurden = DoubleToReal48(0);
    d.AverageResponseTime = DoubleToReal48(8);
    // In days: 14.4 minutes, shown as 14m 24sec.
    d.TotalTime = 0.01;
    d.RepetitionCount = 12345;
    d.AverageRepetitions = DoubleToReal48(3.5);
    d.AverageLapses = DoubleToReal48(0.25);
    d.AverageInterval = DoubleToReal48(20.125);
    d.AverageAFactor = DoubleToReal48(2.5);
    d.AverageLastRepetition = DoubleToReal48(390.25);
    s_.Db.OutstandingItems = 3;
    s_.Db.OutstandingTopics = 1;
    TCollectionSettings& st = s_.Db.Settings;
    st.DayRepetitions = 8;
    st.DayLapses = 2;
    // Chosen on either side of the burdens above: items rise from 3.0 to 3.25 and topics fall from
    // 0.5 to 0, so the change has both signs.
    st.StartItemBurden = 3.0;
    st.StartTopicBurden = 0.5;
  }
  // The optional is used unchecked, so the name must be one in the table.
  std::string Value(const char* name) { return StatisticValue(s_.Db, *StatisticsRowByName(name)); }
  // Goes through the same "c" picture as the rows, so the expected dates follow whatever date
  // format is set.
  static std::string Date(int y, int m, int d) { return FormatDateTime("c", EncodeDate(y, m, d)); }

  // Members are built in the order declared and destroyed in reverse, so the scheduling services
  // are in place before the collection is made and outlast it.
  TSchedulingServicesGuard scheduling_;
  testing::TScratchCollection s_{EncodeDate(2024, 3, 1) + 10.0 / 24};
};

TEST_F(StatisticsRows, EveryRowFromTheRecord) {
  // The rates below divide by this day and the shares use the pending count, so the test stops
  // here if either is off instead of failing row by row.
  ASSERT_EQ(s_.Db.GetToday(), 400);
  ASSERT_EQ(s_.Db.PendingQueue->Count(), 2);
  struct Case {
    const char* row;
    std::string value;
  };
  const Case cases[] = {
      {"First day", Date(2023, 1, 27)},
      {"Day", "400 (1 y. 35 d.)"},
      {"Total", "10 el."},
      {"Items+Topics", "7+3 el."},
      {"Memorized", "5 el. (71.4%)"},
      {"Memorized items", "4 it. (80%)"},
      {"Memorized topics", "1 t. (20%)"},
      {"Memorized/Day", "0.0100 it/day"},
      {"Pending", "2 el."},
      {"Dismissed", "3 el."},
      {"Outstanding", "3+1 el."},
      {"Average FI", "9.50% (10%)"},
      {"Measured FI", "12.34% (25.0%)"},
      {"Retention", "93.69%"},
      {"Burden", "3.250+0"},
      // The topic part carries its own minus sign: no "+" between.
      {"Burden +/-", "0.25000-0.50000"},
      {"Workload", "26 sec."},
      {"Speed", "8 it/ann/min"},
      {"Cost", "3.600 min/it."},
      {"Daily cost", "43.333 min/it."},
      {"Repetitions", "3.500 reps."},
      {"Lapses", "0.250 (2)"},
      {"Interval", "20.125 days"},
      {"Completion", Date(2024, 9, 17)},  // 2 pending at 0.01 a day: 200 days
      {"A-Factor", "2.5000"},
      {"Last Rep", Date(2024, 2, 20)},  // day 390
      {"Next Rep", Date(2024, 3, 11)},  // day round(410.375)
      {"Total time", "14m 24sec"},
      {"Avg time", "8.000 sec."},
      {"Rep count", "12,345"},
      {"Subset", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.row), c.value) << c.row;
}

TEST_F(StatisticsRows, AGradedRepetitionNotYetStoredIsShown) {
  TGradingPreview& p = s_.Db.GradingPreview;
  // A new item graded as a lapse: it leaves pending, joins the memorized elements and items, and
  // counts as one repetition and one lapse.
  p.NewElements = 1;
  p.MemorizedItemsCorrection = 1;
  p.PendingCorrection = -1;
  p.LapseFlag = 1;
  p.RepetitionFlag = 1;
  p.ItemBurdenChange = -0.25;
  p.TopicBurdenChange = 0.5;
  s_.Db.PreviewFIChange = 0.66;
  // 6 of 6 + 1 elements, as the pending one has moved over.
  EXPECT_EQ(Value("Memorized"), "6 el. (85.7%)");
  EXPECT_EQ(Value("Pending"), "1 el.");
  // 5 items over 400 days.
  EXPECT_EQ(Value("Memorized/Day"), "0.0125 it/day");
  // 12.34 + 0.66 = 13.00, and 3 lapses in 9 repetitions are 33.3%.
  EXPECT_EQ(Value("Measured FI"), "13.00% (33.3%)");
  // Only the bracket moves, from 2 to 3: the preview's change of the average is left at 0.
  EXPECT_EQ(Value("Lapses"), "0.250 (3)");
  // Both burdens back at the day's start: nothing changed today.
  EXPECT_EQ(Value("Burden"), "3.000+0.500");
  // 3.25 - 0.25 and 0 + 0.5 equal the day's starting burdens, so both differences shrink to "0".
  EXPECT_EQ(Value("Burden +/-"), "No change");
}

TEST_F(StatisticsRows, EachGradedPreviewCorrectsTheRowsItTouches) {
  struct Preview {
    const char* what;
    TGradingPreview p;
    double fiChange;
  };
  TGradingPreview dueItem;  // a due item repeated: out of the outstanding, into the drill
  dueItem.PreviewItemCorrection = -1;
  dueItem.DrillCorrection = 1;
  dueItem.ItemBurdenChange = -0.25;
  dueItem.RepetitionFlag = 1;
  TGradingPreview newItem;
  newItem.MemorizedItemsCorrection = 1;
  newItem.PendingCorrection = -1;
  newItem.NewElements = 1;
  // Unlike the new item it has no MemorizedItemsCorrection, so the rows counted per item must keep
  // their values.
  TGradingPreview newTopic;
  newTopic.PendingCorrection = -1;
  newTopic.NewElements = 1;
  const Preview previews[] = {{"due item", dueItem, 0.66}, {"new item", newItem, 0}, {"new topic", newTopic, 0}};
  struct Case {
    const char* preview;
    const char* row;
    std::string value;
  };
  // For the new item the costs are shared by 5 items instead of 4: 14.4 / 5 = 2.880 minutes, and
  // 0.4333 / (5 / 400) = 34.667.
  const Case cases[] = {
      {"due item", "Outstanding", "2+1+1 el."},
      {"due item", "Workload", "24 sec."},           // 8 s x 3.0 a day
      {"due item", "Daily cost", "40.000 min/it."},  // 0.4 min / 0.01 it a day
      {"due item", "Speed", "9 it/ann/min"},
      {"due item", "Retention", "93.35%"},  // of 13.00%
      {"due item", "Measured FI", "13.00% (22.2%)"},  // 2 lapses in 9 repetitions
      {"due item", "Dismissed", "3 el."},
      {"new item", "Memorized", "6 el. (85.7%)"},
      {"new item", "Dismissed", "3 el."},  // one moves from pending to memorized
      {"new item", "Memorized items", "4 it. (80%)"},  // the stored count
      {"new item", "Cost", "2.880 min/it."},
      {"new item", "Daily cost", "34.667 min/it."},
      {"new item", "Outstanding", "3+1 el."},
      {"new topic", "Memorized", "6 el. (85.7%)"},
      {"new topic", "Pending", "1 el."},
      {"new topic", "Dismissed", "3 el."},
      {"new topic", "Memorized/Day", "0.0100 it/day"},  // no item more
      {"new topic", "Cost", "3.600 min/it."},
  };
  for (const Preview& preview : previews) {
    // Replacing the whole preview leaves nothing behind from the one before. The index change is
    // kept outside it and has to be set as well.
    s_.Db.GradingPreview = preview.p;
    s_.Db.PreviewFIChange = preview.fiChange;
    for (const Case& c : cases)
      if (std::string(c.preview) == preview.what) {
        EXPECT_EQ(Value(c.row), c.value) << c.preview << ": " << c.row;
      }
  }
}

TEST_F(StatisticsRows, TheReportFileIsNotOverwrittenUnasked) {
  const std::string file = (std::filesystem::path(s_.Db.CollectionPath).parent_path() / "report.txt").string();
  // The temporary stream closes at the end of this statement, so the earlier text is in the file
  // before anything reads it.
  std::ofstream(file, std::ios::binary) << "earlier";
  s_.Shell.TextFileName = file;
  // Opens the file anew on each call, so it sees what is there after each attempt.
  const auto read = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The answer is prepared first, because the question comes up inside the call.
  s_.Box.Answer(mrNo, "Overwrite file?");
  EXPECT_FALSE(SaveStatisticsToFile(s_.Db, "COLLECTION STATISTICS"));
  EXPECT_EQ(read(), "earlier");
  s_.Box.Answer(mrYes, "Overwrite file?");
  EXPECT_TRUE(SaveStatisticsToFile(s_.Db, "COLLECTION STATISTICS"));
  // The old text is replaced, not added to, and one line end follows the report.
  EXPECT_EQ(read(), "COLLECTION STATISTICS\r\n");
}

TEST_F(StatisticsRows, NothingMemorized) {
  TDataRecord& d = s_.Db.DataRecord;
  d.MemorizedElements = d.MemorizedItems = 0;
  d.TotalTime = 0;
  // With nothing pending either, the share of "Memorized" has an empty base and must read 0%, and
  // there is nothing left to complete.
  s_.Db.PendingQueue->Clear();
  for (const char* row : {"Cost", "Daily cost", "Speed", "Total time"}) EXPECT_EQ(Value(row), "N/A") << row;
  EXPECT_EQ(Value("Memorized"), "0 el. (0%)");
  EXPECT_EQ(Value("Memorized items"), "0 it.");
  EXPECT_EQ(Value("Completion"), "today");
}

// The cases share one collection and run in order, so the file must end up with the last stored
// value of each row: 3 after 20 for Average FI, 0 after 100 for Measured FI.
TEST_F(StatisticsRows, EditsAreClampedAndStored) {
  struct Case {
    const char* row;
    const char* typed;
    TStatisticEditResult result;
    double value;
  };
  const Case cases[] = {
      {"Rep count", "12,345,678", TStatisticEditResult::Stored, 10'000'000},
      {"Rep count", "abc", TStatisticEditResult::NotANumber, 0},
      {"Average FI", "25", TStatisticEditResult::Stored, 20},
      {"Average FI", "1", TStatisticEditResult::Stored, 3},
      {"Total time", "400", TStatisticEditResult::Stored, 365},
      {"Measured FI", "150", TStatisticEditResult::Stored, 100},
      {"Measured FI", "-4", TStatisticEditResult::Stored, 0},
  };
  for (const Case& c : cases) {
    const TStatisticEdit edit = EditStatistic(s_.Db, *StatisticsRowByName(c.row), c.typed);
    EXPECT_EQ(edit.Result, c.result) << c.row << " " << c.typed;
    if (c.result == TStatisticEditResult::Stored) {
      EXPECT_EQ(edit.Value, c.value) << c.row << " " << c.typed;
    }
  }
  // What the collection file holds now.
  TDataRecord stored;
  // Reads the record's bytes from the start of the file, which shows that the edits were written
  // and not just kept in memory.
  std::ifstream(s_.Db.KnoPath(), std::ios::binary).read(reinterpret_cast<char*>(&stored), sizeof stored);
  const int32_t count = stored.RepetitionCount;
  const double totalTime = stored.TotalTime;
  EXPECT_EQ(count, 10'000'000) << "\"abc\" kept the count";
  EXPECT_EQ(stored.DefaultForgettingIndex, 3);
  EXPECT_EQ(totalTime, 365);
  EXPECT_EQ(Real48ToDouble(stored.MeasuredForgettingIndex), 0);
  // Text that is not a number is told to the caller through the result alone; no message is shown
  // for "abc".
  EXPECT_TRUE(s_.Box.Texts().empty());
}

TEST_F(StatisticsRows, ARowWithoutARangeOrAClosedCollectionRefuses) {
  EXPECT_EQ(EditStatistic(s_.Db, TStatisticsRow::Pending, "5").Result, TStatisticEditResult::Refused);
  EXPECT_EQ(s_.Box.Informations(), std::vector<std::string>{"Pending entry cannot be modified"});
  for (TAccessMode mode : {amReadOnly}) {
    // Lasts for one turn of the loop, so the checks after it run with the earlier access mode
    // back.
    TAccessModeGuard access(mode);
    EXPECT_EQ(EditStatistic(s_.Db, TStatisticsRow::MeasuredFI, "50").Result, TStatisticEditResult::Refused);
  }
  EXPECT_NEAR(Real48ToDouble(s_.Db.DataRecord.MeasuredForgettingIndex), 12.34, 1e-9) << "unchanged";
  // One error, from the read-only edit: the refusal of "Pending" was shown as information instead.
  ASSERT_EQ(s_.Box.Errors().size(), 1u);
  EXPECT_EQ(s_.Box.Errors()[0].rfind("Cannot change Measured FI", 0), 0u) << s_.Box.Errors()[0];
}

TEST_F(StatisticsRows, TheAlarmIsSetInMinutesFromNow) {
  struct THost final : IStatisticsHost {
    std::vector<double> set;
    void SetAlarm(double minutes) override { set.push_back(minutes); }
  } host;
  // Declared after the host, so the seam lets go of it before it is destroyed.
  TSeamGuard<IStatisticsHost> guard(StatisticsHostSeam, &host);
  EditStatistic(s_.Db, TStatisticsRow::Alarm, "30");
  EditStatistic(s_.Db, TStatisticsRow::Alarm, "2000");
  EditStatistic(s_.Db, TStatisticsRow::Alarm, "0");
  // 2000 is cut to the 1440 minutes of a day, and 0 is handed on as it is, since it clears the
  // alarm.
  EXPECT_EQ(host.set, (std::vector<double>{30, 1440, 0}));
}

TEST_F(StatisticsRows, TheTimeRowWarnsOfAClockGoneWrong) {
  TCollectionSettings& st = s_.Db.Settings;
  const TDateTime opened = st.OpeningTime;
  st.DayRepTime = 600.0 / 86400;
  st.DayTime = 0;
  // 600 s of repetitions, then the 90 s since opening, with DayTime at 0.
  EXPECT_EQ(TimeStatisticValue(s_.Db, TStatisticsRow::Time, opened + 90.0 / 86400), "10m 0sec (1m 30sec)");
  EXPECT_EQ(TimeStatisticValue(s_.Db, TStatisticsRow::Time, opened - 1), "Warning! Date has been changed back!");
  // Relies on the call before, which moved the start to opened - 1: the session now spans 3 days,
  // over the limit of 2.5. Measured from opened it would be 2 days and give no warning.
  EXPECT_EQ(TimeStatisticValue(s_.Db, TStatisticsRow::Time, opened + 2),
            "Warning! Check your date setting!\r\nThis session is reported as lasting 3d 0 sec.");
  EXPECT_EQ(st.OpeningTime, opened + 2) << "the session starts again";
}

TEST_F(StatisticsRows, TheStatisticsText) {
  // The path is just printed in the report.
  s_.Db.CollectionPath = "/data/abc";
  // Made-up rows show that the names and values are taken as given. The blank at the end of the
  // second value must survive.
  const std::string text = CollectionStatisticsText(s_.Db, {{"Total", "10 el."}, {"Measured FI", "1.00% "}});
  EXPECT_EQ(text,
            "COLLECTION STATISTICS\r\n"
            "Collection       /data/abc\r\n"
            "Total            10 el.\r\n"
            "Measured FI      1.00% \r\n"
            "Text Registry    0 entries\r\n"
            "Lexicon          0 words\r\n"
            "FI Cases         77");
}

}  // namespace
}  // namespace kv
