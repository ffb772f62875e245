// The repetition timeline: folding repetitions into blocks, the .tim file
// byte for byte, damaged files, and saving with the backup.
#include "analysis/timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/timeline_fixture.h"
#include "analysis/timeline_services.h"
#include "foundation/collection_access.h"
#include "testing/scratch_collection.h"

namespace kv {
namespace {

using testing::Block;
using testing::BlockBytes;
using testing::TimelineValue;

TDateTime At(int hour, int minute) { return EncodeDate(2026, 12, 10) + (hour * 60 + minute) / 1440.0; }

class TimelineFile : public testing::TimelineFixture {};

// Minutes after midnight of a timeline value; single floats hold a day's
// time to about 1.4 minutes at these day numbers.
double MinuteOf(float value) { return HourOfValue(value) * 60; }
constexpr double kFloatMinutes = 1.5;

TEST_F(TimelineFile, RepetitionsFoldIntoBlocksAndCloseIntoTheirDay) {
  const int32_t day = TimelineDayOf(At(10, 0));
  // 10:05 falls inside the first 5 minutes; 10:20 lies 15 minutes after the
  // end: the block is stored and a new one opens.
  Timeline.RecordActivityTime(At(10, 0));
  Timeline.RecordActivityTime(At(10, 5));
  Timeline.RecordActivityTime(At(10, 20));
  ASSERT_EQ(Timeline.Day(day).size(), 1u);
  EXPECT_NEAR(MinuteOf(Timeline.Day(day)[0].Start), 600, kFloatMinutes);
  EXPECT_NEAR(MinuteOf(Timeline.Day(day)[0].End), 605, kFloatMinutes);
  ASSERT_TRUE(Timeline.HasOpenBlock());
  EXPECT_NEAR(MinuteOf(Timeline.OpenBlock().Start), 620, kFloatMinutes);
  EXPECT_TRUE(Timeline.Modified);

  // 10 minutes before the open block moves its start; 15 minutes before
  // closes it and opens another.
  TTimeline t;
  t.RecordActivityTime(At(12, 0));
  t.RecordActivityTime(At(11, 50));
  EXPECT_NEAR(MinuteOf(t.OpenBlock().Start), 710, kFloatMinutes);
  EXPECT_TRUE(t.Day(day).empty());
  t.RecordActivityTime(At(11, 35));
  ASSERT_EQ(t.Day(day).size(), 1u);
  EXPECT_NEAR(MinuteOf(t.Day(day)[0].Start), 710, kFloatMinutes);
  EXPECT_NEAR(MinuteOf(t.OpenBlock().Start), 695, kFloatMinutes);
}

TEST_F(TimelineFile, ARepetitionNearAStoredBlockResumesAndWidensIt) {
  const int32_t day = TimelineDayOf(At(10, 0));
  Timeline.RecordActivityTime(At(10, 0));
  Timeline.CloseActivityBlock();
  EXPECT_FALSE(Timeline.HasOpenBlock());
  ASSERT_EQ(Timeline.Day(day).size(), 1u);
  Timeline.RecordActivityTime(At(10, 14));  // 9 minutes after its end
  Timeline.RecordActivityTime(At(10, 24));
  Timeline.CloseActivityBlock();
  ASSERT_EQ(Timeline.Day(day).size(), 1u);
  EXPECT_NEAR(MinuteOf(Timeline.Day(day)[0].Start), 600, kFloatMinutes);
  EXPECT_NEAR(MinuteOf(Timeline.Day(day)[0].End), 624, kFloatMinutes);
  // A night past midnight belongs to the day it began.
  Timeline.RecordActivityTime(At(23, 55));
  Timeline.RecordActivityTime(At(23, 55) + 10 / 1440.0);
  Timeline.CloseActivityBlock();
  ASSERT_EQ(Timeline.Day(day).size(), 2u);
  EXPECT_EQ(DayOfValue(Timeline.Day(day)[1].End), day + 1);
}

TEST_F(TimelineFile, AStoredBlockAnOpenBlockMergesIntoIsNeverShortened) {
  // A block of the loaded file from 10:00 to 11:00, and repetitions that
  // open a block of their own beside it (more than 12 minutes away), then
  // reach within 12 minutes of it.
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> repetitions;  // hour, minute
    double start, end;                             // the merged block, minutes
  } cases[] = {
      {"after its end", {{11, 20}, {11, 10}}, 600, 685},
      {"before its start", {{9, 40}, {9, 50}}, 580, 660},
  };
  const int32_t day = TimelineDayOf(At(10, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTimeline();
    Timeline.GrowTo(day).push_back(Block(day + 10.0 / 24, day + 11.0 / 24));
    for (const auto& [hour, minute] : c.repetitions) Timeline.RecordActivityTime(At(hour, minute));
    Timeline.CloseActivityBlock();
    ASSERT_EQ(Timeline.Day(day).size(), 1u);
    EXPECT_NEAR(MinuteOf(Timeline.Day(day)[0].Start), c.start, kFloatMinutes);
    EXPECT_NEAR(MinuteOf(Timeline.Day(day)[0].End), c.end, kFloatMinutes);
  }
}

TEST_F(TimelineFile, SavesDayByDayByteForByteKeepingTheOldFile) {
  // Hand-built: a night across midnight, then an earlier day's block, out of
  // day order, with marks and reserved bytes that must survive.
  TTimelineBlock night = Block(TimelineValue(2026, 12, 3, 23, 30), TimelineValue(2026, 12, 4, 1, 10), 0xFF, 0);
  night.Reserved = 0x1234;
  const TTimelineBlock early = Block(TimelineValue(2026, 12, 1, 9), TimelineValue(2026, 12, 1, 10), 0, 0xFF);
  const TTimelineBlock late = Block(TimelineValue(2026, 12, 3, 14), TimelineValue(2026, 12, 3, 15));
  const std::string original = BlockBytes({night, early, late});
  Write(Path("log.tim"), original);

  Timeline.Load(Path("log.tim"));
  EXPECT_TRUE(box.Shown().empty()) << testing::JoinedLines(box.Texts());
  const int32_t dec3 = TimelineDayOf(EncodeDate(2026, 12, 3));
  ASSERT_EQ(Timeline.Day(dec3).size(), 2u);  // the night belongs to the day of 23:30
  EXPECT_EQ(Timeline.Day(dec3 + 1).size(), 0u);
  EXPECT_EQ(Timeline.FirstDay, dec3 - 2);
  EXPECT_FALSE(Timeline.Modified);

  ASSERT_TRUE(Timeline.Save(Path("log.tim")));
  EXPECT_EQ(Read(Path("log.~ti")), original);
  EXPECT_EQ(Read(Path("log.tim")), BlockBytes({early, night, late}));
  EXPECT_EQ(Timeline.FileName, Path("log.tim"));
}

TEST_F(TimelineFile, AMissingFileIsLookedForInTheSleepFolder) {
  const TTimelineBlock b = Block(TimelineValue(2026, 11, 2, 22), TimelineValue(2026, 11, 3, 6));
  Write((folder.Path() / "sleep" / "ann.tim").string(), BlockBytes({b}));
  Timeline.Load(Path("elsewhere/ann.tim"));
  EXPECT_EQ(Timeline.BlockCount(), 1);
  EXPECT_EQ(Timeline.FileName, (folder.Path() / "sleep" / "ann.tim").string());

  Timeline.Load(Path("none.tim"));
  EXPECT_EQ(Timeline.BlockCount(), 0);
  EXPECT_EQ(Timeline.FirstDay, TimelineDayOf(clock.Now()));
  EXPECT_TRUE(box.Shown().empty());
}

TEST_F(TimelineFile, DamagedRecordsAreLeftOutAndReported) {
  const TTimelineBlock good = Block(TimelineValue(2026, 12, 1, 9), TimelineValue(2026, 12, 1, 10));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    TTimelineBlock bad;
    std::string tail;
  } cases[] = {
      {"day 0", Block(0.5, 0.6), ""},
      {"not a number", Block(nan, 7000), ""},
      {"end not a number", Block(7000, nan), ""},
      {"beyond day 65535", Block(65536.2, 65536.3), ""},
      {"negative", Block(-3, -2), ""},
      {"ending before its start", Block(7000.5, -2.6e38f), ""},
      {"ending days after its start", Block(7000.5, 7003), ""},
      {"short tail", good, "\x01\x02\x03\x04\x05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box.Clear();
    Write(Path("bad.tim"), BlockBytes({good, c.bad}) + c.tail);
    Timeline.Load(Path("bad.tim"));
    EXPECT_EQ(Timeline.BlockCount(), c.tail.empty() ? 1 : 2);
    ASSERT_EQ(box.Errors().size(), 1u);
    EXPECT_NE(box.Errors()[0].find("Error in timeline file"), std::string::npos);
  }
}

TEST_F(TimelineFile, AFileThatCannotBeReadIsNeverSavedOver) {
  const std::string original = BlockBytes({Block(TimelineValue(2026, 12, 1, 9), TimelineValue(2026, 12, 1, 10))});
  Write(Path("locked.tim"), original);
  std::filesystem::permissions(Path("locked.tim"), std::filesystem::perms::owner_read);

  // Declining to lift the protection leaves the file as it is, also at the
  // collection's close after a repetition.
  box.Answer(mrNo, "Remove read-only protection?");
  TTimelineServices services;
  services.LoadTimelineFile(Path("locked.tim"));
  Timeline.RecordActivityTime(clock.Now());
  services.CloseActivityBlock();
  EXPECT_FALSE(services.TimelineInUse());
  EXPECT_FALSE(Timeline.Save(Path("locked.tim")));
  EXPECT_EQ(Read(Path("locked.tim")), original);
  ASSERT_EQ(box.Errors().size(), 1u);
  EXPECT_EQ(box.Errors()[0].rfind("Cannot save timeline file", 0), 0u);

  // Yes lifts it and the file is read.
  box.Answer(mrYes, "Remove read-only protection?");
  services.LoadTimelineFile(Path("locked.tim"));
  EXPECT_EQ(Timeline.BlockCount(), 1);
}

TEST_F(TimelineFile, ASaveThatFailsKeepsTheTimelineModified) {
  Timeline.RecordActivityTime(clock.Now());
  Timeline.CloseActivityBlock();
  EXPECT_FALSE(Timeline.Save(Path("no/such/folder/t.tim")));
  EXPECT_TRUE(Timeline.Modified);
  ASSERT_EQ(box.Errors().size(), 1u);
  EXPECT_EQ(box.Errors()[0].rfind("Cannot save timeline file", 0), 0u);
}

// A collection opened read-only keeps its timeline file as it is: the save
// says why it does not write and leaves the timeline modified; a file
// outside the collection is saved, and so is the collection's own with
// write access.
TEST(TimelineOfACollection, IsNotSavedIntoACollectionOpenedReadOnly) {
  testing::TScratchCollection s;
  ASSERT_TRUE(s.Open());
  Timeline = TTimeline{};
  const std::string own = s.Db.CollectionPath + "/sleep.tim";
  const std::string outside = (s.Folder.Path() / "elsewhere.tim").string();
  const std::string original = BlockBytes({Block(TimelineValue(2024, 2, 1, 9), TimelineValue(2024, 2, 1, 10))});
  TTempFolder::Write(own, original);
  Timeline.RecordActivityTime(s.Clock.Now());
  Timeline.CloseActivityBlock();

  CollectionAccess = amReadOnly;
  EXPECT_FALSE(Timeline.Save(own));
  EXPECT_EQ(TTempFolder::Read(own), original);
  EXPECT_FALSE(std::filesystem::exists(s.Db.CollectionPath + "/sleep.~ti"));
  EXPECT_TRUE(Timeline.Modified);
  EXPECT_EQ(s.Box.Informations().size(), 1u);
  for (const std::string& said : s.Box.Informations())
    EXPECT_EQ(said.rfind("The timeline is not saved: the collection is open read-only.", 0), 0u) << said;
  EXPECT_TRUE(s.Box.Errors().empty());
  EXPECT_TRUE(Timeline.Save(outside));
  CollectionAccess = amFullAccess;

  EXPECT_TRUE(Timeline.Save(own));
  EXPECT_NE(TTempFolder::Read(own), original);
  Timeline = TTimeline{};
}

}  // namespace
}  // namespace kv
